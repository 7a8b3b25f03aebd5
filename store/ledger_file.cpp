// The table of open files: handles, what a file is, reads (as a store
// pending beside a read-only ledger will leave the file) and closing.

#include "store/ledger_file.h"

#include "store/file_operations.h"

#include <QDateTime>
#include <QObject>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace selvar {

using namespace dateivorgang;

Dateien::Dateien(DateiSystem &system, QString ordner)
    : Dateien(system, std::move(ordner), [] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

Dateien::Dateien(DateiSystem &system, QString ordner, std::function<std::int64_t()> uhr)
    : system_(system), ordner_(std::move(ordner)), uhr_(std::move(uhr)), empfaenger_(std::make_unique<QObject>())
{
}

Dateien::~Dateien()
{
    for (auto &[nummer, d] : offen_) {
        abschliessen(d);
        system_.schliessen(d.fd);
    }
    if (summenVorbereitung_.joinable())
        summenVorbereitung_.join();
}

std::int16_t Dateien::freieNummer() const
{
    std::int64_t nummer = 1;
    while (offen_.count(static_cast<std::int16_t>(nummer)) != 0)
        ++nummer;
    return satzNr(nummer);
}

Dateien::Speicherstand Dateien::stand(const OffeneDatei &d)
{
    if (d.schutz != Schreibschutz::Keiner)
        return Speicherstand::NurLesen;
    if (d.pruefung)
        return Speicherstand::Ungeprueft;
    return d.ueberlagerung ? Speicherstand::Rueckstand : Speicherstand::Bereit;
}

struct stat Dateien::dateiStatus(const OffeneDatei &d, const QString &vorgang) const
{
    struct stat st;
    if (system_.status(d.fd, &st) != 0)
        throw DateiFehler(d.name, vorgang, systemGrund(errno));
    return st;
}

bool Dateien::zustandStimmt(const OffeneDatei &d)
{
    const bool kassenbuch = d.satzlaenge == SatzLaenge;
    Q_ASSERT(kassenbuch || (!d.journal && !d.protokoll && !d.ueberlagerung)); // (7)
    switch (stand(d)) {
    case Speicherstand::NurLesen:
        Q_ASSERT(!d.protokoll || !d.protokoll->gehalten()); // (1)
        Q_ASSERT(!d.eintragZurueckzunehmen && !d.pruefung);
        break;
    case Speicherstand::Ungeprueft:
        // (10): the log held, closed, on the ledger's bytes as they were read.
        Q_ASSERT(kassenbuch && d.protokoll && d.protokoll->gehalten() && d.protokoll->begonnen());
        Q_ASSERT(!d.ueberlagerung && !d.eintragZurueckzunehmen);
        Q_ASSERT(d.protokoll->stand().size() == d.bekannteLaenge);
        break;
    case Speicherstand::Bereit:
        Q_ASSERT(!d.eintragZurueckzunehmen);
        // (2): the log, where it is held and has begun, leaves the ledger
        // at the length this program last saw or made.
        Q_ASSERT(!d.protokoll || !d.protokoll->gehalten() || !d.protokoll->begonnen()
                 || d.protokoll->stand().size() == d.bekannteLaenge);
        break;
    case Speicherstand::Rueckstand:
        Q_ASSERT(kassenbuch && d.ueberlagerung); // (3): the way back is still to go
        Q_ASSERT(!d.eintragZurueckzunehmen || (d.protokoll && d.protokoll->gehalten()));
        break;
    }
    return true;
}

std::int64_t Dateien::dateiLaenge(const OffeneDatei &d, const QString &vorgang) const
{
    return dateiStatus(d, vorgang).st_size;
}

Dateien::DateiStempel Dateien::stempelVon(const struct stat &st)
{
    const auto ns = [](const timespec &t) { return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return DateiStempel{true, st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim)};
}

void Dateien::stempelNehmen(OffeneDatei &d)
{
    // Where the file cannot be looked at, the next look compares it whole.
    struct stat st;
    d.eigenerStempel = system_.status(d.fd, &st) == 0 ? stempelVon(st) : DateiStempel{};
}

bool Dateien::passt(const OffeneDatei &d, const Vorzustand &v) const
{
    const std::int64_t laenge = dateiLaenge(d, gelesen);
    QByteArray satz(qsizetype(std::clamp<std::int64_t>(laenge - v.ab, 0, SatzLaenge)), '\0');
    std::size_t n = 0;
    if (const int fehler = ganzLesen(system_, d.fd, satz.data(), std::size_t(satz.size()), v.ab, n))
        throw DateiFehler(d.name, gelesen, systemGrund(fehler));
    if (n != std::size_t(satz.size()) || !journalPasst(v, laenge, satz))
        return false;
    // A store past the end left zeros between the old end and its record.
    QByteArray block(64 * 1024, '\0');
    const std::int64_t lueckenEnde = std::min(laenge, v.ab);
    for (std::int64_t stelle = v.laenge; stelle < lueckenEnde; stelle += std::int64_t(n)) {
        const std::size_t teil = std::size_t(std::min<std::int64_t>(block.size(), lueckenEnde - stelle));
        if (const int fehler = ganzLesen(system_, d.fd, block.data(), teil, stelle, n))
            throw DateiFehler(d.name, gelesen, systemGrund(fehler));
        if (n != teil || std::any_of(block.cbegin(), block.cbegin() + qsizetype(n), [](char c) { return c != '\0'; }))
            return false;
    }
    return true;
}

bool Dateien::nurLesend(std::int16_t nummer) const
{
    return schreibschutz(nummer) != Schreibschutz::Keiner;
}

Schreibschutz Dateien::schreibschutz(std::int16_t nummer) const
{
    return datei(nummer).schutz;
}

std::int64_t Dateien::laenge(std::int16_t nummer) const
{
    const OffeneDatei &d = datei(nummer);
    ausstehendesAuffrischen(d);
    if (d.ueberlagerung)
        return d.ueberlagerung->laenge;
    return dateiLaenge(d, gelesen);
}

std::size_t Dateien::bytesLesen(std::int16_t nummer, std::int64_t ab, char *ziel, std::size_t laenge) const
{
    const OffeneDatei &d = datei(nummer);
    ausstehendesAuffrischen(d);
    const std::optional<Vorzustand> &v = d.ueberlagerung;
    if (v) {
        // The file as the rollback leaves it: its old length, bytes past the
        // file's end zero, the journal's bytes in their place.
        laenge = static_cast<std::size_t>(std::clamp<std::int64_t>(v->laenge - ab, 0, std::int64_t(laenge)));
    }
    std::size_t gelesenBisher = 0;
    if (const int fehler = ganzLesen(system_, d.fd, ziel, laenge, ab, gelesenBisher))
        throw DateiFehler(d.name, gelesen, systemGrund(fehler));
    if (!v)
        return gelesenBisher;
    std::memset(ziel + gelesenBisher, 0, laenge - gelesenBisher);
    const std::int64_t von = std::max(ab, v->ab);
    const std::int64_t bis = std::min<std::int64_t>(ab + std::int64_t(laenge), v->ab + v->bytes.size());
    if (von < bis)
        std::memcpy(ziel + (von - ab), v->bytes.constData() + (von - v->ab), std::size_t(bis - von));
    return laenge;
}

std::int64_t Dateien::datenAb(std::int16_t nummer, std::int64_t ab) const
{
    const OffeneDatei &d = datei(nummer);
    ausstehendesAuffrischen(d);
    if (d.ueberlagerung)
        return ab;
    return selvar::datenAb(system_, d.fd, off_t(ab), off_t(dateiLaenge(d, gelesen)));
}

Datensatz Dateien::datensatzLesen(std::int16_t nummer, std::int32_t satz) const
{
    const OffeneDatei &d = datei(nummer);
    kassenbuchSatzlaengePruefen(d.name, gelesen, d.satzlaenge);
    const std::int64_t ab = gueltigerSatzAnfang(d.name, gelesen, satz, SatzLaenge);

    SatzBytes bytes;
    if (bytesLesen(nummer, ab, bytes.data(), bytes.size()) < bytes.size())
        return Datensatz{}; // the record ends past the end of the file
    d.zuletzt.emplace(satz, bytes);
    return satzDekodieren(bytes);
}

QString Dateien::name(std::int16_t nummer) const
{
    return datei(nummer).name;
}

Einstellungsfund Dateien::einstellungenLesen(std::int16_t nummer) const
{
    const OffeneDatei &d = datei(nummer);
    struct stat st;
    if (system_.status(d.fd, &st) != 0)
        throw DateiFehler(d.name, geoeffnet, systemGrund(errno));
    return selvar::einstellungenLesen(system_, d.pfad, st.st_uid);
}

bool Dateien::istOffen(std::int16_t nummer) const
{
    return offen_.count(nummer) != 0;
}

void Dateien::abschliessen(OffeneDatei &d)
{
    if (stand(d) == Speicherstand::Ungeprueft) {
        // Nothing is written over a log whose chain is not known to hold: it
        // keeps its mark, and the next open logs what changed since (10).
        // The check stops before the log's descriptor closes.
        d.pruefung.reset();
    } else {
        // A failed store not yet taken back: one more try, before the lock
        // goes with the ledger's descriptor. Where it fails the log still
        // holds the store, and the next open completes it (3).
        if (stand(d) == Speicherstand::Rueckstand)
            rueckstandAufholen(d);
        // The ledger holds the log's state: the next open takes a difference
        // for a change made outside, not for a store cut short (9).
        if (stand(d) == Speicherstand::Bereit && d.protokoll && ausserhalbVorDemAbschluss(d))
            d.protokoll->abschliessen();
    }
    d.protokoll.reset();
    d.journal.reset();
}

void Dateien::schliessen(std::int16_t nummer)
{
    OffeneDatei d = std::move(datei(nummer));
    offen_.erase(nummer);
    abschliessen(d);
    if (system_.schliessen(d.fd) != 0)
        throw DateiFehler(d.name, geschlossen, systemGrund(errno));
}

void Dateien::alleSchliessen()
{
    // Every file is closed and forgotten; the first failure is reported after.
    std::map<std::int16_t, OffeneDatei> offen;
    offen.swap(offen_);
    std::optional<DateiFehler> ersterFehler;
    for (auto &[nummer, d] : offen) {
        abschliessen(d);
        if (system_.schliessen(d.fd) != 0 && !ersterFehler)
            ersterFehler.emplace(d.name, geschlossen, systemGrund(errno));
    }
    if (ersterFehler)
        throw *ersterFehler;
}

QStringList Dateien::hinweiseAbholen()
{
    return std::exchange(hinweise_, {});
}

SatzNr kassenbuchSatzAnzahl(const Dateien &dateien, std::int16_t nummer)
{
    try {
        return satzAnzahlAusLaenge(dateien.laenge(nummer));
    } catch (const UeberlaufFehler &) {
        // Said as what it is for the user rather than as a number range.
        throw DateiFehler(dateien.name(nummer), geoeffnet, zuVieleSaetze());
    }
}

const Dateien::OffeneDatei &Dateien::datei(std::int16_t nummer) const
{
    const auto it = offen_.find(nummer);
    if (it == offen_.end())
        throw DateiFehler(QString(), verwendet, keineDateiUnterNummer(nummer));
    return it->second;
}

Dateien::OffeneDatei &Dateien::datei(std::int16_t nummer)
{
    return const_cast<OffeneDatei &>(std::as_const(*this).datei(nummer));
}

} // namespace selvar
