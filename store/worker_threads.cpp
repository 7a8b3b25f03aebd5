/*
 * Hands one function at a time to several threads: ausfuehren stores a pointer to it under
 * sperre_, raises runde_ and wakes the threads, and arbeiten runs its thread's own part once a
 * round. offen_ counts the parts down, and the last one wakes the caller, who has run part 0
 * meanwhile. Only one thread may call ausfuehren at a time, since faeden_ and gestartet_ are used
 * without the lock.
 */
#include "store/worker_threads.h"

#include <system_error>

namespace selvar {

Helferfaeden::~Helferfaeden()
{
    {
        const std::lock_guard<std::mutex> halten(sperre_);
        ende_ = true;
    }
    auftragDa_.notify_all();
    for (std::thread &faden : faeden_)
        faden.join();
    for (std::thread &faden : beendet_)
        faden.join();
}

void Helferfaeden::ausfuehren(const std::function<void(std::size_t)> &teil, bool zuletzt)
{
    {
        const std::lock_guard<std::mutex> halten(sperre_);
        auftrag_ = &teil;
        zuletzt_ = zuletzt;
        offen_ = faeden_.size();
        ++runde_;
    }
    auftragDa_.notify_all();
    while (!gestartet_ && faeden_.size() + 1 < teile_) {
        const std::size_t nummer = faeden_.size() + 1;
        {
            const std::lock_guard<std::mutex> halten(sperre_);
            // Counted before the thread exists: it may end its part before emplace_back returns,
            // and offen_ would then wrap below zero.
            ++offen_;
        }
        try {
            faeden_.emplace_back([this, nummer] { arbeiten(nummer); });
        } catch (const std::system_error &) {
            const std::lock_guard<std::mutex> halten(sperre_);
            --offen_;
            break; // no more threads to be had
        }
    }
    gestartet_ = true;
    // With teile_ = 4 and only one thread to be had, parts 2 and 3 run here, one after the other.
    for (std::size_t nummer = faeden_.size() + 1; nummer < teile_; ++nummer)
        teil(nummer);
    teil(0);
    {
        std::unique_lock<std::mutex> halten(sperre_);
        fertig_.wait(halten, [this] { return offen_ == 0; });
        auftrag_ = nullptr;
    }
    if (zuletzt) {
        // They end while the caller goes on, and are joined at the end.
        for (std::thread &faden : faeden_)
            beendet_.push_back(std::move(faden));
        faeden_.clear();
        gestartet_ = false;
    }
}

void Helferfaeden::arbeiten(std::size_t nummer)
{
    // runde_ is at least 1 before a thread starts, so 0 makes a new thread take the current round
    // without waiting for a notify.
    std::size_t gesehen = 0;
    for (;;) {
        const std::function<void(std::size_t)> *auftrag = nullptr;
        bool zuletzt = false;
        {
            std::unique_lock<std::mutex> halten(sperre_);
            auftragDa_.wait(halten, [&] { return ende_ || runde_ != gesehen; });
            if (ende_)
                return;
            gesehen = runde_;
            auftrag = auftrag_;
            zuletzt = zuletzt_;
        }
        (*auftrag)(nummer);
        {
            const std::lock_guard<std::mutex> halten(sperre_);
            if (--offen_ == 0)
                fertig_.notify_one();
        }
        if (zuletzt)
            return;
    }
}

} // namespace selvar
