#pragma once

// The figures of one year of a ledger as plain values: what the printed
// book of the year shows, without any painting.
//
// A record belongs to the year of its date, where its date text is a date
// as the journal takes it (dd.mm.yyyy, one or two digits for day and month).
// Records without such a date belong to no year: every year's report lists
// them on their own, and they count in no month and no cash balance. The
// cash balance ("Kassenbestand") starts from the dated records of earlier
// years. Sums are exact; leaving the range of Geld throws UeberlaufFehler.

#include "export/accounts.h"
#include "export/export.h"
#include "ledger/record.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace selvar {

// Income, expenses (as a magnitude) and the number of records of a group.
struct Summen {
    Geld einnahmen;
    Geld ausgaben;
    int saetze = 0;

    void hinzu(Geld betrag);
    Geld saldo() const { return einnahmen - ausgaben; }
    bool operator==(const Summen &) const = default;
};

struct Monatszahlen {
    Summen summen;
    Geld bestand; // the running balance at the month's end
};

// One record as the report lists it, in a few bytes: its first line and
// the date text of a record without a valid date stand in the figures'
// texts (Jahreszahlen::ersteZeile, datumText), so that the rows of a year
// of tens of thousands of records take little more than those texts.
struct Berichtssatz {
    QDate datum; // invalid for a record without a valid date
    Geld betrag;
    Geld bestand;                   // a dated record's: the running balance after it
    std::uint32_t text = 0;         // where its texts begin in Jahreszahlen::texte
    std::uint16_t datumLaenge = 0;  // the date text's bytes there
    std::uint16_t zeilenLaenge = 0; // the first line's bytes, after the date text
    SatzNr nummer = 0;
    bool mehrZeilen = false; // the description goes on after its first line
    bool tagImMinus = false; // a dated record's day ends below zero
};

struct Jahreszahlen {
    int jahr = 0;
    Summen frueher; // dated records of earlier years
    Summen spaeter; // dated records of later years
    std::array<Monatszahlen, 12> monate;
    Summen jahresSumme;
    std::vector<Berichtssatz> saetze;    // the year's records by date, by number within a day
    std::vector<Berichtssatz> ohneDatum; // by number
    Summen ohneDatumSumme;

    Summen gesamt; // all records of the ledger, as the evaluation sums them

    // Where the settings give the records accounts: the year's movements by
    // kind, whose business part is the year's result.
    std::optional<Jahresergebnis> ergebnis;

    // The texts of the rows, UTF-8, one after the other.
    QByteArray texte;

    // The running balance at the start of the year and at its end.
    Geld vortrag() const { return frueher.saldo(); }
    Geld endbestand() const { return monate.back().bestand; }
    // A row's description's first line, and a record's date text as it
    // stands where it is not a valid date (empty for a dated one).
    QString ersteZeile(const Berichtssatz &satz) const;
    QString datumText(const Berichtssatz &satz) const;
};

// Takes the records one by one, in the ledger's order.
class JahresSammler {
public:
    explicit JahresSammler(int jahr);
    void aufnehmen(SatzNr nummer, const Datensatz &satz);
    // Sorts the year's records and forms the running balances and the sums
    // of the whole ledger, so that every sum that can overflow is formed
    // before anything is painted.
    Jahreszahlen abschliessen();

private:
    Jahreszahlen zahlen_;
};

// The year's figures of the records of quelle, without the result by
// kind. Throws what the source throws (a DateiFehler naming the ledger
// where it cannot be read).
Jahreszahlen jahreszahlenLesen(const Satzquelle &quelle, int jahr);

} // namespace selvar
