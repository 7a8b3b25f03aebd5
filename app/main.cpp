// Selvar: the window on SELVAR.SLV in the working directory, or on the
// ledger the command line names; the exports without a window
// (app/command_line.h).

#include "app/command_line.h"
#include "app/window_start.h"
#include "editor/editor_state.h"

int main(int argc, char *argv[])
{
    if (argc <= 1)
        return selvar::fensterAusfuehren(argv[0], selvar::StandardKassenbuch);
    const selvar::Aufruf aufruf = selvar::befehlszeileAusfuehren(argc, argv);
    if (!aufruf.fensterKassenbuch)
        return aufruf.status;
    return selvar::fensterAusfuehren(argv[0], *aufruf.fensterKassenbuch);
}
