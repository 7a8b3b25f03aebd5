#pragma once

// A file system that fails on request: writes that find the disk full at
// once or after a part of the record, syncs that report an I/O error, opens
// for writing refused (no permission, a read-only mount), reads that reach a
// bad spot of the file, and the harmless hitches a write must get over (an
// interrupted call, writes and reads of a few bytes at a time). A fault can
// strike every file, the ledger only or its journal only, and can go by
// itself after a number of failed calls. Everything else, and every call
// while no fault is set, goes to the real system calls.

#include "ledger/file_system.h"

#include <QList>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>

class StoerendesDateiSystem : public selvar::DateiSystem {
public:
    enum class Stoerung {
        Keine, PlatzVoll, KurzDannVoll, SichernEA, Unterbrechen, Haeppchen, KeinSchreibrecht, NurLesbarEingehaengt
    };
    enum class Ziel { Alle, Kassenbuch, Journal };

    // nach: calls the fault lets pass first; mal: the number of failing
    // calls after which it is gone (0 keeps it until the next setzen()).
    void setzen(Stoerung s, Ziel ziel = Ziel::Alle, int mal = 0, int nach = 0)
    {
        stoerung_ = s;
        ziel_ = ziel;
        mal_ = mal;
        nach_ = nach;
        teilGeschrieben_ = false;
        unterbrochen_ = false;
    }

    int oeffnen(const QString &pfad, int flags, mode_t modus) override
    {
        const bool journal = pfad.endsWith(QStringLiteral("-journal"));
        const bool zumSchreiben = (flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT);
        const bool schreibschutz =
            stoerung_ == Stoerung::KeinSchreibrecht || stoerung_ == Stoerung::NurLesbarEingehaengt;
        if (zumSchreiben && schreibschutz && trifft(journal)) {
            const int grund = stoerung_ == Stoerung::KeinSchreibrecht ? EACCES : EROFS;
            gescheitert();
            errno = grund;
            return -1;
        }
        const int fd = DateiSystem::oeffnen(pfad, flags, modus);
        if (fd >= 0 && journal)
            journale_.insert(fd);
        return fd;
    }

    int schliessen(int fd) override
    {
        journale_.remove(fd);
        return DateiSystem::schliessen(fd);
    }

    ssize_t schreibenAb(int fd, const void *quelle, std::size_t laenge, off_t ab) override
    {
        const ssize_t n = gestoertSchreiben(fd, quelle, laenge, ab);
        if (n >= 0 && !journale_.contains(fd))
            geschriebenAb.append(ab);
        return n;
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
        if (stoerung_ == Stoerung::Haeppchen && trifft(journale_.contains(fd)))
            laenge = std::min<std::size_t>(laenge, 100);
        return DateiSystem::lesenAb(fd, ziel, laenge, ab);
    }

    int datenSichern(int fd) override
    {
        if (stoerung_ == Stoerung::SichernEA && trifft(journale_.contains(fd))) {
            gescheitert();
            errno = EIO;
            return -1;
        }
        return DateiSystem::datenSichern(fd);
    }

    // The offsets of the writes into files other than journals that went
    // through, in order; the test takes them out.
    QList<off_t> geschriebenAb;

private:
    ssize_t gestoertSchreiben(int fd, const void *quelle, std::size_t laenge, off_t ab)
    {
        const bool schreibStoerung = stoerung_ == Stoerung::PlatzVoll || stoerung_ == Stoerung::KurzDannVoll
                                  || stoerung_ == Stoerung::Unterbrechen || stoerung_ == Stoerung::Haeppchen;
        if (!schreibStoerung || !trifft(journale_.contains(fd)))
            return DateiSystem::schreibenAb(fd, quelle, laenge, ab);
        switch (stoerung_) {
        case Stoerung::PlatzVoll:
            gescheitert();
            errno = ENOSPC;
            return -1;
        case Stoerung::KurzDannVoll:
            if (!teilGeschrieben_ && laenge > 1) {
                teilGeschrieben_ = true;
                return DateiSystem::schreibenAb(fd, quelle, laenge / 2, ab);
            }
            gescheitert();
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

    bool trifft(bool journal)
    {
        if (stoerung_ == Stoerung::Keine || (ziel_ != Ziel::Alle && journal != (ziel_ == Ziel::Journal)))
            return false;
        return nach_ == 0 || nach_-- == 0;
    }
    void gescheitert()
    {
        if (mal_ > 0 && --mal_ == 0)
            stoerung_ = Stoerung::Keine;
    }

    Stoerung stoerung_ = Stoerung::Keine;
    Ziel ziel_ = Ziel::Alle;
    int mal_ = 0;
    int nach_ = 0;
    off_t lesenScheitertAb_ = -1;
    bool teilGeschrieben_ = false;
    bool unterbrochen_ = false;
    QSet<int> journale_;
};
