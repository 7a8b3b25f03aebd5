// The change log's codec against its layout and its contract: a log of
// every kind of write reads back whole; a byte changed, an entry removed,
// moved or out of step breaks the chain at that entry; what a crash can
// leave, behind it nothing or the zeros put there ahead, is dropped back to
// the end of the last whole write; a long log read a block at a time reads
// so across the blocks' edges, from memory and from its file alike; the
// state at a moment; and the entries that bring a state to a file's bytes.

#include "store/change_log.h"
#include "store/change_log_source.h"
#include "store/change_log_verdict.h"
#include "store/file_system.h"
#include "tests/support/records.h"

#include <QCryptographicHash>
#include <QTemporaryFile>
#include <QTest>
#include <QtEndian>

#include <cstring>
#include <deque>
#include <functional>
#include <limits>

using namespace selvar;
using Ende = Protokollinhalt::Ende;

using Befund = Protokollbefund::Art;

Q_DECLARE_METATYPE(Ende)
Q_DECLARE_METATYPE(Befund)

namespace selvar {

char *toString(Ende ende)
{
    switch (ende) {
    case Ende::Ganz: return qstrdup("Ganz");
    case Ende::Abgerissen: return qstrdup("Abgerissen");
    case Ende::Gebrochen: return qstrdup("Gebrochen");
    }
    return qstrdup("?");
}

char *toString(Befund art)
{
    static const char *const namen[] = {"Leer", "Gleich", "Vollenden", "Ausserhalb", "Gebrochen", "OhneKassenbuch"};
    return qstrdup(namen[int(art)]);
}

char *toString(const Eintrag &e)
{
    return qstrdup(qPrintable(QStringLiteral("Eintrag %1 (Satz %2, %3, %4 ms, folgen %5, nachher %6, alt %7, neu %8)")
                                  .arg(e.nr)
                                  .arg(e.satz)
                                  .arg(aenderungsartText(e.art))
                                  .arg(e.zeitMs)
                                  .arg(e.folgen)
                                  .arg(e.laengeNachher)
                                  .arg(e.alt.size())
                                  .arg(e.neu.size())));
}

} // namespace selvar

namespace {

QByteArray testSatz(int i, char fassung)
{
    return rohSatz(QByteArray::number(i).rightJustified(2, '0') + ".03.2025", i * 10000 + fassung,
                   "Satz " + QByteArray::number(i) + ' ' + QByteArray(20, fassung));
}

// A log written write by write, and what each write leaves behind it: where
// it ends, the state and the chain's end. The state is kept apart from the
// reader, by the layout's rule, so that the reader is checked against it.
class Protokollbau {
public:
    // schreibkoepfe: writes of several entries begin with their write
    // header, as the program writes them; without, as earlier versions did.
    explicit Protokollbau(bool schreibkoepfe = false)
        : schreibkoepfe_(schreibkoepfe),
          bytes_(protokollKopf()), grenzen_{bytes_.size()}, staende_{QByteArray()}, summen_{kopfSumme()}
    {
    }

    // One write; its entries get their numbers and the time here.
    Protokollbau &schreiben(std::vector<Eintrag> eintraege, std::int64_t zeitMs)
    {
        return anhaengen(std::move(eintraege), zeitMs, schreibkoepfe_);
    }

    // A store of record satz, as the ledger writes one.
    Protokollbau &speichern(int satz, const QByteArray &neu, std::int64_t zeitMs)
    {
        const QByteArray &stand = staende_.back();
        Eintrag e;
        e.satz = satz;
        e.alt = e.ab() < stand.size() ? stand.mid(qsizetype(e.ab()), SatzLaenge) : QByteArray();
        e.art = e.alt.size() == SatzLaenge ? Aenderungsart::Geaendert : Aenderungsart::Angefuegt;
        e.neu = neu;
        e.laengeNachher = std::max<std::int64_t>(stand.size(), e.ab() + SatzLaenge);
        return anhaengen({e}, zeitMs, false);
    }

    // A day's close, as the ledger writes one, of the state's records and
    // chained to the last entry; aendern changes the entry before it is
    // chained, as a forger would.
    Protokollbau &tagAbschliessen(Tagesabschluss a, std::int64_t zeitMs,
                                  const std::function<void(Eintrag &)> &aendern = {})
    {
        a.saetze = SatzNr(staende_.back().size() / SatzLaenge);
        a.vorigeSumme = summen_.back();
        Eintrag e{0, 0, 0, Aenderungsart::Abschluss, 0, staende_.back().size(), {}, abschlussKodieren(a)};
        if (aendern)
            aendern(e);
        return anhaengen({e}, zeitMs, false);
    }

    // The identity of the ledger's file that the write headers from now on
    // record; kennungSchreiben also as a write of no entries.
    Protokollbau &kennungSetzen(quint64 kennung)
    {
        kennung_ = kennung;
        return *this;
    }
    Protokollbau &kennungSchreiben(quint64 kennung)
    {
        kennung_ = kennung;
        const qsizetype kopfAb = qsizetype(schreibkopfStelle(bytes_.size()));
        bytes_ += QByteArray(kopfAb - bytes_.size(), '\0') + schreibkopf({}, 0, kennung_);
        koepfe_.push_back(kopfAb);
        grenzen_.push_back(bytes_.size());
        staende_.push_back(staende_.back());
        summen_.push_back(summen_.back());
        eintragAnzahl_.push_back(eintraege_.size());
        return *this;
    }

    // The closing mark, as a write of its own.
    Protokollbau &schliessen()
    {
        bytes_ += schlussmarke(summen_.back());
        koepfe_.push_back(-1);
        grenzen_.push_back(bytes_.size());
        staende_.push_back(staende_.back());
        summen_.push_back(summen_.back());
        eintragAnzahl_.push_back(eintraege_.size());
        return *this;
    }

    const QByteArray &bytes() const { return bytes_; }
    int schreibvorgaenge() const { return int(grenzen_.size()) - 1; }
    // After the first n writes.
    qsizetype grenze(int n) const { return grenzen_[std::size_t(n)]; }
    const QByteArray &stand(int n) const { return staende_[std::size_t(n)]; }
    const QByteArray &stand() const { return staende_.back(); }
    const QByteArray &summe(int n) const { return summen_[std::size_t(n)]; }
    // Where write n's write header begins; -1 where it has none.
    qsizetype kopf(int n) const { return koepfe_[std::size_t(n - 1)]; }
    std::vector<Eintrag> eintraegeBis(int n) const
    {
        return {eintraege_.begin(), eintraege_.begin() + std::ptrdiff_t(n ? eintragAnzahl_[std::size_t(n - 1)] : 0)};
    }
    // Where entry nr begins, and its hash.
    qsizetype stelle(std::int64_t nr) const { return stellen_[std::size_t(nr - 1)]; }
    const QByteArray &eintragSumme(std::int64_t nr) const { return eintragSummen_[std::size_t(nr - 1)]; }
    // The number of write n's first entry, and where that entry ends.
    std::int64_t ersteNr(int n) const { return std::int64_t(eintraegeBis(n - 1).size()) + 1; }
    qsizetype ersterEintragEnde(int n) const
    {
        return eintragAnzahl_[std::size_t(n - 1)] > std::size_t(ersteNr(n)) ? stelle(ersteNr(n) + 1) : grenze(n);
    }

private:
    Protokollbau &anhaengen(std::vector<Eintrag> eintraege, std::int64_t zeitMs, bool mitKopf)
    {
        QByteArray stand = staende_.back();
        QByteArray summe = summen_.back();
        const qsizetype kopfAb = mitKopf && !eintraege.empty() ? qsizetype(schreibkopfStelle(bytes_.size())) : -1;
        const qsizetype anfang = kopfAb >= 0 ? kopfAb + SchreibkopfLaenge : bytes_.size();
        QByteArray koerper;
        for (Eintrag &e : eintraege) {
            e.nr = std::int64_t(eintraege_.size()) + 1;
            e.zeitMs = zeitMs;
            stellen_.push_back(anfang + koerper.size());
            QByteArray eigene;
            koerper += eintragKodieren(e, summe, eigene);
            summe = eigene;
            eintraege_.push_back(e);
            eintragSummen_.push_back(eigene);
            if (e.art == Aenderungsart::Abschluss)
                continue;
            const qsizetype ab = qsizetype(e.ab());
            if (ab > stand.size())
                stand.resize(ab, '\0');
            stand.replace(ab, std::min(e.alt.size(), stand.size() - ab), e.neu);
        }
        if (kopfAb >= 0)
            bytes_ += QByteArray(kopfAb - bytes_.size(), '\0')
                    + schreibkopf(koerper, std::int32_t(eintraege.size()), kennung_);
        bytes_ += koerper;
        koepfe_.push_back(kopfAb);
        grenzen_.push_back(bytes_.size());
        staende_.push_back(stand);
        summen_.push_back(summe);
        eintragAnzahl_.push_back(eintraege_.size());
        return *this;
    }

    bool schreibkoepfe_;
    quint64 kennung_ = 0;
    QByteArray bytes_;
    std::vector<qsizetype> koepfe_;
    std::vector<qsizetype> grenzen_;
    std::vector<QByteArray> staende_;
    std::vector<QByteArray> summen_;
    std::vector<std::size_t> eintragAnzahl_;
    std::vector<Eintrag> eintraege_;
    std::vector<QByteArray> eintragSummen_;
    std::vector<qsizetype> stellen_;
};

// The file the example's log ends with, put together by hand.
QByteArray beispielEndstand()
{
    return testSatz(1, 'b') + testSatz(2, 'd') + testSatz(3, 'a') + testSatz(4, 'e') + QByteArray(10, 'x')
         + QByteArray(2 * SatzLaenge - 10, '\0') + testSatz(7, 'f');
}

// A log of every kind of write. Entries: 1-3 the starting state (the last a
// part of a record), 4 a store over record 1, 5 the part record made whole,
// 6 record 4 appended, 7-8 outside: record 4 removed and record 2 changed,
// 9 a store over record 2, 10-11 outside: record 4 and a part appended,
// 12 a store past the end, the gap left zeros.
Protokollbau beispielBauen()
{
    Protokollbau p;
    p.schreiben(ausgangsstand(testSatz(1, 'a') + testSatz(2, 'a') + testSatz(3, 'a').left(100)), 1000);
    p.speichern(1, testSatz(1, 'b'), 2000);
    p.speichern(3, testSatz(3, 'a'), 3000);
    p.speichern(4, testSatz(4, 'a'), 4000);
    p.schreiben(unterschiede(p.stand(), testSatz(1, 'b') + testSatz(2, 'c') + testSatz(3, 'a')), 5000);
    p.speichern(2, testSatz(2, 'd'), 6000);
    p.schreiben(unterschiede(p.stand(), p.stand() + testSatz(4, 'e') + QByteArray(10, 'x')), 7000);
    p.speichern(7, testSatz(7, 'f'), 8000);
    return p;
}

const Protokollbau &beispiel()
{
    static const Protokollbau p = beispielBauen();
    return p;
}

// A log as the program writes it: the starting state of three records, a
// store, the closing mark, two changes found outside at the next open (a
// backup copied over the ledger), a store, the closing mark, and at the
// next open the identity of another file (the backup moved in its place).
QByteArray sicherung()
{
    return testSatz(1, 'a') + testSatz(2, 'c') + testSatz(3, 'a') + testSatz(4, 'c');
}

Protokollbau neuesBeispielBauen()
{
    Protokollbau p(true);
    p.kennungSetzen(41).schreiben(ausgangsstand(testSatz(1, 'a') + testSatz(2, 'a') + testSatz(3, 'a')), 1000);
    p.speichern(2, testSatz(2, 'b'), 2000).schliessen();
    p.schreiben(unterschiede(p.stand(), sicherung()), 3000);
    p.speichern(3, testSatz(3, 'b'), 4000).schliessen();
    p.kennungSchreiben(42);
    return p;
}

const Protokollbau &neuesBeispiel()
{
    static const Protokollbau p = neuesBeispielBauen();
    return p;
}

// The bytes from von to bis as a device may leave a write there: the
// sectors in behalten (bit i: the i-th sector the write touches) written,
// the others as they were before, zeros.
QByteArray sektorenBehalten(const QByteArray &bytes, qsizetype von, qsizetype bis, quint32 behalten)
{
    QByteArray geraet = bytes.left(bis);
    std::memset(geraet.data() + von, 0, std::size_t(bis - von));
    for (qsizetype sektor = von / SektorLaenge, i = 0; sektor * SektorLaenge < bis; ++sektor, ++i) {
        if (!(behalten & (1u << i)))
            continue;
        const qsizetype a = std::max(von, sektor * SektorLaenge);
        const qsizetype b = std::min(bis, (sektor + 1) * SektorLaenge);
        std::memcpy(geraet.data() + a, bytes.constData() + a, std::size_t(b - a));
    }
    return geraet;
}

int sektorAnzahl(qsizetype von, qsizetype bis)
{
    return int((bis - 1) / SektorLaenge - von / SektorLaenge + 1);
}

struct Gelesen {
    Protokollinhalt inhalt;
    std::vector<Eintrag> besucht;
    bool operator==(const Gelesen &) const = default;
};

Gelesen lesen(QByteArrayView bytes, std::optional<std::int64_t> bisMs = std::nullopt)
{
    Gelesen g;
    g.inhalt = protokollLesen(
        bytes, [&g](const Eintrag &e) { g.besucht.push_back(e); }, bisMs);
    return g;
}

// What a reader must find when it kept the first n writes of p: the state,
// the entries visited and the chain's end after them.
void behaltenPruefen(const Gelesen &g, const Protokollbau &p, int n)
{
    const std::vector<Eintrag> erwartet = p.eintraegeBis(n);
    QCOMPARE(g.besucht.size(), erwartet.size());
    for (std::size_t i = 0; i < erwartet.size(); ++i)
        QCOMPARE(g.besucht[i], erwartet[i]);
    QCOMPARE(g.inhalt.stand, p.stand(n));
    QCOMPARE(g.inhalt.gueltigeLaenge, std::int64_t(p.grenze(n)));
    QCOMPARE(g.inhalt.naechsteNr, std::int64_t(erwartet.size()) + 1);
    QCOMPARE(g.inhalt.letzteSumme, p.summe(n));
    QCOMPARE(g.inhalt.letzter, erwartet.empty() ? std::optional<Eintrag>() : erwartet.back());
    QCOMPARE(g.inhalt.beginnMs, erwartet.empty() ? std::optional<std::int64_t>() : erwartet.front().zeitMs);
}

// The entries of a log's bytes, walked by their length fields.
std::vector<qsizetype> eintragStellen(const QByteArray &bytes)
{
    std::vector<qsizetype> stellen;
    for (qsizetype stelle = ProtokollKopfLaenge; stelle + 4 <= bytes.size();
         stelle += qFromLittleEndian<quint32>(bytes.constData() + stelle))
        stellen.push_back(stelle);
    return stellen;
}

// The chain made whole again from entry nr on, by the layout's rule and
// SHA-256 of its own, so that an entry changed there fails for what it
// says and not for its hash.
QByteArray umgekettet(QByteArray bytes, std::int64_t abNr)
{
    QByteArray vorige = bytes.mid(32, 32);
    const std::vector<qsizetype> stellen = eintragStellen(bytes);
    for (std::size_t i = 0; i < stellen.size(); ++i) {
        const qsizetype summeAb = stellen[i] + qFromLittleEndian<quint32>(bytes.constData() + stellen[i]) - 32;
        if (std::int64_t(i) + 1 >= abNr) {
            const QByteArray summe = QCryptographicHash::hash(vorige + bytes.mid(stellen[i], summeAb - stellen[i]),
                                                              QCryptographicHash::Sha256);
            bytes.replace(summeAb, 32, summe);
        }
        vorige = bytes.mid(summeAb, 32);
    }
    return bytes;
}

QByteArray umgedreht(QByteArray bytes, qsizetype stelle)
{
    bytes[stelle] = char(bytes[stelle] ^ 0x10);
    return bytes;
}

// A field of entry nr set to wert, its width in bytes little-endian, and
// the chain made whole again.
QByteArray feldGesetzt(QByteArray bytes, std::int64_t nr, int feld, std::int64_t wert, int breite)
{
    const qsizetype ab = beispiel().stelle(nr) + feld;
    for (int i = 0; i < breite; ++i)
        bytes[ab + i] = char(std::uint64_t(wert) >> (8 * i));
    return umgekettet(bytes, nr);
}

// The example's first write, then one write of the entry e, then a store.
QByteArray mitEintrag(const Eintrag &e)
{
    Protokollbau p;
    p.schreiben(beispiel().eintraegeBis(1), 1000).schreiben({e}, 2000).speichern(1, testSatz(1, 'z'), 3000);
    return p.bytes();
}

Eintrag eintrag(int satz, Aenderungsart art, QByteArray alt, QByteArray neu, std::int64_t laengeNachher)
{
    return Eintrag{0, 0, satz, art, 0, laengeNachher, alt, neu};
}

// A log in which the block edge at ProtokollBlockLaenge lies imEintrag
// bytes into a store's entry (2116 bytes): the starting state of whole
// records and a part of one shifts the stores over record 1 that follow
// it, and twenty more stores go past the edge. vorgang: the write of that
// entry.
struct Kante {
    Protokollbau p;
    int vorgang = 0;
    std::int64_t nr = 0;
};

Kante kanteImEintrag(qsizetype imEintrag)
{
    constexpr qsizetype Ganzer = EintragKopfLaenge + SatzLaenge + EintragSummeLaenge;
    for (int ganze = 1; ganze <= 4; ++ganze) {
        for (int teil = 0; teil < SatzLaenge; ++teil) {
            const qsizetype vorher = ProtokollKopfLaenge + ganze * Ganzer
                                   + (teil > 0 ? EintragKopfLaenge + teil + EintragSummeLaenge : 0);
            const qsizetype bisDahin = ProtokollBlockLaenge - imEintrag - vorher;
            if (bisDahin % GroessterSpeicherEintrag != 0)
                continue;
            QByteArray datei;
            for (int i = 1; i <= ganze; ++i)
                datei += testSatz(i, 'a');
            Kante k;
            k.p.schreiben(ausgangsstand(datei + testSatz(ganze + 1, 'a').left(teil)), 1000);
            const int speicherungen = int(bisDahin / GroessterSpeicherEintrag) + 20;
            for (int i = 0; i < speicherungen; ++i)
                k.p.speichern(1, testSatz(1, char('b' + i % 20)), 2000 + i);
            k.vorgang = 2 + int(bisDahin / GroessterSpeicherEintrag);
            k.nr = k.p.ersteNr(k.vorgang);
            return k;
        }
    }
    qFatal("no log puts the block edge there");
}

// A write of several entries that spans two block edges: the starting state
// of 4500 records (itself over the first edge), all of them changed outside
// (9.5 MB), then a store.
const Protokollbau &grosserVorgang(bool schreibkoepfe)
{
    static const auto bauen = [](bool mitKopf) {
        Protokollbau p(mitKopf);
        QByteArray vorher;
        QByteArray nachher;
        for (int i = 1; i <= 4500; ++i) {
            vorher += testSatz(i % 100, 'a');
            nachher += testSatz(i % 100, 'b');
        }
        p.schreiben(ausgangsstand(vorher), 1000);
        p.schreiben(unterschiede(vorher, nachher), 2000);
        p.speichern(7, testSatz(7, 'c'), 3000);
        return p;
    };
    static const Protokollbau ohne = bauen(false);
    static const Protokollbau mit = bauen(true);
    return schreibkoepfe ? mit : ohne;
}

// What a file system reads of a file, counted.
struct Lesezaehler : DateiSystem {
    std::int64_t gelesen = 0;
    std::int64_t groessterLesevorgang = 0;
    ssize_t lesenAb(int fd, void *ziel, std::size_t laenge, off_t ab) override
    {
        const ssize_t n = DateiSystem::lesenAb(fd, ziel, laenge, ab);
        gelesen += std::max<ssize_t>(n, 0);
        groessterLesevorgang = std::max<std::int64_t>(groessterLesevorgang, n);
        return n;
    }
};

// The bytes read from a file, a hole of loch bytes after them, as the store
// reads a log's file.
Gelesen ausDerDatei(const QByteArray &bytes, qint64 loch, std::optional<std::int64_t> bisMs, Lesezaehler &system)
{
    QTemporaryFile datei;
    Gelesen g;
    if (!datei.open() || datei.write(bytes) != bytes.size() || !datei.resize(bytes.size() + loch) || !datei.flush())
        qFatal("cannot write a temporary file");
    Deskriptorquelle quelle(system, datei.handle(), bytes.size() + loch);
    g.inhalt = protokollLesen(
        quelle, [&g](const Eintrag &e) { g.besucht.push_back(e); }, bisMs);
    return g;
}

} // namespace

Q_DECLARE_METATYPE(const Protokollbau *)

class ChangeLogTest : public QObject {
    Q_OBJECT
private slots:
    void layout();
    void zurueckGelesen_data();
    void zurueckGelesen();
    void kopfVerfaelscht_data();
    void kopfVerfaelscht();
    void verfaelscht_data();
    void verfaelscht();
    void abgerissen_data();
    void abgerissen();
    void schreibkopfLage_data();
    void schreibkopfLage();
    void schreibkopfLayout();
    void mitSchreibkoepfen_data();
    void mitSchreibkoepfen();
    void sektorenZerrissen_data();
    void sektorenZerrissen();
    void schreibkopfVerfaelscht_data();
    void schreibkopfVerfaelscht();
    void befund_data();
    void befund();
    void langesProtokoll_data();
    void langesProtokoll();
    void mitSummen_data();
    void mitSummen();
    void ueberBlockgrenzen_data();
    void ueberBlockgrenzen();
    void geschlossen_data();
    void geschlossen();
    void schlussstandLayout();
    void schlussstand_data();
    void schlussstand();
    void zumZeitpunkt_data();
    void zumZeitpunkt();
    void zumZeitpunktVorEinemBruch();
    void unterschiedeZurDatei_data();
    void unterschiedeZurDatei();
    void ausgangsstandEinerDatei_data();
    void ausgangsstandEinerDatei();
    void kennung_data();
    void kennung();
    void schreibkennungIrgendwo_data();
    void schreibkennungIrgendwo();
    void findenUeberStueckgrenzen();
    void tagesabschluesse_data();
    void tagesabschluesse();
    void artText_data();
    void artText();
};

// The bytes as the layout has them, read apart from the codec.
void ChangeLogTest::layout()
{
    const QByteArray kopf = protokollKopf();
    QCOMPARE(kopf.size(), ProtokollKopfLaenge);
    QCOMPARE(kopf.left(32), QByteArray("SLVPROT1\x01", 9) + QByteArray(23, '\0'));
    QCOMPARE(kopf.mid(32), QCryptographicHash::hash(kopf.left(32), QCryptographicHash::Sha256));
    QCOMPARE(kopfSumme(), kopf.mid(32));

    const Eintrag e{7, 1735689600123, 3, Aenderungsart::AusserhalbGeaendert, 2, 3000, "alt", "neu!"};
    const QByteArray vorige(32, 'v');
    QByteArray summe;
    const QByteArray bytes = eintragKodieren(e, vorige, summe);
    const char *d = bytes.constData();
    QCOMPARE(bytes.size(), 80 + 3 + 4);
    QCOMPARE(qFromLittleEndian<quint32>(d), quint32(bytes.size()));
    QCOMPARE(qFromLittleEndian<qint64>(d + 4), 7);
    QCOMPARE(qFromLittleEndian<qint64>(d + 12), 1735689600123);
    QCOMPARE(qFromLittleEndian<qint32>(d + 20), 3);
    QCOMPARE(bytes.mid(24, 4), QByteArray("\x04\0\0\0", 4));
    QCOMPARE(qFromLittleEndian<qint32>(d + 28), 2);
    QCOMPARE(qFromLittleEndian<qint64>(d + 32), 3000);
    QCOMPARE(qFromLittleEndian<quint32>(d + 40), 3u);
    QCOMPARE(qFromLittleEndian<quint32>(d + 44), 4u);
    QCOMPARE(bytes.mid(48, 7), QByteArray("altneu!"));
    QCOMPARE(summe, QCryptographicHash::hash(vorige + bytes.left(55), QCryptographicHash::Sha256));
    QCOMPARE(bytes.mid(55), summe);
}

void ChangeLogTest::zurueckGelesen_data()
{
    QTest::addColumn<int>("schreibvorgaenge");
    QTest::addColumn<int>("nullen"); // put there ahead of the next entries
    QTest::newRow("nur der Kopf") << 0 << 0;
    QTest::newRow("Ausgangsstand mit Teilsatz") << 1 << 0;
    QTest::newRow("Speichern über einen Satz") << 2 << 0;
    QTest::newRow("Teilsatz ganz gemacht") << 3 << 0;
    QTest::newRow("Satz angefügt") << 4 << 0;
    QTest::newRow("außerhalb entfernt und geändert") << 5 << 0;
    QTest::newRow("außerhalb angefügt") << 7 << 0;
    QTest::newRow("hinter dem Ende gespeichert") << 8 << 0;
    QTest::newRow("nur der Kopf, Nullen dahinter") << 0 << 4096;
    QTest::newRow("ein Nullbyte dahinter") << 8 << 1;
    QTest::newRow("weniger Nullen als ein Eintragskopf") << 5 << EintragKopfLaenge - 1;
    QTest::newRow("mehr Nullen als ein Speichern") << 8 << GroessterSpeicherEintrag + 1;
}

void ChangeLogTest::zurueckGelesen()
{
    QFETCH(int, schreibvorgaenge);
    QFETCH(int, nullen);
    const Protokollbau &p = beispiel();
    const Gelesen g = lesen(p.bytes().left(p.grenze(schreibvorgaenge)) + QByteArray(nullen, '\0'));
    QCOMPARE(g.inhalt.ende, Ende::Ganz);
    QVERIFY(!g.inhalt.vielleichtAbgerissen);
    behaltenPruefen(g, p, schreibvorgaenge);
    if (schreibvorgaenge == p.schreibvorgaenge())
        QCOMPARE(g.inhalt.stand, beispielEndstand());
}

// Every part of the header counts: the mark, the version, the zeros and
// its hash.
void ChangeLogTest::kopfVerfaelscht_data()
{
    QTest::addColumn<int>("stelle");
    for (int stelle : {0, 7, 8, 11, 12, 31, 32, 63})
        QTest::addRow("Byte %d", stelle) << stelle;
}

void ChangeLogTest::kopfVerfaelscht()
{
    QFETCH(int, stelle);
    for (int schreibvorgaenge : {0, 8}) {
        const QByteArray bytes = umgedreht(beispiel().bytes().left(beispiel().grenze(schreibvorgaenge)), stelle);
        const Gelesen g = lesen(bytes);
        QCOMPARE(g.inhalt.ende, Ende::Gebrochen);
        QCOMPARE(g.inhalt.fehlerNr, 0);
        QVERIFY(!g.inhalt.vielleichtAbgerissen);
        QCOMPARE(g.inhalt.gueltigeLaenge, 0);
        QVERIFY(g.besucht.empty());
        QVERIFY(g.inhalt.stand.isEmpty());
        QVERIFY(!g.inhalt.letzter);
    }
}

// A log changed after it was written, and what a device may have torn:
// the chain breaks at entry fehlerNr, the writes before it are kept and
// visited, the rest of the write it belongs to is not.
void ChangeLogTest::verfaelscht_data()
{
    QTest::addColumn<Ende>("ende");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("behalten");
    QTest::addColumn<qint64>("fehlerNr");
    QTest::addColumn<bool>("vielleichtAbgerissen");

    const Protokollbau &p = beispiel();
    const QByteArray &b = p.bytes();
    struct Feld {
        const char *name;
        int stelle;
    };
    for (const Feld f : {Feld{"Länge", 0}, Feld{"Nummer", 4}, Feld{"Zeit", 12}, Feld{"Satz", 20}, Feld{"Art", 24},
                         Feld{"Nullbytes", 26}, Feld{"Folgen", 28}, Feld{"Länge nachher", 32},
                         Feld{"Anzahl alter Bytes", 40}, Feld{"Anzahl neuer Bytes", 44}})
        QTest::addRow("Eintragskopf: %s", f.name)
            << Ende::Gebrochen << umgedreht(b, p.stelle(5) + f.stelle) << 2 << 5ll << false;
    QTest::newRow("Folgen im Ausgangsstand") << Ende::Gebrochen << umgedreht(b, p.stelle(2) + 28) << 0 << 2ll << false;
    QTest::newRow("alte Bytes") << Ende::Gebrochen << umgedreht(b, p.stelle(5) + 48 + 50) << 2 << 5ll << false;
    QTest::newRow("neue Bytes, zweiter Eintrag eines Schreibvorgangs")
        << Ende::Gebrochen << umgedreht(b, p.stelle(8) + 48 + SatzLaenge + 500) << 4 << 8ll << false;
    QTest::newRow("Summe eines Eintrags in der Mitte")
        << Ende::Gebrochen << umgedreht(b, p.stelle(10) - 1) << 5 << 9ll << false;
    QTest::newRow("Eintrag aus der Mitte entfernt")
        << Ende::Gebrochen << b.left(p.stelle(4)) + b.mid(p.stelle(5)) << 1 << 4ll << false;
    QTest::newRow("zwei Einträge vertauscht")
        << Ende::Gebrochen
        << b.left(p.stelle(5)) + b.mid(p.stelle(6), p.stelle(7) - p.stelle(6))
               + b.mid(p.stelle(5), p.stelle(6) - p.stelle(5)) + b.mid(p.stelle(7))
        << 2 << 5ll << false;

    // The hash holds, what the entry says does not.
    QByteArray uebersprungen = b;
    for (std::int64_t nr = 4; nr <= 12; ++nr)
        qToLittleEndian<qint64>(nr + 1, uebersprungen.data() + p.stelle(nr) + 4);
    QTest::newRow("Nummer übersprungen") << Ende::Gebrochen << umgekettet(uebersprungen, 4) << 1 << 4ll << false;
    QTest::newRow("Nummer wiederholt") << Ende::Gebrochen << feldGesetzt(b, 4, 4, 3, 8) << 1 << 4ll << false;
    QTest::newRow("alte Bytes passen nicht zum Stand")
        << Ende::Gebrochen << umgekettet(umgedreht(b, p.stelle(4) + 48 + 30), 4) << 1 << 4ll << false;
    QTest::newRow("Teilsatz als alte Bytes passt nicht")
        << Ende::Gebrochen << umgekettet(umgedreht(b, p.stelle(5) + 48 + 99), 5) << 2 << 5ll << false;
    QTest::newRow("Länge nachher zu groß")
        << Ende::Gebrochen << feldGesetzt(b, 4, 32, 2 * SatzLaenge + 101, 8) << 1 << 4ll << false;
    QTest::newRow("Länge nachher zu klein, außerhalb entfernt")
        << Ende::Gebrochen << feldGesetzt(b, 7, 32, 2 * SatzLaenge, 8) << 4 << 7ll << false;
    QTest::newRow("Satz 0") << Ende::Gebrochen << feldGesetzt(b, 4, 20, 0, 4) << 1 << 4ll << false;
    QTest::newRow("Satz negativ") << Ende::Gebrochen << feldGesetzt(b, 4, 20, -1, 4) << 1 << 4ll << false;
    QTest::newRow("Art unbekannt") << Ende::Gebrochen << feldGesetzt(b, 4, 24, 7, 1) << 1 << 4ll << false;
    QTest::newRow("Nullbytes nicht null") << Ende::Gebrochen << feldGesetzt(b, 4, 25, 1, 1) << 1 << 4ll << false;
    QTest::newRow("Folgen zählen nicht herab") << Ende::Gebrochen << feldGesetzt(b, 2, 28, 0, 4) << 0 << 2ll << false;
    QTest::newRow("Folgen zählen herauf") << Ende::Gebrochen << feldGesetzt(b, 8, 28, 2, 4) << 4 << 8ll << false;

    const QByteArray erster = testSatz(1, 'a');
    const std::int64_t anfang = 2 * SatzLaenge + 100;
    QTest::newRow("entfernt, nicht der letzte Satz")
        << Ende::Gebrochen << mitEintrag(eintrag(1, Aenderungsart::AusserhalbEntfernt, erster, {}, anfang - SatzLaenge))
        << 1 << 4ll << false;
    QTest::newRow("kürzer, nicht der letzte Satz")
        << Ende::Gebrochen
        << mitEintrag(eintrag(1, Aenderungsart::AusserhalbGeaendert, erster, erster.left(500), anfang - 518)) << 1
        << 4ll << false;
    QTest::newRow("alte Bytes hinter dem Ende")
        << Ende::Gebrochen << mitEintrag(eintrag(5, Aenderungsart::AusserhalbGeaendert, erster, erster, 5 * SatzLaenge))
        << 1 << 4ll << false;
    QTest::newRow("alte Bytes über das Ende")
        << Ende::Gebrochen
        << mitEintrag(eintrag(3, Aenderungsart::AusserhalbGeaendert, testSatz(3, 'a'), erster, 3 * SatzLaenge)) << 1
        << 4ll << false;

    // A last entry that fails with nothing but zeros after what one store
    // holds may be a torn write: a store's, or the end of a write of several.
    const QByteArray bisGruppe = b.left(p.grenze(7));
    const QByteArray nullen(3 * SatzLaenge, '\0');
    const QByteArray letzterVerfaelscht = umgedreht(b, p.stelle(12) + 48 + 700);
    QTest::newRow("letzter Eintrag: neue Bytes") << Ende::Gebrochen << letzterVerfaelscht << 7 << 12ll << true;
    QTest::newRow("letzter Eintrag: Zeit") << Ende::Gebrochen << umgedreht(b, p.stelle(12) + 12) << 7 << 12ll << true;
    QTest::newRow("letzter Eintrag: Länge") << Ende::Gebrochen << umgedreht(b, p.stelle(12)) << 7 << 12ll << true;
    QTest::newRow("letzter Eintrag: Summe genullt")
        << Ende::Gebrochen << b.left(b.size() - 32) + QByteArray(32, '\0') << 7 << 12ll << true;
    // Sectors the device never wrote: a write cut short, whatever the ledger.
    QTest::newRow("letzter Eintrag: ab der Mitte genullt")
        << Ende::Abgerissen << b.left(p.stelle(12) + 600) + QByteArray(b.size() - p.stelle(12) - 600, '\0') << 7 << 0ll
        << false;
    QTest::newRow("letzter Eintrag: bis aufs letzte Byte genullt")
        << Ende::Abgerissen << b.left(p.stelle(12)) + QByteArray(b.size() - p.stelle(12) - 1, '\0') + b.right(1) << 7
        << 0ll << false;
    QTest::newRow("letzter Eintrag, Nullen dahinter")
        << Ende::Gebrochen << letzterVerfaelscht + nullen << 7 << 12ll << true;
    QTest::newRow("letzter Eintrag, hinter mehr als einem Speichern andere Bytes")
        << Ende::Gebrochen << letzterVerfaelscht + nullen + "x" << 7 << 12ll << false;
    QTest::newRow("hinter den Nullen andere Bytes") << Ende::Gebrochen << b + nullen + "x" << 8 << 13ll << false;
    QTest::newRow("letzter Eintrag einer Gruppe")
        << Ende::Abgerissen << umgedreht(bisGruppe, bisGruppe.size() - 40) << 6 << 0ll << false;
    QTest::newRow("letzter Eintrag einer Gruppe, Nullen dahinter")
        << Ende::Abgerissen << umgedreht(bisGruppe, bisGruppe.size() - 40) + nullen << 6 << 0ll << false;
    QTest::newRow("erster Eintrag der letzten Gruppe")
        << Ende::Gebrochen << umgedreht(bisGruppe, p.stelle(11) - 1) << 6 << 10ll << true;
    QTest::newRow("letzter Eintrag: Summe stimmt, Länge nachher nicht")
        << Ende::Gebrochen << feldGesetzt(b, 12, 32, 7 * SatzLaenge + 1, 8) << 7 << 12ll << false;
}

void ChangeLogTest::verfaelscht()
{
    QFETCH(Ende, ende);
    QFETCH(QByteArray, bytes);
    QFETCH(int, behalten);
    QFETCH(qint64, fehlerNr);
    QFETCH(bool, vielleichtAbgerissen);
    const Gelesen g = lesen(bytes);
    QCOMPARE(g.inhalt.ende, ende);
    QCOMPARE(g.inhalt.fehlerNr, fehlerNr);
    QCOMPARE(g.inhalt.vielleichtAbgerissen, vielleichtAbgerissen);
    behaltenPruefen(g, beispiel(), behalten);
}

// Every place a crash can cut the last write: within the header of a new
// log, within the entries of a write of several, within an entry's header
// and its bytes. The write is dropped, the ones before it kept. Where the
// zeros put there ahead follow, the entry cut short has its whole length:
// the first one of a write may be a store's, and so the caller decides.
void ChangeLogTest::abgerissen_data()
{
    QTest::addColumn<int>("schreibvorgang");
    QTest::addColumn<bool>("nullenDahinter");
    for (bool nullen : {false, true}) {
        const char *dahinter = nullen ? ", Nullen dahinter" : "";
        QTest::addRow("Kopf und Ausgangsstand%s", dahinter) << 1 << nullen;
        QTest::addRow("Speichern%s", dahinter) << 2 << nullen;
        QTest::addRow("Speichern über einen Teilsatz%s", dahinter) << 3 << nullen;
        QTest::addRow("außerhalb entfernt und geändert%s", dahinter) << 5 << nullen;
        QTest::addRow("außerhalb angefügt%s", dahinter) << 7 << nullen;
        QTest::addRow("Speichern hinter dem Ende%s", dahinter) << 8 << nullen;
    }
}

void ChangeLogTest::abgerissen()
{
    QFETCH(int, schreibvorgang);
    QFETCH(bool, nullenDahinter);
    const Protokollbau &p = beispiel();
    // A log of the header alone is whole: the first write may end there.
    const qsizetype von = schreibvorgang > 1 ? p.grenze(schreibvorgang - 1) + 1 : 0;
    for (qsizetype laenge = von; laenge < p.grenze(schreibvorgang);
         laenge += laenge == ProtokollKopfLaenge - 1 ? 2 : 1) {
        const QByteArray bytes = p.bytes().left(laenge) + QByteArray(nullenDahinter ? 3 * SatzLaenge : 0, '\0');
        const Gelesen g = lesen(bytes);
        // Cut in the write's first entry, the zeros in its place: a write cut
        // short where the entry reaches a sector the cut left all zeros
        // (its length unread, as far as a store's entry may reach), and
        // otherwise one that the ledger must tell from a changed entry.
        const qsizetype eintrag = p.stelle(p.ersteNr(schreibvorgang));
        const qsizetype reicht = laenge - eintrag < EintragKopfLaenge ? eintrag + GroessterSpeicherEintrag
                                                                      : p.ersterEintragEnde(schreibvorgang);
        const qsizetype naechsterSektor = (laenge + SektorLaenge - 1) / SektorLaenge * SektorLaenge;
        const bool ersterEintrag = nullenDahinter && laenge > ProtokollKopfLaenge
                                && laenge < p.ersterEintragEnde(schreibvorgang)
                                && naechsterSektor >= std::min(reicht, bytes.size());
        QCOMPARE(g.inhalt.ende, ersterEintrag ? Ende::Gebrochen : Ende::Abgerissen);
        QCOMPARE(g.inhalt.vielleichtAbgerissen, ersterEintrag);
        QCOMPARE(g.inhalt.fehlerNr, ersterEintrag ? p.ersteNr(schreibvorgang) : 0);
        if (laenge < ProtokollKopfLaenge) {
            QCOMPARE(g.inhalt.gueltigeLaenge, 0);
            QCOMPARE(g.inhalt.letzteSumme, kopfSumme());
            QCOMPARE(g.inhalt.naechsteNr, 1);
            QVERIFY(g.besucht.empty() && g.inhalt.stand.isEmpty());
        } else {
            behaltenPruefen(g, p, schreibvorgang - 1);
        }
        if (QTest::currentTestFailed()) {
            qWarning("cut after %lld bytes", qlonglong(laenge));
            return;
        }
    }
}

void ChangeLogTest::schreibkopfLage_data()
{
    QTest::addColumn<qint64>("stelle");
    QTest::addColumn<qint64>("kopf");
    QTest::newRow("at a sector's start") << qint64(0) << qint64(0);
    QTest::newRow("after the log's header") << qint64(ProtokollKopfLaenge) << qint64(ProtokollKopfLaenge);
    QTest::newRow("just room left") << qint64(448) << qint64(448);
    QTest::newRow("a byte too little") << qint64(449) << qint64(512);
    QTest::newRow("the sector's last byte") << qint64(1023) << qint64(1024);
    QTest::newRow("the next sector's start") << qint64(1024) << qint64(1024);
}

// A write header never straddles two sectors.
void ChangeLogTest::schreibkopfLage()
{
    QFETCH(qint64, stelle);
    QFETCH(qint64, kopf);
    QCOMPARE(schreibkopfStelle(stelle), kopf);
}

void ChangeLogTest::schreibkopfLayout()
{
    const QByteArray eintraege("zwei Einträge");
    const QByteArray k = schreibkopf(eintraege, 2, 0x0102030405060708);
    QCOMPARE(k.size(), SchreibkopfLaenge);
    QCOMPARE(k.left(8), QByteArray("VORGANG1"));
    QCOMPARE(qFromLittleEndian<quint32>(k.constData() + 8), 2u);
    QCOMPARE(k.mid(12, 4), QByteArray(4, '\0'));
    QCOMPARE(qFromLittleEndian<quint64>(k.constData() + 16), quint64(eintraege.size()));
    QCOMPARE(qFromLittleEndian<quint64>(k.constData() + 24), quint64(0x0102030405060708));
    QCOMPARE(k.mid(32), QCryptographicHash::hash(k.left(32) + eintraege, QCryptographicHash::Sha256));
}

void ChangeLogTest::mitSchreibkoepfen_data()
{
    QTest::addColumn<int>("schreibvorgaenge");
    QTest::addColumn<bool>("abgeschlossen");
    QTest::newRow("the starting state") << 1 << false;
    QTest::newRow("a store") << 2 << false;
    QTest::newRow("the closing mark") << 3 << true;
    QTest::newRow("changes found outside after the mark") << 4 << false;
    QTest::newRow("a store after them") << 5 << false;
    QTest::newRow("closed again") << 6 << true;
    QTest::newRow("another file's identity after the mark") << 7 << true;
}

// The log as the program writes it reads back write by write: write
// headers, and closing marks with more after them.
void ChangeLogTest::mitSchreibkoepfen()
{
    QFETCH(int, schreibvorgaenge);
    QFETCH(bool, abgeschlossen);
    const Protokollbau &p = neuesBeispiel();
    for (const int nullen : {0, 4096}) {
        const Gelesen g = lesen(p.bytes().left(p.grenze(schreibvorgaenge)) + QByteArray(nullen, '\0'));
        QCOMPARE(g.inhalt.ende, Ende::Ganz);
        QCOMPARE(g.inhalt.abgeschlossen, abgeschlossen);
        behaltenPruefen(g, p, schreibvorgaenge);
    }
    const Gelesen g = lesen(p.bytes().left(p.grenze(schreibvorgaenge)));
    QCOMPARE(g.inhalt.kennung, std::optional<std::uint64_t>(schreibvorgaenge < 7 ? 41 : 42));
    if (schreibvorgaenge == p.schreibvorgaenge())
        QCOMPARE(p.stand(), sicherung().left(2 * SatzLaenge) + testSatz(3, 'b') + testSatz(4, 'c'));
}

// What a power cut leaves of each kind of write: any byte prefix, and any
// subset of its sectors (a write header reaches the device before its
// entries). Every one is a write that never ended: the log is as before
// it. A store's entry may also fail whole-length; whether that is a torn
// write the ledger decides (protokollBefund).
void ChangeLogTest::sektorenZerrissen_data()
{
    QTest::addColumn<int>("schreibvorgang");
    QTest::newRow("header and starting state") << 1;
    QTest::newRow("a store") << 2;
    QTest::newRow("the closing mark") << 3;
    QTest::newRow("changes found outside") << 4;
    QTest::newRow("a store after them") << 5;
    QTest::newRow("a file's identity alone") << 7;
}

void ChangeLogTest::sektorenZerrissen()
{
    QFETCH(int, schreibvorgang);
    const Protokollbau &p = neuesBeispiel();
    const qsizetype von = p.grenze(schreibvorgang - 1);
    const qsizetype bis = p.grenze(schreibvorgang);
    const bool marke = p.stand(schreibvorgang) == p.stand(schreibvorgang - 1) && p.kopf(schreibvorgang) < 0
                    && bis - von == SchlussmarkeLaenge;
    const qsizetype kopfEnde = p.kopf(schreibvorgang) >= 0 ? p.kopf(schreibvorgang) + SchreibkopfLaenge : von;
    const auto pruefen = [&](const QByteArray &bytes, const char *wie, qsizetype n) {
        const Gelesen g = lesen(bytes + QByteArray(3 * SatzLaenge, '\0'));
        const bool etwas = bytes.mid(von).count('\0') < bytes.size() - von;
        if (!etwas) {
            QCOMPARE(g.inhalt.ende, Ende::Ganz);
        } else if (marke) {
            // Any byte of the mark closes the log.
            QCOMPARE(g.inhalt.ende, Ende::Ganz);
            QVERIFY(g.inhalt.abgeschlossen);
            QCOMPARE(g.inhalt.gueltigeLaenge, bis);
        } else if (schreibvorgang == 1 && bytes.left(ProtokollKopfLaenge) != protokollKopf()) {
            QCOMPARE(g.inhalt.ende, Ende::Abgerissen);
            QCOMPARE(g.inhalt.gueltigeLaenge, 0);
        } else {
            const bool speicherung = p.kopf(schreibvorgang) < 0;
            QVERIFY2(g.inhalt.ende == Ende::Abgerissen
                         || (speicherung && g.inhalt.ende == Ende::Gebrochen && g.inhalt.vielleichtAbgerissen),
                     qPrintable(QStringLiteral("%1 %2").arg(wie).arg(n)));
        }
        if (!marke || !etwas)
            behaltenPruefen(g, p, schreibvorgang - 1);
        if (QTest::currentTestFailed())
            qWarning("%s %lld", wie, qlonglong(n));
    };
    // The first write of several entries: its header on its own.
    for (qsizetype laenge = von; laenge < kopfEnde && !QTest::currentTestFailed(); ++laenge)
        pruefen(p.bytes().left(laenge), "header cut after byte", laenge);
    const qsizetype ab = std::max(von, kopfEnde);
    for (qsizetype laenge = ab; laenge < bis && !QTest::currentTestFailed(); ++laenge)
        pruefen(p.bytes().left(laenge), "cut after byte", laenge);
    const int sektoren = ab < bis ? sektorAnzahl(ab, bis) : 0;
    QVERIFY(sektoren <= 12);
    for (quint32 behalten = 0; behalten + 1 < (1u << sektoren) && !QTest::currentTestFailed(); ++behalten)
        pruefen(sektorenBehalten(p.bytes().left(bis), ab, bis, behalten), "sectors kept", behalten);
}

void ChangeLogTest::schreibkopfVerfaelscht_data()
{
    QTest::addColumn<int>("stelle");    // in the write header of write 4
    QTest::addColumn<bool>("dahinter"); // bytes after those it names
    QTest::addColumn<Ende>("ende");
    QTest::newRow("its mark") << 2 << false << Ende::Gebrochen;
    QTest::newRow("its number of entries") << 8 << false << Ende::Abgerissen;
    QTest::newRow("its length of bytes") << 16 << false << Ende::Abgerissen;
    QTest::newRow("its hash") << 40 << false << Ende::Abgerissen;
    QTest::newRow("its hash, more after the write") << 40 << true << Ende::Gebrochen;
}

// A write header that does not hold is a write cut short where nothing
// follows the bytes it names, and breaks the chain where more follows.
void ChangeLogTest::schreibkopfVerfaelscht()
{
    QFETCH(int, stelle);
    QFETCH(bool, dahinter);
    QFETCH(Ende, ende);
    const Protokollbau &p = neuesBeispiel();
    QByteArray bytes = umgedreht(p.bytes().left(p.grenze(4)), p.kopf(4) + stelle);
    if (dahinter)
        bytes += p.bytes().mid(p.grenze(4), p.grenze(5) - p.grenze(4));
    const Gelesen g = lesen(bytes);
    QCOMPARE(g.inhalt.ende, ende);
    QCOMPARE(g.inhalt.vielleichtAbgerissen, false);
    behaltenPruefen(g, p, 3);
}

// The one decision over a log and its ledger, as the open, the reads of a
// ledger that is only read and the history take it.
void ChangeLogTest::befund_data()
{
    QTest::addColumn<QByteArray>("protokoll");
    QTest::addColumn<QByteArray>("kassenbuch");
    QTest::addColumn<bool>("ohneKassenbuch");
    QTest::addColumn<Befund>("art");
    QTest::addColumn<bool>("abgerissen");
    QTest::addColumn<qint64>("fehlerNr");
    const Protokollbau &p = neuesBeispiel();
    const QByteArray &b = p.bytes();
    const auto bis = [&](int n) { return b.left(p.grenze(n)); };
    const QByteArray nullen(3 * SatzLaenge, '\0');
    const QByteArray vorDerSpeicherung = p.stand(1);
    QByteArray halbGespeichert = vorDerSpeicherung;
    halbGespeichert.replace(SatzLaenge, 20, p.stand(2).mid(SatzLaenge, 20));
    const QByteArray woandersAnders = umgedreht(vorDerSpeicherung, 10);
    // The store after the changes found outside, cut short in its entry;
    // and whole-length, but with a byte changed in every sector's place.
    const QByteArray speicherungAbgerissen = bis(4) + b.mid(p.grenze(4), 100) + nullen;
    const QByteArray speicherungVerfaelscht = umgedreht(bis(5), p.stelle(7) + EintragKopfLaenge + 500) + nullen;
    // The changes found outside, their header whole, an entry's sector lost.
    const QByteArray ausserhalbAbgerissen = sektorenBehalten(bis(4), p.kopf(4) + SchreibkopfLaenge, p.grenze(4), 0b101);

    QTest::newRow("no log") << QByteArray() << p.stand(1) << false << Befund::Leer << false << qint64(0);
    QTest::newRow("the header alone") << protokollKopf() << p.stand(1) << false << Befund::Leer << false << qint64(0);
    QTest::newRow("its first write cut short")
        << b.left(p.grenze(1) - 10) << p.stand(1) << false << Befund::Leer << false << qint64(0);
    QTest::newRow("the ledger holds the state")
        << bis(2) << p.stand(2) << false << Befund::Gleich << false << qint64(0);
    QTest::newRow("closed, the ledger holds the state")
        << bis(3) << p.stand(3) << false << Befund::Gleich << false << qint64(0);
    QTest::newRow("a store to complete") << bis(2) << vorDerSpeicherung << false << Befund::Vollenden << false
                                         << qint64(0);
    QTest::newRow("a store to complete, its record half written")
        << bis(2) << halbGespeichert << false << Befund::Vollenden << false << qint64(0);
    QTest::newRow("no store to complete where bytes outside its record differ")
        << bis(2) << woandersAnders << false << Befund::Ausserhalb << false << qint64(0);
    QTest::newRow("closed: a copy from before the last store is a change made outside")
        << bis(3) << vorDerSpeicherung << false << Befund::Ausserhalb << false << qint64(0);
    QTest::newRow("the closing mark torn: still no store to complete")
        << bis(2) + b.mid(p.grenze(2), 12) + nullen << vorDerSpeicherung << false << Befund::Ausserhalb << false
        << qint64(0);
    QTest::newRow("a store's entry torn, the ledger as before")
        << speicherungAbgerissen << p.stand(4) << false << Befund::Gleich << true << qint64(0);
    QTest::newRow("a store's entry torn, a backup over the ledger")
        << speicherungAbgerissen << vorDerSpeicherung << false << Befund::Ausserhalb << true << qint64(0);
    QTest::newRow("a store's entry failing in whole sectors, the ledger as before")
        << speicherungVerfaelscht << p.stand(4) << false << Befund::Gleich << true << qint64(0);
    QTest::newRow("a store's entry failing in whole sectors, the ledger as after: no crash does that")
        << speicherungVerfaelscht << p.stand(5) << false << Befund::Gebrochen << false << qint64(7);
    QTest::newRow("changes found outside torn")
        << ausserhalbAbgerissen << sicherung() << false << Befund::Ausserhalb << true << qint64(0);
    QTest::newRow("changes found outside, their header torn")
        << bis(3) + b.mid(p.grenze(3), p.kopf(4) - p.grenze(3) + 5) + nullen << sicherung() << false
        << Befund::Ausserhalb << true << qint64(0);
    QTest::newRow("changes found outside torn, and more after them")
        << ausserhalbAbgerissen + b.mid(p.grenze(4), p.grenze(5) - p.grenze(4)) << p.stand(5) << false
        << Befund::Gebrochen << false << qint64(5);
    QTest::newRow("an entry changed") << umgedreht(bis(6), p.stelle(4) + EintragKopfLaenge + 3) << p.stand(6) << false
                                      << Befund::Gebrochen << false << qint64(4);
    QTest::newRow("no ledger to compare")
        << bis(6) << QByteArray() << true << Befund::OhneKassenbuch << false << qint64(0);
    QTest::newRow("no ledger to compare, a store's entry failing in whole sectors")
        << speicherungVerfaelscht << QByteArray() << true << Befund::Gebrochen << false << qint64(7);
}

void ChangeLogTest::befund()
{
    QFETCH(QByteArray, protokoll);
    QFETCH(QByteArray, kassenbuch);
    QFETCH(bool, ohneKassenbuch);
    QFETCH(Befund, art);
    QFETCH(bool, abgerissen);
    QFETCH(qint64, fehlerNr);
    const Protokollbefund b = protokollBefund(protokoll, ohneKassenbuch ? std::nullopt
                                                                        : std::optional<QByteArrayView>(kassenbuch));
    QCOMPARE(b.art, art);
    QCOMPARE(b.abgerissen, abgerissen);
    if (art == Befund::Gebrochen)
        QCOMPARE(b.inhalt.fehlerNr, fehlerNr);
    QCOMPARE(b.vollenden.has_value(), art == Befund::Vollenden);
    if (b.vollenden)
        QCOMPARE(b.vollenden->neu, testSatz(2, 'b'));
}

// A log long enough for its hashes to be checked by several threads at
// once: a change anywhere in it is found at the entry it is in, at the
// edges of the parts the threads take too (1200 entries in up to 8 parts).
void ChangeLogTest::langesProtokoll_data()
{
    QTest::addColumn<int>("nr");
    QTest::addColumn<int>("stelle"); // in the entry
    QTest::newRow("unchanged") << 0 << 0;
    QTest::newRow("the first entry's new bytes") << 1 << EintragKopfLaenge + 5;
    QTest::newRow("the last entry of a part's hash") << 150 << -1;
    QTest::newRow("the first entry of a part's number") << 151 << 4;
    QTest::newRow("an entry in the middle, its old bytes") << 601 << EintragKopfLaenge + 1;
    QTest::newRow("the last entry's hash") << 1200 << -1;
}

void ChangeLogTest::langesProtokoll()
{
    QFETCH(int, nr);
    QFETCH(int, stelle);
    static const Protokollbau p = [] {
        Protokollbau bau;
        for (int i = 0; i < 1200; ++i)
            bau.speichern(i % 10 + 1, QByteArray(SatzLaenge, char('a' + i % 26)), 1000 + i);
        return bau;
    }();
    QVERIFY(p.bytes().size() > 2 << 20);
    QByteArray bytes = p.bytes();
    if (nr > 0) {
        const qsizetype ende = nr < 1200 ? p.stelle(nr + 1) : bytes.size();
        bytes = umgedreht(bytes, stelle < 0 ? ende - 1 : p.stelle(nr) + stelle);
    }
    const Gelesen g = lesen(bytes);
    if (nr == 0) {
        QCOMPARE(g.inhalt.ende, Ende::Ganz);
        QCOMPARE(g.inhalt.stand, p.stand());
        QCOMPARE(g.besucht.size(), std::size_t(1200));
        return;
    }
    QCOMPARE(g.inhalt.ende, Ende::Gebrochen);
    QCOMPARE(g.inhalt.fehlerNr, nr);
    QCOMPARE(g.besucht.size(), std::size_t(nr - 1));
    QCOMPARE(g.inhalt.stand, p.stand(nr - 1));
}

// Each entry is visited with the hash the writer gave it: in writes of
// several entries, the hash over a block's edge, in a block the threads
// checked, and up to a break.
void ChangeLogTest::mitSummen_data()
{
    QTest::addColumn<const Protokollbau *>("p");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("besucht");
    static std::deque<Kante> kanten;
    const Protokollbau &b = neuesBeispiel();
    QTest::newRow("writes of several entries and closing marks")
        << &b << b.bytes() << int(b.eintraegeBis(b.schreibvorgaenge()).size());
    const Kante &k = kanten.emplace_back(kanteImEintrag(GroessterSpeicherEintrag - 10));
    QTest::newRow("a hash over a block's edge")
        << &k.p << k.p.bytes() << int(k.p.eintraegeBis(k.p.schreibvorgaenge()).size());
    const Protokollbau &g = grosserVorgang(true);
    QTest::newRow("blocks checked by threads") << &g << g.bytes() << int(g.eintraegeBis(3).size());
    QTest::newRow("up to a break") << &k.p << umgedreht(k.p.bytes(), k.p.stelle(k.nr) + 1500) << int(k.nr - 1);
}

void ChangeLogTest::mitSummen()
{
    QFETCH(const Protokollbau *, p);
    QFETCH(QByteArray, bytes);
    QFETCH(int, besucht);
    std::vector<std::pair<std::int64_t, QByteArray>> summen;
    Protokollbytes quelle(bytes);
    const Protokollinhalt inhalt = protokollLesenMitSummen(
        quelle, [&](const Eintrag &e, QByteArrayView summe) { summen.emplace_back(e.nr, summe.toByteArray()); });
    QCOMPARE(int(summen.size()), besucht);
    for (std::size_t i = 0; i < summen.size(); ++i) {
        QCOMPARE(summen[i].first, std::int64_t(i + 1));
        QCOMPARE(summen[i].second, p->eintragSumme(summen[i].first));
    }
    QCOMPARE(inhalt.letzteSumme, summen.back().second);
}

void ChangeLogTest::ueberBlockgrenzen_data()
{
    QTest::addColumn<const Protokollbau *>("p");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("bisMs"); // -1: none
    QTest::addColumn<Ende>("ende");
    QTest::addColumn<qint64>("fehlerNr");
    QTest::addColumn<int>("behalten"); // the writes of p kept
    static std::deque<Kante> kanten;
    for (const auto &[imEintrag, name] : {std::pair{0, "an entry ends at the edge"},
                                          {2, "the edge in an entry's length"},
                                          {30, "the edge in an entry's header"},
                                          {EintragKopfLaenge + 500, "the edge in an entry's old bytes"},
                                          {EintragKopfLaenge + SatzLaenge + 500, "the edge in an entry's new bytes"},
                                          {GroessterSpeicherEintrag - 10, "the edge in an entry's hash"}}) {
        const Kante &k = kanten.emplace_back(kanteImEintrag(imEintrag));
        QTest::newRow(name) << &k.p << k.p.bytes() << -1ll << Ende::Ganz << 0ll << k.p.schreibvorgaenge();
    }
    const Kante &k = kanten.emplace_back(kanteImEintrag(30));
    QTest::newRow("the entry over the edge changed past it")
        << &k.p << umgedreht(k.p.bytes(), k.p.stelle(k.nr) + 1500) << -1ll << Ende::Gebrochen << qint64(k.nr)
        << k.vorgang - 1;
    QTest::newRow("a store cut short at the edge")
        << &k.p << k.p.bytes().left(ProtokollBlockLaenge) << -1ll << Ende::Abgerissen << 0ll << k.vorgang - 1;

    const Protokollbau &b = beispiel();
    const QByteArray nullen(2 * ProtokollBlockLaenge + 1000, '\0');
    QTest::newRow("zeros kept ahead past two edges")
        << &b << b.bytes() + nullen << -1ll << Ende::Ganz << 0ll << b.schreibvorgaenge();
    QTest::newRow("a byte after zeros past two edges")
        << &b << b.bytes() + nullen + '\x01' << -1ll << Ende::Gebrochen << 13ll << b.schreibvorgaenge();

    for (const bool mitKopf : {false, true}) {
        const Protokollbau &g = grosserVorgang(mitKopf);
        const QByteArray art = mitKopf ? ", with its write header" : ", as earlier versions wrote it";
        const qint64 geaendert = g.ersteNr(2) + 2000; // past the second edge
        QVERIFY(g.stelle(geaendert) > 2 * ProtokollBlockLaenge);
        QTest::newRow("a write of several entries over two edges" + art)
            << &g << g.bytes() << -1ll << Ende::Ganz << 0ll << 3;
        QTest::newRow("that write cut short in its last entry" + art)
            << &g << g.bytes().left(g.grenze(2) - 100) << -1ll << Ende::Abgerissen << 0ll << 1;
        QTest::newRow("that write's last sector left zeros" + art)
            << &g << g.bytes().left(g.grenze(2) - SektorLaenge) + QByteArray(SektorLaenge, '\0') << -1ll
            << Ende::Abgerissen << 0ll << 1;
        // Its header's hash fails first, at the write's first entry.
        QTest::newRow("an entry of that write changed past the second edge" + art)
            << &g << umgedreht(g.bytes(), g.stelle(geaendert) + 100) << -1ll << Ende::Gebrochen
            << (mitKopf ? g.ersteNr(2) : geaendert) << 1;
        QTest::newRow("the state before that write" + art) << &g << g.bytes() << 1999ll << Ende::Ganz << 0ll << 1;
    }
}

// A long log read a block at a time: entries, zeros and writes of several
// entries over the edges of its blocks read as the layout says, from memory
// and from its file alike; with a hole of 1 GiB after the file's bytes as
// with zeros after them, and the hole costs no reads.
void ChangeLogTest::ueberBlockgrenzen()
{
    QFETCH(const Protokollbau *, p);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, bisMs);
    QFETCH(Ende, ende);
    QFETCH(qint64, fehlerNr);
    QFETCH(int, behalten);
    const std::optional<std::int64_t> bis = bisMs < 0 ? std::nullopt : std::optional<std::int64_t>(bisMs);
    const Gelesen g = lesen(bytes, bis);
    QCOMPARE(g.inhalt.ende, ende);
    if (ende == Ende::Gebrochen)
        QCOMPARE(g.inhalt.fehlerNr, fehlerNr);
    if (bis) {
        QCOMPARE(g.inhalt.stand, p->stand(behalten));
        QCOMPARE(g.besucht, p->eintraegeBis(behalten));
        QCOMPARE(g.inhalt.letzter, std::optional<Eintrag>(p->eintraegeBis(behalten).back()));
    } else {
        behaltenPruefen(g, *p, behalten);
    }

    Lesezaehler ohneLoch;
    QVERIFY(ausDerDatei(bytes, 0, bis, ohneLoch) == g);
    Lesezaehler mitLoch;
    const qint64 loch = qint64(1) << 30;
    QVERIFY(ausDerDatei(bytes, loch, bis, mitLoch) == lesen(bytes + QByteArray(4 * ProtokollBlockLaenge, '\0'), bis));
    QCOMPARE_LE(mitLoch.groessterLesevorgang, ProtokollBlockLaenge);
    // A write of several entries longer than a block is read twice, for its
    // header's hash and then for its entries, and each read takes a whole
    // block: a few times the log's bytes at most, and nothing of the hole.
    QCOMPARE_LE(mitLoch.gelesen, 3 * bytes.size() + 3 * ProtokollBlockLaenge);
}

// What may follow the last entry: the closing mark of a program that
// closed the ledger, whole or torn by a crash (it still closes the log: its
// write began only after the ledger held the log's state), and the next
// write goes after it. The mark of another entry does not close the log:
// shorter than an entry's header, it is a write cut short.
void ChangeLogTest::geschlossen_data()
{
    QTest::addColumn<int>("schreibvorgaenge");
    QTest::addColumn<QByteArray>("dahinter");
    QTest::addColumn<Ende>("ende");
    QTest::addColumn<bool>("abgeschlossen");
    const Protokollbau &p = beispiel();
    const int n = p.schreibvorgaenge();
    const QByteArray marke = selvar::schlussmarke(p.summe(n));
    const QByteArray nullen(3 * SatzLaenge, '\0');
    QTest::newRow("closed") << n << marke << Ende::Ganz << true;
    QTest::newRow("closed, zeros after") << n << marke + nullen << Ende::Ganz << true;
    QTest::newRow("closed after the header alone") << 0 << selvar::schlussmarke(kopfSumme()) << Ende::Ganz << true;
    QTest::newRow("the mark torn") << n << marke.left(20) + nullen << Ende::Ganz << true;
    QTest::newRow("the mark's start lost") << n << QByteArray(20, '\0') + marke.mid(20) << Ende::Ganz << true;
    QTest::newRow("the mark's last byte alone") << n << QByteArray(39, '\0') + marke.right(1) << Ende::Ganz << true;
    QTest::newRow("the mark of the entry before")
        << n << selvar::schlussmarke(p.summe(n - 1)) << Ende::Abgerissen << false;
    QTest::newRow("bytes after the mark") << n << marke + "x" << Ende::Abgerissen << true;
}

void ChangeLogTest::geschlossen()
{
    QFETCH(int, schreibvorgaenge);
    QFETCH(QByteArray, dahinter);
    QFETCH(Ende, ende);
    QFETCH(bool, abgeschlossen);
    const Protokollbau &p = beispiel();
    const Gelesen g = lesen(p.bytes().left(p.grenze(schreibvorgaenge)) + dahinter);
    QCOMPARE(g.inhalt.ende, ende);
    QCOMPARE(g.inhalt.abgeschlossen, abgeschlossen);
    Gelesen ohneMarke = g;
    ohneMarke.inhalt.gueltigeLaenge -= abgeschlossen ? SchlussmarkeLaenge : 0;
    behaltenPruefen(ohneMarke, p, schreibvorgaenge);
}

// The closing mark with the checkpoint as the layout has it, read apart
// from the codec; it lies within one sector, zeros before it; and its
// checkpoint is read back only from a whole mark that agrees with itself.
void ChangeLogTest::schlussstandLayout()
{
    Tagesabschluss a{QDate(2025, 3, 2), 2, Geld::ausZehntausendsteln(30000), Geld::ausZehntausendsteln(4), {}};
    a.vorigeSumme = QByteArray(32, 'v');
    Abschlussstand abschluesse;
    abschluesse.hinzu(a);
    const Schlussstand stand{1234, QByteArray(32, 's'), 77, 5090, QByteArray(32, 'z'), 4711, abschluesse};
    const QByteArray marke = schlussmarke(stand);
    const char *d = marke.constData();
    QCOMPARE(marke.size(), 216);
    QCOMPARE(marke.left(8), QByteArray("SLVENDE2"));
    QCOMPARE(marke.mid(8, 32), QByteArray(32, 's'));
    QCOMPARE(qFromLittleEndian<qint64>(d + 40), 1234);
    QCOMPARE(qFromLittleEndian<qint64>(d + 48), 77);
    QCOMPARE(qFromLittleEndian<qint64>(d + 56), 5090);
    QCOMPARE(marke.mid(64, 32), QByteArray(32, 'z'));
    QCOMPARE(qFromLittleEndian<quint64>(d + 96), 4711u);
    QCOMPARE(marke.mid(104, 8), QByteArray("\x01\0\0\0\0\0\0\0", 8));
    QCOMPARE(marke.mid(112, 64), abschlussKodieren(a));
    QCOMPARE(marke.mid(176, 32), QCryptographicHash::hash(marke.left(176), QCryptographicHash::Sha256));
    QCOMPARE(marke.mid(208), QByteArray("SLVMARKE"));
    QCOMPARE(standSumme("abc"), QCryptographicHash::hash("abc", QCryptographicHash::Sha256));
    QCOMPARE(schlussstandLesen(marke), std::optional(stand));

    Schlussstand ohne = stand;
    ohne.kennung.reset();
    ohne.abschluesse = {};
    const QByteArray leer = schlussmarke(ohne);
    QCOMPARE(leer.mid(96, 80), QByteArray(80, '\0'));
    QCOMPARE(schlussstandLesen(leer), std::optional(ohne));
    QByteArray falsch = marke;
    falsch[100] = 1;
    QCOMPARE(schlussstandLesen(falsch), std::nullopt);
    QCOMPARE(schlussstandLesen(marke.left(215)), std::nullopt);
    ohne.abschluesse.gezaehlt = true; // a till counted, but by no close
    QCOMPARE(schlussstandLesen(schlussmarke(ohne)), std::nullopt);

    for (const std::int64_t stelle : {64, 511, 512, 808, 809, 1023, 1024 + 296, 1024 + 297}) {
        const std::int64_t ab = schlussmarkeStelle(stelle);
        QVERIFY2(ab >= stelle && ab - stelle < SektorLaenge && ab % SektorLaenge + 216 <= SektorLaenge
                     && (ab == stelle || ab % SektorLaenge == 0),
                 qPrintable(QString::number(stelle)));
    }
}

// What the reader makes of a closing mark with the checkpoint: whole or
// torn it closes the log; a field that the chain does not hold there makes
// it none, and at the log's end, that goes for the state's hash and the
// mark's own as well; in the middle, before a store, those two are not
// checked.
void ChangeLogTest::schlussstand_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("abgeschlossen");
    QTest::addColumn<qint64>("fehlerNr"); // -1: whole; 0: torn or broken at its end
    QTest::addColumn<qint64>("naechsteNr");
    QTest::addColumn<qint64>("gueltigeLaenge");

    Tagesabschluss a{QDate(2025, 3, 2), 0, Geld::ausZehntausendsteln(30000), std::nullopt, {}};
    Protokollbau p(true);
    p.kennungSetzen(41).schreiben(ausgangsstand(testSatz(1, 'a') + testSatz(2, 'a')), 1000);
    p.tagAbschliessen(a, 2000).speichern(2, testSatz(2, 'b'), 3000).speichern(3, testSatz(3, 'b'), 3500);
    const int n = p.schreibvorgaenge();
    a.saetze = 2;
    a.vorigeSumme = p.summe(1);
    Abschlussstand abschluesse;
    abschluesse.hinzu(a);
    const qint64 nr = 5; // two records, the close, two stores
    const QByteArray &log = p.bytes();
    const Schlussstand soll{schlussmarkeStelle(log.size()), p.summe(n), nr + 1,     p.stand().size(),
                            standSumme(p.stand()),          41,         abschluesse};
    const QByteArray zwischen(qsizetype(soll.stelle - log.size()), '\0');
    const QByteArray marke = schlussmarke(soll);
    const qint64 ende = soll.ende();
    QTest::newRow("whole") << log + zwischen + marke << true << -1ll << nr + 1 << ende;
    QTest::newRow("zeros after it") << log + zwischen + marke + QByteArray(4000, '\0') << true << -1ll << nr + 1
                                    << ende;
    QTest::newRow("cut off in it") << log + zwischen + marke.left(100) << true << -1ll << nr + 1 << ende;
    QTest::newRow("its end lost") << log + zwischen + marke.left(100) + QByteArray(116, '\0') << true << -1ll << nr + 1
                                  << ende;
    for (const int feld : {8, 40, 48, 56, 64, 96, 104, 110, 112, 176, 208}) {
        QByteArray falsch = marke;
        falsch[feld] = char(falsch[feld] ^ 2);
        QTest::addRow("byte %d wrong", feld) << log + zwischen + falsch << false << 0ll << nr + 1 << qint64(log.size());
    }
    // A store after it, as the next session writes it.
    const auto danach = [&](const QByteArray &vorher) {
        QByteArray summe;
        const Eintrag e{
            nr + 1,          4000, 1, Aenderungsart::Geaendert, 0, p.stand().size(), p.stand().left(SatzLaenge),
            testSatz(1, 'c')};
        return log + zwischen + vorher + eintragKodieren(e, p.summe(n), summe);
    };
    QTest::newRow("in the middle") << danach(marke) << false << -1ll << nr + 2 << ende + GroessterSpeicherEintrag;
    for (const int feld : {64, 176}) {
        QByteArray anders = marke;
        anders[feld] = char(anders[feld] ^ 2);
        QTest::addRow("in the middle, byte %d another", feld)
            << danach(anders) << false << -1ll << nr + 2 << ende + GroessterSpeicherEintrag;
    }
    // The last mark nothing kept follows: a torn write after it is dropped,
    // and the mark's hashes count; wrong, it is read as an entry, which fails.
    for (const int feld : {64, 176}) {
        QByteArray falsch = marke;
        falsch[feld] = char(falsch[feld] ^ 2);
        QTest::addRow("byte %d wrong, a torn write after it", feld)
            << danach(falsch).chopped(100) << false << nr + 1 << nr + 1 << qint64(log.size());
    }
    QTest::newRow("a torn write after it") << danach(marke).chopped(100) << true << 0ll << nr + 1 << ende;
    for (const int feld : {8, 48, 96, 112}) {
        QByteArray falsch = marke;
        falsch[feld] = char(falsch[feld] ^ 2);
        QTest::addRow("in the middle, byte %d wrong", feld)
            << danach(falsch) << false << nr + 1 << nr + 1 << qint64(log.size());
    }
}

void ChangeLogTest::schlussstand()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, abgeschlossen);
    QFETCH(qint64, fehlerNr);
    QFETCH(qint64, naechsteNr);
    QFETCH(qint64, gueltigeLaenge);
    const Protokollinhalt inhalt = protokollLesen(bytes);
    QCOMPARE(inhalt.abgeschlossen, abgeschlossen);
    QCOMPARE(inhalt.ende == Ende::Ganz, fehlerNr < 0);
    if (fehlerNr > 0) {
        QCOMPARE(inhalt.ende, Ende::Gebrochen);
        QCOMPARE(inhalt.fehlerNr, fehlerNr);
    }
    QCOMPARE(inhalt.naechsteNr, naechsteNr);
    QCOMPARE(inhalt.gueltigeLaenge, gueltigeLaenge);
    QCOMPARE(inhalt.kennung, std::optional<std::uint64_t>(41));
    QVERIFY(inhalt.abschluesse.letzter);
}

void ChangeLogTest::zumZeitpunkt_data()
{
    QTest::addColumn<qint64>("bisMs");
    QTest::addColumn<int>("behalten");
    QTest::newRow("vor allem") << std::numeric_limits<qint64>::min() << 0;
    QTest::newRow("kurz vor dem ersten") << 999ll << 0;
    QTest::newRow("beim ersten") << 1000ll << 1;
    QTest::newRow("zwischen zweien") << 1999ll << 1;
    QTest::newRow("beim zweiten") << 2000ll << 2;
    QTest::newRow("vor einer Gruppe") << 4999ll << 4;
    QTest::newRow("bei einer Gruppe") << 5000ll << 5;
    QTest::newRow("kurz vor dem letzten") << 7999ll << 7;
    QTest::newRow("beim letzten") << 8000ll << 8;
    QTest::newRow("danach") << std::numeric_limits<qint64>::max() << 8;
}

// The state at a moment; the chain's end and the rest cover the whole log.
void ChangeLogTest::zumZeitpunkt()
{
    QFETCH(qint64, bisMs);
    QFETCH(int, behalten);
    const Protokollbau &p = beispiel();
    const Gelesen g = lesen(p.bytes(), bisMs);
    QCOMPARE(g.inhalt.ende, Ende::Ganz);
    QCOMPARE(g.inhalt.stand, p.stand(behalten));
    const std::vector<Eintrag> erwartet = p.eintraegeBis(behalten);
    QCOMPARE(g.besucht.size(), erwartet.size());
    for (std::size_t i = 0; i < erwartet.size(); ++i)
        QCOMPARE(g.besucht[i], erwartet[i]);
    QCOMPARE(g.inhalt.letzter, erwartet.empty() ? std::optional<Eintrag>() : erwartet.back());
    QCOMPARE(g.inhalt.gueltigeLaenge, p.bytes().size());
    QCOMPARE(g.inhalt.naechsteNr, 13);
    QCOMPARE(g.inhalt.letzteSumme, p.summe(8));
    QCOMPARE(g.inhalt.beginnMs, 1000);
}

void ChangeLogTest::zumZeitpunktVorEinemBruch()
{
    const Protokollbau &p = beispiel();
    const QByteArray bytes = umgedreht(p.bytes(), p.stelle(9) + 100);
    for (const auto &[bisMs, behalten] : {std::pair{3000ll, 3}, std::pair{7000ll, 5}}) {
        const Gelesen g = lesen(bytes, bisMs);
        QCOMPARE(g.inhalt.ende, Ende::Gebrochen);
        QCOMPARE(g.inhalt.fehlerNr, 9);
        QCOMPARE(g.inhalt.gueltigeLaenge, std::int64_t(p.grenze(5)));
        QCOMPARE(g.inhalt.stand, p.stand(behalten));
        QCOMPARE(g.besucht.size(), p.eintraegeBis(behalten).size());
    }
}

void ChangeLogTest::unterschiedeZurDatei_data()
{
    QTest::addColumn<QByteArray>("stand");
    QTest::addColumn<QByteArray>("datei");
    QTest::addColumn<QStringList>("erwartet");

    const QByteArray a1 = testSatz(1, 'a'), a2 = testSatz(2, 'a'), a3 = testSatz(3, 'a'), a4 = testSatz(4, 'a');
    const QByteArray drei = a1 + a2 + a3;
    QTest::newRow("gleich") << drei << drei << QStringList();
    QTest::newRow("beide leer") << QByteArray() << QByteArray() << QStringList();
    QTest::newRow("ein Satz geändert") << drei << a1 + testSatz(2, 'b') + a3 << QStringList{"außerhalb geändert 2"};
    QTest::newRow("ein Byte geändert") << drei << umgedreht(drei, SatzLaenge * 2 + 1017)
                                       << QStringList{"außerhalb geändert 3"};
    QTest::newRow("Sätze angefügt") << a1 + a2 << drei + a4
                                    << QStringList{"außerhalb angefügt 3", "außerhalb angefügt 4"};
    QTest::newRow("an einer Satzgrenze gekürzt")
        << drei + a4 << a1 + a2 << QStringList{"außerhalb entfernt 4", "außerhalb entfernt 3"};
    QTest::newRow("mitten im Satz gekürzt")
        << drei + a4 << drei.left(2 * SatzLaenge + 500) << QStringList{"außerhalb entfernt 4", "außerhalb geändert 3"};
    QTest::newRow("Teilsatz entfernt") << a1 + a2.left(100) << a1 << QStringList{"außerhalb entfernt 2"};
    QTest::newRow("Teilsatz kürzer") << a1 + a2.left(500) << a1 + a2.left(100) << QStringList{"außerhalb geändert 2"};
    QTest::newRow("aus einem Teilsatz gewachsen")
        << a1 + a2.left(100) << drei << QStringList{"außerhalb geändert 2", "außerhalb angefügt 3"};
    QTest::newRow("leer zu einigen") << QByteArray() << drei + QByteArray("xy")
                                     << QStringList{"außerhalb angefügt 1", "außerhalb angefügt 2",
                                                    "außerhalb angefügt 3", "außerhalb angefügt 4"};
    QTest::newRow("einige zu leer") << drei << QByteArray()
                                    << QStringList{"außerhalb entfernt 3", "außerhalb entfernt 2",
                                                   "außerhalb entfernt 1"};
    QTest::newRow("geändert und gekürzt")
        << drei + a4 << testSatz(1, 'b') + a2.left(10)
        << QStringList{"außerhalb entfernt 4", "außerhalb entfernt 3", "außerhalb geändert 1", "außerhalb geändert 2"};
    QTest::newRow("geändert und angefügt")
        << a1 + a2 << a1 + testSatz(2, 'b') + a3 + QByteArray(1, '\0')
        << QStringList{"außerhalb geändert 2", "außerhalb angefügt 3", "außerhalb angefügt 4"};
}

// The entries named as expected, and, written onto a log of the state, a
// log that reads back as the file.
void ChangeLogTest::unterschiedeZurDatei()
{
    QFETCH(QByteArray, stand);
    QFETCH(QByteArray, datei);
    QFETCH(QStringList, erwartet);
    const std::vector<Eintrag> eintraege = unterschiede(stand, datei);
    QStringList gefunden;
    for (const Eintrag &e : eintraege)
        gefunden.append(QStringLiteral("%1 %2").arg(aenderungsartText(e.art)).arg(e.satz));
    QCOMPARE(gefunden, erwartet);

    Protokollbau p;
    p.schreiben(ausgangsstand(stand), 1000).schreiben(eintraege, 2000);
    const Gelesen g = lesen(p.bytes());
    QCOMPARE(g.inhalt.ende, Ende::Ganz);
    QCOMPARE(g.inhalt.stand, datei);
    QCOMPARE(g.besucht.size(), p.eintraegeBis(2).size());
}

void ChangeLogTest::ausgangsstandEinerDatei_data()
{
    QTest::addColumn<QByteArray>("datei");
    QTest::newRow("leer") << QByteArray();
    QTest::newRow("ein Byte") << QByteArray(1, '\0');
    QTest::newRow("ein Satz") << testSatz(1, 'a');
    QTest::newRow("drei Sätze und ein Teil") << testSatz(1, 'a') + testSatz(2, 'a') + testSatz(3, 'a') + "Rest";
}

// One entry per record from the first on, counting down to the write's
// end, and a log of them reads back as the file.
void ChangeLogTest::ausgangsstandEinerDatei()
{
    QFETCH(QByteArray, datei);
    const std::vector<Eintrag> eintraege = ausgangsstand(datei);
    QCOMPARE(qsizetype(eintraege.size()), (datei.size() + SatzLaenge - 1) / SatzLaenge);
    for (std::size_t i = 0; i < eintraege.size(); ++i) {
        const Eintrag &e = eintraege[i];
        QCOMPARE(e.satz, int(i) + 1);
        QCOMPARE(e.art, Aenderungsart::Ausgangsstand);
        QCOMPARE(e.folgen, int(eintraege.size() - i) - 1);
        QVERIFY(e.alt.isEmpty());
        QCOMPARE(e.neu, datei.mid(qsizetype(i) * SatzLaenge, SatzLaenge));
        QCOMPARE(e.laengeNachher, std::min<std::int64_t>(datei.size(), std::int64_t(i + 1) * SatzLaenge));
    }
    Protokollbau p;
    p.schreiben(eintraege, 1000);
    const Gelesen g = lesen(p.bytes());
    QCOMPARE(g.inhalt.ende, Ende::Ganz);
    QCOMPARE(g.inhalt.stand, datei);
}

void ChangeLogTest::kennung_data()
{
    QTest::addColumn<QByteArray>("anfang");
    QTest::addColumn<bool>("kennung");
    QTest::newRow("nichts") << QByteArray() << true;
    QTest::newRow("ein Byte") << QByteArray("S") << true;
    QTest::newRow("Anfang der Kennung") << QByteArray("SLV") << true;
    QTest::newRow("fast die Kennung") << QByteArray("SLVPROT") << true;
    QTest::newRow("Kennung") << QByteArray("SLVPROT1") << true;
    QTest::newRow("ganzer Kopf") << protokollKopf() << true;
    QTest::newRow("Kennung und mehr") << QByteArray("SLVPROT1 und weiter") << true;
    QTest::newRow("andere Fassung") << QByteArray("SLVPROT2") << false;
    QTest::newRow("Journal") << QByteArray("SLVJRNL2") << false;
    QTest::newRow("klein geschrieben") << QByteArray("slvprot1") << false;
    QTest::newRow("anderer Text") << QByteArray("01.03.2025") << false;
    QTest::newRow("Nullbytes") << QByteArray(8, '\0') << false;
}

void ChangeLogTest::kennung()
{
    QFETCH(QByteArray, anfang);
    QFETCH(bool, kennung);
    QCOMPARE(protokollKennung(anfang), kennung);
}

void ChangeLogTest::schreibkennungIrgendwo_data()
{
    QTest::addColumn<qint64>("stelle"); // of the mark in three blocks' bytes; -1: none
    QTest::addColumn<qint64>("loch");   // a hole that long before the last block
    QTest::addColumn<QByteArray>("marke");

    const QByteArray marke("VORGANG1");
    QTest::newRow("keine") << -1ll << 0ll << marke;
    QTest::newRow("am anfang") << 0ll << 0ll << marke;
    QTest::newRow("am ende") << 3 * qint64(ProtokollBlockLaenge) - 8 << 0ll << marke;
    QTest::newRow("nach einem loch von 1 GiB") << 3 * qint64(ProtokollBlockLaenge) - 8 << (1ll << 30) << marke;
    QTest::newRow("nur ihr anfang, am ende") << 3 * qint64(ProtokollBlockLaenge) - 7 << 0ll << marke.first(7);
    QTest::newRow("eine andere") << 100ll << 0ll << QByteArray("VORGANG2");
}

// The mark of a write header found in a log's file, past a hole, which
// costs no reads, and in its bytes in memory.
void ChangeLogTest::schreibkennungIrgendwo()
{
    QFETCH(qint64, stelle);
    QFETCH(qint64, loch);
    QFETCH(QByteArray, marke);
    QByteArray bytes(3 * ProtokollBlockLaenge, 'x');
    if (stelle >= 0)
        bytes.replace(qsizetype(stelle), marke.size(), marke);
    QTemporaryFile datei;
    const qsizetype zuletzt = 2 * ProtokollBlockLaenge;
    QVERIFY(datei.open() && datei.write(bytes.first(zuletzt)) == zuletzt && datei.resize(zuletzt + loch)
            && datei.seek(zuletzt + loch) && datei.write(bytes.sliced(zuletzt)) == ProtokollBlockLaenge
            && datei.flush());
    Lesezaehler system;
    Deskriptorquelle quelle(system, datei.handle(), bytes.size() + loch);

    QCOMPARE(selvar::schreibkennungIrgendwo(quelle), stelle >= 0 && marke == "VORGANG1");
    QCOMPARE_LE(system.gelesen, bytes.size() + 2 * ProtokollBlockLaenge);
    Protokollbytes imSpeicher(bytes);
    QCOMPARE(selvar::schreibkennungIrgendwo(imSpeicher), stelle >= 0 && marke == "VORGANG1");
}

// Bytes searched for in a file, read in pieces, wherever they begin: around
// every multiple of 4 KiB, where the edges of the pieces lie, and at the end.
void ChangeLogTest::findenUeberStueckgrenzen()
{
    // The file's bytes in memory, read as a file is read.
    struct Speicherquelle : Dateiquelle {
        explicit Speicherquelle(QByteArray b) : Dateiquelle(b.size()), bytes(std::move(b)) {}
        std::size_t lesen(std::int64_t ab, char *ziel, std::size_t laenge) override
        {
            const auto n = std::size_t(std::clamp<std::int64_t>(bytes.size() - ab, 0, std::int64_t(laenge)));
            std::memcpy(ziel, bytes.constData() + ab, n);
            return n;
        }
        std::int64_t datenAb(std::int64_t ab) override { return ab; }
        QByteArray bytes;
    };
    const QByteArray muster("VORGANG1");
    const QByteArray leer(4 * 65536 + 4096, 'x');
    std::vector<qsizetype> stellen{leer.size() - muster.size()};
    for (qsizetype vielfaches = 4096; vielfaches < leer.size(); vielfaches += 4096)
        for (qsizetype stelle = vielfaches - 64; stelle <= vielfaches + 64 && stelle + 8 <= leer.size(); ++stelle)
            stellen.push_back(stelle);
    for (const qsizetype stelle : stellen) {
        Speicherquelle quelle(QByteArray(leer).replace(stelle, muster.size(), muster));
        if (quelle.finden(muster, 0) != stelle)
            QFAIL(qPrintable(u"not found at %1"_qs.arg(stelle)));
    }
    Speicherquelle ohne(leer);
    QCOMPARE(ohne.finden(muster, 0), leer.size());
}

// A day's close is an entry that changes no record: it reads back as the
// last close, counted or not, and breaks the chain where it does not follow
// on the state and the chain or its bytes are no close's.
void ChangeLogTest::tagesabschluesse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("fehlerNr"); // 0: whole
    QTest::addColumn<QDate>("letzterTag");
    QTest::addColumn<bool>("gezaehlt");

    const QDate erster(2025, 3, 2);
    const QDate zweiter(2025, 3, 3);
    const Tagesabschluss ohne{erster, 0, Geld::ausZehntausendsteln(30000), std::nullopt, {}};
    const Tagesabschluss mit{zweiter, 0, Geld::ausZehntausendsteln(-5), Geld::ausZehntausendsteln(123), {}};
    const auto bau = [&](const std::function<void(Eintrag &)> &aendern) {
        Protokollbau p;
        p.schreiben(ausgangsstand(testSatz(1, 'a') + testSatz(2, 'a')), 1000).tagAbschliessen(ohne, 2000);
        p.speichern(3, testSatz(3, 'a'), 3000).tagAbschliessen(mit, 4000, aendern);
        return p.speichern(1, testSatz(1, 'z'), 5000).bytes();
    };
    QTest::newRow("zwei Abschlüsse") << bau({}) << 0ll << zweiter << true;
    const auto bytesGesetzt = [](int stelle, char wert) { return [=](Eintrag &e) { e.neu[stelle] = wert; }; };
    QTest::newRow("Summe davor eine andere") << bau(bytesGesetzt(40, 'x')) << 5ll << erster << false;
    QTest::newRow("Satzanzahl eine andere") << bau(bytesGesetzt(4, 2)) << 5ll << erster << false;
    QTest::newRow("kein Tag") << bau(bytesGesetzt(2, 0x7f)) << 5ll << erster << false;
    QTest::newRow("Zählung weder ja noch nein") << bau(bytesGesetzt(24, 2)) << 5ll << erster << false;
    QTest::newRow("Nullbytes nicht null") << bau(bytesGesetzt(30, 1)) << 5ll << erster << false;
    QTest::newRow("Satz nicht 0") << bau([](Eintrag &e) { e.satz = 1; }) << 5ll << erster << false;
    QTest::newRow("alte Bytes") << bau([](Eintrag &e) { e.alt = "x"; }) << 5ll << erster << false;
    QTest::newRow("kürzer") << bau([](Eintrag &e) { e.neu.chop(1); }) << 5ll << erster << false;
    QTest::newRow("Länge nachher eine andere")
        << bau([](Eintrag &e) { e.laengeNachher += 1; }) << 5ll << erster << false;
}

void ChangeLogTest::tagesabschluesse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, fehlerNr);
    QFETCH(QDate, letzterTag);
    QFETCH(bool, gezaehlt);
    const Gelesen g = lesen(bytes);
    QCOMPARE(g.inhalt.fehlerNr, fehlerNr);
    QCOMPARE(g.inhalt.ende, fehlerNr ? Ende::Gebrochen : Ende::Ganz);
    QVERIFY(g.inhalt.abschluesse.letzter);
    QCOMPARE(g.inhalt.abschluesse.letzter->tag, letzterTag);
    QCOMPARE(g.inhalt.abschluesse.gezaehlt, gezaehlt);
    // The closes change no record.
    const QByteArray stand = testSatz(1, fehlerNr ? 'a' : 'z') + testSatz(2, 'a') + testSatz(3, 'a');
    QCOMPARE(g.inhalt.stand, stand);
    if (fehlerNr == 0) {
        QCOMPARE(g.besucht.size(), std::size_t(6));
        const std::optional<Tagesabschluss> a = abschlussDekodieren(g.besucht[4].neu);
        QVERIFY(a);
        QCOMPARE(a->saetze, SatzNr(3));
        QCOMPARE(a->gezaehlt, std::optional(Geld::ausZehntausendsteln(123)));
        QCOMPARE(a->bestand, Geld::ausZehntausendsteln(-5));
    }
}

void ChangeLogTest::artText_data()
{
    QTest::addColumn<int>("art");
    QTest::addColumn<QString>("text");
    QTest::newRow("Ausgangsstand") << int(Aenderungsart::Ausgangsstand) << QStringLiteral("Ausgangsstand");
    QTest::newRow("Angefuegt") << int(Aenderungsart::Angefuegt) << QStringLiteral("angefügt");
    QTest::newRow("Geaendert") << int(Aenderungsart::Geaendert) << QStringLiteral("geändert");
    QTest::newRow("AusserhalbAngefuegt") << int(Aenderungsart::AusserhalbAngefuegt)
                                         << QStringLiteral("außerhalb angefügt");
    QTest::newRow("AusserhalbGeaendert") << int(Aenderungsart::AusserhalbGeaendert)
                                         << QStringLiteral("außerhalb geändert");
    QTest::newRow("AusserhalbEntfernt") << int(Aenderungsart::AusserhalbEntfernt)
                                        << QStringLiteral("außerhalb entfernt");
    QTest::newRow("Abschluss") << int(Aenderungsart::Abschluss) << QStringLiteral("Abschluss");
}

void ChangeLogTest::artText()
{
    QFETCH(int, art);
    QFETCH(QString, text);
    QCOMPARE(aenderungsartText(Aenderungsart(art)), text);
}

QTEST_APPLESS_MAIN(ChangeLogTest)
#include "change_log_test.moc"
