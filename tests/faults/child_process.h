#pragma once

// Runs a piece of work in a forked child that reports lines through a pipe,
// so that the parent can watch it fail, block or be killed.

#include <QByteArray>
#include <QList>
#include <functional>

class Bericht {
public:
    explicit Bericht(int fd) : fd_(fd) {}
    // One line; returns once the line is in the pipe.
    void melden(const QByteArray &zeile);

private:
    int fd_;
};

struct KindErgebnis {
    QList<QByteArray> zeilen;
    bool beendet = false; // exited by itself
    int exitStatus = -1;
    bool getoetet = false; // killed by SIGKILL from the parent
    bool zeitUeberschritten = false;
};

// The child runs arbeit and exits with 0 (or 3 on an exception that escaped).
// The parent kills it with SIGKILL as soon as toeten(lines so far) holds or
// when zeitGrenzeMs have passed.
KindErgebnis imKindAusfuehren(const std::function<void(Bericht &)> &arbeit,
                              const std::function<bool(const QList<QByteArray> &)> &toeten, int zeitGrenzeMs);
