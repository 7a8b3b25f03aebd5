#pragma once

// The files the program keeps beside a ledger (the change log, and the
// rollback journal of earlier versions) are its own only when they are
// recognisably so: a regular file of the user the program runs as, with
// one link, not larger than such a file can be, and still the very file
// that lstat found at the path once it is open. Anything else there is
// foreign and stays as it is; it is never followed, written or removed.

#include "store/file_system.h"

#include <QByteArray>
#include <QString>
#include <sys/stat.h>
#include <sys/types.h>

namespace selvar {

struct EigeneDatei {
    enum class Art {
        Keins,    // nothing at the path
        Fremd,    // not a file of this program's kind: left alone
        Unlesbar, // of its kind, but it cannot be opened or read
        Offen,    // of its kind and open: fd (and inhalt where it was read)
    };
    Art art = Art::Keins;
    int fd = -1;             // Offen: the caller closes or keeps it
    bool schreibbar = false; // fd open for writing
    int lesefehler = 0;      // Unlesbar: the errno
    struct stat st = {};     // Offen: the open file's
    QByteArray inhalt;       // eigeneDateiLesen: the whole file
};

// Looks at the path and opens the file there when it is of the program's
// kind, of this user or of auchVon (a reader also takes the ledger's
// owner's), at most groesste bytes long; looking changes nothing. For
// writing the file is opened read-write where it may be, read-only where
// only that is allowed. Nothing is read: the caller reads through fd.
EigeneDatei eigeneDateiOeffnen(DateiSystem &system, const QString &pfad, bool zumSchreiben, uid_t auchVon,
                               off_t groesste);

// The same, and the whole file read into inhalt.
EigeneDatei eigeneDateiLesen(DateiSystem &system, const QString &pfad, bool zumSchreiben, uid_t auchVon,
                             off_t groesste);

} // namespace selvar
