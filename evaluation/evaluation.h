#pragma once

// The evaluation run over all records of the open ledger and the jump from
// one of its list entries back to a record.

#include "editor/editor_state.h"
#include "evaluation/list_entries.h"

#include <QLocale>
#include <QString>

namespace selvar {

enum class SaldoFarbe { Anfang, Rot, Blau }; // Anfang: dark red until the first run

// What the statistics frame and the two lists of the main window show.
struct Auswertungsanzeige {
    QString TXT_SatzNr;
    QString Txt_Ein;
    QString TXT_Aus;
    QString TXT_Saldo;
    SaldoFarbe saldoFarbe = SaldoFarbe::Anfang;
    Listeneintraege KomboEin{Listenart::Einnahmen};
    Listeneintraege KomboAus{Listenart::Ausgaben};

    // Empties the four labels and both lists (opening a ledger); the colour stays.
    void leeren();
    // What a screen reader hears after a run: the count and the three sums.
    QString ansage() const;
};

// "#########0.00 \€": no grouping, the locale's decimal separator, two
// decimals rounded half away from zero on the exact count, a blank and "€".
QString Betragsformat(Geld betrag, const QLocale &locale);

// The run. It leaves the record as a move does (Editor::satzVerlassen) and
// ends on the record it started on; on a new record left untouched, on the
// last record of the ledger. An error part way leaves the display as far as
// it was set and the editor on the record where the run stopped, loaded as
// the file holds it.
void auswerten(Editor &editor, Auswertungsanzeige &anzeige, const QLocale &locale);

// A picked list entry: leaves the record as a move does and goes to the
// entry's record, unless it is the current one. The scroll bar is not moved.
void ListenWahl(Editor &editor, const QString &eintrag);

} // namespace selvar
