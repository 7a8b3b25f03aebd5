#pragma once

// What the close dialog ("Abschluss") shows and takes, as plain values: the
// day to close, the ledger's balance at its end, the amount counted in the
// till, typed or summed from a count by notes and coins, and the difference
// between them. The Editor's commands take it (editor/editor_state.h).

#include "ledger/day_balances.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace selvar {

// The earliest day a record's date can name: no close before it.
inline const QDate FruehesterAbschlusstag{1400, 1, 1};

// A note or coin of the euro.
struct Stueckelung {
    Geld wert;
    QString name; // ‹500 €›, ‹50 Cent›
    bool schein;  // a note, not a coin
};
constexpr int StueckelungsAnzahl = 15;
// 500 € down to 1 Cent.
const std::array<Stueckelung, StueckelungsAnzahl> &stueckelungen();

// How many of each note and coin were counted, in the order of stueckelungen().
struct Zaehlung {
    std::array<int, StueckelungsAnzahl> stueck{};

    Geld summe() const;
};

class Abschlussformular {
public:
    // The days from ersterTag to letzterTag may be closed; bestaende are the
    // ledger's balances by day; kassenbuch: the ledger is a cash book.
    Abschlussformular(QDate ersterTag, QDate letzterTag, bool kassenbuch, Tagesbestaende bestaende);

    QDate ersterTag() const { return ersterTag_; }
    QDate letzterTag() const { return letzterTag_; }
    bool kassenbuch() const { return kassenbuch_; }

    // The day to close, the last that may be at first.
    QDate tag;
    // "Gezählter Bestand" as typed; empty: the till is not counted.
    QString gezaehlt;

    // The balance at the end of tag ("Sollbestand").
    Geld sollbestand() const;
    QString sollbestandText() const;
    // The count as typed; nullopt where nothing or no amount is typed.
    std::optional<Geld> zaehlung() const;
    // The count less the balance, as the field shows it while it is typed:
    // ‹+5,00 €›, ‹-0,50 €›, ‹0,00 €›; empty while nothing is typed, and a
    // word where what is typed is no amount.
    QString differenzText() const;
    // The sum of a count by notes and coins goes into "Gezählter Bestand".
    void zaehlungUebernehmen(const Zaehlung &zaehlung);
    // What the dialog says of "Gezählter Bestand": required for a cash
    // book, to be left empty otherwise where the till is not counted.
    QString zaehlungsHinweis() const;

private:
    QDate ersterTag_;
    QDate letzterTag_;
    bool kassenbuch_;
    Tagesbestaende bestaende_;
};

} // namespace selvar
