#pragma once

// The change log file of one ledger, "<ledger>.protokoll" (its layout:
// store/change_log.h). The program writes only a log of its own: a regular
// file of the user it runs as, with one link, that the open descriptor
// shows to be the file found at the path, and that begins as a log does
// (the empty file included). Anything else at that path is foreign and
// stays as it is, byte for byte; the ledger's stores then go ahead without
// a log. A new log is made with O_CREAT | O_EXCL | O_NOFOLLOW, and the log
// kept open is checked to be still the one file at its path before each
// write. A log is never deleted, and the entries it keeps are never
// rewritten: a write goes after them (a store's entry into zeros kept
// ahead of it, so that the file's length rarely changes; a write of several
// entries at the file's end), and only a write of this session
// that did not reach the device (or a torn one found at an open) is cut
// off again.

#include "store/change_log.h"
#include "store/file_system.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace selvar {

// The zeros kept ahead of the next entries, room for about a hundred
// stores: an entry written into them leaves the file's length as it is, so
// that its sync writes the data alone. They are renewed outside the stores
// (Protokoll::vorratErneuern), where the room left is less than half of them.
constexpr qsizetype ProtokollVorrat = 256 * 1024;

class Protokoll {
public:
    Protokoll(DateiSystem &system, QString pfad);
    ~Protokoll();
    Protokoll(const Protokoll &) = delete;
    Protokoll &operator=(const Protokoll &) = delete;

    const QString &pfad() const { return pfad_; }

    struct Fund {
        enum class Art {
            Keins,    // nothing at the path
            Fremd,    // not this program's log: left alone
            Unlesbar, // its own by type and owner, but it cannot be read
            Eigen,    // its own: inhalt says what it holds
        };
        Art art = Art::Keins;
        Protokollinhalt inhalt;
        std::int64_t laenge = 0; // Eigen: the file's length
        bool schreibbar = false; // kept open for writing
        int lesefehler = 0;      // Unlesbar: the errno
        // schnellFinden took the log's state from this checkpoint without
        // reading the log; inhalt then holds what the checkpoint says, but
        // neither the state (the ledger's bytes) nor the last entry.
        std::optional<Schlussstand> ungeprueft;
    };
    // What lies at the path; looking changes nothing. A program that only
    // reads the ledger also takes a log of the ledger's owner for its own.
    Fund ansehen(uid_t kassenbuchBesitzer);
    // The same for the program that edits the ledger: its own log is kept
    // open for writing where it can be, and the next write goes after the
    // entries it keeps.
    Fund zumBearbeitenFinden();
    // The same, but where the log's last bytes, past the zeros kept ahead and
    // the holes of a sparse file, are a whole closing mark whose checkpoint
    // says that the log ends there, with a state of the ledger's bytes
    // (kassenbuch) and of this ledger's file identity (or none), the log is
    // not read: its state is the checkpoint's (Fund::ungeprueft), and its
    // chain is left to a check afterwards (store/change_log_check.h).
    Fund schnellFinden(const QByteArray &kassenbuch);
    // Closes the log kept open: a ledger that takes no write writes no log.
    void loslassen();

    // The log kept open and still at its path, or made where nothing lies
    // there: 0 or the errno; EEXIST when a file that is not the one kept
    // open lies at the path. modus: the permissions of a log to be made.
    int bereitmachen(mode_t modus);
    // Whether the log is held open for writing.
    bool gehalten() const { return fd_ >= 0; }
    // Whether its header has been written: a log that has not begun starts
    // with the header and the ledger's starting state.
    bool begonnen() const { return ende_.laenge > 0; }
    // The ledger as the kept entries leave it.
    const QByteArray &stand() const { return stand_; }
    std::int64_t naechsteNr() const { return ende_.naechsteNr; }
    // The days its entries close.
    const Abschlussstand &abschluesse() const { return abschluesse_; }

    // The descriptor kept open and the file's length, which a check of the
    // chain after schnellFinden reads (store/change_log_check.h) while
    // nothing writes the log.
    int deskriptor() const { return fd_; }
    std::int64_t dateiLaenge() const { return dateiLaenge_; }
    // Whether a read of the whole log ends where the log stands now: its
    // chain whole and closed, at the same length, hash, number, identity,
    // closes and state.
    bool stimmtMit(const Protokollinhalt &inhalt) const;

    // The identity of the ledger's file (its inode number), which every
    // write header records from now on.
    void dateiKennungSetzen(std::uint64_t kennung) { dateiKennung_ = kennung; }
    // The identity the log recorded last, where it recorded one.
    const std::optional<std::uint64_t> &kennung() const { return kennung_; }
    // Records the file's identity where the log's last record is another or
    // none, as a write of no entries: 0 or the errno, as schreiben.
    int kennungFesthalten();

    // One write of several entries (or none), numbered on from the last and
    // of the time zeitMs, after the header where the log has not begun (with
    // a write header then, also of no entries): its write header reaches the
    // device first, on its own, then the entries.
    // On the device (and for a log made in this session its entry in the
    // folder) when it returns 0; otherwise the errno, and the file is cut
    // back to where it ended before, a closing mark kept.
    int schreiben(std::vector<Eintrag> eintraege, std::int64_t zeitMs);
    // The entry of a store, in a log that has begun, into the zeros kept
    // ahead where any are left; the same otherwise.
    int speicherungSchreiben(Eintrag eintrag, std::int64_t zeitMs);
    // A day's close after the last entry (store/day_close.h), of the
    // state's records and chained to the last entry: 0 or the errno, as
    // speicherungSchreiben.
    int tagesabschlussSchreiben(Tagesabschluss abschluss, std::int64_t zeitMs);
    // Zeros ahead of the next stores' entries, where fewer than half of
    // them are left, on the device: for the open and for the moments the
    // program waits, never within a store (whose entry, where none are
    // left, makes the file longer). A failure only leaves less room.
    void vorratErneuern();
    // Takes back the last write of this session (a store whose ledger write
    // failed), on the device: 0 or the errno; the take-back is tried again
    // at the next call.
    int letztenZuruecknehmen();
    // Cuts off what follows the entries it keeps (a write torn by a crash),
    // on the device: 0 or the errno.
    int aufGueltigeLaengeKuerzen();
    // Puts the closing mark with the checkpoint after the last entry, when
    // the ledger is closed holding the log's state: its last store was no
    // store cut short. One write within one sector; the next write goes
    // after it.
    void abschliessen();

private:
    struct Ende {
        std::int64_t laenge = 0;
        QByteArray summe;
        std::int64_t naechsteNr = 1;
    };
    // How an entry applied to the state is taken back.
    struct Rueckweg {
        std::int64_t ab;
        qsizetype laengeVorher;
        QByteArray alt;
        qsizetype neuAnzahl;
    };
    struct LetzterSchreibvorgang {
        Ende vorher;
        std::vector<Rueckweg> wege;
        std::optional<std::uint64_t> kennungVorher;
        Abschlussstand abschluesseVorher;
    };

    Fund finden(bool zumSchreiben, uid_t auchVon, const QByteArray *kassenbuch);
    // The checkpoint of the closing mark that ends the file's data, zeros
    // after it, where it is whole and says that it ends there.
    std::optional<Schlussstand> schlussstandAmEnde(int fd, std::int64_t laenge);
    bool nochAmPfad();
    int kuerzenAuf(std::int64_t laenge);
    // The entries numbered on from neu, chained and applied to the state as
    // the reader applies them; their bytes.
    QByteArray kodieren(std::vector<Eintrag> &eintraege, std::int64_t zeitMs, Ende &neu,
                        LetzterSchreibvorgang &vorgang);
    // The end of a write that reached the file or failed with fehler.
    int beenden(int fehler, Ende neu, LetzterSchreibvorgang vorgang);
    int schreibvorgang(std::vector<Eintrag> eintraege, std::int64_t zeitMs);

    // The state as it was before these entries were applied.
    void zuruecksetzen(const std::vector<Rueckweg> &wege);

    DateiSystem &system_;
    QString pfad_;
    int fd_ = -1;
    // The identity (st_dev, st_ino) of the file held, which no change at
    // its path changes: known once, the check before a write looks at the
    // path alone.
    std::optional<std::pair<dev_t, ino_t>> gehalten_;
    bool verzeichnisGesichert_ = true;
    // The file's length: the entries kept and the zeros ahead of the next.
    std::int64_t dateiLaenge_ = 0;
    // A closing mark follows the last entry.
    bool abgeschlossen_ = false;
    // Bytes past the end that a failed write left and a failed cut kept.
    bool ueberhang_ = false;
    Ende ende_;
    QByteArray stand_;
    std::uint64_t dateiKennung_ = 0;
    std::optional<std::uint64_t> kennung_;
    Abschlussstand abschluesse_;
    std::optional<LetzterSchreibvorgang> vorLetztem_;
};

// Errors of making or opening the log after which a store still goes ahead
// without one: the folder or the log cannot be written, its name cannot be
// made, or a file that is not the program's own lies there.
bool protokollUnmoeglich(int errnoWert);

} // namespace selvar
