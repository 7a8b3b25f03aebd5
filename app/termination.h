#pragma once

// The end that the session asks for (a logout or shutdown sends SIGTERM, a
// closed terminal SIGHUP, Ctrl+C SIGINT): the event loop ends as if the
// window were closed, so that the open ledger is closed as after any other
// end of the program, and its change log gets its closing mark.

class QCoreApplication;

namespace selvar {

// Ends app's event loop at SIGTERM, SIGHUP or SIGINT, from now on.
void beiBeendigungssignalBeenden(QCoreApplication &app);

} // namespace selvar
