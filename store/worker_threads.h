#pragma once

// Threads that run the parts of a piece of work beside the thread that asks
// for it, one piece after another: started once and kept until they go,
// which costs less than threads of their own for each piece.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace selvar {

class Helferfaeden {
public:
    // Work in so many parts: the caller's and one for each thread beside it.
    explicit Helferfaeden(std::size_t teile) : teile_(teile) {}
    ~Helferfaeden();
    Helferfaeden(const Helferfaeden &) = delete;
    Helferfaeden &operator=(const Helferfaeden &) = delete;

    std::size_t teile() const { return teile_; }
    // Runs teil(0) to teil(teile() - 1) at once, teil(0) on the calling
    // thread, and returns when all of them have ended. The first piece
    // starts the threads, each on its part; the parts of threads the system
    // does not give run on the calling thread. After a piece that is the
    // last (zuletzt) the threads end at once, and a next one starts them
    // anew. teil does not throw.
    void ausfuehren(const std::function<void(std::size_t)> &teil, bool zuletzt);

private:
    void arbeiten(std::size_t nummer);

    const std::size_t teile_;
    bool gestartet_ = false;
    std::vector<std::thread> faeden_;
    std::vector<std::thread> beendet_; // after a last piece, still to be joined
    std::mutex sperre_;
    std::condition_variable auftragDa_;
    std::condition_variable fertig_;
    const std::function<void(std::size_t)> *auftrag_ = nullptr;
    std::size_t runde_ = 0; // the pieces of work given so far
    std::size_t offen_ = 0; // the threads' parts of this piece not ended yet
    bool zuletzt_ = false;  // the threads end after this piece
    bool ende_ = false;
};

} // namespace selvar
