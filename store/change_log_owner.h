#pragma once

// Which change log is a ledger's own. A log records the identity of its
// ledger's file (store/change_log.h), so that a ledger renamed or moved
// within its folder finds the log it left under its old name, and a new
// ledger made at an old name does not take the history of the file that
// went away from there. Logs are only ever renamed for it, never written
// over or removed.

#include "store/file_system.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <sys/stat.h>

namespace selvar {

// The file the log follows where that is not the ledger kassenbuch but
// another regular file still in ordner (the ledger was renamed, and
// kassenbuch is a new file at its name): kennung, the identity the log
// recorded last, is that file's; empty where the log follows kassenbuch,
// recorded none, or follows a file no longer there (kassenbuch took its
// place: a copy moved over it).
QString andereDateiDesProtokolls(DateiSystem &system, const QString &ordner,
                                 const std::optional<std::uint64_t> &kennung, const struct stat &kassenbuch);

// The change log in ordner of a ledger no longer at its name whose last
// recorded identity is kennung: the log a ledger left when it was renamed;
// empty where there is none. Only logs of the user besitzer are read.
QString verlassenesProtokoll(DateiSystem &system, const QString &ordner, std::uint64_t kennung, uid_t besitzer);

// The name of the ledger whose log lies at protokoll.
QString kassenbuchZumProtokoll(const QString &protokoll);

// Moves a log to the name of its ledger, never in place of another file,
// and makes the move durable: 0 or the errno.
int protokollUmbenennen(DateiSystem &system, const QString &von, const QString &nach);

} // namespace selvar
