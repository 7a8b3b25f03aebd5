#pragma once

// The CSV's fields (csv_export.h) put together as UTF-8 bytes straight from
// a record's bytes, for an export of many lines: what csvTextFeld makes of a
// text field and csvBetragMitVorzeichen of an amount, without a QString
// between.

#include "ledger/values.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

namespace selvar {

// The most a text field of the given width takes in a line: three bytes of
// UTF-8 for every byte, the apostrophe and the quotes.
constexpr qsizetype csvTextfeldHoechstens(qsizetype breite)
{
    return 3 * breite + 3;
}

// A record's text field, its Windows-1252 bytes as they lie in the record:
// the field as csvTextFeld gives the text that feldOhneEndeLeerzeichen
// makes of them (NUL as a blank, the blanks at the end gone), in UTF-8, at
// ziel, which has room for csvTextfeldHoechstens(breite); gives the end of
// what it wrote.
char *csvTextfeldSchreiben(char *ziel, const char *feld, qsizetype breite);

// The same, appended to a line.
void csvTextfeldAnhaengen(QByteArray &zeile, QByteArrayView feld);

// The amount as csvBetragMitVorzeichen gives it.
void csvBetragAnhaengen(QByteArray &zeile, Geld betrag);

// A count in decimal digits.
void zahlAnhaengen(QByteArray &zeile, std::uint64_t zahl);

} // namespace selvar
