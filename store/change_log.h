#pragma once

// The change log of a ledger, "<ledger>.protokoll": every store that changes
// a record's bytes, and every change another program made that the program
// found (at an open, before a store or the close), as one entry with the
// record's old and new bytes, chained by SHA-256 so that an entry changed,
// removed or put in another place is found. The log is the ledger's history
// and its crash protection at once: a store's entry reaches the device
// before the store is written to the ledger, so an open that finds the
// ledger short of the last entry writes that entry's new bytes (it rolls
// the store forward).
//
// Layout, integers little-endian:
//
// Header, 64 bytes
//        0   8  "SLVPROT1"
//        8   4  version, 1
//       12  20  zero
//       32  32  SHA-256 of bytes 0 … 31: where the chain begins
//
// Entry, 80 + old + new bytes (a day's close, of kind Abschluss, holds
// the close as its new bytes and changes no record: store/day_close.h)
//        0   4  length of the whole entry
//        4   8  running number, 1 for the first entry
//       12   8  time of the change, milliseconds since 1970-01-01 UTC
//       20   4  record number, from 1
//       24   1  kind (Aenderungsart)
//       25   3  zero
//       28   4  entries of the same write that follow this one
//       32   8  ledger length after the entry
//       40   4  number of old bytes
//       44   4  number of new bytes
//       48      the old bytes, then the new bytes
//   48 + n  32  SHA-256 of the previous entry's hash (the header's for the
//               first entry) and bytes 0 … 47 + n of this entry
//
// What the entries describe (the state, Protokollinhalt::stand): the
// ledger's bytes as they stand after the last entry, made by applying the
// entries in order to an empty file. An entry replaces the old bytes at the
// record's place, (satz - 1) × 1018, by the new bytes; the old bytes must be
// exactly those the state holds there, and where old and new differ in
// number the record must be the state's last (a record appended, cut off or
// removed at the end). An entry past the state's end holds no old bytes and
// fills the gap with zeros. The state's length must then be the entry's
// length after. Where any of this fails, the running number does not follow
// on, or the hash is wrong, the entry fails and the chain breaks there.
//
// The program may put zeros after the last entry ahead of time, so that an
// append does not change the file's length (which makes its sync cheaper):
// where an entry would begin and nothing but zeros follows, the log ends.
//
// Closing mark, after the last entry where a program closed the ledger
// with the log's state on the device; the next write goes after it, so
// that a write that fails or is cut short never takes the mark away. It
// also holds what an open needs to go on without reading the log (its
// checkpoint, Schlussstand), and lies within one 512-byte sector: where the
// log's bytes end, or at the next multiple of 512 where the rest of that
// sector is too short, zeros between. 216 bytes:
//        0   8  "SLVENDE2"
//        8  32  the last entry's hash (the header's where there is none)
//       40   8  where the mark begins: the length of the log before it
//       48   8  the next entry's running number
//       56   8  the state's length
//       64  32  SHA-256 of the state's bytes
//       96   8  the ledger's file identity the log recorded last, 0 where
//               it recorded none
//      104   1  1 where a close counted the till, 0 where none did
//      105   7  zero
//      112  64  the last day's close (store/day_close.h), zeros where none
//      176  32  SHA-256 of bytes 0 … 175
//      208   8  "SLVMARKE", so that the mark's end is found from the file's
//               end, past the zeros kept ahead and the holes of a sparse file
// Earlier versions put a mark of 40 bytes right after the last entry, which
// is read wherever it stands:
//        0   8  "SLVENDE1"
//        8  32  the last entry's hash
// A mark is one only where what it holds agrees with the chain at its
// place: the hash, the length, the number, the state's length, the
// identity and the closes wherever it stands; the state's hash and the
// mark's own where nothing the reader keeps follows it (one hash of the
// state a read, as a rule).
// Only a log whose last entry no mark follows can end in a store whose
// ledger write a crash cut short: a ledger that differs from the state of
// a closed log was changed by another program (a backup put in its place),
// never by a store. A mark that a crash tore (each of its bytes the mark's
// or zero, past the file's end too, not all zero; the one with the
// checkpoint, where it begins right after the entries, with its eighth
// byte, which alone tells it from the other kind; its two hashes count
// only where nothing kept follows it) still counts: its write began only
// after the ledger held the log's state. Anything else in a mark's place
// is read as an entry.
//
// An open may take the log's state from the checkpoint without reading the
// log, where the log's last bytes are a whole mark (store/change_log_file.h,
// Protokoll::schnellFinden) and the ledger's bytes hash to the state's: a
// closed log never holds a store to complete. Its chain is then checked
// after the open (store/change_log_check.h).
//
// Writes of several entries (the starting state, changes found outside)
// begin with a write header, 64 bytes, which lies within one 512-byte
// sector: where the log's bytes end, or at the next multiple of 512 where
// the rest of that sector is too short, zeros between:
//        0   8  "VORGANG1"
//        8   4  number of entries
//       12   4  zero
//       16   8  bytes of the entries that follow
//       24   8  the ledger's file identity when it was written (its inode
//               number), 0 where unknown
//       32  32  SHA-256 of bytes 0 … 31 and the entries' bytes
// A write header of no entries records the identity alone: the first write
// of a log holds one where the ledger had no bytes, an open writes one
// where the ledger's file is another than the log last recorded (a copy
// moved in its place), and the first store writes one where the log
// recorded none (a log of an earlier version). The identity lets a ledger
// renamed or moved within its folder find its history, and a new ledger at
// an old name tell that the log there is another's.
// The header reaches the device on its own (a sector is written whole or
// not at all) before the entries are written. A header whose entries do not
// match its hash, with nothing but zeros after the bytes it names, is that
// write cut short, wherever the device left its sectors; so is the start of
// a header followed by nothing but zeros (its mark begins with another byte
// than the closing mark's, so that the start of either tells which it is).
// These writes never go ahead of the ledger, so nothing of them needs the
// ledger to be judged.
//
// One write appends one or more entries (a store: one; the starting state
// or changes found outside: one per record, "entries that follow" counting
// down to zero) and is synced before anything else is written. What a crash
// can leave behind a whole write is therefore only the start of one write:
//   - a header cut short (or followed by nothing but zeros): a log that
//     never began; so is a log of the header alone, which holds no entry.
//   - a write of several entries cut short, as above; logs of earlier
//     versions hold such writes without a write header: there an entry cut
//     short (fewer bytes than its length, or fewer than its header), and
//     whole entries before it whose write did not end (their "entries that
//     follow" not yet zero), are that write cut short. protokollLesen drops
//     them (Ende::Abgerissen). Nothing of them reached the ledger: a store
//     writes the ledger only after its entry is on the device, and the
//     other writes do not change the ledger at all.
//   - a store's entry that fails, with nothing but zeros after the most
//     that one store's write holds (a device that kept the length but not
//     all the bytes, or a write into the zeros put there ahead): where a
//     sector of it holds nothing but zeros (one the device never wrote),
//     that write cut short; where every sector holds bytes,
//     Ende::Gebrochen with vielleichtAbgerissen, a torn write only when the
//     ledger still equals the state before it, which the caller checks
//     (store/change_log_verdict.h).
//   - a closing mark torn, as above.
// Anything else that fails is a broken chain.
//
// The first write of a log holds the header and, for a ledger that already
// had bytes, its starting state: one "Ausgangsstand" entry per record (the
// last of them may be a part of a record), so that a ledger of an earlier
// version needs no conversion and changes made outside are found from the
// first change on.

#include "ledger/record.h"
#include "ledger/values.h"
#include "store/day_close.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace selvar {

enum class Aenderungsart : std::uint8_t {
    Ausgangsstand = 0,
    Angefuegt = 1, // a store of a record that was not whole before
    Geaendert = 2, // a store over a whole record
    // Found at an open, a store or the close: records another program
    // added, changed or removed.
    AusserhalbAngefuegt = 3,
    AusserhalbGeaendert = 4,
    AusserhalbEntfernt = 5, // no new bytes
    // A day closed (store/day_close.h): no record changes.
    Abschluss = 6,
};

// As the history shows it: "Ausgangsstand", "angefügt", "geändert",
// "außerhalb angefügt", "außerhalb geändert", "außerhalb entfernt".
QString aenderungsartText(Aenderungsart art);

constexpr int ProtokollKopfLaenge = 64;
// The closing mark of earlier versions, and the one with the checkpoint.
constexpr int SchlussmarkeLaenge = 40;
constexpr int SchlussstandLaenge = 216;
constexpr int EintragKopfLaenge = 48;
constexpr int EintragSummeLaenge = 32;
constexpr int SchreibkopfLaenge = 64;
// What a device writes whole or not at all.
constexpr int SektorLaenge = 512;
// The largest entry a store appends: a whole record old and new.
constexpr int GroessterSpeicherEintrag = EintragKopfLaenge + 2 * SatzLaenge + EintragSummeLaenge;

QString protokollPfad(const QString &kassenbuchPfad);

// An entry as the reader holds it while it visits it: its bytes are the
// log's own, valid for the visit only, so that a visitor that only looks at
// them copies none.
struct Eintrag;
struct Eintragsansicht {
    std::int64_t nr = 0;
    std::int64_t zeitMs = 0; // UTC
    std::int32_t satz = 0;
    Aenderungsart art = Aenderungsart::Geaendert;
    std::int32_t folgen = 0;
    std::int64_t laengeNachher = 0;
    QByteArrayView alt;
    QByteArrayView neu;

    std::int64_t ab() const { return std::int64_t(satz - 1) * SatzLaenge; }
    Eintrag eintrag() const;
};

struct Eintrag {
    std::int64_t nr = 0;
    std::int64_t zeitMs = 0; // UTC
    std::int32_t satz = 0;
    Aenderungsart art = Aenderungsart::Geaendert;
    std::int32_t folgen = 0;
    std::int64_t laengeNachher = 0;
    QByteArray alt;
    QByteArray neu;

    std::int64_t ab() const { return std::int64_t(satz - 1) * SatzLaenge; }
    Eintragsansicht ansicht() const { return {nr, zeitMs, satz, art, folgen, laengeNachher, alt, neu}; }
    bool operator==(const Eintrag &) const = default;
};

inline Eintrag Eintragsansicht::eintrag() const
{
    return Eintrag{nr, zeitMs, satz, art, folgen, laengeNachher, alt.toByteArray(), neu.toByteArray()};
}

class Protokollquelle;

// The header a new log begins with.
QByteArray protokollKopf();
// The hash the chain begins with: the header's.
QByteArray kopfSumme();
// The closing mark of earlier versions after the entry whose hash is
// letzteSumme.
QByteArray schlussmarke(const QByteArray &letzteSumme);

// What a closing mark with a checkpoint says of the log before it.
struct Schlussstand {
    std::int64_t stelle = 0; // where the mark begins
    QByteArray letzteSumme;  // the chain's end
    std::int64_t naechsteNr = 1;
    std::int64_t standLaenge = 0;
    QByteArray standSumme; // SHA-256 of the state's bytes (standSumme())
    std::optional<std::uint64_t> kennung;
    Abschlussstand abschluesse;

    // Where the next write begins.
    std::int64_t ende() const { return stelle + SchlussstandLaenge; }
    bool operator==(const Schlussstand &) const = default;
};
// The closing mark with the checkpoint.
QByteArray schlussmarke(const Schlussstand &stand);
// The checkpoint of a whole closing mark of its kind, its own hash sound;
// nullopt for any other bytes.
std::optional<Schlussstand> schlussstandLesen(QByteArrayView marke);
// Where that mark begins after the log's bytes up to stelle.
std::int64_t schlussmarkeStelle(std::int64_t stelle);
// The SHA-256 of the state's bytes, as the mark holds it.
QByteArray standSumme(QByteArrayView stand);
// What the first hash of a process sets up (OpenSSL's SHA-256, a few
// milliseconds), done ahead; safe on any thread.
void summenVorbereiten();
// The entry's bytes, chained to vorigeSumme; its own hash goes to summe.
QByteArray eintragKodieren(const Eintrag &eintrag, const QByteArray &vorigeSumme, QByteArray &summe);

// Where the write header of a write of several entries goes that follows
// the log's bytes up to stelle.
std::int64_t schreibkopfStelle(std::int64_t stelle);
// The write header of the entries' bytes, anzahl entries, written for the
// ledger's file of that identity.
QByteArray schreibkopf(QByteArrayView eintraege, std::int32_t anzahl, std::uint64_t kennung);

// A quick look at the identity a log recorded last: the field of the last
// bytes that begin like a write header, unchecked (protokollLesen tells it
// for sure); nullopt where none begins so.
std::optional<std::uint64_t> letzteKennungVermutet(QByteArrayView inhalt);

// Whether the mark a write header begins with stands anywhere in the log's
// bytes, the holes of a sparse file passed over: where it does not, the log
// recorded no identity at all, and letzteKennungVermutet knows none either.
bool schreibkennungIrgendwo(Protokollquelle &quelle);

// Whether a file's first bytes can be a log's: the whole mark, or the
// start of it (a log cut short while its header was written), or nothing.
bool protokollKennung(QByteArrayView anfang);

// What reading a log found.
struct Protokollinhalt {
    enum class Ende {
        Ganz,       // every entry's write ended; zeros may follow the last
        Abgerissen, // a write cut short at the end, dropped (see above)
        Gebrochen,  // an entry fails: fehlerNr names it (0: the header)
    };
    Ende ende = Ende::Ganz;
    // Gebrochen at a whole-length last entry that may be a torn write.
    bool vielleichtAbgerissen = false;
    // A closing mark, whole or torn, follows the last entry.
    bool abgeschlossen = false;
    std::int64_t fehlerNr = 0;
    // Bytes of the header, the entries and marks kept; where the next write
    // begins.
    std::int64_t gueltigeLaenge = 0;
    std::int64_t naechsteNr = 1;
    QByteArray letzteSumme;               // the chain's end: the hash to chain to
    QByteArray stand;                     // the ledger as the entries kept leave it
    std::optional<Eintrag> letzter;       // the last entry kept
    std::int64_t laengeVorLetztem = 0;    // the state's length before it
    std::optional<std::int64_t> beginnMs; // the first entry's time
    // The ledger's file identity as the last write header kept recorded it.
    std::optional<std::uint64_t> kennung;
    // The days closed by the entries kept.
    Abschlussstand abschluesse;

    bool operator==(const Protokollinhalt &) const = default;
};

// Reads a log, a block of its bytes at a time (store/change_log_source.h):
// what it keeps beyond a block is the state, the last entry and the
// entries of a write not yet ended. besuchen sees every entry kept, in
// order, once its write is known to have ended. With bisMs, the writes from
// the first one later than that moment on are not visited, and stand and
// letzter are the state at that moment; everything else, the chain's check
// too, covers the whole log.
Protokollinhalt protokollLesen(Protokollquelle &quelle, const std::function<void(const Eintrag &)> &besuchen = {},
                               std::optional<std::int64_t> bisMs = std::nullopt);
// The same over a log's bytes in memory.
Protokollinhalt protokollLesen(QByteArrayView inhalt, const std::function<void(const Eintrag &)> &besuchen = {},
                               std::optional<std::int64_t> bisMs = std::nullopt);
// protokollLesen, every entry kept visited as the reader holds it.
using AnsichtBesuchen = std::function<void(const Eintragsansicht &)>;
Protokollinhalt protokollLesenOhneKopie(Protokollquelle &quelle, const AnsichtBesuchen &besuchen,
                                        std::optional<std::int64_t> bisMs = std::nullopt);
// Sees an entry kept and its hash as the log holds it, the chain's hash
// after that entry (what a printout of the log's state names).
using EintragMitSumme = std::function<void(const Eintrag &, QByteArrayView summe)>;
// protokollLesen, every entry kept visited with its hash.
Protokollinhalt protokollLesenMitSummen(Protokollquelle &quelle, const EintragMitSumme &besuchen);

// The entries, one write, that make the state into the file: records
// changed, added or removed, as "außerhalb" entries (number and time are
// the caller's). Removed records come first, from the last one down, then
// the changed and the added ones from the first one up; none where both
// are equal.
std::vector<Eintrag> unterschiede(QByteArrayView stand, QByteArrayView datei);

// The starting state of a ledger, one write: an entry per record of datei.
std::vector<Eintrag> ausgangsstand(QByteArrayView datei);

} // namespace selvar
