/*
 * Passes file operations on to the system calls, and builds from them the repeated calls that a
 * whole transfer or a search for holes needs. Paths are encoded for the file system on the way in
 * and decoded on the way out, and descriptors stay with the caller, who closes them through
 * schliessen. The free functions reach the file through the DateiSystem they are given, so a
 * replaced member also takes effect inside their loops. The transfers and sichern turn a failure
 * into an errno value, while the members return the plain result and leave the reason in errno.
 */
#include "store/file_system.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace selvar {

int DateiSystem::oeffnen(const QString &pfad, int flags, mode_t modus)
{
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

off_t DateiSystem::suchen(int fd, off_t ab, int woher)
{
    return ::lseek(fd, ab, woher);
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
    // For a bare file name path() gives ".", so a relative ledger in the current folder works too.
    const QByteArray verzeichnis = QFile::encodeName(QFileInfo(pfadDerDatei).path());
    const int fd = ::open(verzeichnis.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int ergebnis = ::fsync(fd);
    // close may set errno itself, so the reason fsync gave is kept across it.
    const int fehler = errno;
    ::close(fd);
    errno = fehler;
    return ergebnis;
}

int DateiSystem::loeschen(const QString &pfad)
{
    return ::unlink(QFile::encodeName(pfad).constData());
}

int DateiSystem::pfadStatus(const QString &pfad, struct stat *ziel)
{
    return ::stat(QFile::encodeName(pfad).constData(), ziel);
}

int DateiSystem::linkStatus(const QString &pfad, struct stat *ziel)
{
    return ::lstat(QFile::encodeName(pfad).constData(), ziel);
}

int DateiSystem::sperren(int fd)
{
    // The lock belongs to the open file, not to the process: a second open of the same file in
    // this program is refused as well.
    return ::flock(fd, LOCK_EX | LOCK_NB);
}

int DateiSystem::dateisystemArt(int fd, std::int64_t *art)
{
    struct statfs st;
    if (::fstatfs(fd, &st) != 0)
        return -1;
    *art = static_cast<std::int64_t>(st.f_type);
    return 0;
}

QString DateiSystem::echterPfad(const QString &pfad)
{
    // With a null buffer realpath allocates the result by malloc, hence the free below once it is
    // decoded.
    char *echt = ::realpath(QFile::encodeName(pfad).constData(), nullptr);
    if (echt == nullptr)
        return {};
    const QString ergebnis = QFile::decodeName(echt);
    ::free(echt);
    return ergebnis;
}

QStringList DateiSystem::ordnerNamen(const QString &ordner)
{
    QStringList namen;
    DIR *d = ::opendir(QFile::encodeName(ordner).constData());
    if (d == nullptr)
        return namen;
    while (const dirent *e = ::readdir(d)) {
        const QString name = QFile::decodeName(e->d_name);
        if (name != u"." && name != u"..")
            namen.append(name);
    }
    ::closedir(d);
    return namen;
}

int DateiSystem::umbenennen(const QString &von, const QString &nach)
{
    const QByteArray a = QFile::encodeName(von);
    const QByteArray b = QFile::encodeName(nach);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL is the answer of a file system that does not know RENAME_NOREPLACE. Any other
    // failure, EEXIST among them, is final and goes to the caller.
    if (errno != EINVAL)
        return -1;
    // A file system that cannot refuse the place by itself: a new link
    // (which never replaces a file), then the old name goes.
    if (::link(a.constData(), b.constData()) != 0)
        return -1;
    return ::unlink(a.constData());
}

int DateiSystem::ordnerAnlegen(const QString &pfad)
{
    return ::mkdir(QFile::encodeName(pfad).constData(), 0777);
}

int DateiSystem::ordnerEntfernen(const QString &pfad)
{
    return ::rmdir(QFile::encodeName(pfad).constData());
}

DateiSystem &posixDateiSystem()
{
    // The adapter holds no state, so one object serves every caller.
    static DateiSystem system;
    return system;
}

int ganzSchreiben(DateiSystem &system, int fd, const char *quelle, std::size_t laenge, off_t ab)
{
    std::size_t bisher = 0;
    while (bisher < laenge) {
        // A short write goes on where it stopped: if 2000 of 2100 bytes were taken, the next call
        // writes the last 100 from quelle + 2000 to ab + 2000.
        const ssize_t n = system.schreibenAb(fd, quelle + bisher, laenge - bisher, ab + static_cast<off_t>(bisher));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO; // no progress and no reason: the device refuses
        bisher += static_cast<std::size_t>(n);
    }
    return 0;
}

int ganzLesen(DateiSystem &system, int fd, char *ziel, std::size_t laenge, off_t ab, std::size_t &gelesen)
{
    // Counts up even when the read fails later, so it then holds the bytes that arrived before the
    // failure. A return of 0 alone does not mean laenge bytes: the caller has to compare.
    gelesen = 0;
    while (gelesen < laenge) {
        const ssize_t n = system.lesenAb(fd, ziel + gelesen, laenge - gelesen, ab + static_cast<off_t>(gelesen));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break; // the end of the file
        gelesen += static_cast<std::size_t>(n);
    }
    return 0;
}

int sichern(DateiSystem &system, int fd)
{
    int ergebnis;
    // Only an interrupted call is repeated; any other failure is reported at once.
    do
        ergebnis = system.datenSichern(fd);
    while (ergebnis != 0 && errno == EINTR);
    return ergebnis == 0 ? 0 : errno;
}

off_t datenAb(DateiSystem &system, int fd, off_t ab, off_t laenge)
{
    // From the end of the file on, SEEK_DATA would fail, so this case is answered without a call.
    if (ab >= laenge)
        return laenge;
    const off_t daten = system.suchen(fd, ab, SEEK_DATA);
    // The file may be longer than the part asked about, so the result is held to laenge.
    if (daten >= 0)
        return std::min(daten, laenge);
    // ENXIO means that no data follow ab. Every other failure counts as "cannot tell".
    return errno == ENXIO ? laenge : ab;
}

off_t datenEnde(DateiSystem &system, int fd, off_t laenge)
{
    // The end of the last stretch of data seen so far. With data in bytes 0 to 4095 and a hole up
    // to laenge, the first round sets it to 4096, and the next SEEK_DATA fails with ENXIO, which
    // returns 4096. A hole between two stretches is stepped over.
    off_t ende = 0;
    while (ende < laenge) {
        const off_t daten = system.suchen(fd, ende, SEEK_DATA);
        if (daten < 0)
            return errno == ENXIO ? ende : laenge;
        if (daten >= laenge)
            break;
        // The end of a file counts as a hole, so a file without any gives its length here.
        const off_t loch = system.suchen(fd, daten, SEEK_HOLE);
        if (loch < 0)
            return laenge;
        ende = std::min(loch, laenge);
    }
    return ende;
}

void grossePaginierung(QByteArray &puffer)
{
    constexpr std::uintptr_t Gross = 2 << 20;
    // Only whole, aligned 2 MiB stretches inside the buffer can be backed by large pages, so the
    // start is rounded up and the end down. A buffer of 6 MiB that starts at 3 MiB gets advice for
    // 4 to 8 MiB; a small one may get none. To save faults, the call has to come after the buffer
    // has its size and before it is filled.
    const auto anfang = (reinterpret_cast<std::uintptr_t>(puffer.data()) + Gross - 1) & ~(Gross - 1);
    const auto ende = (reinterpret_cast<std::uintptr_t>(puffer.data()) + std::uintptr_t(puffer.size())) & ~(Gross - 1);
    if (anfang < ende)
        ::madvise(reinterpret_cast<void *>(anfang), ende - anfang, MADV_HUGEPAGE); // only advice
}

} // namespace selvar
