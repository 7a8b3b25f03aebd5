/*
 * Joins the module's C entry points to the C++ functions behind them, turning UTF-8 texts into
 * QString and handing the exit status back.
 */
#include "app/gui_entry.h"

#include "app/report_command.h"
#include "app/window_start.h"

#include <QString>
#include <optional>

int selvar_fenster(char *programm, const char *kassenbuch)
{
    return selvar::fensterAusfuehren(programm, QString::fromUtf8(kassenbuch));
}

int selvar_bericht(char *programm, const char *jahr, const char *kassenbuch, const char *inhaber)
{
    // A null inhaber becomes nullopt and so stays distinct from an empty text.
    return selvar::berichtAusfuehren(programm, QString::fromUtf8(jahr), QString::fromUtf8(kassenbuch),
                                     inhaber ? std::optional(QString::fromUtf8(inhaber)) : std::nullopt);
}
