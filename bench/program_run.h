#pragma once

// The program run as a process of its own, as a user runs it: its time from
// before the fork until it has ended, and its peak memory.

#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

namespace selvar {

struct Lauf {
    double millisekunden = 0;
    double spitzeMB = 0; // the peak resident memory of the process
};

// Starts the command in the folder, standard output into the file,
// standard error dropped; the child's id, or -1.
pid_t starten(const QStringList &befehl, const QString &ordner, const QString &ausgabe);

// Runs the command so and waits for it; nullopt where it fails.
std::optional<Lauf> ausfuehren(const QStringList &befehl, const QString &ordner, const QString &ausgabe);

} // namespace selvar
