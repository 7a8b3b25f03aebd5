#pragma once

// The window's start: the Qt application on the desktop's display, then the
// main window on a ledger until it is closed.

#include <QString>

namespace selvar {

// Runs the main window on kassenbuch (a relative name means a file in the
// working directory) and gives the exit status. Where Qt's platform cannot
// reach a display, Qt ends its start with a fatal message and an abort; the
// program ends instead with a German message on standard error and the
// exit status Fehlschlag.
int fensterAusfuehren(char *programm, const QString &kassenbuch);

} // namespace selvar
