/*
 * Encodes and decodes rollback journals, judges whether one fits its ledger, and manages the
 * journal file at one path. What is read there is sorted by mark, size and checksum, and only a
 * valid journal yields a Vorzustand, which journalPasst can then compare with the ledger. For a
 * rollback, zurRuecknahmeFinden comes first, because it keeps the descriptor that ungueltigMachen
 * writes through and the file's identity that entfernen checks. The caller writes the old bytes
 * back before it makes the journal invalid, and removes it last.
 */
#include "store/journal.h"

#include "store/own_file.h"

#include "ledger/record.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace selvar {

namespace {

constexpr char Kennung[] = "SLVJRNL2";
// As long as the valid mark and different only in its last character, so it can be written over it
// in place.
constexpr char UngueltigKennung[] = "SLVJRNL0";
constexpr int KennungLaenge = 8;
constexpr int AbStelle = 8;
constexpr int LaengeStelle = 16;
constexpr int AnzahlStelle = 24;
constexpr int NeuAnzahlStelle = 28;
constexpr int BytesStelle = 32;
constexpr int NeuStelle = BytesStelle + SatzLaenge;
constexpr int SummeStelle = NeuStelle + SatzLaenge;
constexpr int SummeLaenge = 32;
// 32 + 1018 + 1018 + 32 = 2100: a change of the record length that leaves JournalLaenge behind
// stops the build here.
static_assert(SummeStelle + SummeLaenge == JournalLaenge);

// The earlier layout: the same header without the new bytes.
constexpr char AlteKennung[] = "SLVJRNL1";
constexpr int AlteSummeStelle = BytesStelle + SatzLaenge;
constexpr int AlteLaenge = AlteSummeStelle + SummeLaenge;

// The last record the program stores.
constexpr std::int64_t LetzterAnfang = std::int64_t(std::numeric_limits<SatzNr>::max() - 1) * SatzLaenge;

QByteArray pruefsumme(const char *daten, int laenge)
{
    return QCryptographicHash::hash(QByteArrayView(daten, laenge), QCryptographicHash::Sha256);
}

// The size is tested first, so memcmp never reads past a shorter content.
bool beginntMit(const QByteArray &inhalt, const char *kennung)
{
    return inhalt.size() >= KennungLaenge && std::memcmp(inhalt.constData(), kennung, KennungLaenge) == 0;
}

using Art = Journal::Fund::Art;

// Sets vorzustand only for Gueltig. A content of 1 to 7 bytes holds no whole mark and ends as
// Fremd.
Art inhaltsArt(const QByteArray &inhalt, std::optional<Vorzustand> &vorzustand)
{
    if (inhalt.isEmpty())
        return Art::Ungueltig; // made, and cut off before its first write
    // The checksum is not tested here: it covers the mark, and ungueltigMachen replaces the mark
    // alone, so the sum left in the file no longer matches.
    if (inhalt.size() == JournalLaenge && beginntMit(inhalt, UngueltigKennung))
        return Art::Ungueltig;
    if (beginntMit(inhalt, Kennung)) {
        vorzustand = journalDekodieren(inhalt);
        // Otherwise torn or cut short while written: a store that never began.
        return vorzustand ? Art::Gueltig : Art::Ungueltig;
    }
    return alterJournalInhalt(inhalt) ? Art::AlteFassung : Art::Fremd;
}

} // namespace

QString journalPfad(const QString &kassenbuchPfad)
{
    return kassenbuchPfad + QStringLiteral("-journal");
}

QByteArray journalKodieren(const Vorzustand &vorzustand)
{
    // The old bytes may be fewer than a record, or none for an appended one; the new bytes must be
    // exactly one record.
    Q_ASSERT(vorzustand.bytes.size() <= SatzLaenge && vorzustand.neu.size() == SatzLaenge);
    // The zeros remain as padding behind short old bytes and go into the checksum with them.
    QByteArray inhalt(JournalLaenge, '\0');
    char *d = inhalt.data();
    std::memcpy(d, Kennung, KennungLaenge);
    qToLittleEndian<qint64>(vorzustand.ab, d + AbStelle);
    qToLittleEndian<qint64>(vorzustand.laenge, d + LaengeStelle);
    qToLittleEndian<qint32>(static_cast<qint32>(vorzustand.bytes.size()), d + AnzahlStelle);
    qToLittleEndian<qint32>(static_cast<qint32>(vorzustand.neu.size()), d + NeuAnzahlStelle);
    std::memcpy(d + BytesStelle, vorzustand.bytes.constData(), static_cast<std::size_t>(vorzustand.bytes.size()));
    std::memcpy(d + NeuStelle, vorzustand.neu.constData(), static_cast<std::size_t>(vorzustand.neu.size()));
    // Taken last, since it covers the mark, the numbers and both blocks of bytes.
    const QByteArray summe = pruefsumme(d, SummeStelle);
    std::memcpy(d + SummeStelle, summe.constData(), SummeLaenge);
    return inhalt;
}

std::optional<Vorzustand> journalDekodieren(const QByteArray &inhalt)
{
    if (inhalt.size() != JournalLaenge)
        return std::nullopt;
    const char *d = inhalt.constData();
    // Mark and checksum come before the fields, so no number is taken from a torn journal.
    if (!beginntMit(inhalt, Kennung)
        || std::memcmp(pruefsumme(d, SummeStelle).constData(), d + SummeStelle, SummeLaenge) != 0)
        return std::nullopt;
    Vorzustand v;
    v.ab = qFromLittleEndian<qint64>(d + AbStelle);
    v.laenge = qFromLittleEndian<qint64>(d + LaengeStelle);
    // This count must agree with the offset and the length. For ab 2036, a length of 2536 demands
    // 500 old bytes, 3054 or more demands 1018, and 2036 or less demands 0.
    const qint32 anzahl = qFromLittleEndian<qint32>(d + AnzahlStelle);
    const qint32 neuAnzahl = qFromLittleEndian<qint32>(d + NeuAnzahlStelle);
    // A store of one whole record at a record's place in a ledger the
    // program opens; the old bytes are exactly the part the file held.
    if (v.ab < 0 || v.ab > LetzterAnfang || v.ab % SatzLaenge != 0 || v.laenge < 0
        || v.laenge > GroessteKassenbuchLaenge || neuAnzahl != SatzLaenge
        || anzahl != std::clamp<std::int64_t>(v.laenge - v.ab, 0, SatzLaenge))
        return std::nullopt;
    v.bytes = QByteArray(d + BytesStelle, anzahl);
    v.neu = QByteArray(d + NeuStelle, neuAnzahl);
    return v;
}

bool alterJournalInhalt(const QByteArray &inhalt)
{
    return inhalt.size() == AlteLaenge && beginntMit(inhalt, AlteKennung)
        && std::memcmp(pruefsumme(inhalt.constData(), AlteSummeStelle).constData(),
                       inhalt.constData() + AlteSummeStelle, SummeLaenge)
               == 0;
}

bool journalPasst(const Vorzustand &v, std::int64_t laenge, QByteArrayView satz)
{
    // A store never shortens the ledger and extends it at most to the end of its record. With
    // v.laenge 2536 and v.ab 2036, lengths from 2536 to 3054 fit; an overwrite inside the file
    // allows only the old length.
    if (laenge < v.laenge || laenge > std::max(v.laenge, v.ab + SatzLaenge)
        || satz.size() != std::clamp<std::int64_t>(laenge - v.ab, 0, SatzLaenge) || v.neu.size() != SatzLaenge)
        return false;
    // Each byte is judged by itself, because an interrupted write may leave any mixture of old and
    // new bytes.
    for (qsizetype i = 0; i < satz.size(); ++i) {
        const char b = satz[i];
        const bool alt = i < v.bytes.size() && b == v.bytes[i];
        // Zero is accepted only from the old end on: with v.ab 2036 and v.laenge 2536, from i =
        // 500. Before that, a zero must be the old or the new byte.
        const bool angehaengt = v.ab + i >= v.laenge && b == '\0';
        if (b != v.neu[i] && !alt && !angehaengt)
            return false;
    }
    return true;
}

Journal::Journal(DateiSystem &system, QString pfad) : system_(system), pfad_(std::move(pfad)) {}

// Only closes the descriptor. The file stays at its path, and so does a store it still holds.
Journal::~Journal()
{
    if (fd_ >= 0)
        system_.schliessen(fd_);
}

Journal::Fund Journal::ansehen(uid_t kassenbuchBesitzer)
{
    return finden(false, kassenbuchBesitzer);
}

Journal::Fund Journal::zurRuecknahmeFinden()
{
    // The effective user is passed as the further owner, so that a journal to be written to is not
    // looked for under a second user.
    return finden(true, ::geteuid());
}

Journal::Fund Journal::finden(bool zumSchreiben, uid_t auchVon)
{
    Fund fund;
    // An earlier find must not allow the deletion of whatever lies at the path now.
    eigenes_.reset();
    const EigeneDatei datei = eigeneDateiLesen(system_, pfad_, zumSchreiben, auchVon, JournalLaenge);
    switch (datei.art) {
    case EigeneDatei::Art::Keins: return fund;
    case EigeneDatei::Art::Fremd: fund.art = Art::Fremd; return fund;
    case EigeneDatei::Art::Unlesbar:
        fund.art = Art::Unlesbar;
        fund.lesefehler = datei.lesefehler;
        return fund;
    case EigeneDatei::Art::Offen: break;
    }
    fund.art = inhaltsArt(datei.inhalt, fund.vorzustand);
    // A foreign journal or one of the earlier layout gets no identity here, and entfernen
    // therefore leaves it alone.
    const bool eigen = fund.art == Art::Gueltig || fund.art == Art::Ungueltig;
    if (eigen)
        eigenes_.emplace(datei.st.st_dev, datei.st.st_ino);
    // Setting the flags to 0 clears status flags such as O_NONBLOCK that the open may have left.
    // Where that fails, the journal counts as not writable.
    fund.schreibbar = eigen && datei.schreibbar && system_.flagsSetzen(datei.fd, 0) == 0;
    // From here on the object owns the descriptor; otherwise it is closed at once, so it has one
    // owner either way.
    if (fund.schreibbar)
        fd_ = datei.fd;
    else
        system_.schliessen(datei.fd);
    return fund;
}

int Journal::ungueltigMachen()
{
    // Without a descriptor kept for writing nothing is changed and 0 is returned, so the caller
    // has to go by Fund::schreibbar.
    if (fd_ < 0)
        return 0;
    if (const int fehler = ganzSchreiben(system_, fd_, UngueltigKennung, KennungLaenge, 0))
        return fehler;
    // Until this succeeds, a crash may bring the old mark back, and the next open would find a
    // valid store again.
    return sichern(system_, fd_);
}

void Journal::entfernen()
{
    if (fd_ >= 0) {
        system_.schliessen(fd_);
        fd_ = -1;
    }
    // A journal left behind when this fails holds no store and is removed
    // at the next open.
    struct stat st;
    // The file is looked up again without following a link, and its device and inode must be those
    // found earlier. A file put there since then stays.
    if (eigenes_ && system_.linkStatus(pfad_, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == eigenes_->first
        && st.st_ino == eigenes_->second)
        system_.loeschen(pfad_);
    // A second call finds neither descriptor nor identity and does nothing.
    eigenes_.reset();
}

} // namespace selvar
