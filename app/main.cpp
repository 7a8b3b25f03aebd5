// Selvar: the window on SELVAR.SLV in the working directory, or on the
// ledger the command line names; the exports without a window
// (app/command_line.h). The window and the report are loaded with the GUI
// libraries only when they are asked for (app/gui_module.h).

#include "app/command_line.h"
#include "app/gui_module.h"
#include "editor/editor_state.h"

int main(int argc, char *argv[])
{
    if (argc <= 1)
        return selvar::fensterImModul(argv[0], selvar::StandardKassenbuch);
    const selvar::Aufruf aufruf = selvar::befehlszeileAusfuehren(argc, argv);
    if (aufruf.fensterKassenbuch)
        return selvar::fensterImModul(argv[0], *aufruf.fensterKassenbuch);
    if (aufruf.bericht)
        return selvar::berichtImModul(argv[0], *aufruf.bericht);
    return aufruf.status;
}
