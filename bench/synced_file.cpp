/*
 * Replaces a file's contents with plain POSIX calls and ends the program through qFatal at the
 * first call that fails, so a caller that gets control back has the complete file.
 */
#include "bench/synced_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace selvar {

void dateiSchreiben(const QString &pfad, const QByteArray &bytes)
{
    const QByteArray name = pfad.toLocal8Bit();
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        qFatal("cannot write %s", name.constData());
    qsizetype geschrieben = 0;
    // One write may take fewer bytes than asked, so the next goes on behind those taken.
    while (geschrieben < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + geschrieben, std::size_t(bytes.size() - geschrieben));
        if (n <= 0)
            qFatal("cannot write %s", name.constData());
        geschrieben += n;
    }
    if (::fdatasync(fd) != 0 || ::close(fd) != 0)
        qFatal("cannot write %s", name.constData());
}

} // namespace selvar
