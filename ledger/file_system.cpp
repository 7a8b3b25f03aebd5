/*
 * Passes each file operation straight to its POSIX call, without retries or buffering, so short
 * transfers and EINTR reach the caller. Only the sync of a directory takes several steps.
 */
#include "ledger/file_system.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace selvar {

int DateiSystem::oeffnen(const QString &pfad, int flags, mode_t modus)
{
    // encodeName turns the path into the bytes the file system uses; its temporary lives until
    // open() returns. modus counts only when flags create a file.
    return ::open(QFile::encodeName(pfad).constData(), flags, modus);
}

ssize_t DateiSystem::lesenAb(int fd, void *ziel, std::size_t laenge, off_t ab)
{
    return ::pread(fd, ziel, laenge, ab);
}

ssize_t DateiSystem::schreibenAb(int fd, const void *quelle, std::size_t laenge, off_t ab)
{
    return ::pwrite(fd, quelle, laenge, ab);
}

int DateiSystem::datenSichern(int fd)
{
    return ::fdatasync(fd);
}

int DateiSystem::kuerzen(int fd, off_t laenge)
{
    return ::ftruncate(fd, laenge);
}

int DateiSystem::status(int fd, struct stat *ziel)
{
    return ::fstat(fd, ziel);
}

int DateiSystem::flagsSetzen(int fd, int flags)
{
    return ::fcntl(fd, F_SETFL, flags);
}

int DateiSystem::schliessen(int fd)
{
    return ::close(fd);
}

int DateiSystem::verzeichnisSichern(const QString &pfadDerDatei)
{
    // For a bare file name path() gives ‹.›, the current directory.
    const QByteArray verzeichnis = QFile::encodeName(QFileInfo(pfadDerDatei).path());
    const int fd = ::open(verzeichnis.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int ergebnis = ::fsync(fd);
    // close() may overwrite errno, so the reason of a failed fsync is saved and restored around
    // it.
    const int fehler = errno;
    ::close(fd);
    errno = fehler;
    return ergebnis;
}

DateiSystem &posixDateiSystem()
{
    // The adapter holds no state, so one object serves every caller.
    static DateiSystem system;
    return system;
}

} // namespace selvar
