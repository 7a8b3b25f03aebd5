#include "ledger/ledger_file.h"

#include "ledger/windows1252.h"

#include <QDir>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <optional>
#include <sys/stat.h>
#include <utility>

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

// The last part of a path: a journal is named by it in the messages.
QString dateiname(const QString &pfad)
{
    return pfad.mid(pfad.lastIndexOf(QLatin1Char('/')) + 1);
}

// Files of the kernel's pseudo file systems look regular but are none.
bool pseudoDateisystem(std::int64_t art)
{
    constexpr std::int64_t ConfigFs = 0x62656570;
    constexpr std::int64_t FuseCtl = 0x65735543;
    switch (art) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case BINFMTFS_MAGIC:
    case NSFS_MAGIC:
    case ConfigFs:
    case FuseCtl:
        return true;
    default:
        return false;
    }
}

void kassenbuchSatzlaengePruefen(const QString &name, const QString &vorgang, int satzlaenge)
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

Dateien::Dateien(DateiSystem &system, QString ordner) : system_(system), ordner_(std::move(ordner)) {}

Dateien::~Dateien()
{
    for (auto &[nummer, d] : offen_) {
        abschliessen(d);
        system_.schliessen(d.fd);
    }
}

std::int16_t Dateien::freieNummer() const
{
    std::int64_t nummer = 1;
    while (offen_.count(static_cast<std::int16_t>(nummer)) != 0)
        ++nummer;
    return satzNr(nummer);
}

int Dateien::dateiOeffnen(const QString &name, const QString &pfad, Schreibschutz &schutz, bool &neu)
{
    // A dangling symbolic link: the open finds no file, and creating one
    // finds the link in its place.
    const auto verweisPruefen = [&] {
        struct stat st;
        if (system_.linkStatus(pfad, &st) == 0 && S_ISLNK(st.st_mode))
            throw DateiFehler(name, geoeffnet,
                              QStringLiteral("die Datei, auf die die symbolische Verknüpfung zeigt, fehlt"));
    };
    // O_NONBLOCK: a FIFO or device must not hang the open before it is refused.
    const int flags = O_CLOEXEC | O_NONBLOCK;
    if (schutz == Schreibschutz::Keiner) {
        int fd = system_.oeffnen(pfad, O_RDWR | flags, 0);
        if (fd < 0 && errno == ENOENT) {
            fd = system_.oeffnen(pfad, O_RDWR | flags | O_CREAT | O_EXCL, 0666);
            if (fd >= 0) {
                neu = true;
                return fd;
            }
            if (errno != EEXIST)
                throw DateiFehler(name, geoeffnet, systemGrund(errno));
            verweisPruefen();
            fd = system_.oeffnen(pfad, O_RDWR | flags, 0); // made in the meantime
        }
        if (fd >= 0)
            return fd;
        if (errno != EACCES && errno != EROFS && errno != EPERM)
            throw DateiFehler(name, geoeffnet, systemGrund(errno));
        schutz = Schreibschutz::OhneSchreibrecht;
    }
    const int fd = system_.oeffnen(pfad, O_RDONLY | flags, 0);
    if (fd < 0) {
        const int fehler = errno;
        if (fehler == ENOENT)
            verweisPruefen();
        throw DateiFehler(name, geoeffnet, systemGrund(fehler));
    }
    return fd;
}

void Dateien::oeffnen(const QString &name, std::int16_t nummer, int satzlaenge, Zugang zugang)
{
    if (nummer < 1 || istOffen(nummer))
        throw DateiFehler(name, geoeffnet, QStringLiteral("die Dateinummer %1 ist nicht frei").arg(nummer));
    if (satzlaenge < 1)
        throw DateiFehler(name, geoeffnet, QStringLiteral("ungültige Satzlänge %1").arg(satzlaenge));

    // The file is known by its absolute path from here on.
    const QString pfad = name.isEmpty() || !QDir::isRelativePath(name)
                             ? name
                             : ordner_ + QLatin1Char('/') + name;
    Schreibschutz schutz = zugang == Zugang::NurLesen ? Schreibschutz::Verlangt : Schreibschutz::Keiner;
    bool neu = false;
    const int fd = dateiOeffnen(name, pfad, schutz, neu);

    // A file this open made goes again when the open fails: no empty file
    // is left behind under a name the open reported as failed.
    const auto verwerfen = [&] {
        system_.schliessen(fd);
        if (neu)
            system_.loeschen(pfad);
    };
    auto aufgeben = [&](const QString &vorgang, const QString &grund) {
        verwerfen();
        throw DateiFehler(name, vorgang, grund);
    };
    struct stat st;
    if (system_.status(fd, &st) != 0)
        aufgeben(geoeffnet, systemGrund(errno));
    std::int64_t art = 0;
    if (!S_ISREG(st.st_mode) || (system_.dateisystemArt(fd, &art) == 0 && pseudoDateisystem(art)))
        aufgeben(geoeffnet, QStringLiteral("keine gewöhnliche Datei"));
    // From here on reads and writes wait for the device again.
    if (system_.flagsSetzen(fd, 0) != 0)
        aufgeben(geoeffnet, systemGrund(errno));

    const bool ledger = satzlaenge == SatzLaenge;
    // Where flock is not supported at all the ledger is edited unlocked.
    if (ledger && schutz == Schreibschutz::Keiner && system_.sperren(fd) != 0 && errno == EWOULDBLOCK)
        schutz = Schreibschutz::Gesperrt;
    if (neu && system_.verzeichnisSichern(pfad) != 0)
        aufgeben(gesichert, systemGrund(errno));

    OffeneDatei d{fd, name, pfad, satzlaenge, schutz};
    if (ledger) {
        // Beside the file itself, also when it is reached through a link.
        const QString echt = system_.echterPfad(pfad);
        d.journal = std::make_unique<Journal>(system_, journalPfad(echt.isEmpty() ? pfad : echt));
        try {
            if (schutz == Schreibschutz::Keiner)
                journalBeimOeffnen(d);
        } catch (...) {
            verwerfen();
            throw;
        }
    }
    if (schutz == Schreibschutz::Gesperrt)
        hinweise_.append(
            QStringLiteral("Die Datei „%1“ wird gerade von einem anderen Programm bearbeitet. Sie ist "
                           "deshalb nur zum Lesen geöffnet: Die Sätze lassen sich ansehen und auswerten, "
                           "Änderungen werden aber nicht gespeichert.")
                .arg(name));
    offen_.emplace(nummer, std::move(d));
}

void Dateien::journalBeimOeffnen(OffeneDatei &d)
{
    const Journal::Fund fund = d.journal->finden(true);
    if (!fund.vorhanden)
        return;
    // It may hold a store that was cut off: it is neither rolled back nor
    // removed, and the ledger is not edited over it.
    if (fund.lesefehler != 0)
        throw DateiFehler(d.name, geoeffnet,
                          QStringLiteral("ihr Journal „%1“ kann nicht gelesen werden: %2")
                              .arg(dateiname(d.journal->pfad()), systemGrund(fund.lesefehler)));
    if (fund.gueltig && !fund.schreibbar) {
        // Rolled back, it would be rolled back again at the next open, over
        // whatever was stored meanwhile: the ledger is only read.
        d.schutz = Schreibschutz::OhneSchreibrecht;
        return;
    }
    if (fund.gueltig) {
        if (const int fehler = zuruecknehmen(d, *fund.gueltig))
            throw DateiFehler(d.name, geoeffnet,
                              QStringLiteral("eine unterbrochene Speicherung kann nicht zurückgenommen werden: %1")
                                  .arg(systemGrund(fehler)));
        // Left valid, it says what the file now holds again: harmless.
        d.journal->ungueltigMachen();
        hinweise_.append(QStringLiteral("In der Datei „%1“ war eine Speicherung unterbrochen worden (Absturz "
                                        "oder Stromausfall). Sie wurde zurückgenommen: Satz %2 steht wieder so, "
                                        "wie er vor dieser Speicherung war.")
                             .arg(d.name)
                             .arg(fund.gueltig->ab / SatzLaenge + 1));
    }
    // An invalid journal is a store that never began.
    d.journal->entfernen();
}

void Dateien::fremdesJournalAuffrischen(const OffeneDatei &d) const
{
    if (!d.journal || d.schutz == Schreibschutz::Keiner)
        return;
    JournalStempel neu;
    struct stat st;
    if (system_.pfadStatus(d.journal->pfad(), &st) == 0)
        neu = JournalStempel{true, st.st_ino, st.st_size,
                             std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
    if (neu == d.stempel)
        return;
    d.stempel = neu;
    d.ueberlagerung.reset();
    if (neu.vorhanden)
        d.ueberlagerung = d.journal->finden(false).gueltig;
}

bool Dateien::nurLesend(std::int16_t nummer) const
{
    return datei(nummer).schutz != Schreibschutz::Keiner;
}

Schreibschutz Dateien::schreibschutz(std::int16_t nummer) const
{
    return datei(nummer).schutz;
}

bool Dateien::journalAnhaengig(std::int16_t nummer) const
{
    const OffeneDatei &d = datei(nummer);
    fremdesJournalAuffrischen(d);
    return d.ueberlagerung.has_value();
}

std::int64_t Dateien::laenge(std::int16_t nummer) const
{
    const OffeneDatei &d = datei(nummer);
    fremdesJournalAuffrischen(d);
    if (d.ueberlagerung)
        return d.ueberlagerung->laenge;
    struct stat st;
    if (system_.status(d.fd, &st) != 0)
        throw DateiFehler(d.name, gelesen, systemGrund(errno));
    return st.st_size;
}

std::size_t Dateien::bytesLesen(std::int16_t nummer, std::int64_t ab, char *ziel, std::size_t laenge) const
{
    const OffeneDatei &d = datei(nummer);
    fremdesJournalAuffrischen(d);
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

Datensatz Dateien::satzLesen(std::int16_t nummer, std::int32_t satz) const
{
    const OffeneDatei &d = datei(nummer);
    kassenbuchSatzlaengePruefen(d.name, gelesen, d.satzlaenge);
    const std::int64_t ab = satzAnfang(d.name, gelesen, satz, SatzLaenge);

    SatzBytes bytes;
    if (bytesLesen(nummer, ab, bytes.data(), bytes.size()) < bytes.size())
        return Datensatz{}; // the record ends past the end of the file
    d.zuletzt.emplace(satz, bytes);
    return satzDekodieren(bytes);
}

void Dateien::satzSchreiben(std::int16_t nummer, std::int32_t satz, const Datensatz &daten)
{
    OffeneDatei &d = datei(nummer);
    kassenbuchSatzlaengePruefen(d.name, geschrieben, d.satzlaenge);
    const std::int64_t ab = satzAnfang(d.name, geschrieben, satz, SatzLaenge);
    const SatzBytes bytes = satzKodieren(daten);
    // Nothing changed: no write, no sync, and so neither a full disk nor a
    // read-only file stops a move past the record.
    if (d.zuletzt && d.zuletzt->first == satz && d.zuletzt->second == bytes && ab + SatzLaenge <= laenge(nummer))
        return;
    d.zuletzt.reset();
    schreibenAb(d, bytes.data(), bytes.size(), ab);
    d.zuletzt.emplace(satz, bytes);
}

void Dateien::bytesSchreiben(std::int16_t nummer, std::int32_t satz, const QByteArray &bytes)
{
    OffeneDatei &d = datei(nummer);
    if (bytes.size() > d.satzlaenge)
        throw DateiFehler(d.name, geschrieben, QStringLiteral("der Satz ist länger als die Satzlänge %1").arg(d.satzlaenge));
    const std::int64_t ab = satzAnfang(d.name, geschrieben, satz, d.satzlaenge);
    d.zuletzt.reset();
    schreibenAb(d, bytes.constData(), static_cast<std::size_t>(bytes.size()), ab);
}

void Dateien::identitaetPruefen(const OffeneDatei &d)
{
    struct stat offen;
    if (system_.status(d.fd, &offen) != 0)
        throw DateiFehler(d.name, geschrieben, systemGrund(errno));
    struct stat amPfad;
    const bool gefunden = system_.pfadStatus(d.pfad, &amPfad) == 0;
    if (!gefunden && errno != ENOENT && errno != ENOTDIR)
        throw DateiFehler(d.name, geschrieben, systemGrund(errno));
    if (!gefunden || offen.st_nlink == 0 || amPfad.st_dev != offen.st_dev || amPfad.st_ino != offen.st_ino)
        throw DateiFehler(d.name, geschrieben,
                          QStringLiteral("sie wurde gelöscht oder durch eine andere Datei ersetzt, seit sie "
                                         "geöffnet wurde; der Satz wurde nicht gespeichert"));
}

int Dateien::zuruecknehmen(const OffeneDatei &d, const Vorzustand &v)
{
    if (const int fehler = ganzSchreiben(system_, d.fd, v.bytes.constData(), std::size_t(v.bytes.size()), v.ab))
        return fehler;
    struct stat st;
    if (system_.status(d.fd, &st) != 0)
        return errno;
    if (st.st_size != v.laenge && system_.kuerzen(d.fd, v.laenge) != 0)
        return errno;
    return sichern(system_, d.fd);
}

bool Dateien::journalFesthalten(OffeneDatei &d, const Vorzustand &vorzustand, mode_t modus)
{
    const int fehler = d.journal->festhalten(vorzustand, modus);
    if (fehler == 0)
        return true;
    const QString journalName = dateiname(d.journal->pfad());
    if (journalUnmoeglich(fehler)) {
        if (!d.ungeschuetztGemeldet)
            hinweise_.append(QStringLiteral("Für die Datei „%1“ kann kein Journal „%2“ angelegt werden: %3. "
                                            "Die Sätze werden trotzdem gespeichert, sind aber nicht dagegen "
                                            "geschützt, dass ein Absturz oder Stromausfall während des "
                                            "Speicherns einen Satz halb geschrieben zurücklässt.")
                                 .arg(d.name, journalName, systemGrund(fehler)));
        d.ungeschuetztGemeldet = true;
        return false;
    }
    // The ledger is untouched; a journal that reached the device says so too.
    d.journal->ungueltigMachen();
    throw DateiFehler(d.name, geschrieben,
                      QStringLiteral("beim Sichern des alten Inhalts in „%1“: %2").arg(journalName, systemGrund(fehler)));
}

void Dateien::schreibenAb(OffeneDatei &d, const char *quelle, std::size_t laenge, std::int64_t ab)
{
    if (d.schutz != Schreibschutz::Keiner) {
        fremdesJournalAuffrischen(d);
        QString grund = d.schutz == Schreibschutz::Verlangt
                            ? QStringLiteral("die Datei ist nur zum Lesen geöffnet")
                        : d.schutz == Schreibschutz::Gesperrt
                            ? QStringLiteral("sie ist schreibgeschützt, solange ein anderes Programm sie "
                                             "bearbeitet; der Satz wurde nicht gespeichert")
                            : QStringLiteral("sie ist schreibgeschützt und nur zum Lesen geöffnet; der Satz "
                                             "wurde nicht gespeichert");
        if (d.ueberlagerung)
            grund += QStringLiteral("; neben ihr liegt das Journal „%1“ einer unterbrochenen Speicherung, das "
                                    "erst ein Programm mit Schreibrecht zurücknehmen kann (die Sätze werden so "
                                    "gezeigt, wie sie danach stehen)")
                         .arg(dateiname(d.journal->pfad()));
        throw DateiFehler(d.name, geschrieben, grund);
    }
    identitaetPruefen(d);
    // A store that failed and could not be taken back: first its rollback.
    if (d.ueberlagerung) {
        if (const int fehler = zuruecknehmen(d, *d.ueberlagerung))
            throw DateiFehler(d.name, geschrieben,
                              QStringLiteral("eine fehlgeschlagene Speicherung kann nicht zurückgenommen werden: %1")
                                  .arg(systemGrund(fehler)));
        d.ueberlagerung.reset();
        d.journal->ungueltigMachen();
    }

    struct stat st;
    if (system_.status(d.fd, &st) != 0)
        throw DateiFehler(d.name, geschrieben, systemGrund(errno));
    Vorzustand vorher{ab, st.st_size, {}};
    if (ab < st.st_size) {
        vorher.bytes.resize(qsizetype(std::min<std::int64_t>(std::int64_t(laenge), st.st_size - ab)));
        std::size_t n = 0;
        if (const int fehler = ganzLesen(system_, d.fd, vorher.bytes.data(), std::size_t(vorher.bytes.size()), ab, n))
            throw DateiFehler(d.name, geschrieben, systemGrund(fehler));
        vorher.bytes.truncate(qsizetype(n));
    }
    const bool geschuetzt = d.journal && journalFesthalten(d, vorher, st.st_mode & 0666);

    QString vorgang = geschrieben;
    int fehler = ganzSchreiben(system_, d.fd, quelle, laenge, ab);
    if (fehler == 0) {
        vorgang = gesichert;
        fehler = sichern(system_, d.fd);
    }
    if (fehler == 0 && geschuetzt)
        fehler = d.journal->ungueltigMachen();
    if (fehler == 0)
        return;

    // Back to the bytes and the length before; until that has reached the
    // device reads show the state before, the journal stays valid, and the
    // next store (and without a journal the close) takes it back first.
    if (zuruecknehmen(d, vorher) == 0) {
        if (geschuetzt)
            d.journal->ungueltigMachen();
    } else {
        d.ueberlagerung = vorher;
    }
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

void Dateien::abschliessen(OffeneDatei &d)
{
    // A failed store that no journal can take back at the next open: one
    // more try to write the old state back.
    const bool mitJournal = d.journal && d.journal->inBenutzung();
    if (d.schutz == Schreibschutz::Keiner && d.ueberlagerung && !mitJournal)
        zuruecknehmen(d, *d.ueberlagerung);
    // Before the lock goes with the ledger's descriptor; a journal that
    // still holds a store stays for the next open.
    if (d.schutz == Schreibschutz::Keiner && mitJournal && !d.ueberlagerung)
        d.journal->entfernen();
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
        throw DateiFehler(dateien.name(nummer), geoeffnet,
                          QStringLiteral("sie enthält zu viele Datensätze (mehr als 32767)"));
    }
}

const Dateien::OffeneDatei &Dateien::datei(std::int16_t nummer) const
{
    const auto it = offen_.find(nummer);
    if (it == offen_.end())
        throw DateiFehler(QString(), QStringLiteral("verwendet"),
                          QStringLiteral("unter der Nummer %1 ist keine Datei geöffnet").arg(nummer));
    return it->second;
}

Dateien::OffeneDatei &Dateien::datei(std::int16_t nummer)
{
    return const_cast<OffeneDatei &>(std::as_const(*this).datei(nummer));
}

} // namespace selvar
