#pragma once

// The check of a ledger's whole change log after an open that took the
// log's state from its closing mark (Protokoll::schnellFinden): the log
// read as every open reads it (protokollLesen, its hashes on several
// threads, store/worker_threads.h), on a thread of its own beside the
// program, through the descriptor the log is kept open by. What it found
// is taken by the thread that opened the ledger, which compares it with
// the state the open set up (Dateien, store/ledger_file.h).

#include "store/change_log.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

namespace selvar {

class DateiSystem;

class Kettenpruefung {
public:
    // The log of that length, read through fd on system: its reads
    // (lesenAb, suchen) then run on another thread, while nothing else
    // uses the descriptor.
    Kettenpruefung(DateiSystem &system, int fd, std::int64_t laenge);
    // Stops a read that runs and waits for its thread.
    ~Kettenpruefung();
    Kettenpruefung(const Kettenpruefung &) = delete;
    Kettenpruefung &operator=(const Kettenpruefung &) = delete;

    struct Ergebnis {
        Protokollinhalt inhalt;
        int lesefehler = 0; // the errno of a read that failed; inhalt then says nothing
    };

    // Starts the read on a thread of its own, once; beendet runs on that
    // thread as its last act, when the result is in. False where no thread
    // can be had: the read then waits for ergebnis().
    bool starten(std::function<void()> beendet);
    bool gestartet() const { return gestartet_; }
    // The result, once the read has ended: one that has not started runs
    // here, on the caller's thread. Taken once.
    Ergebnis ergebnis();

private:
    void lesen();

    DateiSystem &system_;
    int fd_;
    std::int64_t laenge_;
    std::atomic<bool> abbrechen_ = false;
    bool gestartet_ = false;
    std::thread faden_;
    // Written by the thread, read once it is joined.
    std::optional<Ergebnis> ergebnis_;
};

} // namespace selvar
