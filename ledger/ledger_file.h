#pragma once

// The ledger file: a headerless sequence of 1018-byte records
// (ledger/record.h), and the table of the program's open files.

#include "ledger/file_system.h"
#include "ledger/journal.h"
#include "ledger/record.h"
#include "ledger/values.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace selvar {

// How a file is opened: for the editor, which stores records, or only to
// be read (nothing is created, and every write is refused).
enum class Zugang { LesenUndSchreiben, NurLesen };

// Why an open file takes no write: it was opened only to be read, it may
// not be written (permissions, a read-only mount, a journal this program
// may not roll back), or another program holds the ledger's lock.
enum class Schreibschutz { Keiner, Verlangt, OhneSchreibrecht, Gesperrt };

// The open files of the program, known by small positive handles. Every
// operation that fails throws DateiFehler naming the file and the reason.
//
// A ledger (record length 1018) opened for reading and writing is locked
// with flock for as long as it is open, so that one program edits it at a
// time; a second program finds it locked and opens it for reading only.
// Its stores go through the rollback journal (ledger/journal.h), and the
// open rolls back a valid journal that an interrupted store left behind.
// Only the holder of the lock touches the journal: a ledger opened for
// reading only leaves it alone and reads the records as its rollback would
// leave them. Files of other record lengths (the new-ledger dialog's, of
// one byte) are neither locked nor journalled.
class Dateien {
public:
    // ordner: the folder, as an absolute path, in which a relative name
    // means a file (the program's working directory).
    Dateien(DateiSystem &system, QString ordner);
    ~Dateien();
    Dateien(const Dateien &) = delete;
    Dateien &operator=(const Dateien &) = delete;

    // A handle that no open file uses.
    std::int16_t freieNummer() const;
    // Opens a regular file by records of the given length. For reading and
    // writing a missing file is created empty (and removed again when the
    // open then fails), and a file that may not be written (no permission, a
    // read-only mount) or is locked is opened for reading only; an existing
    // one keeps its contents either way. Directories, FIFOs, devices and
    // files of pseudo file systems such as /proc are refused before any read.
    // A ledger whose journal is there but cannot be read is refused. A
    // relative name means the file in the folder given at construction.
    void oeffnen(const QString &name, std::int16_t nummer, int satzlaenge,
                 Zugang zugang = Zugang::LesenUndSchreiben);
    // Writes are refused (Schreibschutz other than Keiner).
    bool nurLesend(std::int16_t nummer) const;
    // Why writes are refused; Keiner where they are not.
    Schreibschutz schreibschutz(std::int16_t nummer) const;
    std::int64_t laenge(std::int16_t nummer) const;

    // Up to laenge bytes of the file from byte ab on, as many as it holds
    // there (fewer at its end). Lets a reader take many records at once.
    // With a valid journal of an interrupted store beside a ledger that this
    // program has not rolled back (it reads the ledger only), and after a
    // failed store not yet taken back, the bytes and the end are those the
    // rollback will leave; laenge() agrees.
    std::size_t bytesLesen(std::int16_t nummer, std::int64_t ab, char *ziel, std::size_t laenge) const;

    // Ledger records (record length 1018). A record that lies wholly or in
    // part past the end of the file reads as a blank record.
    Datensatz satzLesen(std::int16_t nummer, std::int32_t satz) const;
    // Writes the record at its offset and waits until it has reached the
    // device. A record whose bytes equal what the file holds there, as this
    // program last read or wrote it, is not written at all. Before a write
    // the file must still be the one at its path. A failed write leaves the
    // file's earlier length and contents, and reports the error that made
    // it fail; where they cannot be written back at once, reads show them
    // and the next store, the close or (through the journal) the next open
    // writes them back.
    void satzSchreiben(std::int16_t nummer, std::int32_t satz, const Datensatz &daten);
    // Raw record of the file's own record length (the new-ledger dialog
    // writes one blank byte as record 1 of a file opened with length 1).
    void bytesSchreiben(std::int16_t nummer, std::int32_t satz, const QByteArray &bytes);

    QString name(std::int16_t nummer) const;
    const QString &ordner() const { return ordner_; }
    bool istOffen(std::int16_t nummer) const;
    void schliessen(std::int16_t nummer);
    void alleSchliessen();

    // German texts to show the user once, gathered since the last call: a
    // ledger opened for reading only because another program edits it,
    // stores that no journal protects, an interrupted store rolled back.
    QStringList hinweiseAbholen();

private:
    // The file's identity and contents as the journal of a read-only ledger
    // last showed them, to notice when another program changes it.
    struct JournalStempel {
        bool vorhanden = false;
        ino_t inode = 0;
        off_t groesse = 0;
        std::int64_t geaendertNs = 0;
        bool operator==(const JournalStempel &) const = default;
    };
    struct OffeneDatei {
        int fd;
        QString name; // as given, for the messages
        QString pfad; // absolute, for the check before a store
        int satzlaenge;
        Schreibschutz schutz;
        std::unique_ptr<Journal> journal = {}; // ledgers only
        bool ungeschuetztGemeldet = false;
        // The state reads show although the file does not hold it: a
        // read-only ledger's journal, or the state before a failed store
        // that could not be taken back yet.
        mutable std::optional<Vorzustand> ueberlagerung = {};
        mutable JournalStempel stempel = {};
        // The record as this program last read or wrote it.
        mutable std::optional<std::pair<std::int32_t, SatzBytes>> zuletzt = {};
    };

    const OffeneDatei &datei(std::int16_t nummer) const;
    OffeneDatei &datei(std::int16_t nummer);
    int dateiOeffnen(const QString &name, const QString &pfad, Schreibschutz &schutz, bool &neu);
    void journalBeimOeffnen(OffeneDatei &d);
    void fremdesJournalAuffrischen(const OffeneDatei &d) const;
    void schreibenAb(OffeneDatei &d, const char *quelle, std::size_t laenge, std::int64_t ab);
    void identitaetPruefen(const OffeneDatei &d);
    bool journalFesthalten(OffeneDatei &d, const Vorzustand &vorzustand, mode_t modus);
    int zuruecknehmen(const OffeneDatei &d, const Vorzustand &vorzustand);
    void abschliessen(OffeneDatei &d);

    DateiSystem &system_;
    QString ordner_;
    std::map<std::int16_t, OffeneDatei> offen_;
    QStringList hinweise_;
};

// The record count of an open ledger, from its length. A file of 32 768
// records or more is refused as a DateiFehler that says so.
SatzNr kassenbuchSatzAnzahl(const Dateien &dateien, std::int16_t nummer);

} // namespace selvar
