#pragma once

// The evaluation run over all records of the open ledger and the jump from
// one of its list entries back to a record.

#include "editor/editor_state.h"

#include <QLocale>
#include <QString>
#include <QStringList>

namespace selvar {

enum class SaldoFarbe { Anfang, Rot, Blau }; // Anfang: dark red until the first run

// What the statistics frame and the two lists of the main window show.
struct Auswertungsanzeige {
    QString TXT_SatzNr;
    QString Txt_Ein;
    QString TXT_Aus;
    QString TXT_Saldo;
    SaldoFarbe saldoFarbe = SaldoFarbe::Anfang;
    QStringList KomboEin;
    QStringList KomboAus;

    // Empties the four labels and both lists (opening a ledger); the colour stays.
    void leeren();
};

// "#########0.00 \€": no grouping, the locale's decimal separator, two
// decimals rounded half away from zero on the exact count, a blank and "€".
QString Betragsformat(Geld betrag, const QLocale &locale);

// A column of a list entry: the text padded with blanks so that it is
// breite characters long without its leading blanks.
QString Spalte(QStringView text, int breite);

// The run. Writes the display as it goes, so that an error part way leaves
// what was set before it; the editor ends on the record it started on.
void Auswerten(Editor &editor, Auswertungsanzeige &anzeige, const QLocale &locale);

// A picked list entry: stores the editor and moves to the entry's record,
// unless it is the current one. The scroll bar is not moved.
void ListenWahl(Editor &editor, const QString &eintrag);

} // namespace selvar
