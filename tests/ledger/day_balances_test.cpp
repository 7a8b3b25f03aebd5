// The balances by day of small ledgers whose balances are known, and what a
// change of one record does to them.

#include "ledger/day_balances.h"

#include "ledger/windows1252.h"

#include <QStringList>
#include <QTest>

using namespace selvar;

namespace {

// Stands in the expected column for a balance outside the range of the money type. It holds no
// date, so it can't be taken for a list of days.
const QString Ueberlauf = u"Überlauf"_qs;
// 9223372036854775807 ten-thousandths, the largest signed 64-bit number. Upwards one more step of
// 0.0001 has to raise UeberlaufFehler; downwards the range reaches one step further, to
// -922337203685477.5808.
const QString Groesster = u"922337203685477.5807"_qs;

// A record written as ‹date field|amount›, its date blank-padded as the file holds it.
Buchung buchung(QStringView text)
{
    // The text must hold a bar, as both parts are taken without a check: "|-7" gives an empty
    // date, but a text without a bar has no second part.
    const QList<QStringView> teile = text.split(u'|');
    Datensatz satz;
    satz.Datum = Festtext(teile[0], DatumBreite);
    satz.Betrag = geldAusText(teile[1]);
    return satzBuchung(satz);
}

// Keeps the order of the texts, because a record's number is its place in the list, counted from
// 1, and the order within a day decides whether a sum overflows on the way.
std::vector<Buchung> buchungen(const QStringList &saetze)
{
    std::vector<Buchung> alle;
    for (const QString &satz : saetze)
        alle.push_back(buchung(satz));
    return alle;
}

QString text(const Tagesbestand &tag)
{
    return HeuteText(tag.tag) + u' ' + zahlTextGetrimmt(tag.bestand);
}

QString text(const std::vector<Tagesbestand> &tage)
{
    QStringList texte;
    for (const Tagesbestand &tag : tage)
        texte.append(text(tag));
    return texte.join(u", ");
}

// The first day newly below zero and, in brackets, how many there are, as in "05.01.2024 -50 (2)".
// With a count of 0 the day is not read and the text is empty.
QString text(const NeuImMinus &neu)
{
    return neu.anzahl == 0 ? QString() : QStringLiteral("%1 (%2)").arg(text(neu.erster)).arg(neu.anzahl);
}

// The days with their balances, or Ueberlauf.
QString tageText(const QStringList &saetze)
{
    // The try covers building the balances as well as listing them, so an overflow in either gives
    // the marker.
    try {
        return text(Tagesbestaende(buchungen(saetze)).tage());
    } catch (const UeberlaufFehler &) {
        return Ueberlauf;
    }
}

// Empty when a and b hold the same days, balances and records.
QString unterschied(const Tagesbestaende &a, const Tagesbestaende &b)
{
    // Puts a's days before "statt" and b's after it, so a caller passes the result under test
    // first and the one it should equal second.
    if (a.tage() != b.tage())
        return text(a.tage()) + u" statt "_qs + text(b.tage());
    // A record without a valid date adds to no day, so the lists of days can agree while these
    // counts differ.
    if (a.anzahl() != b.anzahl() || a.ohneDatum() != b.ohneDatum())
        return QStringLiteral("%1 Sätze, %2 ohne Datum statt %3, %4")
            .arg(a.anzahl())
            .arg(a.ohneDatum())
            .arg(b.anzahl())
            .arg(b.ohneDatum());
    return {};
}

} // namespace

// Balances are compared as texts, so a failure shows dates and amounts. The test of changes has no
// table of resulting days: it measures the changed object against one built afresh, and so leans
// on the first test having shown that building is right.
class DayBalancesTest : public QObject {
    Q_OBJECT

private slots:
    void bestaende_data();
    void bestaende();
    void bestandAm_data();
    void bestandAm();
    void aendern_data();
    void aendern();
    void ausBytes_data();
    void ausBytes();
};

// On rows that expect an overflow the columns after the days are placeholders, as the test returns
// before it reads them.
void DayBalancesTest::bestaende_data()
{
    QTest::addColumn<QStringList>("saetze");
    QTest::addColumn<QString>("tage");
    QTest::addColumn<QString>("imMinus");
    QTest::addColumn<QString>("tiefster");
    QTest::addColumn<int>("ohneDatum");

    QTest::newRow("leer") << QStringList{} << QString() << QString() << QString() << 0;
    // The records are not in date order. By date the sums run 5, 5 + 100 = 105, 105 - 30 = 75 and
    // 75 - 80 = -5.
    QTest::newRow("uebertrag aus frueheren jahren")
        << QStringList{u"02.01.2024|-30"_qs, u"15.12.2023|100"_qs, u"03.01.2024|-80"_qs, u"31.12.2022|5"_qs}
        << u"31.12.2022 5, 15.12.2023 105, 02.01.2024 75, 03.01.2024 -5"_qs << u"03.01.2024 -5"_qs
        << u"03.01.2024 -5"_qs << 0;
    // "3.1.2024" and the padded "03.01.2024  " are one day: 20 - 25 = -5. The next day adds -50 +
    // 40 = -10 and ends at -15.
    QTest::newRow("mehrere am tag") << QStringList{u"05.01.2024|-50"_qs, u"3.1.2024|20"_qs, u"05.01.2024|40"_qs,
                                                   u"03.01.2024  |-25"_qs}
                                    << u"03.01.2024 -5, 05.01.2024 -15"_qs << u"03.01.2024 -5, 05.01.2024 -15"_qs
                                    << u"05.01.2024 -15"_qs << 0;
    // A day that does not exist, an empty field and a two-digit year keep three records out of the
    // balances. The lowest balance is then 10; it need not be negative.
    QTest::newRow("ungueltige daten") << QStringList{u"31.02.2024|1000"_qs, u"|-7"_qs, u"01.01.2024|10"_qs,
                                                     u"1.1.24|-500"_qs}
                                      << u"01.01.2024 10"_qs << QString() << u"01.01.2024 10"_qs << 3;
    // Three days share the lowest balance of -10, and the earliest is expected.
    QTest::newRow("tiefster am ersten gleichen tag, betrag 0 ist ein satz")
        << QStringList{u"01.01.2024|-10"_qs, u"02.01.2024|0"_qs, u"03.01.2024|4"_qs, u"04.01.2024|-4"_qs}
        << u"01.01.2024 -10, 02.01.2024 -10, 03.01.2024 -6, 04.01.2024 -10"_qs
        << u"01.01.2024 -10, 02.01.2024 -10, 03.01.2024 -6, 04.01.2024 -10"_qs << u"01.01.2024 -10"_qs << 0;
    QTest::newRow("grenzen von geld")
        << QStringList{u"01.01.2024|"_qs + Groesster, u"02.01.2024|-"_qs + Groesster, u"03.01.2024|-"_qs + Groesster,
                       u"03.01.2024|-0.0001"_qs}
        << u"01.01.2024 922337203685477.5807, 02.01.2024 0, 03.01.2024 -922337203685477.5808"_qs
        << u"03.01.2024 -922337203685477.5808"_qs << u"03.01.2024 -922337203685477.5808"_qs << 0;
    QTest::newRow("ueberlauf am naechsten tag") << QStringList{u"01.01.2024|"_qs + Groesster, u"02.01.2024|0.0001"_qs}
                                                << Ueberlauf << QString() << QString() << 0;
    // The second record lands exactly on the lower limit, the third goes past it.
    QTest::newRow("ueberlauf unter null")
        << QStringList{u"01.01.2024|-"_qs + Groesster, u"01.01.2024|-0.0001"_qs, u"01.01.2024|-0.0001"_qs} << Ueberlauf
        << QString() << QString() << 0;
    // The day's sum fits; the cash book's balance after its second record does not.
    QTest::newRow("ueberlauf im tag in satzfolge")
        << QStringList{u"01.01.2024|"_qs + Groesster, u"01.01.2024|1"_qs, u"01.01.2024|-1"_qs} << Ueberlauf << QString()
        << QString() << 0;
    // In record order every sum fits; in date order the second one does not.
    QTest::newRow("ueberlauf in datumsfolge")
        << QStringList{u"02.01.2024|-1"_qs, u"01.01.2024|"_qs + Groesster, u"01.01.2024|1"_qs} << Ueberlauf << QString()
        << QString() << 0;
}

void DayBalancesTest::bestaende()
{
    QFETCH(QStringList, saetze);
    QFETCH(QString, tage);

    QCOMPARE(tageText(saetze), tage);
    // The balances below are built outside any try, so an overflowing ledger would throw out of
    // the test.
    if (tage == Ueberlauf)
        return;
    const Tagesbestaende bestaende(buchungen(saetze));
    QTEST(text(bestaende.tageImMinus()), "imMinus");
    const std::optional<Tagesbestand> tiefster = bestaende.tiefsterBestand();
    QTEST(tiefster ? text(*tiefster) : QString(), "tiefster");
    QTEST(bestaende.ohneDatum(), "ohneDatum");
    // Records without a date count here too: the row with three of them expects 4.
    QCOMPARE(bestaende.anzahl(), SatzNr(saetze.size()));
}

void DayBalancesTest::bestandAm_data()
{
    QTest::addColumn<QDate>("tag");
    QTest::addColumn<QString>("bestand");

    QTest::newRow("vor dem ersten satz") << QDate(2023, 12, 14) << u"0"_qs;
    QTest::newRow("am ersten") << QDate(2023, 12, 15) << u"100"_qs;
    QTest::newRow("zwischen zwei tagen") << QDate(2024, 1, 1) << u"100"_qs;
    QTest::newRow("zwei saetze am tag") << QDate(2024, 1, 2) << u"-10"_qs;
    QTest::newRow("nach dem letzten") << QDate(2024, 12, 31) << u"-10"_qs;
}

void DayBalancesTest::bestandAm()
{
    QFETCH(QDate, tag);
    // "xx" is no date, so its 1000 must not show in a balance. The two records of 02.01. bring
    // that day to 100 - 30 - 80 = -10.
    const Tagesbestaende bestaende(
        buchungen({u"15.12.2023|100"_qs, u"02.01.2024|-30"_qs, u"xx|1000"_qs, u"02.01.2024|-80"_qs}));
    QTEST(zahlTextGetrimmt(bestaende.bestandAm(tag)), "bestand");
}

// nummer counts from 1, and one past the list appends a record. Days after bis are not reported,
// and an empty neuImMinus means that no day is newly below zero.
void DayBalancesTest::aendern_data()
{
    QTest::addColumn<QStringList>("saetze");
    QTest::addColumn<int>("nummer");
    QTest::addColumn<QString>("neu");
    QTest::addColumn<QDate>("bis");
    QTest::addColumn<QString>("neuImMinus");

    const QDate jahresende(2024, 12, 31);
    const QStringList verschieben{u"01.01.2024|50"_qs, u"02.01.2024|100"_qs, u"03.01.2024|-120"_qs,
                                  u"06.01.2024|10"_qs};
    // The balances were 50, 150, 30 and 40. Without the 100 on 02.01. the next day falls from 30
    // to -70; from 05.01. on the amount is back and the balance is 30.
    QTest::newRow("auf einen spaeteren tag")
        << verschieben << 2 << u"05.01.2024|100"_qs << jahresende << u"03.01.2024 -70 (1)"_qs;
    QTest::newRow("auf einen frueheren tag, nichts neu im minus")
        << verschieben << 4 << u"01.01.2024|10"_qs << jahresende << QString();

    const QStringList anhaengen{u"10.01.2024|100"_qs, u"12.01.2024|-60"_qs};
    // 05.01. falls from 0 to -50 and 12.01. from 40 to -10, which makes two; 10.01. between them
    // only falls to 50.
    QTest::newRow("angehaengt, frueherer tag im minus")
        << anhaengen << 3 << u"05.01.2024|-50"_qs << jahresende << u"05.01.2024 -50 (2)"_qs;
    QTest::newRow("angehaengt, bis vor dem zweiten")
        << anhaengen << 3 << u"05.01.2024|-50"_qs << QDate(2024, 1, 11) << u"05.01.2024 -50 (1)"_qs;
    // Nothing is reported, yet the record still has to go in: the test compares the days after bis
    // as well.
    QTest::newRow("angehaengt, bis vor dem ersten")
        << anhaengen << 3 << u"05.01.2024|-50"_qs << QDate(2024, 1, 4) << QString();

    QTest::newRow("schon im minus zaehlt nicht")
        << QStringList{u"01.01.2024|-10"_qs, u"02.01.2024|5"_qs} << 2 << u"02.01.2024|-5"_qs << jahresende << QString();
    QTest::newRow("betrag geaendert, bleibt im plus") << QStringList{u"01.01.2024|100"_qs, u"02.01.2024|-30"_qs} << 2
                                                      << u"02.01.2024|-90"_qs << jahresende << QString();
    // Without the 100, 02.01. falls from 70 to -30 and 03.01. from 20 to -80.
    QTest::newRow("datum ungueltig gemacht")
        << QStringList{u"01.01.2024|100"_qs, u"02.01.2024|-30"_qs, u"03.01.2024|-50"_qs} << 1 << u"1.1.|100"_qs
        << jahresende << u"02.01.2024 -30 (2)"_qs;
    QTest::newRow("ungueltiges datum gueltig gemacht")
        << QStringList{u"xx|-40"_qs, u"01.01.2024|30"_qs} << 1 << u"01.01.2024|-40"_qs << jahresende
        << u"01.01.2024 -10 (1)"_qs;
    // The new day had the balance of the day the record left (20), not of
    // the one before (-10).
    QTest::newRow("tag geleert, neuer tag danach")
        << QStringList{u"01.01.2024|-10"_qs, u"03.01.2024|30"_qs, u"05.01.2024|-40"_qs} << 2 << u"04.01.2024|5"_qs
        << jahresende << u"04.01.2024 -5 (1)"_qs;
    // 03.01. had no record but carried the -10 of 01.01., so its -11 is not new.
    QTest::newRow("neuer tag, als kalendertag schon im minus") << QStringList{u"01.01.2024|-10"_qs, u"05.01.2024|20"_qs}
                                                               << 3 << u"03.01.2024|-1"_qs << jahresende << QString();

    QTest::newRow("ueberlauf an einem neuen tag")
        << QStringList{u"01.01.2024|"_qs + Groesster} << 2 << u"02.01.2024|0.0001"_qs << jahresende << Ueberlauf;
    // The edited day only rises to 1; the overflow comes on 03.01., where the largest amount is
    // added to it.
    QTest::newRow("ueberlauf an einem spaeteren tag") << QStringList{u"01.01.2024|-1"_qs, u"03.01.2024|"_qs + Groesster}
                                                      << 1 << u"01.01.2024|1"_qs << jahresende << Ueberlauf;
    // A later day that the change leaves as it was ends within the range,
    // but its first record goes past it.
    QTest::newRow("ueberlauf in einem spaeteren unveraenderten tag")
        << QStringList{u"01.01.2024|0"_qs, u"02.01.2024|922337203685477.5800"_qs, u"03.01.2024|0.0005"_qs,
                       u"03.01.2024|-0.0005"_qs}
        << 1 << u"01.01.2024|0.0003"_qs << jahresende << Ueberlauf;
    // 02.01. ends at 922337203685477.5802, and the 0.0005 after it reaches the largest amount
    // exactly.
    QTest::newRow("bis an die grenze in einem spaeteren unveraenderten tag")
        << QStringList{u"01.01.2024|0"_qs, u"02.01.2024|922337203685477.5800"_qs, u"03.01.2024|0.0005"_qs,
                       u"03.01.2024|-0.0005"_qs}
        << 1 << u"01.01.2024|0.0002"_qs << jahresende << QString();
    // Record 2 comes before record 3 in its new day: the maximum and 1.
    QTest::newRow("ueberlauf in der satzfolge des neuen tages")
        << QStringList{u"01.01.2024|"_qs + Groesster, u"05.01.2024|1"_qs, u"01.01.2024|-1"_qs} << 2
        << u"01.01.2024|1"_qs << jahresende << Ueberlauf;
}

void DayBalancesTest::aendern()
{
    QFETCH(QStringList, saetze);
    QFETCH(int, nummer);
    QFETCH(QString, neu);
    QFETCH(QDate, bis);
    QFETCH(QString, neuImMinus);

    Tagesbestaende bestaende(buchungen(saetze));
    // Copied before the change, to show after an overflow that nothing was altered.
    const Tagesbestaende vorher = bestaende;
    QStringList geaendert = saetze;
    // Makes the same change in the list of texts, from which the expected balances are built.
    if (nummer > saetze.size())
        geaendert.append(neu);
    else
        geaendert[nummer - 1] = neu;

    QString ergebnis;
    try {
        ergebnis = text(bestaende.aendern(SatzNr(nummer), buchung(neu), bis));
    } catch (const UeberlaufFehler &) {
        ergebnis = Ueberlauf;
    }
    QCOMPARE(ergebnis, neuImMinus);
    // A refused change must be one that overflows when built from scratch too, and it must leave
    // the object as it was, not half changed.
    if (ergebnis == Ueberlauf) {
        QCOMPARE(tageText(geaendert), Ueberlauf);
        QCOMPARE(unterschied(bestaende, vorher), QString());
    } else {
        // The updated object has to match a fresh one in days, balances and counts, not just in
        // what it reported.
        QCOMPARE(unterschied(bestaende, Tagesbestaende(buchungen(geaendert))), QString());
    }
}

void DayBalancesTest::ausBytes_data()
{
    QTest::addColumn<QByteArray>("datum"); // the date field's bytes
    QTest::addColumn<QString>("tag");      // empty: none

    QTest::newRow("a date") << QByteArray("05.03.2024") << u"05.03.2024"_qs;
    // The length is given because the constructor would otherwise stop at the first NUL and lose
    // the padding.
    QTest::newRow("short, padded with NUL") << QByteArray("5.3.2024\0\0", 10) << u"05.03.2024"_qs;
    // 0x85 is an ellipsis in Windows-1252, in Latin-1 a line break (NEL) that would be dropped.
    QTest::newRow("an ellipsis after it") << QByteArray("5.3.2024\x85 ") << QString();
    QTest::newRow("no date") << QByteArray("Januar    ") << QString();
}

// From the bytes the same day and amount as from the record the editor decodes.
void DayBalancesTest::ausBytes()
{
    QFETCH(QByteArray, datum);
    QFETCH(QString, tag);
    SatzBytes bytes{};
    std::copy(datum.begin(), datum.end(), bytes.begin());
    const Datensatz satz{ausWindows1252(datum), Geld::ausZehntausendsteln(-12345), leertext(BeschreibungBreite)};
    // Takes only the amount from the encoded record. Copying the whole would replace the raw date
    // bytes under test with ones that went through decoding and encoding.
    std::copy_n(satzKodieren(satz).begin() + BetragAb, 8, bytes.begin() + BetragAb);
    const Buchung buchung = satzBuchung(bytes);
    QCOMPARE(buchung, satzBuchung(satz));
    QCOMPARE(buchung.datum ? HeuteText(*buchung.datum) : QString(), tag);
    QCOMPARE(buchung.betrag, Geld::ausZehntausendsteln(-12345));
}

// The moc include has to follow the class, since its Q_OBJECT stands in a source file and not in a
// header.
QTEST_APPLESS_MAIN(DayBalancesTest)
#include "day_balances_test.moc"
