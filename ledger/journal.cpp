/*
 * Encodes, checks and stores the one record of old bytes that lets an interrupted store be undone.
 * At open, finden reads what a former session left behind; for each store, festhalten must return
 * 0 before the ledger is changed, and ungueltigMachen follows once the ledger is synced. These
 * calls share the descriptor fd_, which finden or the first festhalten sets and entfernen gives
 * up. Failures come back as errno values, not as exceptions.
 */
#include "ledger/journal.h"

#include "ledger/ledger_file.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace selvar {

namespace {

constexpr char Kennung[] = "SLVJRNL1";
constexpr int KennungLaenge = 8;
constexpr int AbStelle = 8;
constexpr int LaengeStelle = 16;
constexpr int AnzahlStelle = 24;
constexpr int BytesStelle = 32;
constexpr int SummeStelle = BytesStelle + SatzLaenge;
constexpr int SummeLaenge = 32;
// Ties the offsets to the file length: 32 + 1018 + 32 = 1082. A change to the record length fails
// here until the layout is adapted.
static_assert(SummeStelle + SummeLaenge == JournalLaenge);

QByteArray pruefsumme(const char *daten)
{
    // Covers everything before the checksum, zero padding included, so a journal written only in
    // part does not pass as valid.
    return QCryptographicHash::hash(QByteArrayView(daten, SummeStelle), QCryptographicHash::Sha256);
}

} // namespace

QString journalPfad(const QString &kassenbuchPfad)
{
    return kassenbuchPfad + QStringLiteral("-journal");
}

QByteArray journalKodieren(const Vorzustand &vorzustand)
{
    // The zeros fill the gap at 28 and the rest after short old bytes, which makes the checksum
    // depend on the contents alone.
    QByteArray inhalt(JournalLaenge, '\0');
    char *d = inhalt.data();
    std::memcpy(d, Kennung, KennungLaenge);
    qToLittleEndian<qint64>(vorzustand.ab, d + AbStelle);
    qToLittleEndian<qint64>(vorzustand.laenge, d + LaengeStelle);
    qToLittleEndian<qint32>(static_cast<qint32>(vorzustand.bytes.size()), d + AnzahlStelle);
    // Requires at most SatzLaenge bytes, so that they end before the checksum.
    std::memcpy(d + BytesStelle, vorzustand.bytes.constData(), static_cast<std::size_t>(vorzustand.bytes.size()));
    const QByteArray summe = pruefsumme(d);
    std::memcpy(d + SummeStelle, summe.constData(), SummeLaenge);
    return inhalt;
}

std::optional<Vorzustand> journalDekodieren(const QByteArray &inhalt)
{
    if (inhalt.size() != JournalLaenge)
        return std::nullopt;
    const char *d = inhalt.constData();
    if (std::memcmp(d, Kennung, KennungLaenge) != 0
        || std::memcmp(pruefsumme(d).constData(), d + SummeStelle, SummeLaenge) != 0)
        return std::nullopt;
    Vorzustand v;
    v.ab = qFromLittleEndian<qint64>(d + AbStelle);
    v.laenge = qFromLittleEndian<qint64>(d + LaengeStelle);
    // The count must follow from offset and length: at offset 1018 a ledger of 2036 bytes gives
    // 1018, one of 1500 gives 482, and an append at the end gives 0.
    const qint32 anzahl = qFromLittleEndian<qint32>(d + AnzahlStelle);
    // The old bytes are exactly the part of the record the file held.
    if (v.ab < 0 || v.laenge < 0 || anzahl != std::clamp<std::int64_t>(v.laenge - v.ab, 0, SatzLaenge))
        return std::nullopt;
    v.bytes = QByteArray(d + BytesStelle, anzahl);
    return v;
}

bool journalUnmoeglich(int errnoWert)
{
    // Any other error, such as ENOSPC or EIO, gives false and so does not count as a reason to
    // store without a journal.
    switch (errnoWert) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENAMETOOLONG:
    case EISDIR:
    case ELOOP:  // a symbolic link in its place, which is never followed
    case EEXIST: // something that is no regular file in its place
        return true;
    default:
        return false;
    }
}

Journal::Journal(DateiSystem &system, QString pfad) : system_(system), pfad_(std::move(pfad)) {}

Journal::~Journal()
{
    // Only closes; the file stays, since it may still hold a store that the next open has to roll
    // back. Deleting is left to entfernen.
    if (fd_ >= 0)
        system_.schliessen(fd_);
}

Journal::Fund Journal::finden(bool zumZuruecknehmen)
{
    Fund fund;
    // O_NONBLOCK keeps the open from hanging on a FIFO at this path; it is cleared again before
    // the descriptor is kept.
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = zumZuruecknehmen ? system_.oeffnen(pfad_, O_RDWR | flags, 0) : -1;
    fund.schreibbar = fd >= 0;
    // Where writing is refused, the journal is still opened for reading so that its contents
    // become known; schreibbar stays false.
    if (!zumZuruecknehmen || (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)))
        fd = system_.oeffnen(pfad_, O_RDONLY | flags, 0);
    if (fd < 0) {
        fund.vorhanden = errno != ENOENT;
        fund.schreibbar = false;
        return fund;
    }
    fund.vorhanden = true;
    struct stat st;
    // The extra byte reveals a file that is too long: 1083 bytes read do not match JournalLaenge,
    // and journalDekodieren refuses them.
    QByteArray inhalt(JournalLaenge + 1, '\0');
    std::size_t gelesen = 0;
    if (system_.status(fd, &st) != 0)
        fund.lesefehler = errno;
    else if (S_ISREG(st.st_mode))
        fund.lesefehler = ganzLesen(system_, fd, inhalt.data(), static_cast<std::size_t>(inhalt.size()), 0, gelesen);
    if (fund.lesefehler == 0 && S_ISREG(st.st_mode)) {
        inhalt.truncate(static_cast<qsizetype>(gelesen));
        fund.gueltig = journalDekodieren(inhalt);
    } else {
        fund.schreibbar = false;
    }
    // Here the ownership of fd is settled: it passes to fd_ or is closed. An invalid but writable
    // journal is kept too, for later stores to overwrite.
    if (fund.schreibbar && system_.flagsSetzen(fd, 0) == 0) {
        fd_ = fd;
    } else {
        fund.schreibbar = false;
        system_.schliessen(fd);
    }
    return fund;
}

int Journal::oeffnenZumSchreiben(mode_t modus)
{
    // O_EXCL tells a new file from an existing one, which must first prove to be a regular file
    // and is then brought to exactly JournalLaenge, as a longer one would never decode.
    int fd = system_.oeffnen(pfad_, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, modus);
    if (fd < 0 && errno == EEXIST) {
        fd = system_.oeffnen(pfad_, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
        if (fd < 0)
            return errno;
        struct stat st;
        int fehler = 0;
        if (system_.status(fd, &st) != 0)
            fehler = errno;
        else if (!S_ISREG(st.st_mode))
            fehler = EEXIST;
        else if (system_.flagsSetzen(fd, 0) != 0
                 || (st.st_size != JournalLaenge && system_.kuerzen(fd, JournalLaenge) != 0))
            fehler = errno;
        if (fehler != 0) {
            system_.schliessen(fd);
            return fehler;
        }
    }
    if (fd < 0)
        return errno;
    fd_ = fd;
    // Also for a file that was already there, as its directory entry may not have reached the
    // device.
    verzeichnisGesichert_ = false;
    return 0;
}

int Journal::festhalten(const Vorzustand &vorzustand, mode_t modus)
{
    if (fd_ < 0) {
        if (const int fehler = oeffnenZumSchreiben(modus))
            return fehler;
    }
    const QByteArray inhalt = journalKodieren(vorzustand);
    // A crash during this write leaves a checksum that does not match, so nothing is rolled back;
    // that is right, because the ledger is still untouched.
    if (const int fehler = ganzSchreiben(system_, fd_, inhalt.constData(), JournalLaenge, 0))
        return fehler;
    if (const int fehler = sichern(system_, fd_))
        return fehler;
    // Once per journal: its entry in the folder must survive a crash as well.
    if (!verzeichnisGesichert_) {
        if (system_.verzeichnisSichern(pfad_) != 0)
            return errno;
        verzeichnisGesichert_ = true;
    }
    return 0;
}

int Journal::ungueltigMachen()
{
    // Without a descriptor this reports success and leaves the file alone, so after finden
    // schreibbar has to be checked before relying on it.
    if (fd_ < 0)
        return 0;
    // Zeroing the identifier is enough for journalDekodieren to refuse the file, and its length
    // stays ready for the next store.
    const char nullen[KennungLaenge] = {};
    if (const int fehler = ganzSchreiben(system_, fd_, nullen, KennungLaenge, 0))
        return fehler;
    return sichern(system_, fd_);
}

void Journal::entfernen()
{
    if (fd_ >= 0) {
        system_.schliessen(fd_);
        // Makes inBenutzung false and lets a later festhalten create the file anew, whose
        // directory entry then has to be synced again.
        fd_ = -1;
    }
    // A journal left behind when this fails holds no store and is removed
    // at the next open.
    system_.loeschen(pfad_);
    verzeichnisGesichert_ = false;
}

} // namespace selvar
