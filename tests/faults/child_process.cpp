/*
 * Forks a child whose work reports newline-terminated lines into a pipe, while the parent gathers
 * them against a deadline. The write end closes when the child dies, so end of file tells the
 * parent that no more lines will come. On a timeout it kills the child instead; either way it then
 * reaps it and records how it ended.
 */
#include "child_process.h"

#include <QElapsedTimer>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

void Bericht::melden(const QByteArray &zeile)
{
    const QByteArray mitEnde = zeile + '\n';
    qsizetype fertig = 0;
    while (fertig < mitEnde.size()) {
        const ssize_t n = ::write(fd_, mitEnde.constData() + fertig, mitEnde.size() - fertig);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ::_exit(4);
        fertig += n;
    }
}

KindErgebnis imKindAusfuehren(const std::function<void(Bericht &)> &arbeit,
                              const std::function<bool(const QList<QByteArray> &)> &toeten, int zeitGrenzeMs)
{
    int rohr[2];
    if (::pipe(rohr) != 0)
        qFatal("pipe failed");
    const pid_t kind = ::fork();
    if (kind < 0)
        qFatal("fork failed");
    // The child leaves through _exit, so it never returns into the caller's code or runs exit
    // handlers inherited from the parent.
    if (kind == 0) {
        ::close(rohr[0]);
        Bericht bericht(rohr[1]);
        int status = 0;
        try {
            arbeit(bericht);
        } catch (const std::exception &e) {
            bericht.melden(QByteArray("AUSNAHME ") + e.what());
            status = 3;
        }
        ::_exit(status);
    }
    ::close(rohr[1]);

    KindErgebnis ergebnis;
    QByteArray rest;
    QElapsedTimer uhr;
    uhr.start();
    for (;;) {
        const qint64 uebrig = zeitGrenzeMs - uhr.elapsed();
        if (uebrig <= 0) {
            ergebnis.zeitUeberschritten = true;
            break;
        }
        pollfd p{rohr[0], POLLIN, 0};
        // Timeout and interruption both return to the top, where the remaining time is computed
        // afresh, so signals cannot stretch the limit.
        if (::poll(&p, 1, int(uebrig)) <= 0)
            continue;
        char puffer[4096];
        const ssize_t n = ::read(rohr[0], puffer, sizeof puffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        rest.append(puffer, n);
        qsizetype ende;
        // A read may stop inside a line: "ab\ncd" yields "ab", and "cd" stays in rest until its
        // newline arrives.
        while ((ende = rest.indexOf('\n')) >= 0) {
            ergebnis.zeilen.append(rest.left(ende));
            rest.remove(0, ende + 1);
            // Lines the child wrote before it died are still read.
            if (!ergebnis.getoetet && toeten && toeten(ergebnis.zeilen)) {
                ::kill(kind, SIGKILL);
                ergebnis.getoetet = true;
            }
        }
    }
    if (ergebnis.zeitUeberschritten)
        ::kill(kind, SIGKILL);
    ::close(rohr[0]);
    int status = 0;
    ::waitpid(kind, &status, 0);
    // After death by a signal, beendet stays false and exitStatus stays -1.
    if (WIFEXITED(status)) {
        ergebnis.beendet = true;
        ergebnis.exitStatus = WEXITSTATUS(status);
    }
    return ergebnis;
}
