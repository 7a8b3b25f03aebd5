// The date of a record's date field, as the exports, the report and the
// balances by day read it, from its text and from its bytes.

#include "ledger/record_date.h"
#include "ledger/windows1252.h"

#include <QTest>

using namespace selvar;

// The reader of text and the reader of bytes are held to one table, so on these rows a field can't
// be a date for one and none for the other.
class RecordDateTest : public QObject {
    Q_OBJECT

private slots:
    void satzDatum_data();
    void satzDatum();
};

void RecordDateTest::satzDatum_data()
{
    QTest::addColumn<QString>("feld");
    QTest::addColumn<QDate>("erwartet");

    // A default QDate is invalid, which stands for "no date" in the table.
    const QDate keins;
    QTest::newRow("wie HeuteText") << u"03.01.2024"_qs << QDate(2024, 1, 3);
    QTest::newRow("einstellig") << u"3.1.2024"_qs << QDate(2024, 1, 3);
    QTest::newRow("blanks davor") << u" 03.01.2024"_qs << QDate(2024, 1, 3);
    QTest::newRow("feld mit blanks") << u"3.1.2024  "_qs << QDate(2024, 1, 3);
    // An octal escape takes at most three digits, so this is a NUL, "3.1.2024" and another NUL. At
    // the ends NULs are dropped like blanks.
    QTest::newRow("feld mit nul-bytes") << u"\0003.1.2024\0"_qs << QDate(2024, 1, 3);
    QTest::newRow("tab und geschuetzter blank") << u"\u00a03.1.2024\t"_qs << QDate(2024, 1, 3);
    QTest::newRow("vier teile") << u"3.1.2024.5"_qs << keins;
    QTest::newRow("zwei teile") << u"3.12024"_qs << keins;
    // Here the NUL stands inside the month, where it is not dropped and spoils the date.
    QTest::newRow("nul-byte darin") << u"03.0\000.2024"_qs << keins;
    QTest::newRow("schalttag") << u"29.02.2024"_qs << QDate(2024, 2, 29);
    QTest::newRow("kein schalttag") << u"29.02.2023"_qs << keins;
    QTest::newRow("31. februar") << u"31.02.2024"_qs << keins;
    QTest::newRow("monat 13") << u"01.13.2024"_qs << keins;
    QTest::newRow("tag 0") << u"00.01.2024"_qs << keins;
    QTest::newRow("zweistelliges jahr") << u"03.01.24"_qs << keins;
    QTest::newRow("dreistelliger tag") << u"003.1.2024"_qs << keins;
    QTest::newRow("bindestriche") << u"03-01-2024"_qs << keins;
    QTest::newRow("vorzeichen") << u"+3.01.2024"_qs << keins;
    QTest::newRow("text danach") << u"3.1.2024x"_qs << keins;
    QTest::newRow("leer") << QString() << keins;
    QTest::newRow("erstes jahr fuer ledger") << u"01.01.1400"_qs << QDate(1400, 1, 1);
    QTest::newRow("vor 1400") << u"31.12.1399"_qs << keins;
    QTest::newRow("letzter tag") << u"31.12.9999"_qs << QDate(9999, 12, 31);
    // Unicode classes these characters as digits, so a reader that asked only for that would take
    // them for 03.
    QTest::newRow("arabisch-indische ziffern") << u"\u0660\u0663.01.2024"_qs << keins;
}

void RecordDateTest::satzDatum()
{
    QFETCH(QString, feld);
    QFETCH(QDate, erwartet);
    // The qualifier is needed: inside this method the plain name finds the test slot, which hides
    // the function of the same name.
    const std::optional<QDate> datum = selvar::satzDatum(feld);
    QCOMPARE(datum.has_value(), erwartet.isValid());
    if (datum)
        QCOMPARE(*datum, erwartet);
    // A character the code page lacks is "?" in the file, no digit either.
    const std::optional<std::chrono::year_month_day> tag = satzTag(nachWindows1252(feld));
    QCOMPARE(tag.has_value(), erwartet.isValid());
    // The chrono parts convert to numbers only explicitly, month and day by way of unsigned.
    if (tag)
        QCOMPARE(QDate(int(tag->year()), int(unsigned(tag->month())), int(unsigned(tag->day()))), erwartet);
}

QTEST_APPLESS_MAIN(RecordDateTest)
#include "record_date_test.moc"
