#pragma once

// The rollback journal of a ledger, "<ledger>-journal", as versions before
// the change log (store/change_log.h) wrote it: before a store overwrote a
// record or extended the file, the bytes it replaced, the bytes it wrote
// and the file's length went into it and reached the device; the store was
// then written and synced, and only then the journal made invalid (its
// mark replaced, synced). Stores now keep the log instead; a journal is
// only read, and rolled back at the open of a ledger for editing: a valid
// one, that an interrupted store left, has its old bytes and length written
// back, so that every record holds its old or its new bytes.
//
// Layout, 2100 bytes, integers little-endian:
//        0   8  "SLVJRNL2" while it holds a store, "SLVJRNL0" once invalid
//        8   8  offset of the record in the ledger, a multiple of 1018
//       16   8  ledger length before the store
//       24   4  number of old bytes (the part of the record the file held)
//       28   4  number of new bytes (1018)
//       32 1018 the old bytes, zero-padded
//     1050 1018 the new bytes
//     2068  32  SHA-256 of bytes 0 … 2067
//
// A journal belongs to one state of its ledger: it is applied only where
// the ledger is in a state that its store could have left (journalPasst):
// the length lies between the length before and the end of the record (or
// the length before, when that is larger), and each byte of the record is
// its old byte, its new byte, or zero where the store extended the file;
// between the old end and the record (a store past the end) all is zero.
// A journal that does not fit is neither applied nor removed.
//
// Only its own files: the program removes or rewrites a file at the
// journal's path only when it is recognisably its own journal (Fund::Art):
// a regular file of the user the program runs as, with one link, that is a
// journal of this layout (valid, made invalid, or torn or cut short while it
// was written: beginning with the mark, the empty file included). Anything
// else at that path is foreign and stays as it is, byte for byte.
//
// The earlier layout ("SLVJRNL1", 1082 bytes, without the new bytes) cannot
// be checked against the ledger: a valid one is never applied and never
// removed (Art::AlteFassung, the ledger opens read-only), anything else of
// it counts as foreign.

#include "store/file_system.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>

namespace selvar {

// What a store changes: the ledger's length before it, its bytes from ab on
// as far as the file reached (at most one record), and the record it writes.
struct Vorzustand {
    std::int64_t ab = 0;
    std::int64_t laenge = 0;
    QByteArray bytes;
    QByteArray neu;

    bool operator==(const Vorzustand &) const = default;
};

constexpr int JournalLaenge = 2100;

QString journalPfad(const QString &kassenbuchPfad);
// The journal of a store as earlier versions wrote it.
QByteArray journalKodieren(const Vorzustand &vorzustand);
// nullopt for anything but a whole, intact journal of a store.
std::optional<Vorzustand> journalDekodieren(const QByteArray &inhalt);
// A whole, intact journal of the earlier layout.
bool alterJournalInhalt(const QByteArray &inhalt);

// Whether a ledger of the given length could be the state the store of v
// left: satz holds the file's bytes from v.ab on, as many as it has up to a
// record. The gap before v.ab, if any, is checked by the caller.
bool journalPasst(const Vorzustand &v, std::int64_t laenge, QByteArrayView satz);

// The journal file beside one ledger: looked at, and at the open for
// editing rolled back and removed.
class Journal {
public:
    Journal(DateiSystem &system, QString pfad);
    ~Journal();
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;

    const QString &pfad() const { return pfad_; }

    struct Fund {
        enum class Art {
            Keins,       // nothing at the path
            Fremd,       // not this program's journal: left alone
            Unlesbar,    // its own by type and owner, but it cannot be read
            Ungueltig,   // its own, holding no store
            Gueltig,     // its own, holding a store
            AlteFassung, // a valid journal of the earlier layout
        };
        Art art = Art::Keins;
        std::optional<Vorzustand> vorzustand; // Gueltig
        bool schreibbar = false;              // kept open for writing
        int lesefehler = 0;                   // Unlesbar: the errno
    };
    // What lies at the path; looking changes nothing. A program that only
    // reads the ledger also takes a journal of the ledger's owner for one of
    // this program's: no one else can have made a file of that user beside
    // the ledger, and looking writes nothing.
    Fund ansehen(uid_t kassenbuchBesitzer);
    // The same, for the program that rolls it back: its own journal is kept
    // open for writing where it can be, so that it can be made invalid.
    Fund zurRuecknahmeFinden();

    // The journal holds no store any more, on the device too: 0 or the errno.
    int ungueltigMachen();
    // Closes it and deletes the file, when it is still the file this
    // program found there (after a rollback at open, or one that holds no
    // store); a journal that still holds a store must stay.
    void entfernen();

private:
    Fund finden(bool zumSchreiben, uid_t auchVon);

    DateiSystem &system_;
    QString pfad_;
    int fd_ = -1;
    // The file found at the path, the one entfernen() may delete.
    std::optional<std::pair<dev_t, ino_t>> eigenes_;
};

} // namespace selvar
