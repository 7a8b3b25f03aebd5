#pragma once

// The ledger file: a headerless sequence of 1018-byte records
// (ledger/record.h), and the table of the program's open files.

#include "ledger/record.h"
#include "ledger/values.h"
#include "store/file_system.h"
#include "store/journal.h"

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

// Why an open file takes no write.
enum class Schreibschutz {
    Keiner,
    Verlangt,         // opened only to be read
    OhneSchreibrecht, // permissions, a read-only mount, or a journal pending
                      // beside it that this program may not roll back
    Gesperrt,         // another program holds the ledger's lock
    // A journal of an interrupted store lies beside it that does not fit the
    // ledger as it is now (a backup put in its place, another program's
    // change) or that an earlier version wrote and that cannot be checked:
    // it is neither applied nor removed.
    JournalPasstNicht,
};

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
// leave them. A journal is rolled back only when it is the program's own
// and the ledger is in a state its store could have left (ledger/journal.h);
// one that does not fit leaves the ledger read-only, a foreign file at its
// path leaves the ledger editable without a journal. A file the program may
// not write is held by a read-only descriptor. Files of other record
// lengths (the new-ledger dialog's, of one byte) are neither locked nor
// journalled.
//
// The table remembers the length of each ledger as it last saw or made it
// (the open, its own stores). A store first compares the whole records the
// file holds now with that length: where another program has added or cut
// off records, nothing is written and SatzAnzahlGeaendertFehler says how
// many records the file holds; from then on that count is the known one.
//
// NOTES ON THE DESIGN
//
// Each open ledger is in one of three store states (Speicherstand), taken
// from what its entry holds, never kept beside it:
//
//   NurLesen    its Schreibschutz is other than Keiner: nothing is written;
//               reads may show the rollback of a journal that fits.
//   Bereit      editable; the file holds what this program last wrote or
//               found at the open.
//   Rueckstand  editable; a store failed and its way back has not reached
//               the device: reads show the state before it (ueberlagerung).
//
// Transitions: the open gives NurLesen or Bereit (a valid journal that fits
// rolled back first); a store goes from Bereit to Bereit, or to Rueckstand
// when it fails and cannot be taken back at once; the next store (first of
// all), the close or, through the journal, the next open lead from
// Rueckstand back to Bereit. NurLesen never changes.
//
// Invariants, checked by Q_ASSERT where a transition relies on them (the
// sanitizer build forces the asserts on):
//
//   1. In NurLesen the ledger is held by a read-only descriptor (or was
//      asked for only to be read), and neither it nor the journal's file
//      is written, made, removed or truncated.
//   2. In Bereit the journal holds no store on the device, except between
//      Journal::festhalten and Journal::ungueltigMachen within one store.
//   3. In Rueckstand the journal, where it was made, holds that very store,
//      valid, so that a crash leaves the next open to take it back.
//   4. A journal is written back only when it is the program's own and the
//      ledger fits it (journalPasst); the way back never cuts off more than
//      its store added, and never makes the file longer.
//   5. A store writes only while the whole records of the file equal those
//      of bekannteLaenge, the length after the open or the last own store.
//   6. zuletzt holds the bytes of its record as the file held them when
//      this program last read or wrote them; a store of the same bytes that
//      the file holds whole writes nothing.
//   7. Files of another record length than the ledger's have no journal, no
//      lock and no count check.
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
    // A ledger whose journal is there but cannot be read is refused; one
    // whose journal does not fit it opens for reading only. A relative name
    // means the file in the folder given at construction.
    void oeffnen(const QString &name, std::int16_t nummer, int satzlaenge, Zugang zugang = Zugang::LesenUndSchreiben);
    // Writes are refused (Schreibschutz other than Keiner).
    bool nurLesend(std::int16_t nummer) const;
    // Why writes are refused; Keiner where they are not.
    Schreibschutz schreibschutz(std::int16_t nummer) const;
    std::int64_t laenge(std::int16_t nummer) const;

    // Up to laenge bytes of the file from byte ab on, as many as it holds
    // there (fewer at its end). Lets a reader take many records at once.
    // With a valid journal of an interrupted store that fits the ledger,
    // beside a ledger that this program has not rolled back (it reads the
    // ledger only), and after a failed store not yet taken back, the bytes
    // and the end are those the rollback will leave; laenge() agrees.
    std::size_t bytesLesen(std::int16_t nummer, std::int64_t ab, char *ziel, std::size_t laenge) const;

    // Ledger records (record length 1018). A record that lies wholly or in
    // part past the end of the file reads as a blank record.
    Datensatz datensatzLesen(std::int16_t nummer, std::int32_t satz) const;
    // Writes the record at its offset and waits until it has reached the
    // device. A record whose bytes equal what the file holds there, as this
    // program last read or wrote it, is not written at all. Before a write
    // the file must still be the one at its path. A failed write leaves the
    // file's earlier length and contents, and reports the error that made
    // it fail; where they cannot be written back at once, reads show them
    // and the next store, the close or (through the journal) the next open
    // writes them back.
    void datensatzSchreiben(std::int16_t nummer, std::int32_t satz, const Datensatz &daten);
    // Raw record of the file's own record length (the new-ledger dialog
    // writes one blank byte as record 1 of a file opened with length 1).
    void bytesSchreiben(std::int16_t nummer, std::int32_t satz, const QByteArray &bytes);

    QString name(std::int16_t nummer) const;
    const QString &ordner() const { return ordner_; }
    bool istOffen(std::int16_t nummer) const;
    void schliessen(std::int16_t nummer);
    void alleSchliessen();

    // German texts to show the user once, gathered since the last call: a
    // ledger opened for reading only because another program edits it or
    // because its journal does not fit, stores that no journal protects, an
    // interrupted store rolled back; for a ledger opened only to be read, a
    // journal pending beside it.
    QStringList hinweiseAbholen();

private:
    // The file's identity and contents as the journal of a read-only ledger
    // last showed them, to notice when another program changes it.
    struct JournalStempel {
        bool vorhanden = false;
        ino_t inode = 0;
        off_t groesse = 0;
        std::int64_t geaendertNs = 0;
        off_t kassenbuchGroesse = 0;
        std::int64_t kassenbuchGeaendertNs = 0;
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
        // The length as this program last saw or made it.
        std::int64_t bekannteLaenge = 0;
    };

    enum class Speicherstand { NurLesen, Bereit, Rueckstand };
    static Speicherstand stand(const OffeneDatei &d);

    const OffeneDatei &datei(std::int16_t nummer) const;
    OffeneDatei &datei(std::int16_t nummer);
    int dateiOeffnen(const QString &name, const QString &pfad, Schreibschutz &schutz, bool &neu);
    void journalBeimOeffnen(OffeneDatei &d);
    void journalFuerLeser(OffeneDatei &d);
    void nurLesendNeuOeffnen(OffeneDatei &d);
    bool passt(const OffeneDatei &d, const Vorzustand &v) const;
    std::int64_t dateiLaenge(const OffeneDatei &d, const QString &vorgang) const;
    void satzAnzahlPruefen(OffeneDatei &d, std::int64_t laenge);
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
