#include "ledger/ledger_file.h"

#include "ledger/windows1252.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace selvar {

namespace {

constexpr int BetragBreite = BeschreibungAb - BetragAb;
static_assert(BeschreibungAb + BeschreibungBreite == SatzLaenge);

const QString geoeffnet = QStringLiteral("geöffnet");
const QString gelesen = QStringLiteral("gelesen");
const QString geschrieben = QStringLiteral("geschrieben");
const QString gesichert = QStringLiteral("gesichert");
const QString geschlossen = QStringLiteral("geschlossen");

// The text as bytes, cut or blank-padded to the field's width.
void textKodieren(const QString &text, char *ziel, int breite)
{
    const QByteArray bytes = nachWindows1252(text);
    const auto n = std::min<qsizetype>(bytes.size(), breite);
    std::memcpy(ziel, bytes.constData(), n);
    std::memset(ziel + n, ' ', breite - n);
}

// Byte offset of a record; record numbers start at 1.
std::int64_t satzAnfang(const QString &name, const QString &vorgang, std::int32_t satz, int satzlaenge)
{
    if (satz < 1)
        throw DateiFehler(name, vorgang, QStringLiteral("ungültige Satznummer %1").arg(satz));
    return static_cast<std::int64_t>(satz - 1) * satzlaenge;
}

void ledgerSatzlaengePruefen(const QString &name, const QString &vorgang, int satzlaenge)
{
    if (satzlaenge != SatzLaenge)
        throw DateiFehler(name, vorgang,
                          QStringLiteral("die Datei ist nicht mit der Satzlänge %1 geöffnet").arg(SatzLaenge));
}

} // namespace

SatzBytes satzKodieren(const Datensatz &satz)
{
    SatzBytes bytes;
    textKodieren(satz.Datum, bytes.data(), DatumBreite);
    // Little-endian by shifts, whatever the host's byte order.
    const auto anzahl = static_cast<std::uint64_t>(satz.Betrag.zehntausendstel());
    for (int i = 0; i < BetragBreite; ++i)
        bytes[BetragAb + i] = static_cast<char>((anzahl >> (8 * i)) & 0xFF);
    textKodieren(satz.Beschreibung, bytes.data() + BeschreibungAb, BeschreibungBreite);
    return bytes;
}

Datensatz satzDekodieren(const SatzBytes &bytes)
{
    return Datensatz{
        ausWindows1252(QByteArrayView(bytes.data(), DatumBreite)),
        satzBetrag(bytes),
        ausWindows1252(QByteArrayView(bytes.data() + BeschreibungAb, BeschreibungBreite)),
    };
}

Geld satzBetrag(const SatzBytes &bytes)
{
    return Geld::ausZehntausendsteln(qFromLittleEndian<std::int64_t>(bytes.data() + BetragAb));
}

SatzNr satzAnzahlAusLaenge(std::int64_t laengeInBytes)
{
    return satzNr(laengeInBytes / SatzLaenge);
}

Dateien::Dateien(DateiSystem &system) : system_(system) {}

Dateien::~Dateien()
{
    for (const auto &[nummer, d] : offen_)
        system_.schliessen(d.fd);
}

std::int16_t Dateien::freieNummer() const
{
    std::int64_t nummer = 1;
    while (offen_.count(static_cast<std::int16_t>(nummer)) != 0)
        ++nummer;
    return satzNr(nummer);
}

void Dateien::oeffnen(const QString &name, std::int16_t nummer, int satzlaenge, Zugang zugang)
{
    if (nummer < 1 || istOffen(nummer))
        throw DateiFehler(name, geoeffnet, QStringLiteral("die Dateinummer %1 ist nicht frei").arg(nummer));
    if (satzlaenge < 1)
        throw DateiFehler(name, geoeffnet, QStringLiteral("ungültige Satzlänge %1").arg(satzlaenge));

    // O_NONBLOCK: a FIFO or device must not hang the open before it is refused.
    const bool schreibend = zugang == Zugang::LesenUndSchreiben;
    const int flags = (schreibend ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
    int fd = system_.oeffnen(name, flags, 0);
    bool neu = false;
    if (fd < 0 && errno == ENOENT && schreibend) {
        fd = system_.oeffnen(name, flags | O_CREAT | O_EXCL, 0666);
        neu = fd >= 0;
    }
    if (fd < 0)
        throw DateiFehler(name, geoeffnet, systemGrund(errno));

    auto aufgeben = [&](const QString &vorgang, const QString &grund) {
        system_.schliessen(fd);
        throw DateiFehler(name, vorgang, grund);
    };
    struct stat st;
    if (system_.status(fd, &st) != 0)
        aufgeben(geoeffnet, systemGrund(errno));
    if (!S_ISREG(st.st_mode))
        aufgeben(geoeffnet, QStringLiteral("keine gewöhnliche Datei"));
    // From here on reads and writes wait for the device again.
    if (system_.flagsSetzen(fd, 0) != 0)
        aufgeben(geoeffnet, systemGrund(errno));
    if (neu && system_.verzeichnisSichern(name) != 0)
        aufgeben(gesichert, systemGrund(errno));

    offen_.emplace(nummer, OffeneDatei{fd, name, satzlaenge, zugang});
}

bool Dateien::nurLesend(std::int16_t nummer) const
{
    return datei(nummer).zugang == Zugang::NurLesen;
}

std::int64_t Dateien::laenge(std::int16_t nummer) const
{
    const OffeneDatei &d = datei(nummer);
    struct stat st;
    if (system_.status(d.fd, &st) != 0)
        throw DateiFehler(d.name, gelesen, systemGrund(errno));
    return st.st_size;
}

std::size_t Dateien::bytesLesen(std::int16_t nummer, std::int64_t ab, char *ziel, std::size_t laenge) const
{
    const OffeneDatei &d = datei(nummer);
    std::size_t gelesenBisher = 0;
    while (gelesenBisher < laenge) {
        const ssize_t n = system_.lesenAb(d.fd, ziel + gelesenBisher, laenge - gelesenBisher,
                                          ab + static_cast<std::int64_t>(gelesenBisher));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw DateiFehler(d.name, gelesen, systemGrund(errno));
        if (n == 0)
            break; // the end of the file
        gelesenBisher += static_cast<std::size_t>(n);
    }
    return gelesenBisher;
}

Datensatz Dateien::satzLesen(std::int16_t nummer, std::int32_t satz) const
{
    const OffeneDatei &d = datei(nummer);
    ledgerSatzlaengePruefen(d.name, gelesen, d.satzlaenge);
    const std::int64_t ab = satzAnfang(d.name, gelesen, satz, SatzLaenge);

    SatzBytes bytes;
    if (bytesLesen(nummer, ab, bytes.data(), bytes.size()) < bytes.size())
        return Datensatz{}; // the record ends past the end of the file
    return satzDekodieren(bytes);
}

void Dateien::satzSchreiben(std::int16_t nummer, std::int32_t satz, const Datensatz &daten)
{
    const OffeneDatei &d = datei(nummer);
    ledgerSatzlaengePruefen(d.name, geschrieben, d.satzlaenge);
    const std::int64_t ab = satzAnfang(d.name, geschrieben, satz, SatzLaenge);
    const SatzBytes bytes = satzKodieren(daten);
    schreibenAb(d, bytes.data(), bytes.size(), ab);
}

void Dateien::bytesSchreiben(std::int16_t nummer, std::int32_t satz, const QByteArray &bytes)
{
    const OffeneDatei &d = datei(nummer);
    if (bytes.size() > d.satzlaenge)
        throw DateiFehler(d.name, geschrieben, QStringLiteral("der Satz ist länger als die Satzlänge %1").arg(d.satzlaenge));
    const std::int64_t ab = satzAnfang(d.name, geschrieben, satz, d.satzlaenge);
    schreibenAb(d, bytes.constData(), static_cast<std::size_t>(bytes.size()), ab);
}

void Dateien::schreibenAb(const OffeneDatei &d, const char *quelle, std::size_t laenge, std::int64_t ab)
{
    if (d.zugang == Zugang::NurLesen)
        throw DateiFehler(d.name, geschrieben, QStringLiteral("die Datei ist nur zum Lesen geöffnet"));
    struct stat st;
    if (system_.status(d.fd, &st) != 0)
        throw DateiFehler(d.name, geschrieben, systemGrund(errno));
    const off_t alteLaenge = st.st_size;

    int fehler = 0;
    QString vorgang = geschrieben;
    std::size_t geschriebenBisher = 0;
    while (fehler == 0 && geschriebenBisher < laenge) {
        const ssize_t n = system_.schreibenAb(d.fd, quelle + geschriebenBisher, laenge - geschriebenBisher,
                                              ab + static_cast<std::int64_t>(geschriebenBisher));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fehler = errno;
        else if (n == 0)
            fehler = EIO; // no progress and no reason: the device refuses
        else
            geschriebenBisher += static_cast<std::size_t>(n);
    }
    if (fehler == 0) {
        int ergebnis;
        do
            ergebnis = system_.datenSichern(d.fd);
        while (ergebnis != 0 && errno == EINTR);
        if (ergebnis != 0) {
            fehler = errno;
            vorgang = gesichert;
        }
    }
    if (fehler == 0)
        return;

    // Take back what the failed write appended, so that the file again ends
    // where it ended before; the error to report is the first one.
    if (ab + static_cast<std::int64_t>(laenge) > alteLaenge)
        system_.kuerzen(d.fd, alteLaenge);
    throw DateiFehler(d.name, vorgang, systemGrund(fehler));
}

QString Dateien::name(std::int16_t nummer) const
{
    return datei(nummer).name;
}

bool Dateien::istOffen(std::int16_t nummer) const
{
    return offen_.count(nummer) != 0;
}

void Dateien::schliessen(std::int16_t nummer)
{
    const OffeneDatei d = datei(nummer);
    offen_.erase(nummer);
    if (system_.schliessen(d.fd) != 0)
        throw DateiFehler(d.name, geschlossen, systemGrund(errno));
}

void Dateien::alleSchliessen()
{
    // Every file is closed and forgotten; the first failure is reported after.
    std::map<std::int16_t, OffeneDatei> offen;
    offen.swap(offen_);
    std::optional<DateiFehler> ersterFehler;
    for (const auto &[nummer, d] : offen) {
        if (system_.schliessen(d.fd) != 0 && !ersterFehler)
            ersterFehler.emplace(d.name, geschlossen, systemGrund(errno));
    }
    if (ersterFehler)
        throw *ersterFehler;
}

const Dateien::OffeneDatei &Dateien::datei(std::int16_t nummer) const
{
    const auto it = offen_.find(nummer);
    if (it == offen_.end())
        throw DateiFehler(QString(), QStringLiteral("verwendet"),
                          QStringLiteral("unter der Nummer %1 ist keine Datei geöffnet").arg(nummer));
    return it->second;
}

} // namespace selvar
