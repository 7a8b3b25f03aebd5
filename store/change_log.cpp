#include "store/change_log.h"

#include "store/change_log_source.h"
#include "store/worker_threads.h"

#include <QtEndian>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace selvar {

namespace {

constexpr char Kennung[] = "SLVPROT1";
constexpr char Schlusskennung[] = "SLVENDE1";
constexpr char Standkennung[] = "SLVENDE2";
constexpr char Standschluss[] = "SLVMARKE";
constexpr char Schreibkennung[] = "VORGANG1";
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

// Where the fields of a write header lie.
constexpr int SchreibAnzahlStelle = 8;
constexpr int SchreibBytesStelle = 16;
constexpr int SchreibKennungStelle = 24;
constexpr int SchreibSummeStelle = 32;
static_assert(SchreibSummeStelle + EintragSummeLaenge == SchreibkopfLaenge);

// Where the fields of a closing mark with the checkpoint lie.
constexpr int MarkeSummeStelle = 8;
constexpr int MarkeStelleStelle = 40;
constexpr int MarkeNrStelle = 48;
constexpr int MarkeStandLaengeStelle = 56;
constexpr int MarkeStandSummeStelle = 64;
constexpr int MarkeKennungStelle = 96;
constexpr int MarkeGezaehltStelle = 104;
constexpr int MarkeAbschlussStelle = 112;
constexpr int MarkeEigeneSummeStelle = 176;
constexpr int MarkeSchlussStelle = 208;
static_assert(MarkeAbschlussStelle + AbschlussLaenge == MarkeEigeneSummeStelle);
static_assert(MarkeSchlussStelle + KennungLaenge == SchlussstandLaenge);
static_assert(SchlussstandLaenge <= SektorLaenge);

constexpr auto LetzteArt = Aenderungsart::Abschluss;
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
        anfangen();
        dazu(vorige);
        dazu(eintrag);
        return ende();
    }

    // The hash of bytes given in parts, one after the other. OpenSSL fails
    // here only for want of memory.
    void anfangen()
    {
        if (!verfahren() || EVP_DigestInit_ex2(kontext_, verfahren(), nullptr) != 1)
            throw std::bad_alloc();
    }
    void dazu(QByteArrayView teil)
    {
        if (EVP_DigestUpdate(kontext_, teil.data(), std::size_t(teil.size())) != 1)
            throw std::bad_alloc();
    }
    QByteArray ende()
    {
        QByteArray summe(EintragSummeLaenge, '\0');
        unsigned int laenge = 0;
        if (EVP_DigestFinal_ex(kontext_, reinterpret_cast<unsigned char *>(summe.data()), &laenge) != 1
            || laenge != unsigned(EintragSummeLaenge))
            throw std::bad_alloc();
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

// An entry as it lies in the block of the log's bytes the reader holds,
// read without copying them, and its hash.
struct Ansicht : Eintragsansicht {
    QByteArrayView summe; // its hash, once checked the chain's after it
};

// What the reader visits: an entry and its hash.
using AnsichtMitSumme = std::function<void(const Eintragsansicht &, QByteArrayView summe)>;

// How an entry applied to the state is taken back while the write it
// belongs to has not ended: its old bytes in place of its new ones.
struct Rueckweg {
    std::int64_t ab;
    std::int64_t laengeVorher;
    qsizetype neuAnzahl;
};

// An entry applied to the state. Its bytes lie in the reader's block until
// it outlives that block; then in a copy of its own: the old ones always,
// for the way back, the new ones and the hash where they are still to be
// visited.
struct Angewandt {
    Ansicht e;
    Rueckweg weg;
    bool eigen = false;
    QByteArray kopie;

    void behalten(bool neuAuch)
    {
        if (eigen)
            return;
        kopie = e.alt.toByteArray();
        if (neuAuch)
            kopie.append(e.neu).append(e.summe);
        const QByteArrayView bytes(kopie);
        e.alt = bytes.first(e.alt.size());
        e.neu = neuAuch ? bytes.sliced(e.alt.size(), e.neu.size()) : QByteArrayView();
        e.summe = neuAuch ? bytes.sliced(e.alt.size() + e.neu.size()) : QByteArrayView();
        eigen = true;
    }
};

bool anwendbar(const Ansicht &e, const QByteArray &stand)
{
    if (e.art == Aenderungsart::Abschluss)
        return true;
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
    case Aenderungsart::Abschluss: return e.alt.isEmpty() && e.neu.size() == AbschlussLaenge;
    }
    return false;
}

// Whether the close an entry holds follows on the state and the chain.
bool abschlussPasst(const Ansicht &e, const QByteArray &stand, QByteArrayView vorigeSumme)
{
    const std::optional<Tagesabschluss> a = abschlussDekodieren(e.neu);
    return a && e.satz == 0 && a->saetze == stand.size() / SatzLaenge && a->vorigeSumme == vorigeSumme;
}

Rueckweg anwenden(const Ansicht &e, QByteArray &stand)
{
    if (e.art == Aenderungsart::Abschluss)
        return Rueckweg{0, stand.size(), 0};
    Rueckweg weg{e.ab(), stand.size(), e.neu.size()};
    if (weg.ab > stand.size())
        stand.resize(qsizetype(weg.ab), '\0');
    stand.replace(qsizetype(weg.ab), e.alt.size(), e.neu);
    return weg;
}

void zuruecknehmen(const Rueckweg &weg, QByteArrayView alt, QByteArray &stand)
{
    stand.replace(qsizetype(weg.ab), weg.neuAnzahl, alt);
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

// A block is checked by threads beside the reader from this many bytes on.
constexpr qsizetype VorpruefungLohntAb = 1 << 20;

// Where the entries lie, from the one at stelle on, as far as the block
// (which begins at blockAb) holds them whole, that hold the hash of their
// predecessor's hash (summe for the first) and their own bytes, as their
// hashes stand in the file. Each check needs nothing but the bytes, so a
// large block is checked in parts by several threads at once; the reader
// then hashes only entries it finds elsewhere, and from the first one that
// fails on (and every entry where this is not worth it). zuletzt: the block
// reaches the log's end, and the threads end with it.
std::vector<std::int64_t> vorgepruefteEintraege(QByteArrayView block, std::int64_t blockAb, std::int64_t stelle,
                                                QByteArrayView summe, Helferfaeden &helfer, bool zuletzt)
{
    const std::int64_t blockEnde = blockAb + block.size();
    const auto ab = [&](std::int64_t s) { return block.sliced(qsizetype(s - blockAb)); };
    // Where the entries lie, as far as their lengths, the closing marks and
    // the write headers tell; the reader checks everything else.
    struct Lage {
        std::int64_t anfang;
        std::int64_t ende;
    };
    std::vector<Lage> lagen;
    const QByteArrayView schlusskennung(Schlusskennung, KennungLaenge);
    const QByteArrayView standkennung(Standkennung, KennungLaenge);
    while (blockEnde - stelle >= EintragKopfLaenge) {
        if (ab(stelle).startsWith(schlusskennung)) {
            stelle += SchlussmarkeLaenge;
            continue;
        }
        if (const std::int64_t marke = schlussmarkeStelle(stelle);
            marke + SchlussstandLaenge <= blockEnde && ab(marke).startsWith(standkennung)
            && std::all_of(ab(stelle).begin(), ab(marke).begin(), [](char c) { return c == '\0'; })) {
            stelle = marke + SchlussstandLaenge;
            continue;
        }
        if (const std::int64_t kopf = schreibkopfStelle(stelle);
            kopf + SchreibkopfLaenge <= blockEnde
            && ab(kopf).startsWith(QByteArrayView(Schreibkennung, KennungLaenge))) {
            stelle = kopf + SchreibkopfLaenge;
            continue;
        }
        const quint32 laenge = stimmigeLaenge(ab(stelle).data());
        if (laenge == 0 || laenge > blockEnde - stelle)
            break;
        lagen.push_back(Lage{stelle, stelle + laenge});
        stelle += laenge;
    }
    const auto summeVor = [&](std::size_t i) {
        return i == 0 ? summe : ab(lagen[i - 1].ende - EintragSummeLaenge).first(EintragSummeLaenge);
    };
    const std::size_t teile = helfer.teile();
    const std::size_t jeTeil = (lagen.size() + teile - 1) / teile;
    std::vector<std::size_t> ersterFehler(teile, lagen.size());
    const auto pruefen = [&](std::size_t teil) {
        const std::size_t von = teil * jeTeil;
        const std::size_t bis = std::min(lagen.size(), von + jeTeil);
        try {
            Kettenglied glied;
            for (std::size_t i = von; i < bis; ++i) {
                const Lage &lage = lagen[i];
                const QByteArrayView eintrag =
                    ab(lage.anfang).first(qsizetype(lage.ende - lage.anfang - EintragSummeLaenge));
                if (glied.summe(summeVor(i), eintrag) != ab(lage.ende - EintragSummeLaenge).first(EintragSummeLaenge)) {
                    ersterFehler[teil] = i;
                    return;
                }
            }
        } catch (const std::bad_alloc &) {
            ersterFehler[teil] = von; // left to the reader
        }
    };
    helfer.ausfuehren(pruefen, zuletzt);
    std::size_t gehalten = lagen.size();
    for (std::size_t teil = 0; teil < teile && gehalten == lagen.size(); ++teil) {
        if (ersterFehler[teil] < std::min(lagen.size(), (teil + 1) * jeTeil))
            gehalten = ersterFehler[teil];
    }
    std::vector<std::int64_t> anfaenge(gehalten);
    for (std::size_t i = 0; i < gehalten; ++i)
        anfaenge[i] = lagen[i].anfang;
    return anfaenge;
}

// Whether a byte of da from von up to bis is neither soll's nor zero, as
// far as da reaches: where a mark, whole or torn, is not the one expected.
bool markeAbweichend(QByteArrayView da, const QByteArray &soll, qsizetype von, qsizetype bis)
{
    for (qsizetype i = von; i < std::min(bis, da.size()); ++i) {
        if (da[i] != '\0' && da[i] != soll[i])
            return true;
    }
    return false;
}

// The reader's walk through the entries, a block of the log's bytes at a
// time.
class Leser {
public:
    Leser(Protokollquelle &quelle, const AnsichtMitSumme &besuchen, std::optional<std::int64_t> bisMs)
        : quelle_(quelle), besuchen_(besuchen), bisMs_(bisMs)
    {
    }

    Protokollinhalt lesen()
    {
        if (!kopfLesen())
            return ergebnis_;
        laufen(ProtokollKopfLaenge, true);
        // The marks that nothing kept follows, the last first: where one's
        // hashes fail it is none, and its bytes are read as an entry, which
        // fails there; the mark before it is then the last.
        while (!offeneMarken_.empty() && !markeStimmt(offeneMarken_.back())) {
            const OffeneMarke m = offeneMarken_.back();
            offeneMarken_.pop_back();
            ergebnis_.ende = Protokollinhalt::Ende::Ganz;
            ergebnis_.vielleichtAbgerissen = false;
            ergebnis_.fehlerNr = 0;
            ergebnis_.abgeschlossen = m.abgeschlossen;
            ergebnis_.gueltigeLaenge = m.gueltigeLaenge;
            summe_ = m.soll.letzteSumme;
            naechsteNr_ = m.soll.naechsteNr;
            laufen(m.stelle, false);
        }
        abschliessen();
        return ergebnis_;
    }

private:
    // A closing mark with the checkpoint whose hashes are still to be
    // checked: where it begins (after the bytes up to stelle), what the
    // chain holds there, its bytes, and what the read said before it.
    struct OffeneMarke {
        std::int64_t stelle;
        Schlussstand soll;
        QByteArray gelesen;
        bool abgeschlossen;
        std::int64_t gueltigeLaenge;
    };

    std::int64_t laenge() const { return quelle_.laenge(); }

    // The walk from stelle on, as far as it goes; markeMoeglich: a closing
    // mark may lie there.
    void laufen(std::int64_t stelle, bool markeMoeglich)
    {
        for (;;) {
            // The end, or the zeros put there ahead of the next entries.
            if (nurNullenAb(stelle)) {
                if (!offen_.empty())
                    abreissen(); // a write whose entries did not all reach the file
                return;
            }
            std::int64_t ende = offen_.empty() && markeMoeglich ? schlussmarkeBis(stelle) : 0;
            markeMoeglich = true;
            if (ende > 0) {
                ergebnis_.abgeschlossen = true;
                ergebnis_.gueltigeLaenge = ende;
            } else if (offen_.empty() && schreibkopfBeginnt(stelle)) {
                ende = schreibvorgangLesen(stelle);
            } else {
                ende = eintragLesen(stelle);
            }
            if (ende < 0)
                return;
            stelle = ende;
        }
    }

    // The log's bytes from stelle on, anzahl of them (at most a block's) or
    // as many as it holds there: from the block held, or from a new one that
    // begins at stelle. The entries kept beyond the block are copied first.
    QByteArrayView bytesAb(std::int64_t stelle, std::int64_t anzahl)
    {
        anzahl = std::clamp<std::int64_t>(laenge() - stelle, 0, anzahl);
        if (anzahl == 0)
            return {};
        if (stelle < blockAb_ || stelle + anzahl > blockAb_ + block_.size()) {
            behalten();
            block_ = quelle_.block(stelle);
            blockAb_ = stelle;
            vorpruefen_ = true;
            vorgeprueft_.clear();
        }
        return block_.sliced(qsizetype(stelle - blockAb_), qsizetype(anzahl));
    }

    void behalten()
    {
        const bool zuBesuchen = besuchen_ && !zumZeitpunkt_;
        for (Angewandt &a : offen_)
            a.behalten(zuBesuchen);
        if (letzter_)
            letzter_->behalten(true);
        if (zumZeitpunkt_ && zumZeitpunkt_->second)
            zumZeitpunkt_->second->behalten(true);
    }

    bool kopfLesen()
    {
        ergebnis_.letzteSumme = kopfSumme();
        // The first write cut short: the start of the header, then nothing
        // or only zeros (a device that kept the length but not the bytes).
        const QByteArrayView k(kopf());
        const QByteArrayView da = bytesAb(0, ProtokollKopfLaenge);
        const qsizetype gleich = gleicherAnfang(da, k);
        if (gleich < ProtokollKopfLaenge && nurNullenAb(gleich)) {
            ergebnis_.ende = Protokollinhalt::Ende::Abgerissen;
            return false;
        }
        if (da != k) {
            ergebnis_.ende = Protokollinhalt::Ende::Gebrochen;
            return false;
        }
        ergebnis_.gueltigeLaenge = ProtokollKopfLaenge;
        summe_ = ergebnis_.letzteSumme;
        return true;
    }

    // Where a closing mark that lies at stelle ends, of either kind, whole
    // or torn; 0 where none does.
    std::int64_t schlussmarkeBis(std::int64_t stelle)
    {
        if (const std::int64_t ende = standmarkeBis(stelle))
            return ende;
        if (!alteSchlussmarke(stelle))
            return 0;
        offeneMarken_.clear(); // a mark kept after them, which has no hashes
        return stelle + SchlussmarkeLaenge;
    }

    // Whether a closing mark of earlier versions lies at stelle, whole or
    // torn: each byte the mark's or zero, past the file's end too, and not
    // all of them zero. Not the mark of another entry, which is read as an
    // entry and fails.
    bool alteSchlussmarke(std::int64_t stelle)
    {
        // Compared in place, as it is asked before every entry.
        const QByteArrayView da = bytesAb(stelle, SchlussmarkeLaenge);
        bool etwas = false;
        for (qsizetype i = 0; i < da.size(); ++i) {
            const char soll = i < KennungLaenge ? Schlusskennung[i] : summe_[i - KennungLaenge];
            if (da[i] != '\0' && da[i] != soll)
                return false;
            etwas = etwas || da[i] != '\0';
        }
        return etwas;
    }

    // Where a closing mark with the checkpoint ends that follows the bytes
    // up to stelle, zeros between, whole or torn as the other kind; 0 where
    // none does. Its checkpoint must be the chain's here; the state's hash
    // and the mark's own over it are checked once the read has ended, where
    // nothing kept follows the mark (markeStimmt).
    std::int64_t standmarkeBis(std::int64_t stelle)
    {
        const std::int64_t marke = schlussmarkeStelle(stelle);
        const auto davor = qsizetype(marke - stelle);
        // From stelle on, so that a new block begins where an entry would.
        const QByteArrayView bereich = bytesAb(stelle, davor + SchlussstandLaenge);
        if (bereich.size() <= davor)
            return 0;
        const QByteArrayView da = bereich.sliced(davor);
        // The kind first, in place, as it is asked before every entry. In
        // the other kind's place its last byte must be there, which alone
        // tells the two apart: the bytes they share are that one, torn.
        if (markeAbweichend(da, QByteArray::fromRawData(Standkennung, KennungLaenge), 0, KennungLaenge)
            || (davor == 0 && (da.size() < KennungLaenge || da[KennungLaenge - 1] == '\0'))
            || std::any_of(bereich.begin(), bereich.begin() + davor, [](char c) { return c != '\0'; }))
            return 0;
        const Schlussstand soll{marke,
                                summe_,
                                naechsteNr_,
                                stand_.size(),
                                QByteArray(EintragSummeLaenge, '\0'),
                                ergebnis_.kennung,
                                ergebnis_.abschluesse};
        const QByteArray bytes = schlussmarke(soll);
        if (markeAbweichend(da, bytes, KennungLaenge, MarkeStandSummeStelle)
            || markeAbweichend(da, bytes, MarkeStandSummeStelle + EintragSummeLaenge, MarkeEigeneSummeStelle)
            || markeAbweichend(da, bytes, MarkeSchlussStelle, SchlussstandLaenge))
            return 0;
        if (std::all_of(da.begin(), da.end(), [](char c) { return c == '\0'; }))
            return 0;
        QByteArray gelesen = da.toByteArray();
        gelesen.resize(SchlussstandLaenge, '\0'); // past the file's end
        offeneMarken_.push_back(OffeneMarke{stelle, soll, gelesen, ergebnis_.abgeschlossen, ergebnis_.gueltigeLaenge});
        return marke + SchlussstandLaenge;
    }

    // Whether the hashes of a mark that nothing kept follows are those of
    // the state there: the state now, as nothing after it was kept.
    bool markeStimmt(const OffeneMarke &m) const
    {
        Schlussstand soll = m.soll;
        soll.standSumme = standSumme(stand_);
        const QByteArray bytes = schlussmarke(soll);
        return !markeAbweichend(m.gelesen, bytes, MarkeStandSummeStelle, MarkeStandSummeStelle + EintragSummeLaenge)
            && !markeAbweichend(m.gelesen, bytes, MarkeEigeneSummeStelle, MarkeSchlussStelle);
    }

    // Whether a write header lies where the write that follows stelle puts
    // it, or the start of one that a crash cut short: then nothing follows.
    bool schreibkopfBeginnt(std::int64_t stelle)
    {
        const std::int64_t kopf = schreibkopfStelle(stelle);
        if (kopf >= laenge() || etwasZwischen(stelle, kopf))
            return false;
        const qsizetype gleich = gleicherAnfang(bytesAb(kopf, KennungLaenge),
                                                QByteArrayView(Schreibkennung, KennungLaenge));
        return gleich == KennungLaenge || (gleich > 0 && nurNullenAb(kopf + gleich));
    }

    // The hash of kopf and the log's bytes from anfang on, anzahl of them,
    // taken a block at a time.
    QByteArray summeUeber(QByteArrayView kopf, std::int64_t anfang, std::int64_t anzahl)
    {
        glied_.anfangen();
        glied_.dazu(kopf);
        for (std::int64_t stelle = anfang; stelle < anfang + anzahl;) {
            const QByteArrayView teil = bytesAb(stelle,
                                                std::min<std::int64_t>(anfang + anzahl - stelle, ProtokollBlockLaenge));
            glied_.dazu(teil);
            stelle += teil.size();
        }
        return glied_.ende();
    }

    // The end of the write of several entries whose header begins after
    // stelle, or -1 where the walk ends there.
    std::int64_t schreibvorgangLesen(std::int64_t stelle)
    {
        const std::int64_t kopf = schreibkopfStelle(stelle);
        // A copy: the hash of its entries may take other blocks.
        const QByteArray k = bytesAb(kopf, SchreibkopfLaenge).toByteArray();
        const std::int64_t anfang = kopf + SchreibkopfLaenge;
        const std::int64_t verfuegbar = laenge() - anfang;
        const quint32 anzahl = k.size() == SchreibkopfLaenge
                                 ? qFromLittleEndian<quint32>(k.constData() + SchreibAnzahlStelle)
                                 : 0;
        const quint64 umfang = k.size() == SchreibkopfLaenge
                                 ? qFromLittleEndian<quint64>(k.constData() + SchreibBytesStelle)
                                 : 0;
        const bool ganz = k.size() == SchreibkopfLaenge && anzahl <= quint32(LetzterSatz)
                       && (anzahl > 0) == (umfang > 0) && umfang <= quint64(verfuegbar)
                       && summeUeber(QByteArrayView(k).first(SchreibSummeStelle), anfang, std::int64_t(umfang))
                              == QByteArrayView(k).sliced(SchreibSummeStelle);
        if (!ganz) {
            // The write cut short, wherever the device left its sectors:
            // anything after the bytes its header names is no crash's doing.
            const std::int64_t ende = umfang <= quint64(verfuegbar) ? anfang + std::int64_t(umfang) : laenge();
            if (nurNullenAb(std::max(ende, anfang)))
                abreissen();
            else
                brechen(false);
            return -1;
        }
        const quint64 kennung = qFromLittleEndian<quint64>(k.data() + SchreibKennungStelle);
        if (anzahl == 0) {
            // The identity alone: the log stays as closed as it was.
            ergebnis_.kennung = kennung ? std::optional<std::uint64_t>(kennung) : std::nullopt;
            ergebnis_.gueltigeLaenge = anfang;
            offeneMarken_.clear();
            return anfang;
        }
        // The entries, checked as every other; they fill the write exactly.
        vorgangsende_ = anfang + std::int64_t(umfang);
        ersteFolgen_ = std::int32_t(anzahl - 1);
        std::int64_t ende = anfang;
        for (quint32 i = 0; i < anzahl && ende >= 0; ++i)
            ende = eintragLesen(ende);
        ersteFolgen_.reset();
        if (ende >= 0 && ende != anfang + std::int64_t(umfang)) {
            brechen(false);
            return -1;
        }
        if (ende >= 0)
            ergebnis_.kennung = kennung ? std::optional<std::uint64_t>(kennung) : std::nullopt;
        return ende;
    }

    // The end of the entry at stelle, or -1 where the walk ends there.
    std::int64_t eintragLesen(std::int64_t stelle)
    {
        const std::int64_t rest = (ersteFolgen_ ? vorgangsende_ : laenge()) - stelle;
        if (rest < EintragKopfLaenge) {
            ersteFolgen_ ? brechen(false) : abreissen();
            return -1;
        }
        const quint32 laenge = stimmigeLaenge(bytesAb(stelle, EintragKopfLaenge).data());
        // Nothing but zeros after what one write of a store can hold: this
        // may be that write, torn. Not within a write whose header holds.
        const bool vielleichtAbgerissen = !ersteFolgen_ && nurNullenAb(stelle + GroessterSpeicherEintrag);
        if (laenge == 0) {
            speicherungBrechen(vielleichtAbgerissen, stelle, stelle + GroessterSpeicherEintrag);
            return -1;
        }
        if (laenge > rest) {
            ersteFolgen_ ? brechen(false) : abreissen();
            return -1;
        }
        const char *d = bytesAb(stelle, laenge).data();
        const quint32 altAnzahl = qFromLittleEndian<quint32>(d + AltAnzahlStelle);
        const quint32 neuAnzahl = qFromLittleEndian<quint32>(d + NeuAnzahlStelle);
        const std::int64_t summeAb = EintragKopfLaenge + altAnzahl + neuAnzahl;
        if (vorpruefen_) {
            vorpruefen_ = false;
            gelesen_ = 0;
            if (blockAb_ + block_.size() - stelle >= VorpruefungLohntAb) {
                if (!helfer_)
                    helfer_.emplace(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8));
                // The threads end after the block that reaches the log's end.
                vorgeprueft_ = vorgepruefteEintraege(block_, blockAb_, stelle, summe_, *helfer_,
                                                     blockAb_ + block_.size() >= quelle_.laenge());
            }
        }
        const bool vorgeprueft = gelesen_ < vorgeprueft_.size() && vorgeprueft_[gelesen_] == stelle;
        if (!vorgeprueft)
            vorgeprueft_.clear(); // the threads' walk went elsewhere: every hash from here on
        QByteArray summe = vorgeprueft ? QByteArray(d + summeAb, EintragSummeLaenge)
                                       : glied_.summe(summe_, QByteArrayView(d, summeAb));
        if (summe != QByteArrayView(d + summeAb, EintragSummeLaenge)) {
            speicherungBrechen(vielleichtAbgerissen, stelle, stelle + laenge);
            return -1;
        }

        const quint8 art = quint8(d[ArtStelle]);
        const Ansicht e{{qFromLittleEndian<qint64>(d + NrStelle), qFromLittleEndian<qint64>(d + ZeitStelle),
                         qFromLittleEndian<qint32>(d + SatzStelle), Aenderungsart(art),
                         qFromLittleEndian<qint32>(d + FolgenStelle), qFromLittleEndian<qint64>(d + NachherStelle),
                         QByteArrayView(d + EintragKopfLaenge, altAnzahl),
                         QByteArrayView(d + EintragKopfLaenge + altAnzahl, neuAnzahl)},
                        QByteArrayView(d + summeAb, EintragSummeLaenge)};
        const bool folgtAuf = !offen_.empty() ? e.folgen == offen_.back().e.folgen - 1
                            : ersteFolgen_    ? e.folgen == *ersteFolgen_
                                              : e.folgen >= 0;
        const bool satzPasst = e.art == Aenderungsart::Abschluss ? abschlussPasst(e, stand_, summe_)
                                                                 : e.satz >= 1 && e.satz <= LetzterSatz;
        if (e.nr != naechsteNr_ || art > quint8(LetzteArt) || d[ArtStelle + 1] || d[ArtStelle + 2] || d[ArtStelle + 3]
            || !folgtAuf || !artPasst(e, stand_.size()) || !satzPasst || !anwendbar(e, stand_)) {
            brechen(false);
            return -1;
        }
        // The state at the moment asked for: before the first later write.
        if (bisMs_ && offen_.empty() && e.zeitMs > *bisMs_ && !zumZeitpunkt_)
            zumZeitpunkt_.emplace(stand_, letzter_);
        const Rueckweg weg = anwenden(e, stand_);
        if (stand_.size() != e.laengeNachher) {
            zuruecknehmen(weg, e.alt, stand_);
            brechen(false);
            return -1;
        }
        summe_ = std::move(summe);
        ++naechsteNr_;
        ++gelesen_;
        offen_.push_back(Angewandt{e, weg, false, {}});
        if (e.folgen == 0)
            schreibvorgangBeenden(stelle + laenge);
        return stelle + laenge;
    }

    // Every entry of the write that ended at ende is kept.
    void schreibvorgangBeenden(std::int64_t ende)
    {
        if (!ergebnis_.beginnMs)
            ergebnis_.beginnMs = offen_.front().e.zeitMs;
        for (const Angewandt &a : offen_) {
            if (!zumZeitpunkt_ && besuchen_)
                besuchen_(a.e, a.e.summe);
            if (a.e.art == Aenderungsart::Abschluss)
                ergebnis_.abschluesse.hinzu(*abschlussDekodieren(a.e.neu));
        }
        letzter_ = offen_.back();
        offen_.clear();
        offeneMarken_.clear();
        ergebnis_.abgeschlossen = false;
        ergebnis_.gueltigeLaenge = ende;
        ergebnis_.naechsteNr = naechsteNr_;
        ergebnis_.letzteSumme = summe_;
    }

    // The entries of a write that did not end are not kept.
    void offeneVerwerfen()
    {
        for (auto it = offen_.rbegin(); it != offen_.rend(); ++it)
            zuruecknehmen(it->weg, it->e.alt, stand_);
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

    // A store's entry from von up to bis that fails, with nothing but zeros
    // after what one store writes: where the device left a sector of it
    // unwritten (nothing but zeros there), a write cut short; where every
    // sector holds bytes, only the ledger can tell (vielleichtAbgerissen).
    void speicherungBrechen(bool vielleichtAbgerissen, std::int64_t von, std::int64_t bis)
    {
        bis = std::min<std::int64_t>(bis, laenge());
        if (vielleichtAbgerissen && offen_.empty()) {
            for (std::int64_t sektor = von - von % SektorLaenge; sektor < bis; sektor += SektorLaenge) {
                if (!etwasZwischen(std::max(von, sektor), std::min(bis, sektor + SektorLaenge))) {
                    abreissen();
                    return;
                }
            }
        }
        brechen(vielleichtAbgerissen);
    }

    bool nurNullenAb(std::int64_t stelle) { return quelle_.nichtNullAb(stelle) >= laenge(); }

    // Whether a byte other than zero lies from von up to bis.
    bool etwasZwischen(std::int64_t von, std::int64_t bis)
    {
        bis = std::min(bis, laenge());
        return von < bis && quelle_.nichtNullAb(von) < bis;
    }

    void abschliessen()
    {
        if (zumZeitpunkt_) {
            stand_ = std::move(zumZeitpunkt_->first);
            letzter_ = zumZeitpunkt_->second;
        }
        ergebnis_.stand = std::move(stand_);
        if (letzter_) {
            ergebnis_.letzter = letzter_->e.eintrag();
            ergebnis_.laengeVorLetztem = letzter_->weg.laengeVorher;
        }
    }

    Protokollquelle &quelle_;
    const AnsichtMitSumme &besuchen_;
    std::optional<std::int64_t> bisMs_;
    // The block of the log's bytes held, from blockAb_ on.
    QByteArrayView block_;
    std::int64_t blockAb_ = 0;
    // Within a write whose header holds: where its bytes end, and its first
    // entry's "entries that follow"; nothing in it is a write cut short.
    std::int64_t vorgangsende_ = 0;
    std::optional<std::int32_t> ersteFolgen_;
    Protokollinhalt ergebnis_;
    Kettenglied glied_;
    // Where the entries lie in the block whose hash is known to hold, from
    // the first entry read in it on, and the entries read since; a block
    // just taken is checked at its first entry.
    bool vorpruefen_ = false;
    std::vector<std::int64_t> vorgeprueft_;
    std::size_t gelesen_ = 0;
    // The threads beside the reader, from the first block worth checking on.
    std::optional<Helferfaeden> helfer_;
    QByteArray summe_;
    QByteArray stand_;
    std::int64_t naechsteNr_ = 1;
    // The last entry kept.
    std::optional<Angewandt> letzter_;
    // The entries of the write being read.
    std::vector<Angewandt> offen_;
    // The state and the last entry when the first write later than bisMs began.
    std::optional<std::pair<QByteArray, std::optional<Angewandt>>> zumZeitpunkt_;
    // The closing marks with the checkpoint that nothing kept follows but
    // each other.
    std::vector<OffeneMarke> offeneMarken_;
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
    case Aenderungsart::Abschluss: return QStringLiteral("Abschluss");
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

QByteArray schlussmarke(const Schlussstand &s)
{
    Q_ASSERT(s.letzteSumme.size() == EintragSummeLaenge && s.standSumme.size() == EintragSummeLaenge);
    QByteArray marke(SchlussstandLaenge, '\0');
    char *d = marke.data();
    std::memcpy(d, Standkennung, KennungLaenge);
    std::memcpy(d + MarkeSummeStelle, s.letzteSumme.constData(), EintragSummeLaenge);
    qToLittleEndian<qint64>(s.stelle, d + MarkeStelleStelle);
    qToLittleEndian<qint64>(s.naechsteNr, d + MarkeNrStelle);
    qToLittleEndian<qint64>(s.standLaenge, d + MarkeStandLaengeStelle);
    std::memcpy(d + MarkeStandSummeStelle, s.standSumme.constData(), EintragSummeLaenge);
    qToLittleEndian<quint64>(s.kennung.value_or(0), d + MarkeKennungStelle);
    d[MarkeGezaehltStelle] = s.abschluesse.gezaehlt ? 1 : 0;
    if (s.abschluesse.letzter) {
        const QByteArray abschluss = abschlussKodieren(*s.abschluesse.letzter);
        std::memcpy(d + MarkeAbschlussStelle, abschluss.constData(), AbschlussLaenge);
    }
    const QByteArray eigene = Kettenglied().summe({}, QByteArrayView(d, MarkeEigeneSummeStelle));
    std::memcpy(d + MarkeEigeneSummeStelle, eigene.constData(), EintragSummeLaenge);
    std::memcpy(d + MarkeSchlussStelle, Standschluss, KennungLaenge);
    return marke;
}

std::optional<Schlussstand> schlussstandLesen(QByteArrayView marke)
{
    if (marke.size() != SchlussstandLaenge || !marke.startsWith(QByteArrayView(Standkennung, KennungLaenge))
        || marke.sliced(MarkeSchlussStelle) != QByteArrayView(Standschluss, KennungLaenge)
        || Kettenglied().summe({}, marke.first(MarkeEigeneSummeStelle))
               != marke.sliced(MarkeEigeneSummeStelle, EintragSummeLaenge))
        return std::nullopt;
    const char *d = marke.data();
    Schlussstand s;
    s.stelle = qFromLittleEndian<qint64>(d + MarkeStelleStelle);
    s.letzteSumme = marke.sliced(MarkeSummeStelle, EintragSummeLaenge).toByteArray();
    s.naechsteNr = qFromLittleEndian<qint64>(d + MarkeNrStelle);
    s.standLaenge = qFromLittleEndian<qint64>(d + MarkeStandLaengeStelle);
    s.standSumme = marke.sliced(MarkeStandSummeStelle, EintragSummeLaenge).toByteArray();
    if (const quint64 kennung = qFromLittleEndian<quint64>(d + MarkeKennungStelle))
        s.kennung = kennung;
    const QByteArrayView abschluss = marke.sliced(MarkeAbschlussStelle, AbschlussLaenge);
    const auto null = [](char c) { return c == '\0'; };
    if (!std::all_of(abschluss.begin(), abschluss.end(), null)) {
        const std::optional<Tagesabschluss> a = abschlussDekodieren(abschluss);
        if (!a)
            return std::nullopt;
        s.abschluesse.letzter = a;
    }
    const char gezaehlt = d[MarkeGezaehltStelle];
    s.abschluesse.gezaehlt = gezaehlt == 1;
    const bool stimmig = (gezaehlt == 0 || gezaehlt == 1)
                      && std::all_of(d + MarkeGezaehltStelle + 1, d + MarkeAbschlussStelle, null)
                      && (s.abschluesse.letzter || !s.abschluesse.gezaehlt)
                      && (!s.abschluesse.letzter || !s.abschluesse.letzter->gezaehlt || s.abschluesse.gezaehlt)
                      && s.stelle >= ProtokollKopfLaenge && s.naechsteNr >= 1 && s.standLaenge >= 0;
    if (!stimmig)
        return std::nullopt;
    return s;
}

std::int64_t schlussmarkeStelle(std::int64_t stelle)
{
    const std::int64_t imSektor = stelle % SektorLaenge;
    return imSektor + SchlussstandLaenge <= SektorLaenge ? stelle : stelle - imSektor + SektorLaenge;
}

QByteArray standSumme(QByteArrayView stand)
{
    return Kettenglied().summe({}, stand);
}

void summenVorbereiten()
{
    standSumme({});
}

std::int64_t schreibkopfStelle(std::int64_t stelle)
{
    const std::int64_t imSektor = stelle % SektorLaenge;
    return imSektor + SchreibkopfLaenge <= SektorLaenge ? stelle : stelle - imSektor + SektorLaenge;
}

QByteArray schreibkopf(QByteArrayView eintraege, std::int32_t anzahl, std::uint64_t kennung)
{
    QByteArray k(SchreibkopfLaenge, '\0');
    std::memcpy(k.data(), Schreibkennung, KennungLaenge);
    qToLittleEndian<quint32>(quint32(anzahl), k.data() + SchreibAnzahlStelle);
    qToLittleEndian<quint64>(quint64(eintraege.size()), k.data() + SchreibBytesStelle);
    qToLittleEndian<quint64>(kennung, k.data() + SchreibKennungStelle);
    const QByteArray summe = Kettenglied().summe(QByteArrayView(k).first(SchreibSummeStelle), eintraege);
    std::memcpy(k.data() + SchreibSummeStelle, summe.constData(), EintragSummeLaenge);
    return k;
}

std::optional<std::uint64_t> letzteKennungVermutet(QByteArrayView inhalt)
{
    const qsizetype kopf = inhalt.lastIndexOf(QByteArrayView(Schreibkennung, KennungLaenge));
    if (kopf < 0 || kopf + SchreibkopfLaenge > inhalt.size())
        return std::nullopt;
    return qFromLittleEndian<quint64>(inhalt.data() + kopf + SchreibKennungStelle);
}

bool schreibkennungIrgendwo(Protokollquelle &quelle)
{
    return quelle.finden(QByteArrayView(Schreibkennung, KennungLaenge), 0) < quelle.laenge();
}

bool protokollKennung(QByteArrayView anfang)
{
    const QByteArrayView kennung(Kennung, KennungLaenge);
    return anfang.first(std::min<qsizetype>(anfang.size(), KennungLaenge))
        == kennung.first(std::min<qsizetype>(anfang.size(), KennungLaenge));
}

Protokollinhalt protokollLesen(Protokollquelle &quelle, const std::function<void(const Eintrag &)> &besuchen,
                               std::optional<std::int64_t> bisMs)
{
    AnsichtBesuchen kopieren;
    if (besuchen)
        kopieren = [&](const Eintragsansicht &e) { besuchen(e.eintrag()); };
    return protokollLesenOhneKopie(quelle, kopieren, bisMs);
}

Protokollinhalt protokollLesenOhneKopie(Protokollquelle &quelle, const AnsichtBesuchen &besuchen,
                                        std::optional<std::int64_t> bisMs)
{
    AnsichtMitSumme ohneSumme;
    if (besuchen)
        ohneSumme = [&](const Eintragsansicht &e, QByteArrayView) { besuchen(e); };
    return Leser(quelle, ohneSumme, bisMs).lesen();
}

Protokollinhalt protokollLesenMitSummen(Protokollquelle &quelle, const EintragMitSumme &besuchen)
{
    AnsichtMitSumme kopieren;
    if (besuchen)
        kopieren = [&](const Eintragsansicht &e, QByteArrayView summe) { besuchen(e.eintrag(), summe); };
    return Leser(quelle, kopieren, std::nullopt).lesen();
}

Protokollinhalt protokollLesen(QByteArrayView inhalt, const std::function<void(const Eintrag &)> &besuchen,
                               std::optional<std::int64_t> bisMs)
{
    Protokollbytes quelle(inhalt);
    return protokollLesen(quelle, besuchen, bisMs);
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
