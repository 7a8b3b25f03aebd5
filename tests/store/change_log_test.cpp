// The change log's codec against its layout and its contract: a log of
// every kind of write reads back whole; a byte changed, an entry removed,
// moved or out of step breaks the chain at that entry; what a crash can
// leave, behind it nothing or the zeros put there ahead, is dropped back to
// the end of the last whole write; the state at a moment; and the entries
// that bring a state to a file's bytes.

#include "store/change_log.h"
#include "tests/support/records.h"

#include <QCryptographicHash>
#include <QTest>
#include <QtEndian>

#include <limits>

using namespace selvar;
using Ende = Protokollinhalt::Ende;

Q_DECLARE_METATYPE(Ende)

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
    Protokollbau() : bytes_(protokollKopf()), grenzen_{bytes_.size()}, staende_{QByteArray()}, summen_{kopfSumme()} {}

    // One write; its entries get their numbers and the time here.
    Protokollbau &schreiben(std::vector<Eintrag> eintraege, std::int64_t zeitMs)
    {
        QByteArray stand = staende_.back();
        QByteArray summe = summen_.back();
        for (Eintrag &e : eintraege) {
            e.nr = std::int64_t(eintraege_.size()) + 1;
            e.zeitMs = zeitMs;
            stellen_.push_back(bytes_.size());
            QByteArray eigene;
            bytes_ += eintragKodieren(e, summe, eigene);
            summe = eigene;
            const qsizetype ab = qsizetype(e.ab());
            if (ab > stand.size())
                stand.resize(ab, '\0');
            stand.replace(ab, std::min(e.alt.size(), stand.size() - ab), e.neu);
            eintraege_.push_back(e);
        }
        grenzen_.push_back(bytes_.size());
        staende_.push_back(stand);
        summen_.push_back(summe);
        eintragAnzahl_.push_back(eintraege_.size());
        return *this;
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
        return schreiben({e}, zeitMs);
    }

    const QByteArray &bytes() const { return bytes_; }
    int schreibvorgaenge() const { return int(grenzen_.size()) - 1; }
    // After the first n writes.
    qsizetype grenze(int n) const { return grenzen_[std::size_t(n)]; }
    const QByteArray &stand(int n) const { return staende_[std::size_t(n)]; }
    const QByteArray &stand() const { return staende_.back(); }
    const QByteArray &summe(int n) const { return summen_[std::size_t(n)]; }
    std::vector<Eintrag> eintraegeBis(int n) const
    {
        return {eintraege_.begin(), eintraege_.begin() + std::ptrdiff_t(n ? eintragAnzahl_[std::size_t(n - 1)] : 0)};
    }
    // Where entry nr begins.
    qsizetype stelle(std::int64_t nr) const { return stellen_[std::size_t(nr - 1)]; }
    // The number of write n's first entry, and where that entry ends.
    std::int64_t ersteNr(int n) const { return std::int64_t(eintraegeBis(n - 1).size()) + 1; }
    qsizetype ersterEintragEnde(int n) const
    {
        return eintragAnzahl_[std::size_t(n - 1)] > std::size_t(ersteNr(n)) ? stelle(ersteNr(n) + 1) : grenze(n);
    }

private:
    QByteArray bytes_;
    std::vector<qsizetype> grenzen_;
    std::vector<QByteArray> staende_;
    std::vector<QByteArray> summen_;
    std::vector<std::size_t> eintragAnzahl_;
    std::vector<Eintrag> eintraege_;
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

struct Gelesen {
    Protokollinhalt inhalt;
    std::vector<Eintrag> besucht;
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

} // namespace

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
    void langesProtokoll_data();
    void langesProtokoll();
    void geschlossen_data();
    void geschlossen();
    void zumZeitpunkt_data();
    void zumZeitpunkt();
    void zumZeitpunktVorEinemBruch();
    void unterschiedeZurDatei_data();
    void unterschiedeZurDatei();
    void ausgangsstandEinerDatei_data();
    void ausgangsstandEinerDatei();
    void kennung_data();
    void kennung();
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
    QTest::newRow("Art unbekannt") << Ende::Gebrochen << feldGesetzt(b, 4, 24, 6, 1) << 1 << 4ll << false;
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
    QTest::newRow("letzter Eintrag: ab der Mitte genullt")
        << Ende::Gebrochen << b.left(p.stelle(12) + 600) + QByteArray(b.size() - p.stelle(12) - 600, '\0') << 7 << 12ll
        << true;
    QTest::newRow("letzter Eintrag: bis aufs letzte Byte genullt")
        << Ende::Gebrochen << b.left(p.stelle(12)) + QByteArray(b.size() - p.stelle(12) - 1, '\0') + b.right(1) << 7
        << 12ll << true;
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
        const bool ersterEintrag = nullenDahinter && laenge > ProtokollKopfLaenge
                                && laenge < p.ersterEintragEnde(schreibvorgang);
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

// What may follow the last entry: the closing mark of a program that
// closed the ledger, whole or torn (then the log counts as not closed). The
// mark of another entry, or a mark with more after it, does not close the
// log: shorter than an entry's header, it is a write cut short.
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
    QTest::newRow("the mark torn") << n << marke.left(20) + nullen << Ende::Ganz << false;
    QTest::newRow("the mark of the entry before")
        << n << selvar::schlussmarke(p.summe(n - 1)) << Ende::Abgerissen << false;
    QTest::newRow("bytes after the mark") << n << marke + "x" << Ende::Abgerissen << false;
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
    behaltenPruefen(g, p, schreibvorgaenge);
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
}

void ChangeLogTest::artText()
{
    QFETCH(int, art);
    QFETCH(QString, text);
    QCOMPARE(aenderungsartText(Aenderungsart(art)), text);
}

QTEST_APPLESS_MAIN(ChangeLogTest)
#include "change_log_test.moc"
