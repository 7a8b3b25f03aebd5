/*
 * Keeps the scroll bar's value within an ordered range.
 */
#include "editor/scroll_bar.h"

#include <algorithm>

namespace selvar {

void Rollbalken::setBereich(SatzNr min, SatzNr max)
{
    minimum = min;
    // With 0 records, 1 … 0 becomes 1 … 1, because std::clamp needs ordered bounds.
    maximum = std::max(min, max);
    wert = begrenzt(wert);
}

SatzNr Rollbalken::begrenzt(int w) const
{
    return static_cast<SatzNr>(std::clamp<int>(w, minimum, maximum));
}

} // namespace selvar
