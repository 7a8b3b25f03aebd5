#pragma once

// A file system in memory that keeps what has reached the device apart
// from what only the cache holds, and crashes on request after the k-th
// call that changes something. After the crash the device is left as a
// power cut leaves it: the unsynced writes dropped, or the last one torn
// (only its first half on the device), and with them the folder entries
// (a file made or deleted) not yet made durable by verzeichnisSichern; or
// as a killed process leaves it, with everything kept. One flat folder.

#include "store/file_system.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

class AbsturzDateiSystem : public selvar::DateiSystem {
public:
    struct Absturz {}; // thrown by the call that crashes

    enum class Nachlass { Verwerfen, Behalten, Zerreissen };

    // The call after `aufrufe` changing calls crashes; nullopt: none does.
    void absturzNach(std::optional<int> aufrufe)
    {
        grenze_ = aufrufe;
        aufrufe_ = 0;
    }
    int aufrufe() const { return aufrufe_; }

    // The machine comes back: what the device holds is all there is, and
    // no file is open.
    void neustart(Nachlass nachlass)
    {
        for (Knoten &k : knoten_) {
            QByteArray geraet = k.gesichert;
            for (qsizetype i = 0; nachlass != Nachlass::Verwerfen && i < k.offen.size(); ++i) {
                Aenderung a = k.offen[i];
                if (nachlass == Nachlass::Zerreissen && i == k.offen.size() - 1 && !a.kuerzen)
                    a.bytes.truncate(a.bytes.size() / 2);
                anwenden(geraet, a);
            }
            k.daten = k.gesichert = geraet;
            k.offen.clear();
        }
        if (nachlass != Nachlass::Behalten)
            eintraege_ = gesicherteEintraege_;
        gesicherteEintraege_ = eintraege_;
        offen_.clear();
        abgestuerzt_ = false;
        grenze_.reset();
    }

    // A file as it stands on the device; besitzer: the owner's user id,
    // this process's by default.
    void anlegen(const QString &pfad, const QByteArray &bytes, std::optional<uid_t> besitzer = std::nullopt)
    {
        const int nummer = int(knoten_.size());
        knoten_.append(Knoten{bytes, bytes, {}, besitzer.value_or(::geteuid())});
        eintraege_[pfad] = gesicherteEintraege_[pfad] = nummer;
    }
    // A second name of a file (ln), on the device.
    void verknuepfen(const QString &vorhanden, const QString &pfad)
    {
        eintraege_[pfad] = gesicherteEintraege_[pfad] = eintraege_[vorhanden];
    }
    bool existiert(const QString &pfad) const { return eintraege_.contains(pfad); }
    QByteArray inhalt(const QString &pfad) const
    {
        return existiert(pfad) ? knoten_[eintraege_[pfad]].daten : QByteArray();
    }

    int oeffnen(const QString &pfad, int flags, mode_t) override
    {
        if (tot())
            return -1;
        if (!eintraege_.contains(pfad)) {
            if (!(flags & O_CREAT))
                return fehler(ENOENT);
            aendern();
            eintraege_[pfad] = int(knoten_.size());
            knoten_.append(Knoten{{}, {}, {}, ::geteuid()});
        } else if ((flags & O_CREAT) && (flags & O_EXCL)) {
            return fehler(EEXIST);
        }
        const int fd = naechstesFd_++;
        offen_[fd] = Offen{eintraege_[pfad], (flags & O_ACCMODE) != O_RDONLY};
        return fd;
    }
    ssize_t lesenAb(int fd, void *ziel, std::size_t laenge, off_t ab) override
    {
        if (tot() || !offen_.contains(fd))
            return fehler(EBADF);
        const QByteArray &d = knoten_[offen_[fd].knoten].daten;
        if (ab >= d.size())
            return 0;
        const std::size_t n = std::min<std::size_t>(laenge, std::size_t(d.size() - ab));
        std::memcpy(ziel, d.constData() + ab, n);
        return ssize_t(n);
    }
    ssize_t schreibenAb(int fd, const void *quelle, std::size_t laenge, off_t ab) override
    {
        if (tot() || !offen_.contains(fd) || !offen_[fd].schreibend)
            return fehler(EBADF);
        aendern();
        Knoten &k = knoten_[offen_[fd].knoten];
        const Aenderung a{ab, QByteArray(static_cast<const char *>(quelle), qsizetype(laenge)), false};
        anwenden(k.daten, a);
        k.offen.append(a);
        return ssize_t(laenge);
    }
    // A file in memory has no holes.
    off_t suchen(int fd, off_t ab, int woher) override
    {
        if (tot() || !offen_.contains(fd))
            return fehler(EBADF);
        const off_t laenge = off_t(knoten_[offen_[fd].knoten].daten.size());
        if (ab < 0 || ab >= laenge)
            return fehler(ENXIO);
        return woher == SEEK_HOLE ? laenge : ab;
    }
    int datenSichern(int fd) override
    {
        if (tot() || !offen_.contains(fd))
            return fehler(EBADF);
        aendern();
        Knoten &k = knoten_[offen_[fd].knoten];
        k.gesichert = k.daten;
        k.offen.clear();
        return 0;
    }
    int kuerzen(int fd, off_t laenge) override
    {
        if (tot() || !offen_.contains(fd) || !offen_[fd].schreibend)
            return fehler(EBADF);
        aendern();
        Knoten &k = knoten_[offen_[fd].knoten];
        const Aenderung a{laenge, {}, true};
        anwenden(k.daten, a);
        k.offen.append(a);
        return 0;
    }
    int status(int fd, struct stat *ziel) override
    {
        if (tot() || !offen_.contains(fd))
            return fehler(EBADF);
        statusVon(offen_[fd].knoten, ziel);
        return 0;
    }
    int flagsSetzen(int, int) override { return tot() ? -1 : 0; }
    int schliessen(int fd) override
    {
        offen_.remove(fd);
        return 0;
    }
    int verzeichnisSichern(const QString &) override
    {
        if (tot())
            return -1;
        aendern();
        gesicherteEintraege_ = eintraege_;
        return 0;
    }
    int loeschen(const QString &pfad) override
    {
        if (tot())
            return -1;
        if (!eintraege_.contains(pfad))
            return fehler(ENOENT);
        aendern();
        eintraege_.remove(pfad);
        return 0;
    }
    int pfadStatus(const QString &pfad, struct stat *ziel) override
    {
        if (tot() || !eintraege_.contains(pfad))
            return fehler(ENOENT);
        statusVon(eintraege_[pfad], ziel);
        return 0;
    }
    int linkStatus(const QString &pfad, struct stat *ziel) override { return pfadStatus(pfad, ziel); }
    int sperren(int) override { return tot() ? -1 : 0; }
    int dateisystemArt(int, std::int64_t *art) override
    {
        *art = 0xEF53; // ext4
        return 0;
    }
    QString echterPfad(const QString &pfad) override { return pfad; }

private:
    struct Aenderung {
        off_t ab; // offset of the bytes, or the new length
        QByteArray bytes;
        bool kuerzen;
    };
    struct Knoten {
        QByteArray daten;     // what reads see
        QByteArray gesichert; // what the device holds
        QList<Aenderung> offen;
        uid_t besitzer;
    };
    struct Offen {
        int knoten;
        bool schreibend;
    };

    static void anwenden(QByteArray &d, const Aenderung &a)
    {
        if (a.kuerzen) {
            const qsizetype alt = d.size();
            d.resize(qsizetype(a.ab));
            if (d.size() > alt)
                std::memset(d.data() + alt, 0, std::size_t(d.size() - alt));
            return;
        }
        const qsizetype ende = qsizetype(a.ab) + a.bytes.size();
        if (d.size() < ende)
            d.append(QByteArray(ende - d.size(), '\0'));
        std::memcpy(d.data() + a.ab, a.bytes.constData(), std::size_t(a.bytes.size()));
    }
    void statusVon(int nummer, struct stat *ziel) const
    {
        *ziel = {};
        ziel->st_dev = 1;
        ziel->st_ino = ino_t(nummer + 1);
        ziel->st_mode = S_IFREG | 0644;
        ziel->st_uid = knoten_[nummer].besitzer;
        ziel->st_size = knoten_[nummer].daten.size();
        ziel->st_nlink = nlink_t(std::count(eintraege_.cbegin(), eintraege_.cend(), nummer));
    }
    // Every call that changes something counts, and the one past the limit
    // crashes; after the crash nothing reaches the files any more.
    void aendern()
    {
        if (grenze_ && aufrufe_ == *grenze_) {
            abgestuerzt_ = true;
            throw Absturz{};
        }
        ++aufrufe_;
    }
    bool tot()
    {
        if (abgestuerzt_)
            errno = EIO;
        return abgestuerzt_;
    }
    static int fehler(int e)
    {
        errno = e;
        return -1;
    }

    QList<Knoten> knoten_;
    QMap<QString, int> eintraege_;
    QMap<QString, int> gesicherteEintraege_;
    QMap<int, Offen> offen_;
    int naechstesFd_ = 3;
    std::optional<int> grenze_;
    int aufrufe_ = 0;
    bool abgestuerzt_ = false;
};
