#pragma once

// A file system that fails on request: writes that find the disk full at
// once or after a part of the record, syncs, truncates and folder syncs that
// report an I/O error, opens for writing refused (no permission, a read-only
// mount), reads that reach a bad spot of the file, and the harmless hitches
// a program must get over (reads, writes and syncs interrupted by a signal,
// writes and reads of a few bytes at a time). A fault can strike every file,
// the ledger only, its journal only or its change log only, can go by itself after a number of
// failed calls, and several can strike at once. Everything else, and every
// call while no fault is set, goes to the real system calls. The writes
// into ledgers are recorded.

#include "store/file_system.h"

#include <QList>
#include <QMap>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <initializer_list>

class StoerendesDateiSystem : public selvar::DateiSystem {
public:
    enum class Stoerung {
        Keine,
        PlatzVoll,            // writes: ENOSPC
        KurzDannVoll,         // writes: half of the first, then ENOSPC
        SichernEA,            // fdatasync: EIO
        KuerzenEA,            // ftruncate: EIO
        VerzeichnisSichernEA, // the folder sync after a file was made: EIO
        Unterbrechen,         // every other read, write and sync: EINTR
        Haeppchen,            // reads and writes of at most 100 bytes
        KeinSchreibrecht,     // opens for writing: EACCES
        NurLesbarEingehaengt, // opens for writing: EROFS
    };
    enum class Ziel { Alle, Kassenbuch, Journal, Protokoll };

    // The one fault from now on (Keine: none). nach: calls the fault lets
    // pass first; mal: the number of failing calls after which it is gone
    // (0 keeps it until the next setzen()).
    void setzen(Stoerung s, Ziel ziel = Ziel::Alle, int mal = 0, int nach = 0)
    {
        stoerungen_.clear();
        dazu(s, ziel, mal, nach);
    }
    // A further fault beside those set, for calls that fail one after the
    // other (a truncate that fails after a write that failed).
    void dazu(Stoerung s, Ziel ziel = Ziel::Alle, int mal = 0, int nach = 0)
    {
        if (s != Stoerung::Keine)
            stoerungen_.append(Fehlerbild{s, ziel, mal, nach});
    }

    // Every read of the files of ziel that reaches byte ab or beyond fails
    // with an I/O error, whatever else is set; -1: none.
    void lesenScheitertAb(off_t ab, Ziel ziel = Ziel::Alle)
    {
        lesenScheitertAb_ = ab;
        lesenZiel_ = ziel;
    }

    int oeffnen(const QString &pfad, int flags, mode_t modus) override
    {
        const Ziel art = zielAm(pfad);
        const bool zumSchreiben = (flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT);
        if (zumSchreiben) {
            if (Fehlerbild *f = trifft({Stoerung::KeinSchreibrecht, Stoerung::NurLesbarEingehaengt}, art))
                return scheitern(*f, f->art == Stoerung::KeinSchreibrecht ? EACCES : EROFS);
        }
        const int fd = DateiSystem::oeffnen(pfad, flags, modus);
        if (fd >= 0 && art != Ziel::Kassenbuch)
            nebendateien_.insert(fd, art);
        return fd;
    }

    int schliessen(int fd) override
    {
        nebendateien_.remove(fd);
        return DateiSystem::schliessen(fd);
    }

    ssize_t schreibenAb(int fd, const void *quelle, std::size_t laenge, off_t ab) override
    {
        const ssize_t n = gestoertSchreiben(fd, quelle, laenge, ab);
        if (n >= 0 && zielVon(fd) == Ziel::Kassenbuch)
            geschriebenAb.append(ab);
        return n;
    }

    ssize_t lesenAb(int fd, void *ziel, std::size_t laenge, off_t ab) override
    {
        const Ziel art = zielVon(fd);
        if (lesenScheitertAb_ >= 0 && betrifft(lesenZiel_, art) && ab + off_t(laenge) > lesenScheitertAb_) {
            errno = EIO;
            return -1;
        }
        if (Fehlerbild *f = trifft({Stoerung::Unterbrechen, Stoerung::Haeppchen}, art)) {
            if (f->art == Stoerung::Unterbrechen && unterbrechen(*f))
                return -1;
            if (f->art == Stoerung::Haeppchen)
                laenge = std::min<std::size_t>(laenge, 100);
        }
        const ssize_t n = DateiSystem::lesenAb(fd, ziel, laenge, ab);
        if (n >= 0 && art == Ziel::Kassenbuch)
            gelesenAb.append(ab);
        return n;
    }

    int datenSichern(int fd) override
    {
        if (Fehlerbild *f = trifft({Stoerung::SichernEA, Stoerung::Unterbrechen}, zielVon(fd))) {
            if (f->art == Stoerung::SichernEA)
                return scheitern(*f, EIO);
            if (unterbrechen(*f))
                return -1;
        }
        return DateiSystem::datenSichern(fd);
    }

    int kuerzen(int fd, off_t laenge) override
    {
        if (Fehlerbild *f = trifft({Stoerung::KuerzenEA}, zielVon(fd)))
            return scheitern(*f, EIO);
        return DateiSystem::kuerzen(fd, laenge);
    }

    int verzeichnisSichern(const QString &pfadDerDatei) override
    {
        if (Fehlerbild *f = trifft({Stoerung::VerzeichnisSichernEA}, zielAm(pfadDerDatei)))
            return scheitern(*f, EIO);
        return DateiSystem::verzeichnisSichern(pfadDerDatei);
    }

    // The offsets of the writes into files other than journals and logs
    // that went through, in order; the test takes them out.
    QList<off_t> geschriebenAb;
    // Where each read of a file other than a journal or a log began.
    QList<off_t> gelesenAb;

private:
    struct Fehlerbild {
        Stoerung art;
        Ziel ziel;
        int mal;
        int nach;
        bool teilGeschrieben = false;
        bool unterbrochen = false;
    };

    static Ziel zielAm(const QString &pfad)
    {
        if (pfad.endsWith(QStringLiteral("-journal")))
            return Ziel::Journal;
        return pfad.endsWith(QStringLiteral(".protokoll")) ? Ziel::Protokoll : Ziel::Kassenbuch;
    }
    Ziel zielVon(int fd) const { return nebendateien_.value(fd, Ziel::Kassenbuch); }
    static bool betrifft(Ziel ziel, Ziel art) { return ziel == Ziel::Alle || ziel == art; }

    ssize_t gestoertSchreiben(int fd, const void *quelle, std::size_t laenge, off_t ab)
    {
        Fehlerbild *f = trifft(
            {Stoerung::PlatzVoll, Stoerung::KurzDannVoll, Stoerung::Unterbrechen, Stoerung::Haeppchen}, zielVon(fd));
        if (!f)
            return DateiSystem::schreibenAb(fd, quelle, laenge, ab);
        switch (f->art) {
        case Stoerung::KurzDannVoll:
            if (!f->teilGeschrieben && laenge > 1) {
                f->teilGeschrieben = true;
                return DateiSystem::schreibenAb(fd, quelle, laenge / 2, ab);
            }
            [[fallthrough]];
        case Stoerung::PlatzVoll: return scheitern(*f, ENOSPC);
        case Stoerung::Unterbrechen:
            if (unterbrechen(*f))
                return -1;
            break;
        case Stoerung::Haeppchen: return DateiSystem::schreibenAb(fd, quelle, std::min<std::size_t>(laenge, 100), ab);
        default: break;
        }
        return DateiSystem::schreibenAb(fd, quelle, laenge, ab);
    }

    // The first fault of these kinds that strikes this call of a file.
    Fehlerbild *trifft(std::initializer_list<Stoerung> arten, Ziel art)
    {
        for (Fehlerbild &f : stoerungen_) {
            if (std::find(arten.begin(), arten.end(), f.art) == arten.end() || !betrifft(f.ziel, art))
                continue;
            if (f.nach == 0)
                return &f;
            --f.nach;
        }
        return nullptr;
    }
    int scheitern(Fehlerbild &f, int grund)
    {
        if (f.mal > 0 && --f.mal == 0)
            f.art = Stoerung::Keine;
        errno = grund;
        return -1;
    }
    // Every other call: EINTR, as a signal that arrives during the call.
    static bool unterbrechen(Fehlerbild &f)
    {
        f.unterbrochen = !f.unterbrochen;
        if (f.unterbrochen)
            errno = EINTR;
        return f.unterbrochen;
    }

    QList<Fehlerbild> stoerungen_;
    off_t lesenScheitertAb_ = -1;
    Ziel lesenZiel_ = Ziel::Alle;
    QMap<int, Ziel> nebendateien_; // the journals and logs open
};
