#pragma once

// A cash book in the editor: its balances by day read from the ledger, and
// what the user is told where the cash at a day's end falls below zero. The
// editor keeps the balances of an open cash book and follows them store by
// store (editor/editor_state.h).

#include "ledger/day_balances.h"
#include "store/ledger_file.h"

#include <QString>
#include <vector>

namespace selvar {

// The balances of records 1 to anzahl of the ledger open under nummer,
// read a block at a time. DateiFehler where a record cannot be read,
// UeberlaufFehler where a balance leaves Geld's range.
Tagesbestaende tagesbestaendeLesen(const Dateien &dateien, std::int16_t nummer, SatzNr anzahl);

// Record n now holds satz: the balances follow it; the note where that put
// days below zero that were not before, empty where it did not.
// UeberlaufFehler as Tagesbestaende::aendern.
QString kassenbestandAendern(Tagesbestaende &bestaende, SatzNr n, const Datensatz &satz);
// The note after an evaluation of a cash book with days below zero (none
// for none).
QString kassenminusNachAuswertung(const std::vector<Tagesbestand> &imMinus);

} // namespace selvar
