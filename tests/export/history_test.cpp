// The history of a ledger read from its change log: the CSV of its entries,
// the chain checked to its end, and the ledger as it stood at a moment.
// The logs are made here entry by entry, as the store would write them.

#include "export/csv_export.h"
#include "export/history_csv.h"
#include "export/journal_export.h"
#include "export_fixture.h"
#include "store/change_log_source.h"
#include "tests/support/failing_file_system.h"

#include <QDateTime>
#include <QTest>
#include <QtEndian>
#include <sys/stat.h>

using namespace selvar;

namespace {

// Builds one fixed history of five writes in memory, stores it as K.SLV and K.SLV.protokoll in a
// temporary folder, and compares what the export functions make of it with results written out by
// hand. The state at index i of geschichte() is the ledger after write i + 1, and the line at
// index n - 1 of GeschichteZeilen belongs to entry n, so the tests name what they expect by an
// index or by a number of leading lines. Tests of damage change the log's bytes before Ablage
// stores them; Ablage::verlauf then gathers the text, notes and error of one run. A change to the
// history therefore also moves entry numbers, line counts and byte offsets in the data tables. The
// tests share constants but no changing state, so their order does not matter.
const QTimeZone Berlin("Europe/Berlin");

// A moment in December 2026, Berlin time, as milliseconds since 1970. Berlin is on winter time all
// that month, which is why the expected lines end in +01:00.
qint64 um(int tag, int stunde, int minute, int sekunde = 0, int ms = 0)
{
    return QDateTime(QDate(2026, 12, tag), QTime(stunde, minute, sekunde, ms), Berlin).toMSecsSinceEpoch();
}

// Amounts are counts of ten-thousandths: 12345000 is shown as 1234,50 and -899900 as -89,99. The
// descriptions of the next three records hold what the CSV must treat specially: a semicolon, a
// leading "=" and quotation marks.
const QByteArray A = rohSatz("03.01.2024", 12345000, "Honorar");
const QByteArray B = rohSatz("04.01.2024", -899900, "Papier; Toner");
const QByteArray C = rohSatz("04.01.2024", -100000, "=SUMME(1;2)");
const QByteArray D = rohSatz("05.01.2024", 0, "Notiz \"wichtig\"");
// Takes the place of record A from outside: same date, the amount lowered to 1200,00, and a line
// break in the description that the CSV must keep inside its quotes.
const QByteArray A2 = rohSatz("03.01.2024", 12000000, "Honorar\r\nKunde Meier");
const QByteArray E = rohSatz("06.01.2024", 10000, "fremd");

// The entries of one write, at one moment.
std::vector<Eintrag> zur(std::int64_t zeitMs, std::vector<Eintrag> eintraege)
{
    // Overwrites whatever time the entries came with; gespeichert() leaves it 0. The list is a
    // copy, so the caller's entries stay as they are.
    for (Eintrag &e : eintraege)
        e.zeitMs = zeitMs;
    return eintraege;
}

// A store of one record over the state.
Eintrag gespeichert(const QByteArray &stand, std::int32_t satz, const QByteArray &neu)
{
    // Records count from 1, so record 2 starts one SatzLaenge into the state.
    const qsizetype ab = qsizetype(satz - 1) * SatzLaenge;
    const QByteArray alt = stand.mid(ab, SatzLaenge);
    // A full old record at that place means a change. Past the end mid() yields nothing, and the
    // store counts as an append: record 3 over a state of two records.
    const auto art = alt.size() == SatzLaenge ? Aenderungsart::Geaendert : Aenderungsart::Angefuegt;
    // The number stays 0 until protokoll() assigns it. The size is the ledger's after the store:
    // unchanged for a change within it, grown to the end of the new record for an append.
    return Eintrag{0, 0, satz, art, 0, std::max<std::int64_t>(stand.size(), ab + SatzLaenge), alt, neu};
}

// A log of these writes, numbered and chained.
QByteArray protokoll(const std::vector<std::vector<Eintrag>> &schreibvorgaenge)
{
    // The chain starts at the sum of the header. Each entry is encoded with the sum of the one
    // before it and hands back its own, so a changed byte breaks the chain from that entry on.
    // Numbers run on across the writes, starting at 1.
    QByteArray bytes = protokollKopf();
    QByteArray summe = kopfSumme();
    std::int64_t nr = 0;
    for (const std::vector<Eintrag> &vorgang : schreibvorgaenge) {
        // A copy, because the number is set here while the writes passed in are const.
        for (Eintrag e : vorgang) {
            e.nr = ++nr;
            QByteArray eigene;
            bytes += eintragKodieren(e, summe, eigene);
            summe = eigene;
        }
    }
    return bytes;
}

// The ledger's states one after the other, and its log: a starting state
// of two records, a store over record 2, a record appended, another program
// changing record 1 and adding record 4, then removing it again.
struct Geschichte {
    // One state for each write, in order; standZumZeitpunkt_data() refers to them by index.
    QList<QByteArray> staende;
    QByteArray log;
};

// Gives seven entries from five writes: 1 and 2 for the starting state, 3 for the store, 4 for the
// append, 5 and 6 for the first outside write, 7 for the removal. The states given to
// gespeichert() and unterschiede() must be the ones just before each write, or the old bytes in
// the log would not fit the ledger.
Geschichte geschichte()
{
    const QList<QByteArray> staende = {A + B, A + C, A + C + D, A2 + C + D + E, A2 + C + D};
    const QByteArray log = protokoll({
        zur(um(1, 9, 0), ausgangsstand(staende[0])),
        zur(um(24, 18, 30, 15, 500), {gespeichert(staende[0], 2, C)}),
        zur(um(25, 13, 4, 5), {gespeichert(staende[1], 3, D)}),
        zur(um(26, 8, 0), unterschiede(staende[2], staende[3])),
        zur(um(27, 8, 0), unterschiede(staende[3], staende[4])),
    });
    return {staende, log};
}

// Old and new value stand side by side for date, amount and description, and the missing side
// stays empty. The 500 ms of entry 3 do not appear. Its new description gets an apostrophe against
// being run as a formula, and quotes because of its semicolon.
const QStringList GeschichteZeilen = {
    u"1;2026-12-01T09:00:00+01:00;1;Ausgangsstand;;03.01.2024;;1234,50;;Honorar"_qs,
    u"2;2026-12-01T09:00:00+01:00;2;Ausgangsstand;;04.01.2024;;-89,99;;\"Papier; Toner\""_qs,
    u"3;2026-12-24T18:30:15+01:00;2;geändert;04.01.2024;04.01.2024;-89,99;-10,00;\"Papier; Toner\";"
    "\"'=SUMME(1;2)\""_qs,
    u"4;2026-12-25T13:04:05+01:00;3;angefügt;;05.01.2024;;0,00;;\"Notiz \"\"wichtig\"\"\""_qs,
    u"5;2026-12-26T08:00:00+01:00;1;außerhalb geändert;03.01.2024;03.01.2024;1234,50;1200,00;Honorar;"
    "\"Honorar\r\nKunde Meier\""_qs,
    u"6;2026-12-26T08:00:00+01:00;4;außerhalb angefügt;;06.01.2024;;1,00;;fremd"_qs,
    u"7;2026-12-27T08:00:00+01:00;4;außerhalb entfernt;06.01.2024;;1,00;;fremd;"_qs,
};

// The last line ends in CR LF too. An empty list gives an empty text.
QByteArray csvText(const QStringList &zeilen)
{
    QByteArray text;
    for (const QString &zeile : zeilen)
        text += zeile.toUtf8() + "\r\n";
    return text;
}

// The ledger K.SLV and its log in a folder of their own.
struct Ablage {
    // Must stay declared before kassenbuch, whose initializer asks it for the path. The folder
    // goes away with the object.
    QTemporaryDir ordner;
    QString kassenbuch = ordner.filePath(u"K.SLV"_qs);

    Ablage(const QByteArray &log, const QByteArray &stand)
    {
        dateiSchreiben(protokollPfad(kassenbuch), log);
        dateiSchreiben(kassenbuch, stand);
    }

    // What one run left behind. Text and error can both be filled, since lines written before a
    // break stay written.
    struct Ergebnis {
        QByteArray text;
        QStringList hinweise;
        QString fehler;
    };

    Ergebnis verlauf() const
    {
        Gesammelt csv;
        Ergebnis ergebnis;
        try {
            verlaufSchreiben(posixDateiSystem(), ordner.path(), u"K.SLV"_qs, Berlin, csv.ausgabe(),
                             [&](const QString &hinweis) { ergebnis.hinweise.append(hinweis); });
        } catch (const Fehler &fehler) {
            // The error is kept rather than passed on, so that a test can still look at the lines
            // that came before it.
            ergebnis.fehler = fehler.meldung();
        }
        ergebnis.text = csv.text;
        return ergebnis;
    }
};

// The bytes of the entry nr in a log.
std::pair<qsizetype, qsizetype> eintragStelle(const QByteArray &log, int nr)
{
    // Walks the log from the end of its header: an entry begins with its whole length as four
    // little-endian bytes, which leads to the next one. There is no check for the end, so nr must
    // be between 1 and the number of entries in the log.
    qsizetype ab = ProtokollKopfLaenge;
    for (int i = 1;; ++i) {
        const qsizetype laenge = qFromLittleEndian<quint32>(log.constData() + ab);
        if (i == nr)
            return {ab, laenge};
        ab += laenge;
    }
}

} // namespace

// Lets a test table hold entries in a column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(selvar::Eintrag)

class HistoryTest : public QObject {
    Q_OBJECT
private slots:
    void verlaufZeit_data();
    void verlaufZeit();
    void verlaufZeitWieQt();
    void verlaufZeile_data();
    void verlaufZeile();
    void ganzeGeschichte_data();
    void ganzeGeschichte();
    void kettenbruch_data();
    void kettenbruch();
    void abgerissen_data();
    void abgerissen();
    void nichtZuLesen_data();
    void nichtZuLesen();
    void nebenDerEchtenDatei();
    void lesefehlerImProtokoll();
    void kennungInDerMitte_data();
    void kennungInDerMitte();
    void langeGeschichte();
    void zeitpunktLesen_data();
    void zeitpunktLesen();
    void standZumZeitpunkt_data();
    void standZumZeitpunkt();
    void keinStand_data();
    void keinStand();
    void exportDerBytesWieDerDatei_data();
    void exportDerBytesWieDerDatei();
};

void HistoryTest::verlaufZeit_data()
{
    QTest::addColumn<QTimeZone>("zone");
    QTest::addColumn<qint64>("zeitMs");
    QTest::addColumn<QString>("erwartet");

    // The 999 ms are dropped, not rounded up to second 6.
    QTest::newRow("winter") << Berlin << um(25, 13, 4, 5, 999) << u"2026-12-25T13:04:05+01:00"_qs;
    const qint64 sommer = QDateTime(QDate(2026, 7, 1), QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    QTest::newRow("sommerzeit") << Berlin << sommer << u"2026-07-01T14:00:00+02:00"_qs;
    QTest::newRow("utc mit versatz, nicht Z") << QTimeZone::utc() << sommer << u"2026-07-01T12:00:00+00:00"_qs;
    QTest::newRow("westlich") << QTimeZone("America/St_Johns") << sommer << u"2026-07-01T09:30:00-02:30"_qs;
    // One millisecond before 1970 belongs to the second 23:59:59 of the day before; cutting
    // towards zero would show 1970-01-01T00:00:00.
    QTest::newRow("vor 1970") << QTimeZone::utc() << qint64(-1) << u"1969-12-31T23:59:59+00:00"_qs;
}

void HistoryTest::verlaufZeit()
{
    QFETCH(QTimeZone, zone);
    QFETCH(qint64, zeitMs);
    // The qualifier is needed: without it the name would find this test method, not the function
    // under test.
    QTEST(selvar::verlaufZeit(zeitMs, zone), "erwartet");
}

// The history's own formatting of a moment against Qt's, over four
// centuries, moments before 1970 and zones of half hours and of seconds;
// each zone's moments asked of one Verlaufszeit, far apart, back and forth,
// and each quarter of an hour, and a millisecond before, through days its
// clocks change.
void HistoryTest::verlaufZeitWieQt()
{
    const auto wieQt = [](std::int64_t zeitMs, const QTimeZone &zone) {
        const QDateTime zeit = QDateTime::fromMSecsSinceEpoch(zeitMs, zone);
        const int versatz = std::abs(zeit.offsetFromUtc()) / 60;
        return zeit.toString(u"yyyy-MM-dd'T'HH:mm:ss"_qs) + (zeit.offsetFromUtc() < 0 ? u'-' : u'+')
             + QStringLiteral("%1:%2")
                   .arg(versatz / 60, 2, 10, QLatin1Char('0'))
                   .arg(versatz % 60, 2, 10, QLatin1Char('0'));
    };
    std::vector<std::int64_t> momente;
    for (std::int64_t ms = -11'000'000'000'000; ms < 7'000'000'000'000; ms += 987'654'321'987)
        momente.insert(momente.end(), {ms, ms + 999, ms - 1});
    constexpr std::int64_t Viertelstunde = 15 * 60 * 1000;
    for (const QDate tag : {QDate(2026, 3, 28), QDate(2026, 10, 24), QDate(1980, 4, 5), QDate(2100, 10, 30)}) {
        const std::int64_t ab = QDateTime(tag, QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
        for (std::int64_t viertel = 0; viertel < 3 * 96; ++viertel)
            momente.insert(momente.end(), {ab + viertel * Viertelstunde - 1, ab + viertel * Viertelstunde});
    }
    momente.insert(momente.end(), momente.rbegin(), momente.rend());
    for (const QByteArray &name :
         {QByteArray("Europe/Berlin"), QByteArray("Asia/Kolkata"), QByteArray("America/St_Johns"), QByteArray("UTC")}) {
        const QTimeZone zone(name);
        QVERIFY(zone.isValid());
        Verlaufszeit zeit(zone);
        for (const std::int64_t zeitMs : momente) {
            QByteArray text("davor");
            zeit.anhaengen(text, zeitMs);
            QCOMPARE(QString::fromLatin1(text.sliced(5)), wieQt(zeitMs, zone));
            QCOMPARE(selvar::verlaufZeit(zeitMs, zone), wieQt(zeitMs, zone));
        }
    }
}

void HistoryTest::verlaufZeile_data()
{
    QTest::addColumn<Eintrag>("eintrag");
    QTest::addColumn<QString>("erwartet");

    const std::int64_t zeit = um(25, 13, 4, 5);
    const auto eintrag = [&](Aenderungsart art, const QByteArray &alt, const QByteArray &neu) {
        return Eintrag{12, zeit, 7, art, 0, 0, alt, neu};
    };
    const QString anfang = u"12;2026-12-25T13:04:05+01:00;7;"_qs;
    QTest::newRow("geaendert") << eintrag(Aenderungsart::Geaendert, A, B)
                               << anfang
                                      + u"geändert;03.01.2024;04.01.2024;1234,50;-89,99;Honorar;\"Papier; Toner\""_qs;
    QTest::newRow("formeln geschuetzt, betraege mit vorzeichen nicht")
        << eintrag(Aenderungsart::Angefuegt, {}, rohSatz("-1.1.24", -1, "@x"))
        << anfang + u"angefügt;;'-1.1.24;;-0,0001;;'@x"_qs;
    QTest::newRow("entfernt ohne neue bytes")
        << eintrag(Aenderungsart::AusserhalbEntfernt, D, {})
        << anfang + u"außerhalb entfernt;05.01.2024;;0,00;;\"Notiz \"\"wichtig\"\"\";"_qs;
    // The new-ledger dialog's one blank byte, and parts of a record cut off
    // by another program: as far as they reach, the amount only when whole.
    QTest::newRow("ein blank") << eintrag(Aenderungsart::Ausgangsstand, {}, " ") << anfang + u"Ausgangsstand;;;;;;"_qs;
    QTest::newRow("teil im datum") << eintrag(Aenderungsart::AusserhalbGeaendert, A, A.first(5))
                                   << anfang + u"außerhalb geändert;03.01.2024;03.01;1234,50;;Honorar;"_qs;
    QTest::newRow("teil im betrag") << eintrag(Aenderungsart::AusserhalbGeaendert, A.first(17), A.first(18))
                                    << anfang + u"außerhalb geändert;03.01.2024;03.01.2024;;1234,50;;"_qs;
    QTest::newRow("teil in der beschreibung") << eintrag(Aenderungsart::AusserhalbAngefuegt, {}, B.first(23))
                                              << anfang + u"außerhalb angefügt;;04.01.2024;;-89,99;;Papie"_qs;
    QTest::newRow("windows-1252") << eintrag(Aenderungsart::Geaendert, rohSatz("", 0, "M\xfcller \x80"), {})
                                  << anfang + u"geändert;;;0,00;;Müller €;"_qs;
    // A day's close: no record, the day, the balance and the amount counted.
    const auto abschluss = [&](std::optional<Geld> gezaehlt) {
        const Tagesabschluss a{QDate(2026, 12, 24), 3, Geld::ausZehntausendsteln(-123400), gezaehlt,
                               QByteArray(32, 'h')};
        return Eintrag{12, zeit, 0, Aenderungsart::Abschluss, 0, 3 * SatzLaenge, {}, abschlussKodieren(a)};
    };
    const QString abschlussAnfang = u"12;2026-12-25T13:04:05+01:00;;Abschluss;;24.12.2026;-12,34;"_qs;
    QTest::newRow("abschluss gezählt") << abschluss(Geld::ausZehntausendsteln(5000)) << abschlussAnfang + u"0,50;;"_qs;
    QTest::newRow("abschluss ohne zählung") << abschluss(std::nullopt) << abschlussAnfang + u";;"_qs;
}

void HistoryTest::verlaufZeile()
{
    QFETCH(Eintrag, eintrag);
    QTEST(selvar::verlaufZeile(eintrag, Berlin), "erwartet");
}

void HistoryTest::ganzeGeschichte_data()
{
    QTest::addColumn<int>("nullen");
    QTest::addColumn<qint64>("loch"); // the file's length with a hole after its bytes; 0: none
    QTest::newRow("bis zum letzten eintrag") << 0 << 0ll;
    // Room the store keeps ahead of its next entries.
    QTest::newRow("nullen danach") << 3 * GroessterSpeicherEintrag << 0ll;
    QTest::newRow("ein loch bis 1 GiB danach") << 0 << (1ll << 30);
}

// A log of every kind of entry, as the user reads it, and the state at its
// end; the ledger is not needed.
void HistoryTest::ganzeGeschichte()
{
    QFETCH(int, nullen);
    QFETCH(qint64, loch);
    const Geschichte g = geschichte();
    const Ablage ablage(g.log + QByteArray(nullen, '\0'), g.staende.last());
    QVERIFY(QFile::remove(ablage.kassenbuch));
    if (loch > 0)
        QVERIFY(QFile::resize(protokollPfad(ablage.kassenbuch), loch));

    const Ablage::Ergebnis ergebnis = ablage.verlauf();

    QCOMPARE(ergebnis.fehler, QString());
    QCOMPARE(ergebnis.hinweise, QStringList());
    QCOMPARE(ergebnis.text, csvText(QStringList{VerlaufKopf} + GeschichteZeilen));
    QCOMPARE(selvar::standZumZeitpunkt(posixDateiSystem(), ablage.ordner.path(), u"K.SLV"_qs, um(31, 0, 0), Berlin),
             g.staende.last());
}

void HistoryTest::kettenbruch_data()
{
    QTest::addColumn<int>("eintrag");
    QTest::addColumn<int>("stelle"); // in the entry; negative: from its end
    QTest::addColumn<int>("zeilen");
    QTest::addColumn<QString>("meldung");

    // Entry 3 is a change and carries two records, the old one first; skipping the head and one
    // record lands in the new amount. Entries 1 and 2 are still listed.
    QTest::newRow("betrag in eintrag 3") << 3 << EintragKopfLaenge + SatzLaenge + BetragAb << 2
                                         << u"ab Eintrag 3 beschädigt"_qs;
    // The number follows the four bytes of the length.
    QTest::newRow("laufende nummer") << 4 << 4 << 3 << u"ab Eintrag 4 beschädigt"_qs;
    // The last byte of the entry is part of its sum. Nothing is listed but the heading line.
    QTest::newRow("summe der ersten") << 1 << -1 << 0 << u"ab Eintrag 1 beschädigt"_qs;
    // Entry 6 fails: entry 5 of its write is dropped with it.
    QTest::newRow("zweiter des schreibvorgangs") << 6 << 30 << 4 << u"ab Eintrag 6 beschädigt"_qs;
    // Entry 0 stands for the header of the log.
    QTest::newRow("kopf") << 0 << 9 << 0 << u"sein Kopf stimmt nicht"_qs;
}

// The lines before the break are written, then the error names the entry.
void HistoryTest::kettenbruch()
{
    QFETCH(int, eintrag);
    QFETCH(int, stelle);
    QFETCH(int, zeilen);
    Geschichte g = geschichte();
    const auto [ab, laenge] = eintrag == 0 ? std::pair<qsizetype, qsizetype>{0, ProtokollKopfLaenge}
                                           : eintragStelle(g.log, eintrag);
    // Flipping one bit changes the byte whatever its value. A negative position counts from the
    // end of the entry, so -1 is its last byte.
    g.log[ab + (stelle < 0 ? laenge + stelle : stelle)] ^= 0x01;
    const Ablage ablage(g.log, g.staende.last());

    const Ablage::Ergebnis ergebnis = ablage.verlauf();

    QCOMPARE(ergebnis.text, csvText(QStringList{VerlaufKopf} + GeschichteZeilen.first(zeilen)));
    QVERIFY2(ergebnis.fehler.contains(u"„K.SLV.protokoll“"), qPrintable(ergebnis.fehler));
    QFETCH(QString, meldung);
    QVERIFY2(ergebnis.fehler.contains(meldung), qPrintable(ergebnis.fehler));
}

void HistoryTest::abgerissen_data()
{
    QTest::addColumn<int>("abschneiden");       // bytes cut off the log's end
    QTest::addColumn<int>("verfaelschen");      // a byte changed that far from the end, 0: none
    QTest::addColumn<bool>("kassenbuchVorher"); // the ledger holds the state before the last write
    QTest::addColumn<int>("zeilen");
    QTest::addColumn<bool>("gebrochen");

    // Cuts into entry 7, the only one of the last write, so six lines remain.
    QTest::newRow("letzter eintrag halb") << 500 << 0 << true << 6 << false;
    // Entry 7 has 48 + 1018 + 32 = 1098 bytes. Cutting 1070 leaves 28, not even its whole head.
    QTest::newRow("nur sein kopf") << 1018 + 32 + 20 << 0 << true << 6 << false;
    // The outside write of entries 5 and 6 without its last entry.
    QTest::newRow("schreibvorgang ohne seinen letzten") << 2 * (48 + 1018 + 32) << 0 << true << 4 << false;
    // Its length whole, its hash wrong: torn only where the ledger never got it.
    QTest::newRow("ganze laenge, falsche summe, kassenbuch davor") << 0 << 40 << true << 6 << false;
    // The same damage as in the row before, but the ledger already holds the result of the last
    // write. The write was thus finished, and the wrong sum is a break.
    QTest::newRow("ganze laenge, falsche summe, kassenbuch danach") << 0 << 40 << false << 6 << true;
}

// A write cut short at the end of the log is no break: exit without error,
// its entries not listed, and a note that says so.
void HistoryTest::abgerissen()
{
    QFETCH(int, abschneiden);
    QFETCH(int, verfaelschen);
    QFETCH(bool, kassenbuchVorher);
    QFETCH(int, zeilen);
    QFETCH(bool, gebrochen);
    Geschichte g = geschichte();
    // Cut before changing a byte, since the position of the change counts from the end that is
    // left. With 40 it falls 8 bytes before the closing 32 bytes of the sum, inside the record.
    g.log.chop(abschneiden);
    if (verfaelschen)
        g.log[g.log.size() - verfaelschen] ^= 0x01;
    const Ablage ablage(g.log, kassenbuchVorher ? g.staende[3] : g.staende[4]);

    const Ablage::Ergebnis ergebnis = ablage.verlauf();

    QCOMPARE(ergebnis.text, csvText(QStringList{VerlaufKopf} + GeschichteZeilen.first(zeilen)));
    QCOMPARE(!ergebnis.fehler.isEmpty(), gebrochen);
    // A run ends with either the note or the error, not with both.
    QCOMPARE(ergebnis.hinweise.size(), gebrochen ? 0 : 1);
    if (!gebrochen)
        QVERIFY2(ergebnis.hinweise.first().contains(u"Schreibvorgang, der nicht fertig wurde"),
                 qPrintable(ergebnis.hinweise.first()));
    else
        QVERIFY2(ergebnis.fehler.contains(u"ab Eintrag 7"), qPrintable(ergebnis.fehler));
}

void HistoryTest::nichtZuLesen_data()
{
    QTest::addColumn<QString>("art");
    QTest::addColumn<QString>("meldung");

    // No branch of the test creates anything for this kind, so the path of the log stays empty.
    QTest::newRow("fehlt") << u"fehlt"_qs << u"Zu „K.SLV“ gibt es kein Änderungsprotokoll: „K.SLV.protokoll“ fehlt."_qs;
    QTest::newRow("ordner") << u"ordner"_qs << u"„K.SLV.protokoll“ konnte nicht geöffnet werden: keine gewöhnliche"_qs;
    QTest::newRow("fifo") << u"fifo"_qs << u"„K.SLV.protokoll“ konnte nicht geöffnet werden: keine gewöhnliche"_qs;
    QTest::newRow("fremde datei") << u"fremd"_qs << u"„K.SLV.protokoll“ ist kein Änderungsprotokoll von Selvar."_qs;
    QTest::newRow("ein kassenbuch") << u"kassenbuch"_qs << u"ist kein Änderungsprotokoll von Selvar"_qs;
}

// Refused before anything is written, for the history and for a state; a
// FIFO without a writer does not hold the reader up.
void HistoryTest::nichtZuLesen()
{
    QFETCH(QString, art);
    QFETCH(QString, meldung);
    QTemporaryDir ordner;
    QVERIFY(dateiSchreiben(ordner.filePath(u"K.SLV"_qs), A));
    const QString log = ordner.filePath(u"K.SLV.protokoll"_qs);
    if (art == u"ordner")
        QVERIFY(QDir().mkdir(log));
    if (art == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
    if (art == u"fremd")
        QVERIFY(dateiSchreiben(log, "SLVJRNL2 und mehr"));
    if (art == u"kassenbuch")
        QVERIFY(dateiSchreiben(log, A));
    Gesammelt csv;

    // Both readers meet the same obstacle and must give the same message. QFAIL leaves the test at
    // once if one of them returns without an error.
    for (const auto &lesen : std::initializer_list<std::function<void()>>{
             [&] { verlaufSchreiben(posixDateiSystem(), ordner.path(), u"K.SLV"_qs, Berlin, csv.ausgabe()); },
             [&] {
                 selvar::standZumZeitpunkt(posixDateiSystem(), ordner.path(), u"K.SLV"_qs, um(31, 0, 0), Berlin);
             }}) {
        try {
            lesen();
            QFAIL("no Fehler");
        } catch (const Fehler &fehler) {
            QVERIFY2(fehler.meldung().contains(meldung), qPrintable(fehler.meldung()));
        }
    }
    // Not even the heading line may have been written.
    QCOMPARE(csv.text, QByteArray());
}

// A ledger reached through a symbolic link has its log beside the file itself.
void HistoryTest::nebenDerEchtenDatei()
{
    const Geschichte g = geschichte();
    const Ablage ablage(g.log, g.staende.last());
    const QString verweis = ablage.ordner.filePath(u"VERWEIS.SLV"_qs);
    // There is no VERWEIS.SLV.protokoll, so the log is found only by following the link to K.SLV.
    QVERIFY(QFile::link(ablage.kassenbuch, verweis));
    Gesammelt csv;

    verlaufSchreiben(posixDateiSystem(), ablage.ordner.path(), u"VERWEIS.SLV"_qs, Berlin, csv.ausgabe());

    QCOMPARE(csv.text, csvText(QStringList{VerlaufKopf} + GeschichteZeilen));
    QCOMPARE(
        selvar::standZumZeitpunkt(posixDateiSystem(), ablage.ordner.path(), u"VERWEIS.SLV"_qs, um(1, 9, 0), Berlin),
        g.staende[0]);
}

// A log that cannot be read past its first block: the lines of the entries
// read before, then the error, naming the log.
void HistoryTest::lesefehlerImProtokoll()
{
    std::vector<std::vector<Eintrag>> vorgaenge{zur(um(1, 9, 0), ausgangsstand(A))};
    QByteArray stand = A;
    constexpr int Speicherungen = 2100;
    for (int i = 0; i < Speicherungen; ++i) {
        const QByteArray neu = i % 2 == 0 ? A2 : A;
        vorgaenge.push_back(zur(um(2, 9, 0) + i, {gespeichert(stand, 1, neu)}));
        stand = neu;
    }
    const QByteArray log = protokoll(vorgaenge);
    QCOMPARE_GT(log.size(), ProtokollBlockLaenge + 1000);
    const Ablage ablage(log, stand);
    StoerendesDateiSystem system;
    system.lesenScheitertAb(off_t(ProtokollBlockLaenge) + 1000, StoerendesDateiSystem::Ziel::Protokoll);
    Gesammelt csv;

    try {
        verlaufSchreiben(system, ablage.ordner.path(), u"K.SLV"_qs, Berlin, csv.ausgabe());
        QFAIL("no DateiFehler");
    } catch (const DateiFehler &fehler) {
        QVERIFY2(nenntDatei(fehler, u"K.SLV.protokoll"_qs), qPrintable(fehler.meldung()));
        QCOMPARE(fehler.grund(), systemGrund(EIO));
    }
    const qsizetype gespeicherte = csv.text.count(u";geändert;"_qs.toUtf8());
    QCOMPARE_GT(gespeicherte, Speicherungen / 2);
    QCOMPARE_LT(gespeicherte, Speicherungen);
}

void HistoryTest::kennungInDerMitte_data()
{
    QTest::addColumn<bool>("eigene");
    QTest::newRow("die des kassenbuchs") << true;
    QTest::newRow("die einer anderen datei im ordner") << false;
}

// A long log that recorded an identity only far from its first and its last
// bytes, where a quick look does not find it: the history of a log that
// follows another file of the folder is refused before anything is written.
void HistoryTest::kennungInDerMitte()
{
    QFETCH(bool, eigene);
    std::vector<std::vector<Eintrag>> vorgaenge{zur(um(1, 9, 0), ausgangsstand(A))};
    QByteArray stand = A;
    for (int i = 0; i < 2000; ++i) {
        const QByteArray neu = i % 2 == 0 ? A2 : A;
        vorgaenge.push_back(zur(um(2, 9, 0) + i, {gespeichert(stand, 1, neu)}));
        stand = neu;
    }
    QByteArray log = protokoll(vorgaenge);
    const Ablage ablage(log, stand);
    const QString andere = ablage.ordner.filePath(u"2026.SLV"_qs);
    QVERIFY(dateiSchreiben(andere, stand));
    // A write of the identity alone after entry 1000, as a first store writes one.
    const qsizetype nach = eintragStelle(log, 1001).first;
    QVERIFY(nach > 1 << 20 && log.size() - nach > 1 << 20);
    log.insert(nach, QByteArray(qsizetype(schreibkopfStelle(nach) - nach), '\0')
                         + schreibkopf({}, 0, dateiKennung(eigene ? ablage.kassenbuch : andere)));
    QVERIFY(dateiSchreiben(protokollPfad(ablage.kassenbuch), log));

    const Ablage::Ergebnis ergebnis = ablage.verlauf();

    QCOMPARE(ergebnis.text.count(u";geändert;"_qs.toUtf8()), eigene ? 2000 : 0);
    QCOMPARE(ergebnis.text.isEmpty(), !eigene);
    QCOMPARE(ergebnis.fehler.contains(u"hat noch kein eigenes Änderungsprotokoll"), !eigene);
}

// A history of several megabytes, handed on in pieces: the lines of every
// entry in order, each as verlaufZeile gives it alone.
void HistoryTest::langeGeschichte()
{
    const QByteArray lang = rohSatz("07.01.2024", -12345, QByteArray(BeschreibungBreite - 1, 'x') + '"');
    std::vector<std::vector<Eintrag>> vorgaenge{zur(um(1, 9, 0), ausgangsstand(A + lang))};
    QByteArray stand = A + lang;
    for (int i = 0; i < 2000; ++i) {
        const QByteArray neu = i % 2 == 0 ? A2 : lang;
        vorgaenge.push_back(zur(um(2, 9, 0) + std::int64_t(i) * 3'600'000, {gespeichert(stand, 2, neu)}));
        stand = A + neu;
    }
    const QByteArray log = protokoll(vorgaenge);
    const Ablage ablage(log, stand);
    QStringList zeilen{VerlaufKopf};
    protokollLesen(log, [&](const Eintrag &e) { zeilen.append(selvar::verlaufZeile(e, Berlin)); });

    const Ablage::Ergebnis ergebnis = ablage.verlauf();

    QCOMPARE(ergebnis.fehler, QString());
    QCOMPARE_GT(ergebnis.text.size(), 2 << 20);
    QCOMPARE(ergebnis.text, csvText(zeilen));
}

void HistoryTest::zeitpunktLesen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("erwartet"); // invalid: no moment

    const auto ortszeit = [](QDate datum, QTime zeit) { return QDateTime(datum, zeit, Berlin); };
    const QDateTime keiner;
    QTest::newRow("tag: sein ende") << u"2026-12-24"_qs << ortszeit({2026, 12, 24}, {23, 59, 59, 999});
    QTest::newRow("minute: ihr ende") << u"2026-12-24T18:30"_qs << ortszeit({2026, 12, 24}, {18, 30, 59, 999});
    QTest::newRow("sekunde: ihr ende") << u"2026-12-24T18:30:15"_qs << ortszeit({2026, 12, 24}, {18, 30, 15, 999});
    QTest::newRow("sommerzeit") << u"2026-07-01T12:00"_qs << ortszeit({2026, 7, 1}, {12, 0, 59, 999});
    QTest::newRow("schalttag") << u"2028-02-29"_qs << ortszeit({2028, 2, 29}, {23, 59, 59, 999});
    QTest::newRow("kein schalttag") << u"2026-02-29"_qs << keiner;
    QTest::newRow("monat 13") << u"2026-13-01"_qs << keiner;
    QTest::newRow("stunde 24") << u"2026-12-24T24:00"_qs << keiner;
    QTest::newRow("sekunde 60") << u"2026-12-24T18:30:60"_qs << keiner;
    QTest::newRow("uebersprungene stunde") << u"2026-03-29T02:30"_qs << keiner;
    // The clocks show 02:00 to 02:59 at +02:00, then again at +01:00.
    const auto utc = [](int tag, QTime zeit) { return QDateTime(QDate(2026, 10, tag), zeit, QTimeZone::utc()); };
    QTest::newRow("vor der doppelten stunde") << u"2026-10-25T01:59"_qs << utc(24, {23, 59, 59, 999});
    QTest::newRow("doppelte stunde: die erste") << u"2026-10-25T02:30"_qs << utc(25, {0, 30, 59, 999});
    QTest::newRow("doppelte stunde: sekunde") << u"2026-10-25T02:30:15"_qs << utc(25, {0, 30, 15, 999});
    QTest::newRow("doppelte stunde: ihr ende") << u"2026-10-25T02:59:59"_qs << utc(25, {0, 59, 59, 999});
    QTest::newRow("nach der doppelten stunde") << u"2026-10-25T03:00"_qs << utc(25, {2, 0, 59, 999});
    QTest::newRow("versatz: die erste") << u"2026-10-25T02:30:15+02:00"_qs << utc(25, {0, 30, 15, 999});
    QTest::newRow("versatz: die zweite") << u"2026-10-25T02:30:15+01:00"_qs << utc(25, {1, 30, 15, 999});
    QTest::newRow("versatz westlich") << u"2026-10-24T19:30-05:00"_qs << utc(25, {0, 30, 59, 999});
    QTest::newRow("versatz Z") << u"2026-10-25T00:30:15Z"_qs << utc(25, {0, 30, 15, 999});
    QTest::newRow("versatz westlich, halbe stunde") << u"2026-10-24T22:00-02:30"_qs << utc(25, {0, 30, 59, 999});
    QTest::newRow("versatz in der uebersprungenen stunde")
        << u"2026-03-29T02:30+01:00"_qs << QDateTime(QDate(2026, 3, 29), QTime(1, 30, 59, 999), QTimeZone::utc());
    QTest::newRow("versatz ohne minuten") << u"2026-10-25T02:30+01"_qs << keiner;
    QTest::newRow("versatz ohne doppelpunkt") << u"2026-10-25T02:30+0100"_qs << keiner;
    QTest::newRow("versatz minute 60") << u"2026-10-25T02:30+01:60"_qs << keiner;
    QTest::newRow("versatz ueber 14 stunden") << u"2026-10-25T02:30+14:30"_qs << keiner;
    QTest::newRow("versatz eines tages") << u"2026-10-25+01:00"_qs << keiner;
    QTest::newRow("deutsches datum") << u"24.12.2026"_qs << keiner;
    QTest::newRow("einstellig") << u"2026-1-2"_qs << keiner;
    QTest::newRow("ohne minuten") << u"2026-12-24T18"_qs << keiner;
    QTest::newRow("blank statt T") << u"2026-12-24 18:30"_qs << keiner;
    QTest::newRow("mit zonenname") << u"2026-12-24T18:30 CET"_qs << keiner;
    QTest::newRow("mit millisekunden") << u"2026-12-24T18:30:15.5"_qs << keiner;
    QTest::newRow("andere ziffern") << u"\u0662026-12-24"_qs << keiner;
    QTest::newRow("leer") << QString() << keiner;
}

void HistoryTest::zeitpunktLesen()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, erwartet);
    const std::optional<std::int64_t> zeitpunkt = selvar::zeitpunktLesen(text, Berlin);
    // Whether there is a moment is compared first; the value is looked at only where there is one.
    QCOMPARE(zeitpunkt.has_value(), erwartet.isValid());
    if (zeitpunkt)
        QCOMPARE(*zeitpunkt, erwartet.toMSecsSinceEpoch());
}

void HistoryTest::standZumZeitpunkt_data()
{
    QTest::addColumn<qint64>("bisMs");
    QTest::addColumn<int>("stand"); // in Geschichte::staende

    QTest::newRow("beginn") << um(1, 9, 0) << 0;
    // With the next row this fixes the boundary: a write at exactly the moment asked for counts,
    // one a millisecond later does not.
    QTest::newRow("kurz vor der ersten speicherung") << um(24, 18, 30, 15, 499) << 0;
    QTest::newRow("die erste speicherung") << um(24, 18, 30, 15, 500) << 1;
    QTest::newRow("vor dem anfuegen") << um(25, 13, 4, 4, 999) << 1;
    QTest::newRow("nach dem anfuegen") << um(25, 13, 4, 5) << 2;
    QTest::newRow("vor der aenderung von aussen") << um(26, 7, 59, 59, 999) << 2;
    // Entries 5 and 6 share this time and take effect together: record 1 changed and record 4
    // present.
    QTest::newRow("nach der aenderung von aussen") << um(26, 8, 0) << 3;
    QTest::newRow("nach dem entfernen") << um(27, 8, 0) << 4;
    QTest::newRow("lange danach") << um(31, 23, 59) << 4;
}

// Later changes undone, later records absent, changes found outside undone
// as well: the ledger as it stood, whatever the ledger holds now.
void HistoryTest::standZumZeitpunkt()
{
    QFETCH(qint64, bisMs);
    QFETCH(int, stand);
    const Geschichte g = geschichte();
    // The ledger holds B alone, which is none of the states, so a result taken from it would not
    // match.
    const Ablage ablage(g.log, B);

    QCOMPARE(selvar::standZumZeitpunkt(posixDateiSystem(), ablage.ordner.path(), u"K.SLV"_qs, bisMs, Berlin),
             g.staende[stand]);
}

void HistoryTest::keinStand_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<qint64>("bisMs");
    QTest::addColumn<QString>("meldung");

    const Geschichte g = geschichte();
    // One millisecond before the first entry. The message names the time of that entry, the
    // earliest that can be asked for.
    QTest::newRow("vor dem beginn") << g.log << um(1, 8, 59, 59, 999)
                                    << u"Der erste Eintrag des Änderungsprotokolls „K.SLV.protokoll“ ist von "
                                       "2026-12-01T09:00:00+01:00"_qs;
    QTest::newRow("ohne eintrag") << protokollKopf() << um(31, 0, 0) << u"enthält noch keine Änderung"_qs;
    // A break after the moment asked for breaks the state as well.
    QByteArray gebrochen = g.log;
    // Damages the sum of entry 7. The bytes added after it set this apart from a write cut short
    // at the end of the log, which is no break. The moment asked for needs only entries 1 and 2,
    // yet no state is given.
    gebrochen[gebrochen.size() - 1] ^= 0x01;
    gebrochen += "mehr";
    QTest::newRow("gebrochen") << gebrochen << um(1, 9, 0) << u"ab Eintrag 7 beschädigt"_qs;
}

void HistoryTest::keinStand()
{
    QFETCH(QByteArray, log);
    QFETCH(qint64, bisMs);
    QFETCH(QString, meldung);
    const Ablage ablage(log, {});
    try {
        selvar::standZumZeitpunkt(posixDateiSystem(), ablage.ordner.path(), u"K.SLV"_qs, bisMs, Berlin);
        QFAIL("no Fehler");
    } catch (const Fehler &fehler) {
        QVERIFY2(fehler.meldung().contains(meldung), qPrintable(fehler.meldung()));
    }
}

void HistoryTest::exportDerBytesWieDerDatei_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("leer") << QByteArray();
    QTest::newRow("ein blank") << QByteArray(" ");
    QTest::newRow("saetze") << A + B + C + D;
    // Two whole records and the first 500 bytes of a third.
    QTest::newRow("mit einem teil am ende") << A + B + C.first(500);
}

// A state in memory is written exactly as a ledger file of those bytes.
void HistoryTest::exportDerBytesWieDerDatei()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(u"K.SLV"_qs);
    QVERIFY(dateiSchreiben(pfad, bytes));
    Gesammelt csvDatei, csvBytes, journalDatei, journalBytes;

    csvSchreiben(posixDateiSystem(), ordner.path(), pfad, csvDatei.ausgabe());
    csvSchreiben(Kassenbuchbytes(bytes), csvBytes.ausgabe());
    const int ohneDatum = journalSchreiben(posixDateiSystem(), ordner.path(), pfad, journalDatei.ausgabe());
    // The number returned must agree as well as the text.
    QCOMPARE(journalSchreiben(Kassenbuchbytes(bytes), journalBytes.ausgabe()), ohneDatum);

    QCOMPARE(csvBytes.text, csvDatei.text);
    QCOMPARE(journalBytes.text, journalDatei.text);
}

// Runs without a display, as nothing here needs more than Qt's core.
QTEST_GUILESS_MAIN(HistoryTest)
#include "history_test.moc"
