#include "app/termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace selvar {

namespace {

// The signal handler may only write: the byte wakes the event loop, which
// does the rest.
int signalEnde = -1;

void signalBekommen(int)
{
    const char zeichen = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalEnde, &zeichen, 1);
}

} // namespace

void beiBeendigungssignalBeenden(QCoreApplication &app)
{
    int paar[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, paar) != 0)
        return; // the signals then end the program as they always did
    signalEnde = paar[0];
    auto *melder = new QSocketNotifier(paar[1], QSocketNotifier::Read, &app);
    QObject::connect(melder, &QSocketNotifier::activated, &app, [melder] {
        melder->setEnabled(false);
        QCoreApplication::quit();
    });
    struct sigaction aktion = {};
    aktion.sa_handler = signalBekommen;
    sigemptyset(&aktion.sa_mask);
    aktion.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &aktion, nullptr);
}

} // namespace selvar
