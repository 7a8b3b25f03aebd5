// The year's figures as plain values, the report's texts and the page flow.

#include "ledger/day_balances.h"
#include "report/page_flow.h"
#include "report/report_format.h"
#include "report/year_figures.h"
#include "tests/support/records.h"

#include <QTest>
#include <limits>

using namespace selvar;

namespace {

// Checks the sums, balances and order a year's report draws from ledger records, then the wording
// of its amounts and dates and the way blocks are spread over pages. Records with literal dates
// and amounts in ten-thousandths go through sammeln(), which hands back the finished Jahreszahlen
// to compare with results worked out by hand. Expected money is written through euro(), expected
// order as a string of record numbers from nummern(). The page flow is judged by the positions it
// returns and by a log its callbacks write, so that the order of painting counts too. The test
// class holds no fields; each test builds its own data.
Geld euro(double betrag)
{
    // Rounds instead of truncating, because a product such as 89.99 times the unit may land just
    // below the whole number in binary and would lose a ten-thousandth. The same rounding absorbs
    // the error of expected values summed as doubles, as in euro(75 + 1234.5 - 89.99).
    return Geld::ausZehntausendsteln(std::llround(betrag * Geld::ProEinheit));
}

// Runs a whole collection: the records go in by number, and abschliessen() is called once after
// the last. An exception from either step reaches the caller, which the overflow test relies on.
Jahreszahlen sammeln(int jahr, const QList<Datensatz> &saetze)
{
    JahresSammler sammler(jahr);
    // Record numbers start at 1 while the list starts at 0, so the first entry of a test's list is
    // record 1 in the expected strings.
    for (qsizetype i = 0; i < saetze.size(); ++i)
        sammler.aufnehmen(SatzNr(i + 1), saetze[i]);
    return sammler.abschliessen();
}

// Joins the record numbers with blanks, so that a single comparison checks which records are there
// and in which order, and a failure prints both sequences.
QString nummern(const std::vector<Berichtssatz> &saetze)
{
    QStringList liste;
    for (const Berichtssatz &satz : saetze)
        liste.append(QString::number(satz.nummer));
    return liste.join(u' ');
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot whose name ends in _data is not a test itself but fills the rows for the slot of the same
// name without the suffix.
class FiguresTest : public QObject {
    Q_OBJECT
private slots:
    void monateUndKassenbestand();
    void reihenfolgeNachDatumUndNummer();
    void laufenderBestand();
    void gueltigesDatum_data();
    void gueltigesDatum();
    void ersteZeile_data();
    void ersteZeile();
    void ueberlauf();
    void betraege_data();
    void betraege();
    void berichtsjahr_data();
    void berichtsjahr();
    void erstelltText();
    void seitenflussWiederholtDenKopf();
    void seitenflussMitFuss();
};

void FiguresTest::monateUndKassenbestand()
{
    const Jahreszahlen z = sammeln(2024, {
                                             datensatz(u"31.12.2023"_qs, 1000000, u"Vorjahr"_qs),
                                             datensatz(u"15.06.2022"_qs, -250000, u"Vorvorjahr"_qs),
                                             datensatz(u"03.01.2024"_qs, 12345000, u"Honorar"_qs),
                                             datensatz(u"20.01.2024"_qs, -899900, u"Papier"_qs),
                                             datensatz(u"1.3.2024"_qs, 123456, u"Zinsen"_qs),
                                             datensatz(u"31.12.2024"_qs, -5000000, u"Miete"_qs),
                                             datensatz(u"01.01.2025"_qs, 77770000, u"Folgejahr"_qs),
                                             datensatz(u"31.02.2024"_qs, 30000, u"kein Datum"_qs),
                                             datensatz(u"10.05.2024"_qs, 0, u"Notiz"_qs),
                                         });

    // Summen takes income, expenses and the number of records. Expenses are a positive magnitude:
    // the record of -250000 appears as euro(25), and 100 - 25 gives the 75 carried forward.
    QCOMPARE(z.frueher, (Summen{euro(100), euro(25), 2}));
    QCOMPARE(z.vortrag(), euro(75));
    QCOMPARE(z.spaeter, (Summen{euro(7777), Geld(), 1}));
    QCOMPARE(z.ohneDatumSumme, (Summen{euro(3), Geld(), 1}));

    QCOMPARE(z.monate[0].summen, (Summen{euro(1234.5), euro(89.99), 2}));
    QCOMPARE(z.monate[0].bestand, euro(75 + 1234.5 - 89.99));
    // February has no records: its sums stay zero, yet its balance must be January's 1219.51 and
    // not zero.
    QCOMPARE(z.monate[1].summen, Summen{});
    QCOMPARE(z.monate[1].bestand, z.monate[0].bestand);
    QCOMPARE(z.monate[2].summen, (Summen{euro(12.3456), Geld(), 1}));
    QCOMPARE(z.monate[4].summen, (Summen{Geld(), Geld(), 1})); // amount 0: counted, no sum
    QCOMPARE(z.monate[11].summen, (Summen{Geld(), euro(500), 1}));
    QCOMPARE(z.endbestand(), euro(75 + 1234.5 - 89.99 + 12.3456 - 500));

    // The year takes records 3, 4, 5, 6 and 9: income 1234.5 + 12.3456, expenses 89.99 + 500. The
    // note of amount 0 adds nothing to the sums but makes the count 5.
    QCOMPARE(z.jahresSumme, (Summen{euro(1246.8456), euro(589.99), 5}));
    QCOMPARE(z.endbestand(), z.vortrag() + z.jahresSumme.saldo());
    // The parts add up to what the evaluation sums over the whole ledger.
    QCOMPARE(z.gesamt, (Summen{euro(100 + 1246.8456 + 7777 + 3), euro(25 + 589.99), 9}));
    // Record 9 of 10 May stands before record 6 of 31 December although it was taken in later.
    // Earlier and later years are missing from this list, and record 8 is only in the one without
    // a date.
    QCOMPARE(nummern(z.saetze), u"3 4 5 9 6"_qs);
    QCOMPARE(nummern(z.ohneDatum), u"8"_qs);
    // The unreadable date is kept as it was written, so the report can show it.
    QCOMPARE(z.datumText(z.ohneDatum.front()), u"31.02.2024"_qs);
}

void FiguresTest::reihenfolgeNachDatumUndNummer()
{
    const Jahreszahlen z = sammeln(2024, {
                                             datensatz(u"05.03.2024"_qs, 100, u"a"_qs),
                                             datensatz(u"01.01.2024"_qs, 100, u"b"_qs),
                                             datensatz(u"05.03.2024"_qs, 100, u"c"_qs),
                                             datensatz(u"kein"_qs, 100, u"d"_qs),
                                             datensatz(u"1.1.2024"_qs, 100, u"e"_qs),
                                             datensatz(u"04.03.2024"_qs, 100, u"f"_qs),
                                             datensatz(u""_qs, 100, u"g"_qs),
                                             datensatz(u"05.03.2024"_qs, 100, u"h"_qs),
                                         });
    // Records 2 and 5 fall on the same day although one is written 01.01.2024 and the other
    // 1.1.2024, so the order must come from the parsed date and not from the text. Within a day
    // the lower number goes first.
    QCOMPARE(nummern(z.saetze), u"2 5 6 1 3 8"_qs);
    QCOMPARE(nummern(z.ohneDatum), u"4 7"_qs);
}

// The balance after each record, from the earlier years on, by date and by
// number within a day; a day below zero at its end marks all its records,
// as the checks' balances by day judge it.
void FiguresTest::laufenderBestand()
{
    // The undated record and the one of 2025 carry -999 each, so that either of them slipping into
    // the running balance would show at once.
    const QList<Datensatz> saetze = {
        datensatz(u"30.12.2023"_qs, 100000, u"Vorjahr"_qs), datensatz(u"03.01.2024"_qs, -150000, u"a"_qs),
        datensatz(u"02.01.2024"_qs, -50000, u"b"_qs),       datensatz(u"03.01.2024"_qs, 200000, u"c"_qs),
        datensatz(u"kein Datum"_qs, -9990000, u"d"_qs),     datensatz(u"04.01.2024"_qs, -120000, u"e"_qs),
        datensatz(u"04.01.2024"_qs, 10000, u"f"_qs),        datensatz(u"05.01.2025"_qs, -9990000, u"g"_qs),
    };
    const Jahreszahlen z = sammeln(2024, saetze);
    QCOMPARE(nummern(z.saetze), u"3 2 4 6 7"_qs);
    QStringList bestaende;
    QList<bool> imMinus;
    for (const Berichtssatz &satz : z.saetze) {
        bestaende.append(berichtsSumme(satz.bestand));
        imMinus.append(satz.tagImMinus);
    }
    // 02.01 ends at 5, 03.01 dips to -10 and ends at 10, 04.01 dips to -2 and ends at -1.
    QCOMPARE(bestaende, (QStringList{u"5,00 €"_qs, u"-10,00 €"_qs, u"10,00 €"_qs, u"-2,00 €"_qs, u"-1,00 €"_qs}));
    // Record 2 leaves the balance at -10 but is not marked, as its day ends at 10. Both records of
    // 04.01 are marked, as that day ends at -1.
    QCOMPARE(imMinus, (QList<bool>{false, false, false, true, true}));
    QCOMPARE(z.saetze.back().bestand, z.endbestand());

    // The same records, all years and the undated one included, go through the balances by day as
    // a second calculation to hold the running balance against.
    std::vector<Buchung> buchungen;
    for (const Datensatz &satz : saetze)
        buchungen.push_back(satzBuchung(satz));
    const Tagesbestaende tage(buchungen);
    for (std::size_t i = 0; i < z.saetze.size(); ++i) {
        // Only the last record of a day holds that day's closing balance, so earlier ones are
        // passed over: the indices compared are 0, 2 and 4. The size is tested first, as the last
        // record has no successor to read.
        if (i + 1 < z.saetze.size() && z.saetze[i + 1].datum == z.saetze[i].datum)
            continue;
        QCOMPARE(z.saetze[i].bestand, tage.bestandAm(z.saetze[i].datum));
    }
}

void FiguresTest::gueltigesDatum_data()
{
    QTest::addColumn<QString>("datum");
    QTest::addColumn<int>("monat"); // 0: no valid date

    QTest::newRow("tt.mm.jjjj") << u"15.02.2024"_qs << 2;
    QTest::newRow("ohne fuehrende nullen") << u"1.2.2024"_qs << 2;
    // A leading blank and missing zeros are accepted; a two-digit year further down is not, and
    // neither is a day the calendar lacks.
    QTest::newRow("mit leerzeichen davor") << u" 7.12.2024"_qs << 12;
    QTest::newRow("schalttag") << u"29.02.2024"_qs << 2;
    QTest::newRow("leer") << u""_qs << 0;
    QTest::newRow("31. februar") << u"31.02.2024"_qs << 0;
    QTest::newRow("zweistelliges jahr") << u"1.1.24"_qs << 0;
    QTest::newRow("text") << u"Januar"_qs << 0;
    QTest::newRow("bindestriche") << u"2024-01-03"_qs << 0;
    QTest::newRow("monat 13") << u"01.13.2024"_qs << 0;
}

void FiguresTest::gueltigesDatum()
{
    QFETCH(QString, datum);
    QFETCH(int, monat);
    const Jahreszahlen z = sammeln(2024, {datensatz(datum, 10000, u"x"_qs)});
    // The single record must land in exactly one of the two lists, never in both or neither.
    QCOMPARE(int(z.ohneDatum.size()), monat == 0 ? 1 : 0);
    QCOMPARE(int(z.saetze.size()), monat == 0 ? 0 : 1);
    // With monat 0 no month matches, so this also proves that an undated record is counted in none
    // of the twelve.
    for (int m = 1; m <= 12; ++m)
        QCOMPARE(z.monate[std::size_t(m - 1)].summen.saetze, m == monat ? 1 : 0);
    if (monat == 0) {
        // A blank date gives an empty text, other unreadable dates come back unchanged.
        QCOMPARE(z.datumText(z.ohneDatum.front()), datum.trimmed().isEmpty() ? QString() : datum);
        QCOMPARE(z.endbestand(), Geld());
    }
}

void FiguresTest::ersteZeile_data()
{
    QTest::addColumn<QString>("beschreibung");
    QTest::addColumn<QString>("ersteZeile");
    QTest::addColumn<bool>("mehrZeilen");
    QTest::newRow("zwei Zeilen") << u"Honorar\r\nKunde Meier"_qs << u"Honorar"_qs << true;
    QTest::newRow("eine Zeile") << u"Eine Zeile"_qs << u"Eine Zeile"_qs << false;
    QTest::newRow("leer") << u""_qs << QString() << false;
    // An empty first line stays the first line: the text is not taken from the next one, but
    // mehrZeilen tells that more follows.
    QTest::newRow("erst die zweite") << u"\r\nerst die zweite"_qs << QString() << true;
    QTest::newRow("LF und CR allein") << u"LF\nCR\rdritte"_qs << u"LF"_qs << true;
    // Trailing blanks are cut from the first line, and later lines holding nothing but blanks and
    // control characters do not count as more text.
    QTest::newRow("danach nur Leeres") << u"Miete  \r\n \t \r\n\u0001"_qs << u"Miete"_qs << false;
    QTest::newRow("Steuerzeichen in der Zeile") << u"A\tB\u0000C"_qs << u"A B C"_qs << false;
    QTest::newRow("lang") << QString(990, u'x') + u"\r\ny"_qs << QString(990, u'x') << true;
}

void FiguresTest::ersteZeile()
{
    QFETCH(QString, beschreibung);
    QFETCH(QString, ersteZeile);
    QFETCH(bool, mehrZeilen);
    // The same description is given to a dated and an undated record, as these end up in different
    // lists and both must get their first line.
    const Jahreszahlen z = sammeln(2024,
                                   {datensatz(u"01.01.2024"_qs, 1, beschreibung), datensatz(u"x"_qs, 1, beschreibung)});
    // The braced list holds copies of the two records, so ersteZeile() must work from a record's
    // values and not from its place in the list.
    for (const Berichtssatz &satz : {z.saetze.front(), z.ohneDatum.front()}) {
        QCOMPARE(z.ersteZeile(satz), ersteZeile);
        QCOMPARE(satz.mehrZeilen, mehrZeilen);
    }
    // A valid date leaves no text behind; datumText() has something to return only for a date that
    // could not be read.
    QCOMPARE(z.datumText(z.saetze.front()), QString());
    QCOMPARE(z.datumText(z.ohneDatum.front()), u"x"_qs);
}

void FiguresTest::ueberlauf()
{
    const qint64 groesster = std::numeric_limits<qint64>::max();
    // Both amounts fall in January, where the income would be the largest qint64 plus 1. The sum
    // must throw, not wrap round to a negative amount.
    QVERIFY_THROWS_EXCEPTION(UeberlaufFehler, sammeln(2024, {datensatz(u"01.01.2024"_qs, groesster, u""_qs),
                                                             datensatz(u"02.01.2024"_qs, 1, u""_qs)}));
    // Earlier years overflow the running balance of the first month.
    QVERIFY_THROWS_EXCEPTION(UeberlaufFehler, sammeln(2024, {datensatz(u"01.01.2023"_qs, groesster, u""_qs),
                                                             datensatz(u"02.01.2024"_qs, 1, u""_qs)}));
    // Later years count in no balance of the year, but in the ledger's sums.
    QVERIFY_THROWS_EXCEPTION(UeberlaufFehler, sammeln(2024, {datensatz(u"01.01.2025"_qs, groesster, u""_qs),
                                                             datensatz(u"02.01.2024"_qs, 1, u""_qs)}));
    // The magnitude of the lowest amount has no Geld.
    QVERIFY_THROWS_EXCEPTION(UeberlaufFehler,
                             sammeln(2024, {datensatz(u"x"_qs, std::numeric_limits<qint64>::min(), u""_qs)}));
}

void FiguresTest::betraege_data()
{
    QTest::addColumn<qint64>("zehntausendstel");
    QTest::addColumn<QString>("summe");  // rounded to cents, with sign and euro sign
    QTest::addColumn<QString>("betrag"); // a record's own: exact magnitude
    const qint64 groesster = std::numeric_limits<qint64>::max();
    const qint64 kleinster = std::numeric_limits<qint64>::min();
    QTest::newRow("null") << qint64(0) << u"0,00 €"_qs << u"0,00"_qs;
    QTest::newRow("dreistellig") << qint64(9990000) << u"999,00 €"_qs << u"999,00"_qs;
    QTest::newRow("tausend") << qint64(12345000) << u"1.234,50 €"_qs << u"1.234,50"_qs;
    QTest::newRow("million") << qint64(12345678900) << u"1.234.567,89 €"_qs << u"1.234.567,89"_qs;
    QTest::newRow("negativ unter eins") << qint64(-3000) << u"-0,30 €"_qs << u"0,30"_qs;
    QTest::newRow("negativ tausend") << qint64(-10000000) << u"-1.000,00 €"_qs << u"1.000,00"_qs;
    // Half a cent is rounded away from zero: -1234.505 becomes -1.234,51. A record's own amount is
    // not rounded; it shows at least two decimals and further ones only as far as they are needed.
    QTest::newRow("halber cent weg von null") << qint64(-12345050) << u"-1.234,51 €"_qs << u"1.234,505"_qs;
    QTest::newRow("knapp unter halb") << qint64(12345049) << u"1.234,50 €"_qs << u"1.234,5049"_qs;
    QTest::newRow("uebertrag in die tausender") << qint64(9999950) << u"1.000,00 €"_qs << u"999,995"_qs;
    // An amount that rounds to zero loses its minus sign too, so no "-0,00 €" appears.
    QTest::newRow("kleinste einheit") << qint64(-1) << u"0,00 €"_qs << u"0,0001"_qs;
    // At the upper limit, adding half a cent before dividing would overflow qint64, so this row
    // holds the rounding to a way that does not. The row below does the same for the sign, since
    // the lowest value has no positive counterpart.
    QTest::newRow("groesster") << groesster << u"922.337.203.685.477,58 €"_qs << u"922.337.203.685.477,5807"_qs;
    QTest::newRow("kleinster") << kleinster << u"-922.337.203.685.477,58 €"_qs << u"922.337.203.685.477,5808"_qs;
}

void FiguresTest::betraege()
{
    QFETCH(qint64, zehntausendstel);
    QFETCH(QString, summe);
    QFETCH(QString, betrag);
    QCOMPARE(berichtsSumme(Geld::ausZehntausendsteln(zehntausendstel)), summe);
    QCOMPARE(berichtsBetrag(Geld::ausZehntausendsteln(zehntausendstel)), betrag);
}

void FiguresTest::berichtsjahr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("jahr"); // 0: refused
    QTest::newRow("2024") << u"2024"_qs << 2024;
    QTest::newRow("1000") << u"1000"_qs << 1000;
    QTest::newRow("9999") << u"9999"_qs << 9999;
    QTest::newRow("zweistellig") << u"24"_qs << 0;
    QTest::newRow("fuenfstellig") << u"20245"_qs << 0;
    QTest::newRow("fuehrende null") << u"0999"_qs << 0;
    QTest::newRow("leer") << u""_qs << 0;
    QTest::newRow("leerzeichen") << u" 2024"_qs << 0;
    // Four characters long and readable as a number, but only digits are allowed. The last row
    // goes further: its characters are digits in Unicode, yet not those from 0 to 9.
    QTest::newRow("vorzeichen") << u"+202"_qs << 0;
    QTest::newRow("text") << u"abcd"_qs << 0;
    QTest::newRow("arabisch-indische ziffern") << u"\u0662\u0660\u0662\u0664"_qs << 0;
}

void FiguresTest::berichtsjahr()
{
    QFETCH(QString, text);
    QFETCH(int, jahr);
    // The namespace is needed because the test slot of the same name hides the function inside the
    // class. A refused text has no value and becomes the 0 of the data rows.
    QCOMPARE(selvar::berichtsjahr(text).value_or(0), jahr);
}

void FiguresTest::erstelltText()
{
    // The 59 seconds are dropped, not rounded up to 09:08, and day, month and hour are filled to
    // two digits.
    QCOMPARE(selvar::erstelltText(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 59))),
             u"erstellt am 05.03.2024 um 09:07"_qs);
}

void FiguresTest::seitenflussWiederholtDenKopf()
{
    QStringList protokoll;
    // Pages run from 10 at the top to 100 at the bottom. The callback logs each page begun, so the
    // final comparison sees page starts and headings in one sequence.
    Seitenfluss fluss(10, 100, [&](int seite) { protokoll.append(QStringLiteral("Seite %1").arg(seite)); });
    QCOMPARE(fluss.platz(50), 10.0);
    fluss.zusammenHalten(45); // 60 + 45 > 100
    QCOMPARE(fluss.seite(), 2);
    // The heading is painted at once at 10 and takes 10 of height, so the blocks start at 20.
    // Every page the section goes on to repeats it.
    fluss.abschnitt(10, [&](double y) { protokoll.append(QStringLiteral("Kopf %1").arg(y)); });
    QList<double> zeilen;
    for (int i = 0; i < 10; ++i)
        zeilen.append(fluss.platz(20));
    fluss.ende();
    const double danach = fluss.platz(20);
    // The fourth block ends exactly at 100 and still fits; the fifth opens a new page and stands
    // below the repeated heading.
    QCOMPARE(zeilen, (QList<double>{20, 40, 60, 80, 20, 40, 60, 80, 20, 40}));
    QCOMPARE(danach, 60.0);
    // A block higher than a page stands at the top of one.
    fluss.neueSeite();
    // The page begun here has no heading, as ende() closed the section. The block of 500 cannot
    // fit anywhere, so it must stay on page 5 instead of opening page after page.
    QCOMPARE(fluss.platz(500), 10.0);
    QCOMPARE(fluss.seite(), 5);
    QCOMPARE(protokoll, (QStringList{u"Seite 1"_qs, u"Seite 2"_qs, u"Kopf 10"_qs, u"Seite 3"_qs, u"Kopf 10"_qs,
                                     u"Seite 4"_qs, u"Kopf 10"_qs, u"Seite 5"_qs}));
}

// The carry-over at a page's bottom: room kept for it, painted below the
// last block of each page the section goes on from, and gone with ende().
void FiguresTest::seitenflussMitFuss()
{
    QStringList protokoll;
    // The returned callback outlives this call, so it copies the pointer was; a reference to the
    // parameter would dangle. The log is captured by reference and lives as long as the test.
    const auto merken = [&](const char *was) {
        return
            [&protokoll, was](double y) { protokoll.append(QStringLiteral("%1 %2").arg(QLatin1String(was)).arg(y)); };
    };
    Seitenfluss fluss(0, 100, [&](int seite) { protokoll.append(QStringLiteral("Seite %1").arg(seite)); });
    fluss.abschnitt(10, merken("Kopf"), 15, merken("Fuss"));
    QList<double> zeilen;
    for (int i = 0; i < 7; ++i)
        zeilen.append(fluss.platz(20));
    fluss.ende();
    // The foot's 15 end the usable room at 85. After three blocks the position is 70, and 70 + 20
    // = 90 would fit the page but not the room above the foot, so the next block moves on.
    QCOMPARE(zeilen, (QList<double>{10, 30, 50, 10, 30, 50, 10}));
    QCOMPARE(fluss.platz(80), 0.0); // 30 + 80 > 100: a new page, without a foot
    // The foot is logged before the next page starts, as it must be painted while its own page is
    // still current. Page 3 has none, because the section ended there.
    QCOMPARE(protokoll, (QStringList{u"Seite 1"_qs, u"Kopf 0"_qs, u"Fuss 70"_qs, u"Seite 2"_qs, u"Kopf 0"_qs,
                                     u"Fuss 70"_qs, u"Seite 3"_qs, u"Kopf 0"_qs, u"Seite 4"_qs}));
}

// No window system is needed, so the test runs with a core application only. The moc output is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(FiguresTest)
#include "figures_test.moc"
