#pragma once

// The CSV's fields (csv_export.h) put together as UTF-8 bytes straight from
// a record's bytes, for an export of many lines: what csvTextFeld makes of a
// text field and csvBetragMitVorzeichen of an amount, appended to a line
// without a QString between.

#include "ledger/values.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

namespace selvar {

// A record's text field, its Windows-1252 bytes as they lie in the record:
// the field as csvTextFeld gives the text that feldOhneEndeLeerzeichen
// makes of them (NUL as a blank, the blanks at the end gone), in UTF-8.
void csvTextfeldAnhaengen(QByteArray &zeile, QByteArrayView feld);

// The amount as csvBetragMitVorzeichen gives it.
void csvBetragAnhaengen(QByteArray &zeile, Geld betrag);

// A whole number in decimal digits, with a "-" where it is negative.
void zahlAnhaengen(QByteArray &zeile, std::int64_t zahl);

} // namespace selvar
