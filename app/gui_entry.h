#pragma once

// The entry points of the module of the window and the report
// (app/gui_module.h): plain C functions that the program looks up by name
// once it has loaded the module, its texts passed as UTF-8.

extern "C" {

// The window on kassenbuch, as fensterAusfuehren (app/window_start.h)
// runs it; gives the exit status.
int selvar_fenster(char *programm, const char *kassenbuch);

// The book of a year on standard output, as berichtAusfuehren
// (app/report_command.h) writes it; inhaber is null where --inhaber is not
// given. Gives the exit status.
int selvar_bericht(char *programm, const char *jahr, const char *kassenbuch, const char *inhaber);
}

namespace selvar {

// Their names for dlsym, and their types.
inline constexpr char FensterEinstieg[] = "selvar_fenster";
inline constexpr char BerichtEinstieg[] = "selvar_bericht";
using Fensterfunktion = decltype(&selvar_fenster);
using Berichtfunktion = decltype(&selvar_bericht);

} // namespace selvar
