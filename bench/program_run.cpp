/*
 * Starts a command as a child process with redirected output and measures it. The clock starts
 * before the fork, so process creation counts, and wait4 both reaps the child and reports its
 * memory use.
 */
#include "bench/program_run.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace selvar {

pid_t starten(const QStringList &befehl, const QString &ordner, const QString &ausgabe)
{
    std::vector<QByteArray> teile;
    for (const QString &teil : befehl)
        teile.push_back(teil.toLocal8Bit());
    std::vector<char *> argumente;
    // These pointers reach into teile, which must stay unchanged until the exec.
    for (QByteArray &teil : teile)
        argumente.push_back(teil.data());
    argumente.push_back(nullptr);
    const QByteArray verzeichnis = ordner.toLocal8Bit();
    const QByteArray ziel = ausgabe.toLocal8Bit();

    const pid_t kind = ::fork();
    if (kind == 0) {
        // Opened before the chdir, so a relative output path refers to the caller's folder.
        const int aus = ::open(ziel.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nichts = ::open("/dev/null", O_WRONLY);
        if (aus < 0 || nichts < 0 || ::chdir(verzeichnis.constData()) != 0)
            ::_exit(127);
        ::dup2(aus, STDOUT_FILENO);
        ::dup2(nichts, STDERR_FILENO);
        ::execvp(argumente[0], argumente.data());
        ::_exit(127);
    }
    // A failed exec is not seen here; it shows later as exit status 127.
    return kind;
}

std::optional<Lauf> ausfuehren(const QStringList &befehl, const QString &ordner, const QString &ausgabe)
{
    QElapsedTimer uhr;
    uhr.start();
    const pid_t kind = starten(befehl, ordner, ausgabe);
    int status = 0;
    rusage nutzung{};
    if (kind < 0 || ::wait4(kind, &status, 0, &nutzung) != kind || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    // Linux counts ru_maxrss in KiB: 2048 gives 2.0.
    return Lauf{double(uhr.nsecsElapsed()) / 1e6, double(nutzung.ru_maxrss) / 1024.0};
}

} // namespace selvar
