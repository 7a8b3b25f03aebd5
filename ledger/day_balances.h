#pragma once

// The cash balance of a ledger day by day, for the checks that no day of the
// cash book ends below zero.
//
// Tagesbestaende holds the day (satzDatum) and the amount of every record of
// a ledger and the balance at the end of each day that has records:
//
//   Bestand am Tag  the sum of the amounts of all records dated on or before
//                   the day, added up from the earliest day on and within a
//                   day in record order, as the cash book lists them. Every
//                   calendar day has one; only a day with records changes
//                   it, so the days with records are the days that count.
//   ohne Datum      a record whose date field is no date belongs to no day
//                   and adds to no balance; such records are counted apart.
//   im Minus        a balance below zero.
//
// A change: aendern(nummer, neu, bis) puts a record's new day and amount in
// place of its old ones (an added record, number anzahl() + 1, has none
// before) and answers which days with records up to bis were not in the
// minus before the change and are now. It adds the balances up anew from the
// earlier of the old and the new day on, one walk over the later days and
// their records: a change on the last days of a ledger touches only those,
// one on its first day all of them. A change that keeps day and amount (a new
// description) costs nothing. The balances after a change are those that a
// new Tagesbestaende of the changed ledger would have.
//
// Overflow: every sum is Geld's checked sum, in the order above, so a balance
// that Geld cannot hold, also one within a day after one of its records,
// throws UeberlaufFehler. A day whose records did not change is added in
// one step, from what they add up to and the highest and lowest sums within
// it, which tell whether a sum within the day would leave the range. The constructor then gives no object; aendern
// leaves the object as it was before the call, without the change. It then
// no longer follows a ledger that took the change; a new one built from that
// ledger throws as well until the balances fit again.

#include "ledger/record.h"
#include "ledger/values.h"

#include <QDate>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace selvar {

// What of a record the balances need: its day, none where its date field is
// no date, and its amount.
struct Buchung {
    std::optional<QDate> datum;
    Geld betrag;

    bool operator==(const Buchung &) const = default;
};

Buchung satzBuchung(const Datensatz &satz);
// The same from the record's bytes, for a reader that needs no description.
Buchung satzBuchung(const SatzBytes &bytes);

struct Tagesbestand {
    QDate tag;
    Geld bestand;

    bool operator==(const Tagesbestand &) const = default;
};

// The days a change put in the minus: how many, and the first of them with
// its balance (when there is one).
struct NeuImMinus {
    int anzahl = 0;
    Tagesbestand erster;

    bool operator==(const NeuImMinus &) const = default;
};

class Tagesbestaende {
public:
    // The records of a ledger, record 1 first. UeberlaufFehler beyond 32 767
    // records and where a balance leaves Geld's range.
    explicit Tagesbestaende(std::vector<Buchung> buchungen);

    SatzNr anzahl() const { return SatzNr(buchungen_.size()); }
    int ohneDatum() const { return ohneDatum_; }

    // The balance at the end of any day: that of the last day with records
    // up to it, 0 before the first.
    Geld bestandAm(QDate tag) const;
    // Every day with records and its balance, the earliest first.
    std::vector<Tagesbestand> tage() const;
    // The days with records whose balance is below zero, the earliest first.
    std::vector<Tagesbestand> tageImMinus() const;
    // The lowest balance of a day with records (the highest shortfall when
    // it is below zero) and the first day that has it; none without a dated
    // record.
    std::optional<Tagesbestand> tiefsterBestand() const;

    // Record nummer (1 to anzahl() + 1, the last adds a record) now has the
    // day and the amount of neu. Gives the days with records up to bis whose
    // balance was not below zero before and is now; for a day that had no
    // record before, that is the balance bestandAm gave for it.
    NeuImMinus aendern(SatzNr nummer, const Buchung &neu, QDate bis);

private:
    struct Posten {
        SatzNr nummer;
        Geld betrag;
    };
    struct Tag {
        std::vector<Posten> posten; // in record order
        Geld bestand;
        // What its records add up to from the day's start, and the highest
        // and the lowest of the sums after each of them, so that a later
        // day is added in one step; taken anew where posten changed
        // (zusammengefasst false). Where these sums alone leave Geld's
        // range, the day is added record by record.
        bool zusammengefasst = false;
        bool zuGross = false;
        std::int64_t summe = 0;
        std::int64_t hoechste = 0;
        std::int64_t tiefste = 0;
    };
    using Tage = std::map<QDate, Tag>;

    void einordnen(SatzNr nummer, const Buchung &buchung);
    void herausnehmen(SatzNr nummer, const Buchung &buchung);
    void leerenTagEntfernen(const std::optional<QDate> &datum);
    // The balance after the day's records, from bestand before them: the
    // record-by-record sum, which throws where it leaves Geld's range.
    static Geld tagAddieren(Tag &tag, Geld bestand);
    // Adds up the balances of the days from ab on anew, where an overflow
    // may leave some of them new and the rest old. With bis, gives the days
    // up to it that were not in the minus before and are now; before the
    // call the days hold their old balances, but neuerTag (if valid), which
    // the change gave its first record, has none.
    NeuImMinus nachrechnen(Tage::iterator ab, const std::optional<QDate> &bis, QDate neuerTag = {});

    std::vector<Buchung> buchungen_;
    Tage tage_;
    int ohneDatum_ = 0;
};

} // namespace selvar
