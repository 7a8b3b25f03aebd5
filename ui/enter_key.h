#pragma once

// Enter on a button that has the keyboard focus presses it, as desktop
// users expect of every button. Qt's buttons take Enter only as the default
// button of a dialog, which would take Enter from every control of it; the
// program's buttons are none.

class QPushButton;

namespace selvar {

void enterDrueckt(QPushButton &knopf);

} // namespace selvar
