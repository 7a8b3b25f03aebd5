// Opening a file of the table: the checks of what lies at the path, the
// lock and the rollback of a journal that an interrupted store of an
// earlier version left (the change log's part: ledger_log.cpp).

#include "store/file_operations.h"
#include "store/ledger_file.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace selvar {

using namespace dateivorgang;

namespace {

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
    case FuseCtl: return true;
    default: return false;
    }
}

} // namespace

int Dateien::dateiOeffnen(const QString &name, const QString &pfad, Schreibschutz &schutz, bool &neu)
{
    // A dangling symbolic link: the open finds no file, and creating one
    // finds the link in its place.
    const auto verweisPruefen = [&] {
        struct stat st;
        if (system_.linkStatus(pfad, &st) == 0 && S_ISLNK(st.st_mode))
            throw DateiFehler(name, geoeffnet, verweisZielFehlt());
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
        throw DateiFehler(name, geoeffnet, nummerNichtFrei(nummer));
    if (satzlaenge < 1)
        throw DateiFehler(name, geoeffnet, ungueltigeSatzlaenge(satzlaenge));

    // The file is known by its absolute path from here on.
    const QString pfad = name.isEmpty() || !QDir::isRelativePath(name) ? name : ordner_ + QLatin1Char('/') + name;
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
        aufgeben(geoeffnet, keineGewoehnlicheDatei());
    // From here on reads and writes wait for the device again.
    if (system_.flagsSetzen(fd, 0) != 0)
        aufgeben(geoeffnet, systemGrund(errno));

    const bool ledger = satzlaenge == SatzLaenge;
    const bool zumSchreiben = schutz == Schreibschutz::Keiner;
    // Where flock is not supported at all the ledger is edited unlocked.
    if (ledger && zumSchreiben && system_.sperren(fd) != 0 && errno == EWOULDBLOCK)
        schutz = Schreibschutz::Gesperrt;
    if (neu && system_.verzeichnisSichern(pfad) != 0)
        aufgeben(gesichert, systemGrund(errno));

    OffeneDatei d{fd, name, pfad, satzlaenge, schutz};
    try {
        if (ledger) {
            // Beside the file itself, also when it is reached through a link.
            const QString echt = system_.echterPfad(pfad);
            const QString beiDerDatei = echt.isEmpty() ? pfad : echt;
            d.journal = std::make_unique<Journal>(system_, journalPfad(beiDerDatei));
            d.protokoll = std::make_unique<Protokoll>(system_, protokollPfad(beiDerDatei));
            if (schutz == Schreibschutz::Keiner) {
                journalBeimOeffnen(d);
                if (d.schutz == Schreibschutz::Keiner)
                    protokollBeimOeffnen(d);
            } else if (schutz == Schreibschutz::Verlangt) {
                fuerLeser(d);
            }
        }
        // A file that takes no write is held by a read-only descriptor (1).
        if (zumSchreiben && stand(d) == Speicherstand::NurLesen)
            nurLesendNeuOeffnen(d);
        d.bekannteLaenge = dateiLaenge(d, geoeffnet);
        Q_ASSERT(stand(d) != Speicherstand::Rueckstand && zustandStimmt(d));
    } catch (...) {
        system_.schliessen(d.fd);
        if (neu)
            system_.loeschen(pfad);
        throw;
    }
    if (d.schutz == Schreibschutz::Gesperrt)
        hinweise_.append(gesperrtHinweis(name));
    offen_.emplace(nummer, std::move(d));
}

void Dateien::nurLesendNeuOeffnen(OffeneDatei &d)
{
    // The same file again, only for reading; the lock goes with the other.
    const int fd = system_.oeffnen(d.pfad, O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
    if (fd < 0)
        throw DateiFehler(d.name, geoeffnet, systemGrund(errno));
    struct stat neu;
    struct stat bisher;
    const bool dieselbe = system_.status(fd, &neu) == 0 && system_.status(d.fd, &bisher) == 0
                       && neu.st_dev == bisher.st_dev && neu.st_ino == bisher.st_ino;
    if (!dieselbe || system_.flagsSetzen(fd, 0) != 0) {
        system_.schliessen(fd);
        throw DateiFehler(d.name, geoeffnet, beimOeffnenErsetzt());
    }
    system_.schliessen(d.fd);
    d.fd = fd;
}

void Dateien::journalBeimOeffnen(OffeneDatei &d)
{
    using Art = Journal::Fund::Art;
    const Journal::Fund fund = d.journal->zurRuecknahmeFinden();
    const QString journalName = dateiname(d.journal->pfad());
    switch (fund.art) {
    case Art::Keins: return;
    case Art::Fremd: return; // left as it is: the stores keep a log instead
    case Art::Unlesbar:
        // It may hold a store that was cut off: it is neither rolled back nor
        // removed, and the ledger is not edited over it.
        throw DateiFehler(d.name, geoeffnet, journalUnlesbar(journalName, fund.lesefehler));
    case Art::Ungueltig:
        // A store that never began, or one that was finished.
        d.journal->entfernen();
        return;
    case Art::AlteFassung:
    case Art::Gueltig: break;
    }
    if (fund.art == Art::AlteFassung || !passt(d, *fund.vorzustand)) {
        d.schutz = Schreibschutz::JournalPasstNicht;
        hinweise_.append(journalPasstNichtHinweis(d.name, journalName, fund.art == Art::AlteFassung));
        return;
    }
    Q_ASSERT(fund.art == Art::Gueltig); // (4): its own, and the ledger fits it
    if (!fund.schreibbar) {
        // Rolled back, it would be rolled back again at the next open, over
        // whatever was stored meanwhile: the ledger is only read.
        d.schutz = Schreibschutz::OhneSchreibrecht;
        return;
    }
    if (const int fehler = zuruecknehmen(d, *fund.vorzustand))
        throw DateiFehler(d.name, geoeffnet, unterbrocheneNichtZuruecknehmbar(fehler));
    // Left valid, it says what the file now holds again: harmless.
    d.journal->ungueltigMachen();
    // A record that was not whole before the store (past the end, or the
    // blank of a new ledger) is gone again, not back as it was.
    const Vorzustand &vorher = *fund.vorzustand;
    hinweise_.append(
        zurueckgenommenHinweis(d.name, vorher.ab / SatzLaenge + 1, vorher.ab + SatzLaenge > vorher.laenge));
    d.journal->entfernen();
}

} // namespace selvar
