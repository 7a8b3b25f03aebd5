#pragma once

// The values of the record scroll bar, as the editor keeps them.

#include "ledger/values.h"

namespace selvar {

// The range's upper end when the window is made, before a ledger sets its own.
constexpr SatzNr RollAnfangsmaximum = 10000;

// The five values of the record scroll bar. Like a real scroll bar it keeps
// minimum ≤ maximum and the value within them: setBereich() clamps, and the
// clamping itself starts no change handling.
struct Rollbalken {
    SatzNr minimum = 1;
    SatzNr maximum = RollAnfangsmaximum;
    SatzNr wert = 1;
    SatzNr kleinerSchritt = 1;
    SatzNr grosserSchritt = 1;

    void setBereich(SatzNr min, SatzNr max);
    SatzNr begrenzt(int w) const;
    bool operator==(const Rollbalken &) const = default;
};

} // namespace selvar
