#pragma once

// The ledger file: a headerless sequence of 1018-byte records
// (ledger/record.h), and the table of the program's open files.

#include "ledger/record.h"
#include "ledger/values.h"
#include "store/change_log_check.h"
#include "store/change_log_file.h"
#include "store/day_close.h"
#include "store/file_system.h"
#include "store/journal.h"
#include "store/settings_file.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>

class QObject;

namespace selvar {

// How a file is opened: for the editor, which stores records, or only to
// be read (nothing is created, and every write is refused).
enum class Zugang { LesenUndSchreiben, NurLesen };

// Why an open file takes no write.
enum class Schreibschutz {
    Keiner,
    Verlangt,         // opened only to be read
    OhneSchreibrecht, // permissions, a read-only mount, a journal pending
                      // beside it that this program may not roll back, or
                      // a log of its own that it may not write
    Gesperrt,         // another program holds the ledger's lock
    // A journal of an interrupted store lies beside it that does not fit the
    // ledger as it is now (a backup put in its place, another program's
    // change) or that an earlier version wrote and that cannot be checked:
    // it is neither applied nor removed.
    JournalPasstNicht,
    // Its change log fails to check (an entry changed, removed or moved, or
    // a ledger that no entry explains): nothing is appended to it.
    ProtokollGebrochen,
};

// What reads of a read-only ledger show in place of the file's bytes.
enum class Ausstehend {
    Nichts,
    Ruecknahme, // the rollback of a journal of an interrupted store
    Abschluss,  // the store that the log's last entry holds, completed
};

// The open files of the program, known by small positive handles. Every
// operation that fails throws DateiFehler naming the file and the reason.
//
// A ledger (record length 1018) opened for reading and writing is locked
// with flock for as long as it is open, so that one program edits it at a
// time; a second program finds it locked and opens it for reading only.
// Its stores go through its change log (store/change_log.h): each store's
// entry reaches the device before the record is written, so that the open
// after a crash completes a store the ledger does not hold whole (it rolls
// it forward). The open also cuts off a write of the log torn by a crash,
// and logs the changes another program made since; what one makes while
// the ledger is open is logged before the next store and before the close
// (see below). Only the holder of the
// lock writes the log: a ledger opened for reading only leaves it alone and
// reads the records as the roll-forward would leave them. A log that is not
// the program's own stays untouched and the stores go ahead unlogged; a
// broken one leaves the ledger read-only. The rollback journal of earlier
// versions (store/journal.h) is only read: the open rolls back a valid one
// that fits, one that does not fit leaves the ledger read-only. A file the
// program may not write is held by a read-only descriptor. Files of other
// record lengths (the new-ledger dialog's, of one byte) are neither locked
// nor logged.
//
// The table remembers the length of each ledger as it last saw or made it
// (the open, its own stores). A store first compares the whole records the
// file holds now with that length: where another program has added or cut
// off records, nothing is written and SatzAnzahlGeaendertFehler says how
// many records the file holds; from then on that count is the known one.
//
// It also remembers the ledger's identity, size and times after each of
// its own syncs (the open, its stores, a failed store's way back). Before
// a store, and before the closing mark, a stamp that differs means that
// another program wrote the file: it is read whole and what differs from
// the log's state is logged, as at the open, and said once. That goes
// ahead of the count check, so that a store refused for records added or
// cut off still leaves them in the log. An unchanged stamp costs a store
// no further read. A change within the same tick of a file system's clock
// as the program's own write shows in no stamp; the next open logs it.
//
// NOTES ON THE DESIGN
//
// Each open ledger is in one of four store states (Speicherstand), taken
// from what its entry holds, never kept beside it:
//
//   NurLesen    its Schreibschutz is other than Keiner: nothing is written;
//               reads may show the rollback of a journal that fits, or the
//               roll-forward of the log's last entry.
//   Bereit      editable; the file holds what this program last wrote or
//               found at the open, and the log (where there is one) leaves
//               the ledger as the file holds it.
//   Rueckstand  editable; the ledger write of a store failed and the way
//               back (the ledger's old bytes, then the log cut back before
//               the store's entry) has not reached the device: reads show
//               the state before it (ueberlagerung).
//   Ungeprueft  check pending: a quick open (nachDemOeffnenPruefen) took
//               the log's state from its closing mark, whose checkpoint
//               the ledger's bytes matched, and the check of the log's
//               whole chain (pruefung, store/change_log_check.h) has not
//               been taken yet; reads show the file as it is, and nothing
//               is written before that check.
//
// The close of a ledger in Bereit puts the closing mark after the log's
// last entry (store/change_log.h): only a log without it can end in a
// store to complete. Changes made outside since the last own sync are
// logged first; where that fails, the log stays without the mark.
//
// Transitions: the open gives NurLesen or Bereit (an old journal that fits
// rolled back, the log's torn write cut off, its last store completed or
// changes made outside logged), or Ungeprueft after a quick open; a store
// goes from Bereit to Bereit, or to Rueckstand when its ledger write fails
// and cannot be taken back at once; the next store (first of all) and the
// close lead from Rueckstand back to Bereit. A crash in Rueckstand leaves
// the store's entry in the log, and the next open completes the store
// instead. The check's result leads from Ungeprueft to Bereit where the
// whole chain holds and ends as the checkpoint says, with the ledger's
// bytes as its state, and to NurLesen (ProtokollGebrochen, said as at an
// open) otherwise; it is taken when it arrives, or waited for by whatever
// would write (a store, a day's close and its preparation). The close in
// Ungeprueft stops the check and writes nothing: the log keeps its mark,
// and the next open finds what changed meanwhile. NurLesen never changes.
//
// Invariants, checked by Q_ASSERT where a transition relies on them and, as
// far as they can be seen from the entry alone, by zustandStimmt wherever
// the transitions meet (the sanitizer build forces the asserts on):
//
//   1. In NurLesen the ledger is held by a read-only descriptor (or was
//      asked for only to be read), and neither it nor the journal's or the
//      log's file is written, made, removed or truncated.
//   2. In Bereit the log's state equals the ledger as this program last
//      synced or read it (eigenerStempel), except between a store's entry
//      reaching the device and its ledger write being synced; what another
//      program changed since goes into the log before the next store's
//      entry (and before the closing mark, 9).
//   3. In Rueckstand the ledger's old bytes reach the device before the
//      log is cut back, so that a crash leaves a log whose last entry the
//      ledger fits.
//   4. A journal is written back, and a log's entry rolled forward, only
//      when it is the program's own and the ledger fits it (journalPasst,
//      and every byte outside the record as the log leaves it); neither
//      ever cuts off more than its store added.
//   5. A store writes the ledger, and its own entry to the log, only while
//      the whole records of the file equal those of bekannteLaenge, the
//      length after the open or the last own store; the changes made
//      outside that it finds are logged before that check.
//   6. zuletzt holds the bytes of its record as the file held them when
//      this program last read or wrote them; a store of the same bytes that
//      the file holds whole writes nothing.
//   7. Files of another record length than the ledger's have no log, no
//      lock and no count check.
//   8. A log's entries are never rewritten, and a log is never removed.
//   9. The closing mark follows only a state that equals the ledger as
//      the close finds it: read whole and logged first where the stamp
//      changed, no mark where that fails.
//  10. In Ungeprueft the log is held open and ends in the closing mark
//      whose checkpoint its state was set up from, with the ledger's bytes
//      as the open read them; neither the ledger nor its journal or log is
//      written (the zeros ahead are not renewed either), and the log's
//      descriptor stays open until the check's thread has ended.
class Dateien {
public:
    // ordner: the folder, as an absolute path, in which a relative name
    // means a file (the program's working directory).
    Dateien(DateiSystem &system, QString ordner);
    // The same with the clock for the time of the log's entries.
    Dateien(DateiSystem &system, QString ordner, std::function<std::int64_t()> uhr);
    ~Dateien();
    Dateien(const Dateien &) = delete;
    Dateien &operator=(const Dateien &) = delete;

    // From now on an open of a ledger for editing whose log ends in a
    // closing mark with a checkpoint that the ledger's bytes match takes
    // the log's state from it without reading the log (a quick open,
    // Protokoll::schnellFinden), and the ledger is Ungeprueft until the
    // log's whole chain is checked (pruefungStarten). geprueft runs on the
    // thread that made this table when a check's result has been taken:
    // the ledger's Schreibschutz and hinweiseAbholen() then say what it
    // found. Without this call every open checks the whole log before it
    // returns. The check reads the log through the file system from a
    // thread of its own (lesenAb and suchen), and its result arrives as a
    // queued call, by the event loop of the table's thread. The hashing the
    // quick open needs is set up from now on, on a thread beside the
    // caller's: called first, before the work that comes ahead of the open.
    void nachDemOeffnenPruefen(std::function<void()> geprueft);
    // Starts the check of a ledger opened quickly on other threads; nothing
    // where none is pending or it runs already. Where no thread can be
    // had, the check runs here.
    void pruefungStarten(std::int16_t nummer);
    // Whether the check of the ledger's log is still to be taken: every
    // write takes it first, waiting for it (or running it here where it has
    // not started).
    bool pruefungAusstehend(std::int16_t nummer) const;

    // A handle that no open file uses.
    std::int16_t freieNummer() const;
    // Opens a regular file by records of the given length. For reading and
    // writing a missing file is created empty (and removed again when the
    // open then fails), and a file that may not be written (no permission, a
    // read-only mount) or is locked is opened for reading only; an existing
    // one keeps its contents either way. Directories, FIFOs, devices and
    // files of pseudo file systems such as /proc are refused before any read.
    // A ledger whose journal or log is there but cannot be read is refused;
    // one whose journal does not fit it or whose log is broken opens for
    // reading only. A relative name means the file in the folder given at
    // construction.
    void oeffnen(const QString &name, std::int16_t nummer, int satzlaenge, Zugang zugang = Zugang::LesenUndSchreiben);
    // Writes are refused (Schreibschutz other than Keiner).
    bool nurLesend(std::int16_t nummer) const;
    // Why writes are refused; Keiner where they are not.
    Schreibschutz schreibschutz(std::int16_t nummer) const;
    std::int64_t laenge(std::int16_t nummer) const;

    // Up to laenge bytes of the file from byte ab on, as many as it holds
    // there (fewer at its end). Lets a reader take many records at once.
    // With a valid journal of an interrupted store that fits the ledger, or
    // a log whose last store the ledger does not hold whole, beside a
    // ledger that this program only reads, and after a failed store not yet
    // taken back, the bytes and the end are those the rollback or the
    // roll-forward will leave; laenge() agrees.
    std::size_t bytesLesen(std::int16_t nummer, std::int64_t ab, char *ziel, std::size_t laenge) const;
    // Where the file's data go on from ab, past a hole of a sparse file
    // (datenAb in file_system.h); ab itself where reads show other bytes
    // than the file holds.
    std::int64_t datenAb(std::int16_t nummer, std::int64_t ab) const;

    // Ledger records (record length 1018). A record that lies wholly or in
    // part past the end of the file reads as a blank record.
    Datensatz datensatzLesen(std::int16_t nummer, std::int32_t satz) const;
    // Writes the record at its offset and waits until it has reached the
    // device. A record whose bytes equal what the file holds there, as this
    // program last read or wrote it, is not written at all. A store that
    // would change a closed day (store/day_close.h) is refused with
    // FestgeschriebenFehler. Before a write
    // the file must still be the one at its path. A failed write leaves the
    // file's earlier length and contents, and reports the error that made
    // it fail; where they cannot be written back at once, reads show them
    // and the next store or the close writes them back (after a crash
    // before that, the next open completes the store from the log).
    void datensatzSchreiben(std::int16_t nummer, std::int32_t satz, const Datensatz &daten);
    // Room in the ledger's log for the next stores' entries, made ahead of
    // them (store/change_log_file.h): the open makes it, and the program
    // calls this when it waits for the user, so that no store has to.
    // Nothing for a ledger that takes no write or has no log of its own.
    void vorratErneuern(std::int16_t nummer);
    // Raw record of the file's own record length (the new-ledger dialog
    // writes one blank byte as record 1 of a file opened with length 1).
    void bytesSchreiben(std::int16_t nummer, std::int32_t satz, const QByteArray &bytes);

    // The days the ledger's log closes (store/day_close.h), as the open
    // found them and the closes since added; none where it has no log of
    // its own.
    const Abschlussstand &abschluesse(std::int16_t nummer) const;
    // Closes the books up to tag, with the balance at the day's end and the
    // amount counted where the till was counted: a close in the ledger's
    // log, on the device when it returns, after what another program
    // changed since (logged first, as before a store). Throws DateiFehler
    // where the ledger takes no write, has no log of its own, the day is
    // not after the last closed one, or the log cannot be written.
    void tagAbschliessen(std::int16_t nummer, const QDate &tag, Geld bestand, std::optional<Geld> gezaehlt);
    // Everything tagAbschliessen does before it writes the close, with the
    // same refusals: the log begun and on the ledger's state, what another
    // program changed logged. A caller that stores a record right before
    // the close (the till's difference) learns first that the close can be
    // written after it.
    void abschlussVorbereiten(std::int16_t nummer, const QDate &tag);

    // The settings file beside an open ledger (store/settings_file.h), as
    // the ledger's owner wrote it.
    Einstellungsfund einstellungenLesen(std::int16_t nummer) const;

    QString name(std::int16_t nummer) const;
    const QString &ordner() const { return ordner_; }
    bool istOffen(std::int16_t nummer) const;
    void schliessen(std::int16_t nummer);
    void alleSchliessen();

    // German texts to show the user once, gathered since the last call: a
    // ledger opened for reading only because another program edits it, its
    // journal does not fit or its log is broken; stores that go unlogged;
    // an interrupted store rolled back or completed; changes made outside
    // and now logged; for a ledger opened only to be read, an interrupted
    // store pending or a broken log.
    QStringList hinweiseAbholen();

private:
    // A file's identity, size and times as the program last looked at it,
    // to notice when another program changes it: every write sets the
    // status change time (ctime), which no program can set back; the
    // modification time stands beside it for file systems that keep no
    // true ctime.
    struct DateiStempel {
        bool vorhanden = false;
        dev_t geraet = 0;
        ino_t inode = 0;
        off_t groesse = 0;
        std::int64_t inhaltNs = 0; // st_mtim
        std::int64_t statusNs = 0; // st_ctim
        bool operator==(const DateiStempel &) const = default;
    };
    static DateiStempel stempelVon(const struct stat &st);
    struct Stempel {
        DateiStempel journal;
        DateiStempel protokoll;
        DateiStempel kassenbuch;
        bool operator==(const Stempel &) const = default;
    };
    struct OffeneDatei {
        int fd;
        QString name; // as given, for the messages
        QString pfad; // absolute, for the check before a store
        int satzlaenge;
        Schreibschutz schutz;
        std::unique_ptr<Journal> journal = {};     // ledgers only
        std::unique_ptr<Protokoll> protokoll = {}; // ledgers only
        // Ungeprueft: the check of the log, and its number in this table;
        // it goes before the log that it reads.
        std::unique_ptr<Kettenpruefung> pruefung = {};
        std::uint64_t pruefungNr = 0;
        bool ungeschuetztGemeldet = false;
        // Rueckstand: the store's entry is still to be cut off the log.
        bool eintragZurueckzunehmen = false;
        // The state reads show although the file does not hold it: what a
        // read-only ledger's journal or log leaves, or the state before a
        // failed store that could not be taken back yet.
        mutable std::optional<Vorzustand> ueberlagerung = {};
        mutable Ausstehend ausstehend = Ausstehend::Nichts;
        mutable Stempel stempel = {};
        // A read-only ledger's log that fails, at its entry.
        mutable std::optional<std::int64_t> protokollFehler = {};
        // The record as this program last read or wrote it.
        mutable std::optional<std::pair<std::int32_t, SatzBytes>> zuletzt = {};
        // The length as this program last saw or made it.
        std::int64_t bekannteLaenge = 0;
        // The days its log closes.
        mutable Abschlussstand abschluesse = {};
        // An editable ledger's stamp when its log's state last equalled it
        // (the open, the last own sync); none: unknown.
        DateiStempel eigenerStempel = {};
    };

    enum class Speicherstand { NurLesen, Bereit, Rueckstand, Ungeprueft };
    static Speicherstand stand(const OffeneDatei &d);
    // Whether the invariants of its state hold, for Q_ASSERT where the
    // transitions meet (the end of the open, before and after a store):
    // true, or an assert that names the one that fails.
    static bool zustandStimmt(const OffeneDatei &d);

    const OffeneDatei &datei(std::int16_t nummer) const;
    OffeneDatei &datei(std::int16_t nummer);
    int dateiOeffnen(const QString &name, const QString &pfad, Schreibschutz &schutz, bool &neu);
    void journalBeimOeffnen(OffeneDatei &d);
    void protokollBeimOeffnen(OffeneDatei &d);
    // The quick open: true where the log's state was taken from its
    // closing mark (Ungeprueft), false where the log was read whole (fund).
    bool schnellOeffnen(OffeneDatei &d, Protokoll::Fund &fund, const struct stat &st);
    // The check's result taken: Bereit or NurLesen, and geprueft_ told;
    // waited for where it is still to come.
    void pruefungUebernehmen(OffeneDatei &d);
    void pruefungEingetroffen(std::int16_t nummer, std::uint64_t pruefungNr);
    // Whether the log found at the ledger's name (or none there) is the
    // ledger's own, after a log left under a renamed ledger's old name is
    // given its name: false where the ledger is to go on without it.
    bool protokollZuordnen(OffeneDatei &d, Protokoll::Fund &fund, const struct stat &st);
    void fuerLeser(OffeneDatei &d);
    void nurLesendNeuOeffnen(OffeneDatei &d);
    bool passt(const OffeneDatei &d, const Vorzustand &v) const;
    struct stat dateiStatus(const OffeneDatei &d, const QString &vorgang) const;
    std::int64_t dateiLaenge(const OffeneDatei &d, const QString &vorgang) const;
    void stempelNehmen(OffeneDatei &d);
    QByteArray ganzeDatei(const OffeneDatei &d, const QString &vorgang) const;
    void satzAnzahlPruefen(OffeneDatei &d, std::int64_t laenge);
    void ausstehendesAuffrischen(const OffeneDatei &d) const;
    // An editable ledger made ready for a write: still the file at its path,
    // and a failed store's way back gone first (Rueckstand to Bereit); the
    // file's status then.
    struct stat zumSchreibenBereit(OffeneDatei &d);
    void schreibenAb(OffeneDatei &d, const char *quelle, std::size_t laenge, std::int64_t ab);
    // The open file's status, once it is found to be the file at its path.
    struct stat identitaetPruefen(const OffeneDatei &d);
    bool protokollBereit(OffeneDatei &d, const struct stat &st);
    bool protokollFesthalten(OffeneDatei &d, const Vorzustand &vorzustand, const struct stat &st);
    // The log begun and its state the ledger's, for a write of the log
    // alone: false where there is no log of the ledger's own.
    bool protokollAufStand(OffeneDatei &d, const struct stat &st);
    // FestgeschriebenFehler where the store of daten as record satz would
    // change a closed day.
    void festschreibungPruefen(std::int16_t nummer, std::int32_t satz, const Datensatz &daten) const;
    void ausserhalbFesthalten(OffeneDatei &d, const QByteArray &datei, const QString &vorgang);
    bool ausserhalbNachholen(OffeneDatei &d, const struct stat &st, const QString &vorgang);
    bool ausserhalbVorDemAbschluss(OffeneDatei &d);
    int zuruecknehmen(const OffeneDatei &d, const Vorzustand &vorzustand);
    int rueckstandAufholen(OffeneDatei &d);
    void abschliessen(OffeneDatei &d);

    DateiSystem &system_;
    QString ordner_;
    // The time of the log's entries, ms since 1970 UTC; tests set their own.
    std::function<std::int64_t()> uhr_;
    std::map<std::int16_t, OffeneDatei> offen_;
    QStringList hinweise_;
    // The quick open: asked for, the checks begun so far, what to tell when
    // one has been taken, what the checks' results are queued to, and the
    // hashing set up ahead of it.
    bool nachDemOeffnenPruefen_ = false;
    std::uint64_t pruefungen_ = 0;
    std::function<void()> geprueft_;
    std::unique_ptr<QObject> empfaenger_;
    std::thread summenVorbereitung_;
};

// The record count of an open ledger, from its length. A file of 32 768
// records or more is refused as a DateiFehler that says so.
SatzNr kassenbuchSatzAnzahl(const Dateien &dateien, std::int16_t nummer);

} // namespace selvar
