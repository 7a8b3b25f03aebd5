/*
 * Replaces a file's content with bytes from memory or from another file and returns only once the
 * data is synced; a failed step in writing ends the process through qFatal, so callers get no
 * status.
 */
#include "bench/synced_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace selvar {

namespace {

int zumSchreiben(const QByteArray &name)
{
    // O_TRUNC empties an existing file, so shorter new content leaves no old tail.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        qFatal("cannot write %s", name.constData());
    return fd;
}

void anhaengen(int fd, const char *bytes, qsizetype laenge, const QByteArray &name)
{
    qsizetype geschrieben = 0;
    // write may take fewer bytes than asked; the loop resumes after those taken.
    while (geschrieben < laenge) {
        const ssize_t n = ::write(fd, bytes + geschrieben, std::size_t(laenge - geschrieben));
        if (n <= 0)
            qFatal("cannot write %s", name.constData());
        geschrieben += n;
    }
}

void sichernUndSchliessen(int fd, const QByteArray &name)
{
    if (::fdatasync(fd) != 0 || ::close(fd) != 0)
        qFatal("cannot write %s", name.constData());
}

} // namespace

void dateiSchreiben(const QString &pfad, const QByteArray &bytes)
{
    const QByteArray name = pfad.toLocal8Bit();
    const int fd = zumSchreiben(name);
    anhaengen(fd, bytes.constData(), bytes.size(), name);
    sichernUndSchliessen(fd, name);
}

void dateiKopieren(const QString &von, const QString &nach)
{
    const QByteArray quelle = von.toLocal8Bit();
    const QByteArray name = nach.toLocal8Bit();
    const int ein = ::open(quelle.constData(), O_RDONLY | O_CLOEXEC);
    if (ein < 0)
        qFatal("cannot read %s", quelle.constData());
    const int aus = zumSchreiben(name);
    // Blocks of 1 MiB keep a long log out of this process's memory, which children forked later
    // would count in their peak.
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (ssize_t n; (n = ::read(ein, block.data(), std::size_t(block.size()))) != 0;) {
        if (n < 0)
            qFatal("cannot read %s", quelle.constData());
        // Passes on n, not the block's size: the last read is usually shorter.
        anhaengen(aus, block.constData(), n, name);
    }
    ::close(ein);
    sichernUndSchliessen(aus, name);
}

} // namespace selvar
