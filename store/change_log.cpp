#include "store/change_log.h"

#include <QtEndian>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace selvar {

namespace {

constexpr char Kennung[] = "SLVPROT1";
constexpr char Schlusskennung[] = "SLVENDE1";
constexpr int KennungLaenge = 8;
constexpr quint32 Fassung = 1;
constexpr int KopfSummeStelle = 32;

// Where the fields of an entry lie.
constexpr int LaengeStelle = 0;
constexpr int NrStelle = 4;
constexpr int ZeitStelle = 12;
constexpr int SatzStelle = 20;
constexpr int ArtStelle = 24;
constexpr int FolgenStelle = 28;
constexpr int NachherStelle = 32;
constexpr int AltAnzahlStelle = 40;
constexpr int NeuAnzahlStelle = 44;
static_assert(NeuAnzahlStelle + 4 == EintragKopfLaenge);

constexpr auto LetzteArt = Aenderungsart::AusserhalbEntfernt;
constexpr std::int64_t LetzterSatz = std::numeric_limits<SatzNr>::max();

// SHA-256 of the previous hash and an entry's bytes.
class Kettenglied {
public:
    Kettenglied() : kontext_(EVP_MD_CTX_new())
    {
        if (!kontext_)
            throw std::bad_alloc();
    }
    ~Kettenglied() { EVP_MD_CTX_free(kontext_); }
    Kettenglied(const Kettenglied &) = delete;
    Kettenglied &operator=(const Kettenglied &) = delete;

    QByteArray summe(QByteArrayView vorige, QByteArrayView eintrag)
    {
        QByteArray summe(EintragSummeLaenge, '\0');
        unsigned int laenge = 0;
        if (!verfahren() || EVP_DigestInit_ex2(kontext_, verfahren(), nullptr) != 1
            || EVP_DigestUpdate(kontext_, vorige.data(), std::size_t(vorige.size())) != 1
            || EVP_DigestUpdate(kontext_, eintrag.data(), std::size_t(eintrag.size())) != 1
            || EVP_DigestFinal_ex(kontext_, reinterpret_cast<unsigned char *>(summe.data()), &laenge) != 1
            || laenge != unsigned(EintragSummeLaenge))
            throw std::bad_alloc(); // OpenSSL fails here only for want of memory
        return summe;
    }

private:
    // Fetched once: EVP_sha256() looks the algorithm up under a lock at
    // every use, which costs more than hashing an entry.
    static const EVP_MD *verfahren()
    {
        // SHA-256 alone needs none of the system's OpenSSL configuration.
        [[maybe_unused]] static const bool bereit = OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
        static const std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> md(EVP_MD_fetch(nullptr, "SHA256", nullptr),
                                                                        &EVP_MD_free);
        return md.get();
    }

    EVP_MD_CTX *kontext_;
};

QByteArray kopfBytes()
{
    QByteArray kopf(ProtokollKopfLaenge, '\0');
    std::memcpy(kopf.data(), Kennung, KennungLaenge);
    qToLittleEndian<quint32>(Fassung, kopf.data() + KennungLaenge);
    const QByteArray summe = Kettenglied().summe({}, QByteArrayView(kopf.constData(), KopfSummeStelle));
    std::memcpy(kopf.data() + KopfSummeStelle, summe.constData(), EintragSummeLaenge);
    return kopf;
}

const QByteArray &kopf()
{
    static const QByteArray k = kopfBytes();
    return k;
}

// The bytes of record satz in a ledger's bytes, as far as they reach.
QByteArrayView satzIn(QByteArrayView bytes, std::int64_t satz)
{
    const std::int64_t ab = (satz - 1) * SatzLaenge;
    if (ab >= bytes.size())
        return {};
    return bytes.sliced(ab, std::min<std::int64_t>(SatzLaenge, bytes.size() - ab));
}

std::int64_t satzAnzahlMitTeil(std::int64_t laenge)
{
    return (laenge + SatzLaenge - 1) / SatzLaenge;
}

// An entry as it lies in the log's bytes, read without copying them.
struct Ansicht {
    std::int64_t nr;
    std::int64_t zeitMs;
    std::int32_t satz;
    Aenderungsart art;
    std::int32_t folgen;
    std::int64_t laengeNachher;
    QByteArrayView alt;
    QByteArrayView neu;

    std::int64_t ab() const { return std::int64_t(satz - 1) * SatzLaenge; }
    Eintrag eintrag() const
    {
        return Eintrag{nr, zeitMs, satz, art, folgen, laengeNachher, alt.toByteArray(), neu.toByteArray()};
    }
};

// One entry applied to the state, and how to take it back while the write
// it belongs to has not ended.
struct Rueckweg {
    std::int64_t ab;
    std::int64_t laengeVorher;
    QByteArrayView alt;
    qsizetype neuAnzahl;
};

bool anwendbar(const Ansicht &e, const QByteArray &stand)
{
    const std::int64_t ab = e.ab();
    if (ab > stand.size())
        return e.alt.isEmpty();
    // memcmp: Qt's comparison of byte arrays goes byte by byte.
    if (ab + e.alt.size() > stand.size()
        || std::memcmp(stand.constData() + ab, e.alt.data(), std::size_t(e.alt.size())) != 0)
        return false;
    return e.alt.size() == e.neu.size() || ab + e.alt.size() == stand.size();
}

bool artPasst(const Ansicht &e, std::int64_t laengeVorher)
{
    switch (e.art) {
    case Aenderungsart::Ausgangsstand: return e.alt.isEmpty() && !e.neu.isEmpty() && e.ab() == laengeVorher;
    case Aenderungsart::Angefuegt:
    case Aenderungsart::Geaendert: return e.neu.size() == SatzLaenge;
    case Aenderungsart::AusserhalbAngefuegt:
    case Aenderungsart::AusserhalbGeaendert: return !e.neu.isEmpty();
    case Aenderungsart::AusserhalbEntfernt: return e.neu.isEmpty() && !e.alt.isEmpty();
    }
    return false;
}

Rueckweg anwenden(const Ansicht &e, QByteArray &stand)
{
    Rueckweg weg{e.ab(), stand.size(), e.alt, e.neu.size()};
    if (weg.ab > stand.size())
        stand.resize(qsizetype(weg.ab), '\0');
    stand.replace(qsizetype(weg.ab), e.alt.size(), e.neu);
    return weg;
}

void zuruecknehmen(const Rueckweg &weg, QByteArray &stand)
{
    stand.replace(qsizetype(weg.ab), weg.neuAnzahl, weg.alt);
    stand.truncate(qsizetype(weg.laengeVorher));
}

// The length of the entry at d, whose header is there, where its three
// lengths agree with each other and the layout; 0 where they do not.
quint32 stimmigeLaenge(const char *d)
{
    const quint32 laenge = qFromLittleEndian<quint32>(d + LaengeStelle);
    const quint32 altAnzahl = qFromLittleEndian<quint32>(d + AltAnzahlStelle);
    const quint32 neuAnzahl = qFromLittleEndian<quint32>(d + NeuAnzahlStelle);
    const bool stimmig = altAnzahl <= quint32(SatzLaenge) && neuAnzahl <= quint32(SatzLaenge)
                      && laenge == EintragKopfLaenge + altAnzahl + neuAnzahl + EintragSummeLaenge;
    return stimmig ? laenge : 0;
}

// How far a and b agree from their first byte on.
qsizetype gleicherAnfang(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    return std::mismatch(a.begin(), a.begin() + n, b.begin()).first - a.begin();
}

// How many entries, from the first on, hold the hash of their
// predecessor's hash and their own bytes, as their hashes stand in the
// file. Each check needs nothing but the bytes, so a large log is checked
// by several threads at once; the reader then hashes only from the first
// entry that fails on (and every entry where this is not worth it).
std::size_t vorgepruefteEintraege(QByteArrayView inhalt)
{
    constexpr qsizetype LohntAb = 1 << 20;
    if (inhalt.size() < LohntAb)
        return 0;
    // Where the entries lie, as far as their lengths tell; the reader
    // checks everything else.
    std::vector<qsizetype> enden;
    for (qsizetype stelle = ProtokollKopfLaenge; inhalt.size() - stelle >= EintragKopfLaenge;) {
        const quint32 laenge = stimmigeLaenge(inhalt.constData() + stelle);
        if (laenge == 0 || laenge > inhalt.size() - stelle)
            break;
        stelle += laenge;
        enden.push_back(stelle);
    }
    const auto summeVor = [&](std::size_t i) {
        return i == 0 ? inhalt.sliced(KopfSummeStelle, EintragSummeLaenge)
                      : inhalt.sliced(enden[i - 1] - EintragSummeLaenge, EintragSummeLaenge);
    };
    const std::size_t faeden = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    const std::size_t jeFaden = (enden.size() + faeden - 1) / faeden;
    std::vector<std::size_t> ersterFehler(faeden, enden.size());
    std::vector<std::thread> arbeiter;
    for (std::size_t f = 0; f < faeden; ++f) {
        const auto pruefen = [&, f] {
            const std::size_t von = f * jeFaden;
            const std::size_t bis = std::min(enden.size(), von + jeFaden);
            try {
                Kettenglied glied;
                for (std::size_t i = von; i < bis; ++i) {
                    const qsizetype anfang = i == 0 ? ProtokollKopfLaenge : enden[i - 1];
                    const QByteArrayView eintrag = inhalt.sliced(anfang, enden[i] - anfang - EintragSummeLaenge);
                    if (glied.summe(summeVor(i), eintrag)
                        != inhalt.sliced(enden[i] - EintragSummeLaenge, EintragSummeLaenge)) {
                        ersterFehler[f] = i;
                        return;
                    }
                }
            } catch (const std::bad_alloc &) {
                ersterFehler[f] = von; // left to the reader
            }
        };
        try {
            arbeiter.emplace_back(pruefen);
        } catch (const std::system_error &) {
            ersterFehler[f] = f * jeFaden; // no thread to be had: left to the reader
        }
    }
    for (std::thread &t : arbeiter)
        t.join();
    for (std::size_t f = 0; f < faeden; ++f) {
        if (ersterFehler[f] < std::min(enden.size(), (f + 1) * jeFaden))
            return ersterFehler[f];
    }
    return enden.size();
}

// The reader's walk through the entries.
class Leser {
public:
    Leser(QByteArrayView inhalt, const std::function<void(const Eintrag &)> &besuchen,
          std::optional<std::int64_t> bisMs)
        : inhalt_(inhalt), besuchen_(besuchen), bisMs_(bisMs)
    {
    }

    Protokollinhalt lesen()
    {
        if (!kopfLesen())
            return ergebnis_;
        std::int64_t stelle = ProtokollKopfLaenge;
        for (;;) {
            // The end, or the zeros put there ahead of the next entries.
            if (nurNullenAb(stelle)) {
                if (!offen_.empty())
                    abreissen(); // a write whose entries did not all reach the file
                break;
            }
            if (offen_.empty() && schlussmarkeLesen(stelle))
                break;
            const std::int64_t ende = eintragLesen(stelle);
            if (ende < 0)
                break;
            stelle = ende;
        }
        abschliessen();
        return ergebnis_;
    }

private:
    bool kopfLesen()
    {
        ergebnis_.letzteSumme = kopfSumme();
        // The first write cut short: the start of the header, then nothing
        // or only zeros (a device that kept the length but not the bytes).
        const QByteArrayView k(kopf());
        const qsizetype gleich = gleicherAnfang(inhalt_, k);
        if (gleich < ProtokollKopfLaenge && nurNullenAb(gleich)) {
            ergebnis_.ende = Protokollinhalt::Ende::Abgerissen;
            return false;
        }
        if (inhalt_.first(std::min<qsizetype>(inhalt_.size(), ProtokollKopfLaenge)) != k) {
            ergebnis_.ende = Protokollinhalt::Ende::Gebrochen;
            return false;
        }
        ergebnis_.gueltigeLaenge = ProtokollKopfLaenge;
        summe_ = ergebnis_.letzteSumme;
        return true;
    }

    // Whether the walk ends at stelle with a closing mark, whole or torn.
    bool schlussmarkeLesen(std::int64_t stelle)
    {
        const qsizetype gleich = gleicherAnfang(inhalt_.sliced(stelle), schlussmarke(summe_));
        if (gleich == 0 || !nurNullenAb(stelle + gleich))
            return false;
        // Not for a closing mark of another entry, which breaks the chain.
        ergebnis_.abgeschlossen = gleich == SchlussmarkeLaenge;
        return true;
    }

    // The end of the entry at stelle, or -1 where the walk ends there.
    std::int64_t eintragLesen(std::int64_t stelle)
    {
        const std::int64_t rest = inhalt_.size() - stelle;
        if (rest < EintragKopfLaenge) {
            abreissen();
            return -1;
        }
        const char *d = inhalt_.constData() + stelle;
        const quint32 laenge = stimmigeLaenge(d);
        // Nothing but zeros after what one write of a store can hold: this
        // may be that write, torn.
        const bool vielleichtAbgerissen = nurNullenAb(stelle + GroessterSpeicherEintrag);
        if (laenge == 0) {
            brechen(vielleichtAbgerissen);
            return -1;
        }
        const quint32 altAnzahl = qFromLittleEndian<quint32>(d + AltAnzahlStelle);
        const quint32 neuAnzahl = qFromLittleEndian<quint32>(d + NeuAnzahlStelle);
        if (laenge > rest) {
            abreissen();
            return -1;
        }
        const std::int64_t summeAb = EintragKopfLaenge + altAnzahl + neuAnzahl;
        QByteArray summe = gelesen_ < vorgeprueft_ ? QByteArray(d + summeAb, EintragSummeLaenge)
                                                   : glied_.summe(summe_, QByteArrayView(d, summeAb));
        if (summe != QByteArrayView(d + summeAb, EintragSummeLaenge)) {
            brechen(vielleichtAbgerissen);
            return -1;
        }

        const quint8 art = quint8(d[ArtStelle]);
        const Ansicht e{qFromLittleEndian<qint64>(d + NrStelle),
                        qFromLittleEndian<qint64>(d + ZeitStelle),
                        qFromLittleEndian<qint32>(d + SatzStelle),
                        Aenderungsart(art),
                        qFromLittleEndian<qint32>(d + FolgenStelle),
                        qFromLittleEndian<qint64>(d + NachherStelle),
                        QByteArrayView(d + EintragKopfLaenge, altAnzahl),
                        QByteArrayView(d + EintragKopfLaenge + altAnzahl, neuAnzahl)};
        const bool folgtAuf = offen_.empty() ? e.folgen >= 0 : e.folgen == offen_.back().first.folgen - 1;
        if (e.nr != naechsteNr_ || art > quint8(LetzteArt) || d[ArtStelle + 1] || d[ArtStelle + 2] || d[ArtStelle + 3]
            || e.satz < 1 || e.satz > LetzterSatz || !folgtAuf || !artPasst(e, stand_.size())
            || !anwendbar(e, stand_)) {
            brechen(false);
            return -1;
        }
        // The state at the moment asked for: before the first later write.
        if (bisMs_ && offen_.empty() && e.zeitMs > *bisMs_ && !zumZeitpunkt_)
            zumZeitpunkt_.emplace(stand_, letzter_);
        const Rueckweg weg = anwenden(e, stand_);
        if (stand_.size() != e.laengeNachher) {
            zuruecknehmen(weg, stand_);
            brechen(false);
            return -1;
        }
        summe_ = std::move(summe);
        ++naechsteNr_;
        ++gelesen_;
        offen_.emplace_back(e, weg);
        if (offen_.back().first.folgen == 0)
            schreibvorgangBeenden(stelle + laenge);
        return stelle + laenge;
    }

    // Every entry of the write that ended at ende is kept.
    void schreibvorgangBeenden(std::int64_t ende)
    {
        if (!ergebnis_.beginnMs)
            ergebnis_.beginnMs = offen_.front().first.zeitMs;
        for (const auto &[e, weg] : offen_) {
            if (!zumZeitpunkt_ && besuchen_)
                besuchen_(e.eintrag());
        }
        letzter_ = offen_.back();
        offen_.clear();
        ergebnis_.gueltigeLaenge = ende;
        ergebnis_.naechsteNr = naechsteNr_;
        ergebnis_.letzteSumme = summe_;
    }

    // The entries of a write that did not end are not kept.
    void offeneVerwerfen()
    {
        for (auto it = offen_.rbegin(); it != offen_.rend(); ++it)
            zuruecknehmen(it->second, stand_);
        offen_.clear();
    }

    void abreissen()
    {
        offeneVerwerfen();
        ergebnis_.ende = Protokollinhalt::Ende::Abgerissen;
    }

    void brechen(bool vielleichtAbgerissen)
    {
        // Within a write of several entries, which never goes ahead of the
        // ledger, a torn entry is only that write cut short.
        if (vielleichtAbgerissen && !offen_.empty()) {
            abreissen();
            return;
        }
        ergebnis_.fehlerNr = naechsteNr_;
        offeneVerwerfen();
        ergebnis_.ende = Protokollinhalt::Ende::Gebrochen;
        ergebnis_.vielleichtAbgerissen = vielleichtAbgerissen;
    }

    bool nurNullenAb(std::int64_t stelle) const
    {
        const char *d = inhalt_.constData();
        return std::all_of(d + std::min<std::int64_t>(stelle, inhalt_.size()), d + inhalt_.size(),
                           [](char c) { return c == '\0'; });
    }

    void abschliessen()
    {
        if (zumZeitpunkt_) {
            stand_ = std::move(zumZeitpunkt_->first);
            letzter_ = zumZeitpunkt_->second;
        }
        ergebnis_.stand = std::move(stand_);
        if (letzter_) {
            ergebnis_.letzter = letzter_->first.eintrag();
            ergebnis_.laengeVorLetztem = letzter_->second.laengeVorher;
        }
    }

    QByteArrayView inhalt_;
    const std::function<void(const Eintrag &)> &besuchen_;
    std::optional<std::int64_t> bisMs_;
    Protokollinhalt ergebnis_;
    Kettenglied glied_;
    // Entries whose hash is known to hold, and the entries read so far.
    std::size_t vorgeprueft_ = vorgepruefteEintraege(inhalt_);
    std::size_t gelesen_ = 0;
    QByteArray summe_;
    QByteArray stand_;
    std::int64_t naechsteNr_ = 1;
    // The last entry kept, with the way back of its write.
    using Angewandt = std::pair<Ansicht, Rueckweg>;
    std::optional<Angewandt> letzter_;
    // The entries of the write being read.
    std::vector<Angewandt> offen_;
    // The state and the last entry when the first write later than bisMs began.
    std::optional<std::pair<QByteArray, std::optional<Angewandt>>> zumZeitpunkt_;
};

void folgenZaehlen(std::vector<Eintrag> &eintraege)
{
    std::int32_t folgen = std::int32_t(eintraege.size());
    for (Eintrag &e : eintraege)
        e.folgen = --folgen;
}

} // namespace

QString aenderungsartText(Aenderungsart art)
{
    switch (art) {
    case Aenderungsart::Ausgangsstand: return QStringLiteral("Ausgangsstand");
    case Aenderungsart::Angefuegt: return QStringLiteral("angefügt");
    case Aenderungsart::Geaendert: return QStringLiteral("geändert");
    case Aenderungsart::AusserhalbAngefuegt: return QStringLiteral("außerhalb angefügt");
    case Aenderungsart::AusserhalbGeaendert: return QStringLiteral("außerhalb geändert");
    case Aenderungsart::AusserhalbEntfernt: return QStringLiteral("außerhalb entfernt");
    }
    return {};
}

QString protokollPfad(const QString &kassenbuchPfad)
{
    return kassenbuchPfad + QStringLiteral(".protokoll");
}

QByteArray protokollKopf()
{
    return kopf();
}

QByteArray kopfSumme()
{
    return kopf().sliced(KopfSummeStelle, EintragSummeLaenge);
}

QByteArray eintragKodieren(const Eintrag &e, const QByteArray &vorigeSumme, QByteArray &summe)
{
    Q_ASSERT(e.alt.size() <= SatzLaenge && e.neu.size() <= SatzLaenge);
    const qsizetype summeAb = EintragKopfLaenge + e.alt.size() + e.neu.size();
    QByteArray bytes(summeAb + EintragSummeLaenge, '\0');
    char *d = bytes.data();
    qToLittleEndian<quint32>(quint32(bytes.size()), d + LaengeStelle);
    qToLittleEndian<qint64>(e.nr, d + NrStelle);
    qToLittleEndian<qint64>(e.zeitMs, d + ZeitStelle);
    qToLittleEndian<qint32>(e.satz, d + SatzStelle);
    d[ArtStelle] = char(e.art);
    qToLittleEndian<qint32>(e.folgen, d + FolgenStelle);
    qToLittleEndian<qint64>(e.laengeNachher, d + NachherStelle);
    qToLittleEndian<quint32>(quint32(e.alt.size()), d + AltAnzahlStelle);
    qToLittleEndian<quint32>(quint32(e.neu.size()), d + NeuAnzahlStelle);
    std::memcpy(d + EintragKopfLaenge, e.alt.constData(), std::size_t(e.alt.size()));
    std::memcpy(d + EintragKopfLaenge + e.alt.size(), e.neu.constData(), std::size_t(e.neu.size()));
    summe = Kettenglied().summe(vorigeSumme, QByteArrayView(d, summeAb));
    std::memcpy(d + summeAb, summe.constData(), EintragSummeLaenge);
    return bytes;
}

QByteArray schlussmarke(const QByteArray &letzteSumme)
{
    return QByteArray(Schlusskennung, KennungLaenge) + letzteSumme;
}

bool protokollKennung(QByteArrayView anfang)
{
    const QByteArrayView kennung(Kennung, KennungLaenge);
    return anfang.first(std::min<qsizetype>(anfang.size(), KennungLaenge))
        == kennung.first(std::min<qsizetype>(anfang.size(), KennungLaenge));
}

Protokollinhalt protokollLesen(QByteArrayView inhalt, const std::function<void(const Eintrag &)> &besuchen,
                               std::optional<std::int64_t> bisMs)
{
    return Leser(inhalt, besuchen, bisMs).lesen();
}

std::vector<Eintrag> unterschiede(QByteArrayView stand, QByteArrayView datei)
{
    std::vector<Eintrag> eintraege;
    const std::int64_t imStand = satzAnzahlMitTeil(stand.size());
    const std::int64_t inDatei = satzAnzahlMitTeil(datei.size());
    std::int64_t laenge = stand.size();
    for (std::int64_t satz = imStand; satz > inDatei; --satz) {
        laenge = (satz - 1) * SatzLaenge;
        eintraege.push_back(Eintrag{0,
                                    0,
                                    std::int32_t(satz),
                                    Aenderungsart::AusserhalbEntfernt,
                                    0,
                                    laenge,
                                    satzIn(stand, satz).toByteArray(),
                                    {}});
    }
    for (std::int64_t satz = 1; satz <= inDatei; ++satz) {
        // The entries so far touched only other records: this one is as the state holds it.
        const QByteArrayView vorher = satzIn(stand, satz);
        const QByteArrayView nachher = satzIn(datei, satz);
        if (vorher == nachher)
            continue;
        const std::int64_t ab = (satz - 1) * SatzLaenge;
        if (ab + vorher.size() == laenge)
            laenge = ab + nachher.size();
        const auto art = vorher.isEmpty() ? Aenderungsart::AusserhalbAngefuegt : Aenderungsart::AusserhalbGeaendert;
        eintraege.push_back(
            Eintrag{0, 0, std::int32_t(satz), art, 0, laenge, vorher.toByteArray(), nachher.toByteArray()});
    }
    folgenZaehlen(eintraege);
    return eintraege;
}

std::vector<Eintrag> ausgangsstand(QByteArrayView datei)
{
    std::vector<Eintrag> eintraege;
    for (std::int64_t satz = 1; satz <= satzAnzahlMitTeil(datei.size()); ++satz) {
        const QByteArrayView bytes = satzIn(datei, satz);
        eintraege.push_back(Eintrag{0,
                                    0,
                                    std::int32_t(satz),
                                    Aenderungsart::Ausgangsstand,
                                    0,
                                    (satz - 1) * SatzLaenge + bytes.size(),
                                    {},
                                    bytes.toByteArray()});
    }
    folgenZaehlen(eintraege);
    return eintraege;
}

} // namespace selvar
