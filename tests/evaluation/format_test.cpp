// The money display form and the list columns.

#include "evaluation/evaluation.h"
#include "evaluation/list_entries.h"

#include <QTest>
#include <limits>

using namespace selvar;

// Drives Betragsformat and Spalte through tables: a slot ending in _data fills the rows, and Qt
// Test calls the slot of the same name once per row. The amount rows give raw counts of
// ten-thousandths and pin the rounding to two decimals, the sign and the limits of qint64. The
// column rows pin how padding and cutting treat leading blanks.
class FormatTest : public QObject {
    Q_OBJECT
private slots:
    void betragsformat_data();
    void betragsformat();
    void spalte_data();
    void spalte();
};

void FormatTest::betragsformat_data()
{
    QTest::addColumn<qint64>("zehntausendstel");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("erwartet");

    const QLocale deutsch(QLocale::German, QLocale::Germany);
    const QLocale englisch(QLocale::English, QLocale::UnitedStates);
    const qint64 groesster = std::numeric_limits<qint64>::max();
    const qint64 kleinster = std::numeric_limits<qint64>::min();

    QTest::newRow("null deutsch") << qint64(0) << deutsch << u"0,00 €"_qs;
    QTest::newRow("null englisch") << qint64(0) << englisch << u"0.00 €"_qs;
    QTest::newRow("unter eins") << qint64(3000) << deutsch << u"0,30 €"_qs;
    QTest::newRow("negativ unter eins") << qint64(-3000) << deutsch << u"-0,30 €"_qs;
    QTest::newRow("ohne gruppierung") << qint64(12345000) << deutsch << u"1234,50 €"_qs;
    QTest::newRow("million englisch") << qint64(10000000000) << englisch << u"1000000.00 €"_qs;
    // 50 ten-thousandths are 0.005, exactly half a cent, and round away from zero; 49 fall to
    // 0,00.
    QTest::newRow("halber cent auf") << qint64(50) << deutsch << u"0,01 €"_qs;
    QTest::newRow("knapp unter halb ab") << qint64(49) << deutsch << u"0,00 €"_qs;
    QTest::newRow("negativ halber cent weg von null") << qint64(-50) << deutsch << u"-0,01 €"_qs;
    // -49 rounds to zero and must then drop its minus sign as well.
    QTest::newRow("negativ gegen null ohne zeichen") << qint64(-49) << deutsch << u"0,00 €"_qs;
    QTest::newRow("vier stellen ab") << qint64(12345) << deutsch << u"1,23 €"_qs;
    QTest::newRow("vier stellen auf") << qint64(12350) << deutsch << u"1,24 €"_qs;
    // 0.9950 rounds up to 100 cents, which have to carry into the whole part.
    QTest::newRow("uebertrag in die ganzen") << qint64(9950) << deutsch << u"1,00 €"_qs;
    QTest::newRow("negativer uebertrag") << qint64(-9999950) << deutsch << u"-1000,00 €"_qs;
    QTest::newRow("groesster betrag") << groesster << deutsch << u"922337203685477,58 €"_qs;
    // The magnitude of the smallest qint64 does not fit in a qint64, so a plain negation before
    // formatting would overflow here.
    QTest::newRow("kleinster betrag") << kleinster << deutsch << u"-922337203685477,58 €"_qs;
}

void FormatTest::betragsformat()
{
    QFETCH(qint64, zehntausendstel);
    QFETCH(QLocale, locale);
    QFETCH(QString, erwartet);
    const QString text = Betragsformat(Geld::ausZehntausendsteln(zehntausendstel), locale);
    QCOMPARE(text, erwartet);
    QCOMPARE(text.back(), QChar(0x20AC));
}

void FormatTest::spalte_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("breite");
    QTest::addColumn<QString>("erwartet");

    // The leading blank does not count towards the width: one counted character plus 24 blanks
    // make 25, and the text is 26 long.
    QTest::newRow("satz 7") << u" 7"_qs << 25 << u" 7"_qs + QString(24, u' ');
    QTest::newRow("satz 12345") << u" 12345"_qs << 25 << u" 12345"_qs + QString(20, u' ');
    QTest::newRow("betrag 250") << u" 250"_qs << 35 << u" 250"_qs + QString(32, u' ');
    QTest::newRow("leer") << QString() << 3 << u"   "_qs;
    QTest::newRow("gleich lang bleibt") << u" ab"_qs << 2 << u" ab"_qs;
    QTest::newRow("zu lang gekuerzt") << u"abcdef"_qs << 4 << u"abcd"_qs;
    // Six counted characters exceed 4, so the text is cut; the cut does count the leading blanks
    // and leaves two letters.
    QTest::newRow("zu lang mit fuehrenden blanks") << u"  abcdef"_qs << 4 << u"  ab"_qs;
}

void FormatTest::spalte()
{
    QFETCH(QString, text);
    QFETCH(int, breite);
    QFETCH(QString, erwartet);
    // Spalte appends to its target, so text already there has to survive.
    QString spalte = QStringLiteral("vorher");
    Spalte(spalte, text, breite);
    QCOMPARE(spalte, QStringLiteral("vorher") + erwartet);
}

QTEST_GUILESS_MAIN(FormatTest)
#include "format_test.moc"
