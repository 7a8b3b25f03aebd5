#pragma once

#include <QString>
#include <cstdint>
#include <sys/stat.h>
#include <sys/types.h>

namespace selvar {

// The few system calls the ledger file uses, behind one seam so that tests
// can make any of them fail. Each returns what its POSIX namesake returns
// and leaves the reason in errno.
class DateiSystem {
public:
    virtual ~DateiSystem() = default;
    virtual int oeffnen(const QString &pfad, int flags, mode_t modus);
    virtual ssize_t lesenAb(int fd, void *ziel, std::size_t laenge, off_t ab);
    virtual ssize_t schreibenAb(int fd, const void *quelle, std::size_t laenge, off_t ab);
    virtual int datenSichern(int fd);        // fdatasync
    virtual int kuerzen(int fd, off_t laenge); // ftruncate
    virtual int status(int fd, struct stat *ziel);
    virtual int flagsSetzen(int fd, int flags); // fcntl F_SETFL
    virtual int schliessen(int fd);
    // Makes the entry of a newly created file durable (fsync of its directory).
    virtual int verzeichnisSichern(const QString &pfadDerDatei);
};

// The real system calls.
DateiSystem &posixDateiSystem();

} // namespace selvar
