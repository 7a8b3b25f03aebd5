#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <sys/stat.h>
#include <sys/types.h>

namespace selvar {

// The few system calls the ledger file uses, behind one seam so that tests
// can make any of them fail or simulate a crash. Each returns what its POSIX
// namesake returns and leaves the reason in errno. The check of a log after
// a quick open (store/change_log_check.h) calls lesenAb and suchen from a
// thread of its own, beside the calls of the thread that opened the ledger.
class DateiSystem {
public:
    virtual ~DateiSystem() = default;
    virtual int oeffnen(const QString &pfad, int flags, mode_t modus);
    virtual ssize_t lesenAb(int fd, void *ziel, std::size_t laenge, off_t ab);
    virtual ssize_t schreibenAb(int fd, const void *quelle, std::size_t laenge, off_t ab);
    // lseek, for SEEK_DATA and SEEK_HOLE: where the holes of a sparse file end
    // and begin (the file's offset it moves is one that pread never uses).
    virtual off_t suchen(int fd, off_t ab, int woher);
    virtual int datenSichern(int fd);          // fdatasync
    virtual int kuerzen(int fd, off_t laenge); // ftruncate
    virtual int status(int fd, struct stat *ziel);
    virtual int flagsSetzen(int fd, int flags); // fcntl F_SETFL
    virtual int schliessen(int fd);
    // Makes the entry of a newly created file durable (fsync of its directory).
    virtual int verzeichnisSichern(const QString &pfadDerDatei);
    virtual int loeschen(const QString &pfad);                      // unlink
    virtual int pfadStatus(const QString &pfad, struct stat *ziel); // stat
    virtual int linkStatus(const QString &pfad, struct stat *ziel); // lstat
    // An exclusive lock that goes with the open file and is never waited
    // for (flock LOCK_EX | LOCK_NB): EWOULDBLOCK when another holds it.
    virtual int sperren(int fd);
    // The magic number of the file system that holds the file (fstatfs f_type).
    virtual int dateisystemArt(int fd, std::int64_t *art);
    // The path with every symbolic link resolved (realpath); empty on failure.
    virtual QString echterPfad(const QString &pfad);
    // The names in a folder (readdir, without "." and ".."); empty where it
    // cannot be read.
    virtual QStringList ordnerNamen(const QString &ordner);
    // Gives a file another name in its folder, never in place of another
    // file (renameat2 with RENAME_NOREPLACE): EEXIST where one lies there.
    virtual int umbenennen(const QString &von, const QString &nach);
    // A new folder (mkdir with the modes the umask leaves): EEXIST where
    // anything lies at the path; and an empty one removed (rmdir).
    virtual int ordnerAnlegen(const QString &pfad);
    virtual int ordnerEntfernen(const QString &pfad);
};

// The real system calls.
DateiSystem &posixDateiSystem();

// Whole transfers over the seam that get over interrupted calls and short
// writes and reads; each returns 0 or the errno of the failure.
int ganzSchreiben(DateiSystem &system, int fd, const char *quelle, std::size_t laenge, off_t ab);
// gelesen: the bytes read, fewer than laenge at the end of the file.
int ganzLesen(DateiSystem &system, int fd, char *ziel, std::size_t laenge, off_t ab, std::size_t &gelesen);
int sichern(DateiSystem &system, int fd);

// Where the file's data go on from ab, past a hole of a sparse file (SEEK_DATA):
// laenge where nothing but a hole follows, ab itself where the file system
// cannot tell (the bytes there are then read, zeros or not).
off_t datenAb(DateiSystem &system, int fd, off_t ab, off_t laenge);
// Where the file's data end, before a hole up to its length (SEEK_DATA and
// SEEK_HOLE): laenge where the file system cannot tell.
off_t datenEnde(DateiSystem &system, int fd, off_t laenge);

// A buffer of megabytes that a file is read into (a block of a long change
// log, a whole ledger): backed by pages of 2 MiB where the kernel can, it is
// filled with a few faults instead of thousands.
void grossePaginierung(QByteArray &puffer);

} // namespace selvar
