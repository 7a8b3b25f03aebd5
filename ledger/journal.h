#pragma once

// The rollback journal of a ledger: before a store overwrites a record or
// extends the file, the bytes it replaces and the file's length go into
// "<ledger>-journal" and reach the device; the store is then written and
// synced, and only then the journal is made invalid (its first bytes
// zeroed, synced). After a crash at any point the next program that opens
// the ledger for editing finds either no valid journal (the store never
// began or was finished) or a valid one, and writes its bytes and length
// back: every record then holds its old or its new bytes.
//
// Layout, 1082 bytes, integers little-endian:
//        0   8  "SLVJRNL1"
//        8   8  offset of the record in the ledger
//       16   8  ledger length before the store
//       24   4  number of old bytes (the part of the record the file held)
//       28   4  zero
//       32 1018 the old bytes, zero-padded
//     1050  32  SHA-256 of bytes 0 … 1049

#include "ledger/file_system.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace selvar {

// What a store is about to change: the ledger's length before it and its
// bytes from ab on, as far as the file reached, at most one record.
struct Vorzustand {
    std::int64_t ab = 0;
    std::int64_t laenge = 0;
    QByteArray bytes;

    bool operator==(const Vorzustand &) const = default;
};

constexpr int JournalLaenge = 1082;

QString journalPfad(const QString &kassenbuchPfad);
QByteArray journalKodieren(const Vorzustand &vorzustand);
// nullopt for anything but a whole, intact journal of a store.
std::optional<Vorzustand> journalDekodieren(const QByteArray &inhalt);

// The journal file of one ledger opened for editing. Made on the first
// store and kept open, so that later stores overwrite it in place; removed
// when the ledger is closed.
class Journal {
public:
    Journal(DateiSystem &system, QString pfad);
    ~Journal();
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;

    const QString &pfad() const { return pfad_; }

    // What lies at the path; reading it changes nothing. zumZuruecknehmen:
    // the journal is kept open for writing where it can be (schreibbar), so
    // that it can be made invalid after the rollback. lesefehler: the errno
    // of a journal file that is there but cannot be read, which may well
    // hold a store.
    struct Fund {
        bool vorhanden = false;
        std::optional<Vorzustand> gueltig;
        bool schreibbar = false;
        int lesefehler = 0;
    };
    Fund finden(bool zumZuruecknehmen);

    // Puts the state before a store on the device: 0 or the errno. modus:
    // the permissions of a journal that has to be made.
    int festhalten(const Vorzustand &vorzustand, mode_t modus);
    // The journal holds no store any more, on the device too: 0 or the errno.
    int ungueltigMachen();
    // Closes it and deletes the file (when the ledger is closed or after a
    // rollback at open); a journal that still holds a store must stay.
    void entfernen();
    // Made or opened for writing in this session.
    bool inBenutzung() const { return fd_ >= 0; }

private:
    int oeffnenZumSchreiben(mode_t modus);

    DateiSystem &system_;
    QString pfad_;
    int fd_ = -1;
    bool verzeichnisGesichert_ = false;
};

// Errors of making the journal after which a store still goes ahead
// unprotected: the folder or the journal cannot be written, or its name
// cannot be made.
bool journalUnmoeglich(int errnoWert);

} // namespace selvar
