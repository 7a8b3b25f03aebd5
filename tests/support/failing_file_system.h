#pragma once

// A file system that fails on request: writes that find the disk full at
// once or after a part of the record, syncs that report an I/O error, reads
// that reach a bad spot of the file, and the harmless hitches a write must
// get over (an interrupted call, writes and reads of a few bytes at a time).
// Everything else, and every call while no fault is set, goes to the real
// system calls.

#include "ledger/file_system.h"

#include <algorithm>
#include <cerrno>

class StoerendesDateiSystem : public selvar::DateiSystem {
public:
    enum class Stoerung { Keine, PlatzVoll, KurzDannVoll, SichernEA, Unterbrechen, Haeppchen };

    void setzen(Stoerung s)
    {
        stoerung_ = s;
        teilGeschrieben_ = false;
        unterbrochen_ = false;
    }

    ssize_t schreibenAb(int fd, const void *quelle, std::size_t laenge, off_t ab) override
    {
        switch (stoerung_) {
        case Stoerung::PlatzVoll:
            errno = ENOSPC;
            return -1;
        case Stoerung::KurzDannVoll:
            if (!teilGeschrieben_ && laenge > 1) {
                teilGeschrieben_ = true;
                return DateiSystem::schreibenAb(fd, quelle, laenge / 2, ab);
            }
            errno = ENOSPC;
            return -1;
        case Stoerung::Unterbrechen:
            if (!unterbrochen_) {
                unterbrochen_ = true;
                errno = EINTR;
                return -1;
            }
            break;
        case Stoerung::Haeppchen:
            return DateiSystem::schreibenAb(fd, quelle, std::min<std::size_t>(laenge, 100), ab);
        default:
            break;
        }
        return DateiSystem::schreibenAb(fd, quelle, laenge, ab);
    }

    // Every read that reaches byte ab or beyond fails with an I/O error,
    // whatever else is set; -1: none.
    void lesenScheitertAb(off_t ab) { lesenScheitertAb_ = ab; }

    ssize_t lesenAb(int fd, void *ziel, std::size_t laenge, off_t ab) override
    {
        if (lesenScheitertAb_ >= 0 && ab + off_t(laenge) > lesenScheitertAb_) {
            errno = EIO;
            return -1;
        }
        if (stoerung_ == Stoerung::Haeppchen)
            laenge = std::min<std::size_t>(laenge, 100);
        return DateiSystem::lesenAb(fd, ziel, laenge, ab);
    }

    int datenSichern(int fd) override
    {
        if (stoerung_ == Stoerung::SichernEA) {
            errno = EIO;
            return -1;
        }
        return DateiSystem::datenSichern(fd);
    }

private:
    Stoerung stoerung_ = Stoerung::Keine;
    off_t lesenScheitertAb_ = -1;
    bool teilGeschrieben_ = false;
    bool unterbrochen_ = false;
};
