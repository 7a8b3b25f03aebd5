#pragma once

// A file system in memory that keeps what has reached the device apart
// from what only the cache holds, crashes on request after the k-th call
// that changes something, and can make one such call fail instead (a full
// disk, an I/O error), which then changes nothing.
//
// After the crash the device is left as a power cut leaves it: each part
// of what was not synced reached it or not, each on its own and in any
// order. The parts are the sectors (512 bytes, counted from the file's
// start) of every write not synced, every truncate not synced, and the
// folder's entries (files made or deleted) not yet made durable by
// verzeichnisSichern. A sector of a write that reached the device holds
// what the cache held there right after that write; one that did not keeps
// what the device held (zeros past its end), and the file on the device is
// as long as it was, or as the kept writes made it. The last write of each
// file may also be torn at its half, its sector there holding only the
// bytes before, and then nothing of the write after them. ausfaelle()
// lists these outcomes for a test to loop over; neustart(Nachlass) gives
// the plain ones: everything dropped, everything kept (a killed process,
// not a power cut), or the last write of each file torn at its half and
// the folder's entries dropped. One flat folder.

#include "store/file_system.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <vector>

class AbsturzDateiSystem : public selvar::DateiSystem {
public:
    struct Absturz {}; // thrown by the call that crashes

    enum class Nachlass { Verwerfen, Behalten, Zerreissen };
    // The calls that change something, as aufrufArten() lists them.
    enum class Aufruf { Anlegen, Schreiben, Kuerzen, Sichern, VerzeichnisSichern, Loeschen };
    // A power cut's outcome: for each part of what was not synced, in the
    // order it was written, whether it reached the device.
    using Ausfall = std::vector<bool>;

    // The call after `aufrufe` changing calls crashes; nullopt: none does.
    // The count begins anew, and no call is set to fail.
    void absturzNach(std::optional<int> aufrufe)
    {
        grenze_ = aufrufe;
        aufrufe_ = 0;
        arten_.clear();
        stoerung_.reset();
    }
    // The changing call after `aufrufe` of them, counted from the last
    // absturzNach(), fails with errno grund where it is a write, a
    // truncate or a sync, and changes nothing.
    void scheitertNach(int aufrufe, int grund) { stoerung_ = Stoerung{aufrufe, grund}; }
    int aufrufe() const { return aufrufe_; }
    // The kind of each changing call since the last absturzNach().
    const QList<Aufruf> &aufrufArten() const { return arten_; }

    // The outcomes a power cut can leave now, no two of which leave the
    // device alike: every choice of parts while there are at most alleBis,
    // otherwise the parts up to each one in the order they were written,
    // each part lost alone, each part kept alone, and the plain outcomes
    // (alleBis: at most 20). A torn sector's rest never reaches the device
    // without its start.
    QList<Ausfall> ausfaelle(qsizetype alleBis = 12) const
    {
        const QList<Teil> teile = teileListe();
        const std::size_t n = std::size_t(teile.size());
        std::vector<Ausfall> wahl;
        if (teile.size() <= alleBis) {
            for (std::uint64_t maske = 0; maske < (std::uint64_t(1) << n); ++maske) {
                Ausfall a(n);
                for (std::size_t i = 0; i < n; ++i)
                    a[i] = (maske >> i) & 1;
                wahl.push_back(a);
            }
        } else {
            for (std::size_t bis = 0; bis <= n; ++bis) {
                Ausfall a(n, false);
                std::fill(a.begin(), a.begin() + std::ptrdiff_t(bis), true);
                wahl.push_back(a);
            }
            for (std::size_t i = 0; i < n; ++i) {
                Ausfall ohne(n, true);
                ohne[i] = false;
                wahl.push_back(ohne);
                Ausfall nur(n, false);
                nur[i] = true;
                wahl.push_back(nur);
            }
            for (const Nachlass nachlass : {Nachlass::Verwerfen, Nachlass::Behalten, Nachlass::Zerreissen})
                wahl.push_back(ausfallFuer(teile, nachlass));
        }
        QList<Ausfall> verschieden;
        QSet<QByteArray> gesehen;
        for (const Ausfall &a : wahl) {
            if (!moeglich(teile, a))
                continue;
            const QByteArray stand = geraetNach(teile, a).schluessel();
            if (!gesehen.contains(stand)) {
                gesehen.insert(stand);
                verschieden.append(a);
            }
        }
        return verschieden;
    }

    // The machine comes back: what the device holds is all there is, and
    // no file is open.
    void neustart(const Ausfall &erreicht)
    {
        const Geraet geraet = geraetNach(teileListe(), erreicht);
        for (qsizetype i = 0; i < knoten_.size(); ++i) {
            knoten_[i].daten = knoten_[i].gesichert = geraet.knoten[i];
            knoten_[i].offen.clear();
        }
        eintraege_ = gesicherteEintraege_ = geraet.eintraege;
        offen_.clear();
        abgestuerzt_ = false;
        grenze_.reset();
        stoerung_.reset();
    }
    void neustart(Nachlass nachlass) { neustart(ausfallFuer(teileListe(), nachlass)); }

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
            aendern(Aufruf::Anlegen);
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
        if (aendern(Aufruf::Schreiben))
            return fehler(stoerung_->grund);
        Knoten &k = knoten_[offen_[fd].knoten];
        const Aenderung a{ab, QByteArray(static_cast<const char *>(quelle), qsizetype(laenge)), false, folge_++};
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
        if (aendern(Aufruf::Sichern))
            return fehler(stoerung_->grund);
        Knoten &k = knoten_[offen_[fd].knoten];
        k.gesichert = k.daten;
        k.offen.clear();
        return 0;
    }
    int kuerzen(int fd, off_t laenge) override
    {
        if (tot() || !offen_.contains(fd) || !offen_[fd].schreibend)
            return fehler(EBADF);
        if (aendern(Aufruf::Kuerzen))
            return fehler(stoerung_->grund);
        Knoten &k = knoten_[offen_[fd].knoten];
        const Aenderung a{laenge, {}, true, folge_++};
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
        if (aendern(Aufruf::VerzeichnisSichern))
            return fehler(stoerung_->grund);
        gesicherteEintraege_ = eintraege_;
        return 0;
    }
    int loeschen(const QString &pfad) override
    {
        if (tot())
            return -1;
        if (!eintraege_.contains(pfad))
            return fehler(ENOENT);
        aendern(Aufruf::Loeschen);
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
    static constexpr qsizetype Sektor = 512;

    struct Aenderung {
        off_t ab; // offset of the bytes, or the new length
        QByteArray bytes;
        bool kuerzen;
        qsizetype folge; // the order of the calls, over all files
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
    struct Stoerung {
        int nach;
        int grund;
    };
    // A part of what was not synced: a sector of a write (the bytes the
    // cache held there after it), a truncate, or the folder's entries.
    struct Teil {
        enum class Art { Sektor, Kuerzen, Eintraege } art;
        int knoten;
        qsizetype ab; // where the bytes go, or the new length
        QByteArray bytes;
        bool zweiteHaelfte; // of the last write of its file, from its half on
        bool nurMitVorigem; // the rest of a sector torn at that half
    };
    struct Geraet {
        QList<QByteArray> knoten;
        QMap<QString, int> eintraege;
        // The files at their names, for outcomes to be told apart.
        QByteArray schluessel() const
        {
            QByteArray s;
            for (auto it = eintraege.cbegin(); it != eintraege.cend(); ++it)
                s += it.key().toUtf8() + '\0' + QByteArray::number(knoten[it.value()].size()) + '\0'
                   + knoten[it.value()];
            return s;
        }
    };

    QList<Teil> teileListe() const
    {
        QList<Teil> teile;
        if (eintraege_ != gesicherteEintraege_)
            teile.append(Teil{Teil::Art::Eintraege, -1, 0, {}, false, false});
        std::vector<std::pair<int, qsizetype>> aenderungen;
        for (int k = 0; k < int(knoten_.size()); ++k)
            for (qsizetype i = 0; i < knoten_[k].offen.size(); ++i)
                aenderungen.emplace_back(k, i);
        std::sort(aenderungen.begin(), aenderungen.end(), [&](const auto &a, const auto &b) {
            return knoten_[a.first].offen[a.second].folge < knoten_[b.first].offen[b.second].folge;
        });
        // Each file as the cache held it after each change, and where what
        // the device or a change of it holds ends: zeros past that change
        // nothing but the file's length, and their sectors are one part.
        QMap<int, QByteArray> cache;
        QMap<int, qsizetype> leerAb;
        for (const auto &[k, i] : aenderungen) {
            const Aenderung &a = knoten_[k].offen[i];
            if (!cache.contains(k)) {
                cache[k] = knoten_[k].gesichert;
                leerAb[k] = knoten_[k].gesichert.size();
            }
            QByteArray &stand = cache[k];
            anwenden(stand, a);
            if (a.kuerzen) {
                teile.append(Teil{Teil::Art::Kuerzen, k, qsizetype(a.ab), {}, false, false});
                continue;
            }
            const qsizetype ende = qsizetype(a.ab) + a.bytes.size();
            const qsizetype haelfte = i == knoten_[k].offen.size() - 1 ? qsizetype(a.ab) + a.bytes.size() / 2 : -1;
            bool vorigerLeer = false;
            for (qsizetype sektor = qsizetype(a.ab) / Sektor * Sektor; sektor < ende; sektor += Sektor) {
                std::vector<qsizetype> grenzen{sektor, std::min(sektor + Sektor, stand.size())};
                const bool zerrissen = sektor < haelfte && haelfte < grenzen.back() && haelfte > qsizetype(a.ab);
                if (zerrissen)
                    grenzen.insert(grenzen.begin() + 1, haelfte);
                for (std::size_t g = 0; g + 1 < grenzen.size(); ++g) {
                    const qsizetype von = grenzen[g];
                    const Teil teil{Teil::Art::Sektor,
                                    k,
                                    von,
                                    stand.mid(von, grenzen[g + 1] - von),
                                    haelfte >= 0 && von >= haelfte,
                                    zerrissen && von == haelfte};
                    const bool leer = von >= leerAb[k]
                                   && std::all_of(teil.bytes.cbegin(), teil.bytes.cend(),
                                                  [](char c) { return c == 0; });
                    if (vorigerLeer && leer && !teil.nurMitVorigem && teile.last().zweiteHaelfte == teil.zweiteHaelfte)
                        teile.last().bytes += teil.bytes;
                    else
                        teile.append(teil);
                    vorigerLeer = leer;
                }
            }
            leerAb[k] = std::max(leerAb[k], std::min(stand.size(), (ende + Sektor - 1) / Sektor * Sektor));
        }
        return teile;
    }
    // A sector is written whole or not at all; only the tear at the last
    // write's half splits one, and that tear is a prefix of the write:
    // where it cut a sector, nothing of the write after it arrived.
    static bool moeglich(const QList<Teil> &teile, const Ausfall &a)
    {
        for (qsizetype i = 1; i < teile.size(); ++i) {
            if (!teile[i].nurMitVorigem)
                continue;
            if (a[std::size_t(i)] && !a[std::size_t(i - 1)])
                return false;
            if (a[std::size_t(i - 1)] && !a[std::size_t(i)])
                for (qsizetype j = i + 1; j < teile.size(); ++j)
                    if (teile[j].knoten == teile[i].knoten && teile[j].zweiteHaelfte && a[std::size_t(j)])
                        return false;
        }
        return true;
    }
    static Ausfall ausfallFuer(const QList<Teil> &teile, Nachlass nachlass)
    {
        Ausfall a(std::size_t(teile.size()), nachlass != Nachlass::Verwerfen);
        for (qsizetype i = 0; nachlass == Nachlass::Zerreissen && i < teile.size(); ++i)
            a[std::size_t(i)] = teile[i].art != Teil::Art::Eintraege && !teile[i].zweiteHaelfte;
        return a;
    }
    Geraet geraetNach(const QList<Teil> &teile, const Ausfall &erreicht) const
    {
        Geraet g;
        for (const Knoten &k : knoten_)
            g.knoten.append(k.gesichert);
        g.eintraege = gesicherteEintraege_;
        for (qsizetype i = 0; i < teile.size(); ++i) {
            const Teil &t = teile[i];
            if (!erreicht[std::size_t(i)])
                continue;
            if (t.art == Teil::Art::Eintraege)
                g.eintraege = eintraege_;
            else
                anwenden(g.knoten[t.knoten], Aenderung{off_t(t.ab), t.bytes, t.art == Teil::Art::Kuerzen, 0});
        }
        return g;
    }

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
    // crashes; after the crash nothing reaches the files any more. True
    // where this call is the one set to fail.
    bool aendern(Aufruf art)
    {
        if (grenze_ && aufrufe_ == *grenze_) {
            abgestuerzt_ = true;
            throw Absturz{};
        }
        const bool scheitert = stoerung_ && stoerung_->nach == aufrufe_ && art != Aufruf::Anlegen
                            && art != Aufruf::Loeschen;
        ++aufrufe_;
        arten_.append(art);
        return scheitert;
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
    QList<Aufruf> arten_;
    std::optional<Stoerung> stoerung_;
    qsizetype folge_ = 0;
    bool abgestuerzt_ = false;
};
