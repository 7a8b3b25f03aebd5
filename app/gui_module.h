#pragma once

// The window and the book of a year are painted by Qt's GUI libraries; they
// live with them in a module of their own (selvar_gui.so, entry points in
// app/gui_entry.h), so that every other command starts with QtCore alone.
// The module lies in the package's own library folder (lib/selvar/ beside
// bin/), found from the place of the running program, in the build tree as
// installed, and is loaded only when the window or the report is asked for.

#include "app/command_line.h"

#include <QString>

namespace selvar {

// The window on kassenbuch; gives its exit status. Where the module cannot
// be loaded, a German message on standard error and Fehlschlag, as for a
// window that finds no display.
int fensterImModul(char *programm, const QString &kassenbuch);

// The book of a year on standard output; gives its exit status, or
// Fehlschlag as the window does.
int berichtImModul(char *programm, const Berichtsaufruf &bericht);

} // namespace selvar
