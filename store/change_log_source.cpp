#include "store/change_log_source.h"

#include "store/file_system.h"

#include <algorithm>
#include <cstring>

namespace selvar {

namespace {

// What nichtNullAb reads at a time past the block, and finden anywhere: a
// long run of zeros costs reads, not memory, and a search no block of its
// own.
constexpr qsizetype KleinerPufferLaenge = 64 * 1024;

const char *ersteNichtNull(const char *von, const char *bis)
{
    return std::find_if(von, bis, [](char c) { return c != '\0'; });
}

} // namespace

QByteArrayView Protokollbytes::block(std::int64_t ab)
{
    ab = std::clamp<std::int64_t>(ab, 0, laenge_);
    return bytes_.sliced(qsizetype(ab));
}

std::int64_t Protokollbytes::nichtNullAb(std::int64_t ab)
{
    const char *d = bytes_.data();
    return ab >= laenge_ ? laenge_ : ersteNichtNull(d + ab, d + laenge_) - d;
}

std::int64_t Protokollbytes::finden(QByteArrayView muster, std::int64_t ab)
{
    ab = std::clamp<std::int64_t>(ab, 0, laenge_);
    const char *d = bytes_.data();
    const void *treffer = ::memmem(d + ab, std::size_t(laenge_ - ab), muster.data(), std::size_t(muster.size()));
    return treffer ? static_cast<const char *>(treffer) - d : laenge_;
}

void Dateiquelle::einlesen(std::int64_t ab, char *ziel, qsizetype anzahl)
{
    const std::size_t gelesen = lesen(ab, ziel, std::size_t(anzahl));
    std::fill(ziel + gelesen, ziel + anzahl, '\0');
}

QByteArrayView Dateiquelle::block(std::int64_t ab)
{
    ab = std::clamp<std::int64_t>(ab, 0, laenge_);
    const auto anzahl = qsizetype(std::min<std::int64_t>(ProtokollBlockLaenge, laenge_ - ab));
    if (puffer_.size() < anzahl) {
        // Once, as large as the log's blocks can be.
        puffer_ = QByteArray(qsizetype(std::min<std::int64_t>(ProtokollBlockLaenge, laenge_)), Qt::Uninitialized);
        grossePaginierung(puffer_);
    }
    blockAb_ = ab;
    blockLaenge_ = anzahl;
    einlesen(ab, puffer_.data(), anzahl);
    return QByteArrayView(puffer_.constData(), blockLaenge_);
}

std::int64_t Dateiquelle::nichtNullAb(std::int64_t ab)
{
    ab = std::clamp<std::int64_t>(ab, 0, laenge_);
    if (ab >= nullenAb_ && ab <= nichtNull_)
        return nichtNull_;
    // Up to where the last answer begins, which then holds on.
    const bool davor = ab < nullenAb_;
    const std::int64_t bis = davor ? nullenAb_ : laenge_;
    std::int64_t stelle = ab;
    const std::int64_t blockEnde = blockAb_ + blockLaenge_;
    while (stelle < bis) {
        if (stelle >= blockAb_ && stelle < blockEnde) {
            const char *d = puffer_.constData() + (stelle - blockAb_);
            const qsizetype n = qsizetype(std::min(blockEnde, bis) - stelle);
            const qsizetype nullen = ersteNichtNull(d, d + n) - d;
            stelle += nullen;
            if (nullen < n)
                break;
            continue;
        }
        stelle = std::min(datenAb(stelle), bis);
        if (stelle >= bis)
            break;
        const auto n = qsizetype(std::min<std::int64_t>(KleinerPufferLaenge, bis - stelle));
        char *d = kleinerPuffer();
        einlesen(stelle, d, n);
        const qsizetype nullen = ersteNichtNull(d, d + n) - d;
        stelle += nullen;
        if (nullen < n)
            break;
    }
    if (davor && stelle >= bis)
        stelle = nichtNull_;
    // The run of zeros that reaches furthest is kept: the reader asks on
    // past it, and the short ones before it cost no reads.
    if (stelle >= nichtNull_) {
        nullenAb_ = ab;
        nichtNull_ = stelle;
    }
    return stelle;
}

std::int64_t Dateiquelle::finden(QByteArrayView muster, std::int64_t ab)
{
    Q_ASSERT(!muster.isEmpty() && !muster.contains('\0'));
    // A piece at a time, each next one taking up the last bytes of the one
    // before, so that no match is cut in two; a match lies in no hole.
    for (std::int64_t stelle = std::clamp<std::int64_t>(ab, 0, laenge_); stelle < laenge_;) {
        stelle = std::min(datenAb(stelle), laenge_);
        if (stelle >= laenge_)
            break;
        const auto n = qsizetype(std::min<std::int64_t>(KleinerPufferLaenge, laenge_ - stelle));
        char *d = kleinerPuffer();
        einlesen(stelle, d, n);
        // memmem: several times as fast as Qt's search.
        if (const void *treffer = ::memmem(d, std::size_t(n), muster.data(), std::size_t(muster.size())))
            return stelle + (static_cast<const char *>(treffer) - d);
        if (stelle + n >= laenge_)
            break;
        stelle += n - (muster.size() - 1);
    }
    return laenge_;
}

char *Dateiquelle::kleinerPuffer()
{
    if (kleinerPuffer_.isEmpty())
        kleinerPuffer_ = QByteArray(KleinerPufferLaenge, Qt::Uninitialized);
    return kleinerPuffer_.data();
}

std::size_t Deskriptorquelle::lesen(std::int64_t ab, char *ziel, std::size_t laenge)
{
    std::size_t gelesen = 0;
    if (const int fehler = ganzLesen(system_, fd_, ziel, laenge, off_t(ab), gelesen))
        throw Lesefehler{fehler};
    return gelesen;
}

std::int64_t Deskriptorquelle::datenAb(std::int64_t ab)
{
    return selvar::datenAb(system_, fd_, off_t(ab), off_t(laenge()));
}

} // namespace selvar
