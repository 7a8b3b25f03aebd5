#pragma once

// What a screen reader is told after a command, beside what the window
// shows: the words, made from plain values; the window passes them on.

#include "ledger/values.h"

#include <QString>

namespace selvar {

// Where the editor stands after a move or a jump: ‹Datensatz 5 von 24›.
QString positionsAnsage(SatzNr satz, SatzNr anzahl);

} // namespace selvar
