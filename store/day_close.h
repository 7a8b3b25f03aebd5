#pragma once

// A day's close ("Abschluss"): the user closes the books up to a day, with
// the till counted or not. It stands in the change log as an entry of its
// own kind (store/change_log.h) that changes no record: its new bytes are
// the close itself, 64 bytes, integers little-endian:
//        0   4  the day closed, as yyyymmdd
//        4   4  the ledger's whole records at the close
//        8   8  the balance at the day's end, a Geld count
//       16   8  the amount counted, a Geld count (0 where none)
//       24   1  1 where the till was counted, 0 where not
//       25   7  zero
//       32  32  the chain's hash before the close: the previous entry's
//               (the log header's where there is none)
// The entry's record number is 0, it has no old bytes, and the ledger's
// length after it is the state's. A log holding a close whose bytes are
// anything else, whose record count is not the state's or whose hash is
// not the chain's there, is broken at that entry.
//
// After a close of day D the records the ledger held then that are dated
// on or before D, or carry no valid date, are fixed ("festgeschrieben"):
// they are no longer stored, and no record is stored dated on or before D.

#include "ledger/errors.h"
#include "ledger/values.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <optional>

namespace selvar {

constexpr int AbschlussLaenge = 64;

struct Tagesabschluss {
    QDate tag;
    SatzNr saetze = 0; // the ledger's whole records at the close
    Geld bestand;      // the balance at the day's end
    std::optional<Geld> gezaehlt;
    QByteArray vorigeSumme; // the chain's hash before the close

    bool operator==(const Tagesabschluss &) const = default;
};

// The close's bytes, as the entry holds them.
QByteArray abschlussKodieren(const Tagesabschluss &abschluss);
// The close that the bytes hold; nullopt where they are no close's.
std::optional<Tagesabschluss> abschlussDekodieren(QByteArrayView bytes);

// What the closes of a log say about the ledger.
struct Abschlussstand {
    std::optional<Tagesabschluss> letzter;
    // A close counted the till: the ledger is a cash book.
    bool gezaehlt = false;

    void hinzu(const Tagesabschluss &abschluss);
    // The record is fixed by the last close: it existed then, and its date
    // is on or before the closed day or none (datum: its valid date).
    bool festgeschrieben(SatzNr satz, const std::optional<QDate> &datum) const;
    // A record dated so may not be stored.
    bool geschlossenerTag(const QDate &tag) const;

    bool operator==(const Abschlussstand &) const = default;
};

// A store refused because it would change a closed day: the record is
// fixed, or the date it is to have is on or before the day last closed.
class FestgeschriebenFehler : public Fehler {
public:
    using Fehler::Fehler;
};

} // namespace selvar
