/*
 * Checks the ledger's value functions: amount arithmetic, narrowing to record numbers, numbers to
 * text and back, fixed-width texts and dates. A test with a _data partner runs once per row of the
 * table its partner fills; the random round trip and the locale test have no table and run once.
 * Amounts are compared as whole counts of ten-thousandths, so 12.5 appears as 125000 and no
 * comparison of amounts suffers from binary fractions. In rows marked ueberlauf the call must
 * throw UeberlaufFehler, and the 0 given as their result is never compared.
 */
#include "ledger/values.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

using namespace selvar;

namespace {

constexpr qint64 hoechste = std::numeric_limits<qint64>::max();
// Its magnitude is one more than hoechste, so its negation has no qint64. The rows around
// negation, subtraction and the last decimal digit rest on this asymmetry.
constexpr qint64 niedrigste = std::numeric_limits<qint64>::min();

Geld geld(qint64 anzahl)
{
    return Geld::ausZehntausendsteln(anzahl);
}

// Geld from a real number by the rule of the amount fields: ×10 000, to the
// nearest count, halfway to even (nearbyint in the default rounding mode).
// The program reads an amount exactly from its digits; this oracle is the
// reading through a real number, with which it must agree below 10^11.
Geld geldUeberReal(double wert)
{
    const double anzahl = std::nearbyint(wert * double(Geld::ProEinheit));
    // Written as a negated "in range" so that NaN, which fails both comparisons, throws too. The
    // upper bound is strict because 2^63 is itself one too high, while -2^63 is a valid count. The
    // check must come before the cast, which is undefined for a double outside qint64.
    if (!(anzahl >= -0x1p63 && anzahl < 0x1p63))
        throw UeberlaufFehler(QStringLiteral("Betrag"));
    return Geld::ausZehntausendsteln(qint64(anzahl));
}

// Restores the default locale after a test that changes it.
struct LocaleWechsel {
    // Members are initialised before the constructor body runs, so alt has already taken the old
    // default when setDefault replaces it.
    explicit LocaleWechsel(const QLocale &neu) { QLocale::setDefault(neu); }
    // Runs as well when a failing QCOMPARE returns early from the test, so later tests don't
    // inherit the changed locale.
    ~LocaleWechsel() { QLocale::setDefault(alt); }
    QLocale alt;
};

} // namespace

class ValuesTest : public QObject {
    Q_OBJECT

private slots:
    void geldRechnen_data();
    void geldRechnen();
    void satzNrUmwandeln_data();
    void satzNrUmwandeln();
    void zahlTextGanz_data();
    void zahlTextGanz();
    void zahlTextGeld_data();
    void zahlTextGeld();
    void textWert_data();
    void textWert();
    void geldAusReal_data();
    void geldAusReal();
    void geldAusText_data();
    void geldAusText();
    void rueckwegUeberTextAnDenGrenzen_data();
    void rueckwegUeberTextAnDenGrenzen();
    void rueckwegUeberTextZufaellig();
    void festtext_data();
    void festtext();
    void heuteText_data();
    void heuteText();
    void unabhaengigVomLocale();
};

void ValuesTest::geldRechnen_data()
{
    QTest::addColumn<qint64>("links");
    // 'n' stands for negation; rechts is then ignored.
    QTest::addColumn<char>("op");
    QTest::addColumn<qint64>("rechts");
    QTest::addColumn<bool>("ueberlauf");
    QTest::addColumn<qint64>("ergebnis");

    QTest::newRow("sum") << qint64(125000) << '+' << qint64(-72500) << false << qint64(52500);
    QTest::newRow("difference") << qint64(5) << '-' << qint64(7) << false << qint64(-2);
    QTest::newRow("highest + 1") << hoechste << '+' << qint64(1) << true << qint64(0);
    QTest::newRow("lowest + -1") << niedrigste << '+' << qint64(-1) << true << qint64(0);
    QTest::newRow("lowest - 1") << niedrigste << '-' << qint64(1) << true << qint64(0);
    QTest::newRow("0 - lowest") << qint64(0) << '-' << niedrigste << true << qint64(0);
    // Two extreme operands need not overflow: 9223372036854775807 - 9223372036854775808 is -1.
    QTest::newRow("highest + lowest") << hoechste << '+' << niedrigste << false << qint64(-1);
    QTest::newRow("negate highest") << hoechste << 'n' << qint64(0) << false << -hoechste;
    QTest::newRow("negate lowest") << niedrigste << 'n' << qint64(0) << true << qint64(0);
}

void ValuesTest::geldRechnen()
{
    QFETCH(qint64, links);
    QFETCH(char, op);
    QFETCH(qint64, rechts);
    QFETCH(bool, ueberlauf);
    QFETCH(qint64, ergebnis);

    // A lambda delays the calculation until the checking macro calls it; computed beforehand, an
    // overflow would throw outside the macro and abort the test.
    auto rechnen = [&] {
        switch (op) {
        case '+': return geld(links) + geld(rechts);
        case '-': return geld(links) - geld(rechts);
        default: return -geld(links);
        }
    };
    if (ueberlauf) {
        QVERIFY_THROWS_EXCEPTION(UeberlaufFehler, rechnen());
        return;
    }
    QCOMPARE(rechnen().zehntausendstel(), ergebnis);
    // The two comparisons give 1, 0 or -1: for 52500 it is 1 - 0, for -2 it is 0 - 1.
    QCOMPARE(rechnen().vorzeichen(), (ergebnis > 0) - (ergebnis < 0));
}

void ValuesTest::satzNrUmwandeln_data()
{
    // Chooses the function under test: true calls satzNrAusReal with the double, false calls
    // satzNr with the whole number.
    QTest::addColumn<bool>("ausReal");
    QTest::addColumn<double>("wert");
    QTest::addColumn<bool>("ueberlauf");
    QTest::addColumn<int>("ergebnis");

    QTest::newRow("32767") << false << 32767.0 << false << 32767;
    QTest::newRow("32767 + 1") << false << 32768.0 << true << 0;
    QTest::newRow("-32768") << false << -32768.0 << false << -32768;
    QTest::newRow("-32769") << false << -32769.0 << true << 0;
    QTest::newRow("real 7") << true << 7.0 << false << 7;
    // 2.5 tells the rounding rules apart: halfway to even gives 2, halfway away from zero would
    // give 3. 3.5 gives 4 under both.
    QTest::newRow("real 2.5 to even") << true << 2.5 << false << 2;
    QTest::newRow("real 3.5 to even") << true << 3.5 << false << 4;
    QTest::newRow("real -2.5 to even") << true << -2.5 << false << -2;
    QTest::newRow("real 2.6") << true << 2.6 << false << 3;
    // The range applies to the rounded number. 32767.4 becomes 32767 and fits, 32767.5 goes to the
    // even 32768 and overflows, yet -32768.5 goes to the even -32768 and still fits.
    QTest::newRow("real 32767.4") << true << 32767.4 << false << 32767;
    QTest::newRow("real 32767.5 rounds out") << true << 32767.5 << true << 0;
    QTest::newRow("real -32768.5 to even") << true << -32768.5 << false << -32768;
    // Too large even for a 32-bit int, so narrowing before the range check would not do.
    QTest::newRow("real 1e10") << true << 1e10 << true << 0;
    QTest::newRow("real NaN") << true << std::nan("") << true << 0;
    QTest::newRow("real infinity") << true << std::numeric_limits<double>::infinity() << true << 0;
}

void ValuesTest::satzNrUmwandeln()
{
    QFETCH(bool, ausReal);
    QFETCH(double, wert);
    QFETCH(bool, ueberlauf);
    QFETCH(int, ergebnis);

    // Just the chosen branch is evaluated, so NaN and infinity, which occur in rows with ausReal
    // set, never reach the cast to qint64, where they would be undefined.
    auto umwandeln = [&] { return ausReal ? satzNrAusReal(wert) : satzNr(static_cast<qint64>(wert)); };
    if (ueberlauf)
        QVERIFY_THROWS_EXCEPTION(UeberlaufFehler, umwandeln());
    else
        QCOMPARE(int(umwandeln()), ergebnis);
}

void ValuesTest::zahlTextGanz_data()
{
    QTest::addColumn<qint64>("zahl");
    QTest::addColumn<QString>("text");

    // A number that is not negative carries a blank in the place of the minus sign, zero included.
    QTest::newRow("0") << qint64(0) << " 0";
    QTest::newRow("5") << qint64(5) << " 5";
    QTest::newRow("-3") << qint64(-3) << "-3";
    QTest::newRow("32767") << qint64(32767) << " 32767";
    QTest::newRow("-32768") << qint64(-32768) << "-32768";
    QTest::newRow("no grouping") << qint64(1234567) << " 1234567";
    // The digits can't be had by negating first, as the magnitude doesn't fit in qint64.
    QTest::newRow("lowest 64-bit") << niedrigste << "-9223372036854775808";
}

void ValuesTest::zahlTextGanz()
{
    QFETCH(qint64, zahl);
    QFETCH(QString, text);

    QCOMPARE(ZahlText(zahl), text);
    // The trimmed form lacks just the sign's blank, so one column serves both functions: " 5"
    // becomes "5", while "-3" stays.
    QCOMPARE(zahlTextGetrimmt(zahl), text.startsWith(u' ') ? text.mid(1) : text);
}

void ValuesTest::zahlTextGeld_data()
{
    QTest::addColumn<qint64>("anzahl");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << qint64(0) << " 0";
    QTest::newRow("12.5") << qint64(125000) << " 12.5";
    // Trailing zeros of the fraction go, and the point with them if nothing is left: 125000 gives
    // 12.5, 120000 gives 12. Zeros before the point stay, as in 100.
    QTest::newRow("12") << qint64(120000) << " 12";
    QTest::newRow("1234.5678") << qint64(12345678) << " 1234.5678";
    QTest::newRow("-7.25") << qint64(-72500) << "-7.25";
    QTest::newRow("100") << qint64(1000000) << " 100";
    QTest::newRow("100.1") << qint64(1001000) << " 100.1";
    QTest::newRow("0.0001") << qint64(1) << " 0.0001";
    QTest::newRow("0.5") << qint64(5000) << " 0.5";
    // The whole part of -500 / 10000 is 0 and has no sign, so the minus must come from the count
    // itself. The fraction 500 needs its leading zero to read as .05 and not .5.
    QTest::newRow("-0.05") << qint64(-500) << "-0.05";
    QTest::newRow("highest") << hoechste << " 922337203685477.5807";
    QTest::newRow("lowest") << niedrigste << "-922337203685477.5808";
}

void ValuesTest::zahlTextGeld()
{
    QFETCH(qint64, anzahl);
    QFETCH(QString, text);

    QCOMPARE(ZahlText(geld(anzahl)), text);
    QCOMPARE(zahlTextGetrimmt(geld(anzahl)), text.startsWith(u' ') ? text.mid(1) : text);
}

void ValuesTest::textWert_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("wert");

    QTest::newRow("12.5") << "12.5" << 12.5;
    QTest::newRow("0.00") << "0.00" << 0.0;
    // A text without a readable number gives 0 and no error.
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("point only") << "." << 0.0;
    QTest::newRow("abc") << "abc" << 0.0;
    QTest::newRow("trailing blanks") << " 12   " << 12.0;
    QTest::newRow("12abc") << "12abc" << 12.0;
    // A comma isn't a decimal point; like a letter, it ends the number, and the digits before it
    // count.
    QTest::newRow("comma") << "12,5" << 12.0;
    QTest::newRow("comma 12,50") << "12,50" << 12.0;
    QTest::newRow("second point") << "1.2.3" << 1.2;
    QTest::newRow(".5") << ".5" << 0.5;
    // Blanks, tabs and line feeds are skipped even between digits, so "1 2" is twelve. A carriage
    // return, by contrast, ends the number.
    QTest::newRow("blank inside") << "1 2" << 12.0;
    QTest::newRow("tabs and line feeds") << "\t1\n2.\t5" << 12.5;
    QTest::newRow("carriage return stops") << "1\r2" << 1.0;
    QTest::newRow("minus") << "-7.25" << -7.25;
    QTest::newRow("plus") << "+3" << 3.0;
    QTest::newRow("blank after sign") << "- 4" << -4.0;
    QTest::newRow("second sign") << "+-5" << 0.0;
    QTest::newRow("sign after digits") << "5-3" << 5.0;
    QTest::newRow("no exponent") << "1E3" << 1.0;
    QTest::newRow("no radix prefix") << "&H10" << 0.0;
    QTest::newRow("correctly rounded 0.1") << "0.1" << 0.1;
    // 2^53 + 1 lies exactly between two doubles; the tie goes to the one with the even mantissa,
    // 2^53.
    QTest::newRow("correctly rounded tie") << "9007199254740993" << 9007199254740992.0;
    // These digits are the exact value of the double nearest to 0.3, so they must read back as
    // that very double.
    QTest::newRow("many digits") << "0.299999999999999988897769753748434595763683319091796875" << 0.3;
    QTest::newRow("too large") << "1" + QString(400, u'0') << std::numeric_limits<double>::infinity();
    QTest::newRow("too small") << "0." + QString(400, u'0') + "1" << 0.0;
}

void ValuesTest::textWert()
{
    QFETCH(QString, text);
    QFETCH(double, wert);

    const double gelesen = TextWert(text);
    // Compared with == because QCOMPARE on doubles allows a small relative difference and would
    // hide an error in the last bit. Seventeen digits in the message are enough to tell
    // neighbouring doubles apart.
    QVERIFY2(gelesen == wert, qPrintable(QString::number(gelesen, 'g', 17)));
}

void ValuesTest::geldAusReal_data()
{
    QTest::addColumn<double>("wert");
    QTest::addColumn<QString>("text"); // the same number as typed; null where no text reads as it
    QTest::addColumn<bool>("ueberlauf");
    QTest::addColumn<qint64>("anzahl");

    QTest::newRow("12.5") << 12.5 << "12.5" << false << qint64(125000);
    QTest::newRow("12.34567") << TextWert(u"12.34567") << "12.34567" << false << qint64(123457);
    QTest::newRow("-7.25") << -7.25 << "-7.25" << false << qint64(-72500);
    // k / 32 × 10 000 is exactly halfway between two counts.
    QTest::newRow("1/32 to even") << 1.0 / 32 << "0.03125" << false << qint64(312);
    // 0.09375 × 10 000 is 937.5 and goes up to the even 938, whereas 312.5 goes down to 312;
    // together the rows rule out a fixed direction.
    QTest::newRow("3/32 to even") << 3.0 / 32 << "0.09375" << false << qint64(938);
    QTest::newRow("-1/32 to even") << -1.0 / 32 << "-0.03125" << false << qint64(-312);
    QTest::newRow("99999999999.9999") << TextWert(u"99999999999.9999") << "99999999999.9999" << false
                                      << qint64(999999999999999);
    // Doubles of this size are 0.125 apart, so the quotient is stored as -922337203685477.625.
    // Multiplied back it is 442 beyond -2^63, less than half the spacing there, and rounds to
    // exactly -2^63, the lowest count. With a plus sign the same steps reach 2^63, which is
    // refused.
    QTest::newRow("-2^63 / 10000") << -9223372036854775808.0 / 10000 << "-922337203685477.5808" << false << niedrigste;
    QTest::newRow("2^63 / 10000") << 9223372036854775808.0 / 10000 << "922337203685477.5808" << true << qint64(0);
    QTest::newRow("sixteen digits") << TextWert(u"1234567890123456") << "1234567890123456" << true << qint64(0);
    QTest::newRow("NaN") << std::nan("") << QString() << true << qint64(0);
    QTest::newRow("infinity") << -std::numeric_limits<double>::infinity() << QString() << true << qint64(0);
}

// The oracle's reading through a real number, and the program's own reading
// of the same number as a text, which must agree with it.
void ValuesTest::geldAusReal()
{
    QFETCH(double, wert);
    QFETCH(QString, text);
    QFETCH(bool, ueberlauf);
    QFETCH(qint64, anzahl);

    if (ueberlauf)
        QVERIFY_THROWS_EXCEPTION(UeberlaufFehler, geldUeberReal(wert));
    else
        QCOMPARE(geldUeberReal(wert).zehntausendstel(), anzahl);

    // A null text, not merely an empty one, marks the rows with no typed form; NaN and infinity
    // end here.
    if (text.isNull())
        return;
    QCOMPARE(TextWert(text), wert);
    // The prefix selvar:: is needed because inside this class the bare name geldAusText finds the
    // test method.
    if (ueberlauf)
        QVERIFY_THROWS_EXCEPTION(UeberlaufFehler, selvar::geldAusText(text));
    else
        QCOMPARE(selvar::geldAusText(text).zehntausendstel(), anzahl);
}

void ValuesTest::geldAusText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ueberlauf");
    QTest::addColumn<qint64>("anzahl");

    QTest::newRow("12.5") << "12.5" << false << qint64(125000);
    QTest::newRow("12.34567") << "12.34567" << false << qint64(123457);
    // 12.34565 is 123456.5 counts and goes to the even 123456; 12.34575 is 123457.5 and goes to
    // 123458. Neither has an exact binary form, so the tie can be seen only in the digits.
    QTest::newRow("half to even, down") << "12.34565" << false << qint64(123456);
    QTest::newRow("half to even, up") << "12.34575" << false << qint64(123458);
    // A digit far behind the 5 breaks the tie: 123456.50001 counts round up.
    QTest::newRow("just above half") << "12.345650001" << false << qint64(123457);
    QTest::newRow("negative half") << "-12.34565" << false << qint64(-123456);
    QTest::newRow("0.00015") << "0.00015" << false << qint64(2);
    // Tab and blanks are skipped, the minus holds, and the comma ends the number: -12 is -120000
    // counts.
    QTest::newRow("same reading as TextWert") << "\t- 1 2,5" << false << qint64(-120000);
    QTest::newRow(".5") << ".5" << false << qint64(5000);
    QTest::newRow("second point") << "1.2.3" << false << qint64(12000);
    // Leading zeros must not count towards an overflow, however many there are.
    QTest::newRow("leading zeros") << "000000000000000000000012" << false << qint64(120000);
    QTest::newRow("abc") << "abc" << false << qint64(0);
    QTest::newRow("highest") << "922337203685477.5807" << false << hoechste;
    // The limit is judged after rounding: a last part of 5807.4 goes down to the highest count,
    // 5807.5 goes to the even 5808 and overflows.
    QTest::newRow("highest, fifth decimal down") << "922337203685477.58074" << false << hoechste;
    QTest::newRow("highest, fifth decimal up") << "922337203685477.58075" << true << qint64(0);
    QTest::newRow("above highest") << "922337203685477.5808" << true << qint64(0);
    QTest::newRow("lowest") << "-922337203685477.5808" << false << niedrigste;
    QTest::newRow("below lowest") << "-922337203685477.5809" << true << qint64(0);
    QTest::newRow("sixteen digits") << "1234567890123456" << true << qint64(0);
    QTest::newRow("many digits") << QString(40, u'9') << true << qint64(0);
}

void ValuesTest::geldAusText()
{
    QFETCH(QString, text);
    QFETCH(bool, ueberlauf);
    QFETCH(qint64, anzahl);

    if (ueberlauf)
        QVERIFY_THROWS_EXCEPTION(UeberlaufFehler, selvar::geldAusText(text));
    else
        QCOMPARE(selvar::geldAusText(text).zehntausendstel(), anzahl);
}

void ValuesTest::rueckwegUeberTextAnDenGrenzen_data()
{
    QTest::addColumn<qint64>("anzahl");

    QTest::newRow("highest") << hoechste;
    QTest::newRow("lowest") << niedrigste;
    // 10^15 - 1 counts, the last amount below the 10^11 up to which the reading through a real
    // number must agree.
    QTest::newRow("99999999999.9999") << qint64(999999999999999);
    QTest::newRow("-99999999999.9999") << qint64(-999999999999999);
    QTest::newRow("0") << qint64(0);
    QTest::newRow("-0.0001") << qint64(-1);
}

void ValuesTest::rueckwegUeberTextAnDenGrenzen()
{
    QFETCH(qint64, anzahl);

    QCOMPARE(selvar::geldAusText(zahlTextGetrimmt(geld(anzahl))).zehntausendstel(), anzahl);
    // The untrimmed text starts with a blank if the amount isn't negative, so the reading has to
    // skip it.
    QCOMPARE(selvar::geldAusText(ZahlText(geld(anzahl))).zehntausendstel(), anzahl);
}

// Exact through the digits over the whole range; through a real number
// below 10^11 in magnitude.
void ValuesTest::rueckwegUeberTextZufaellig()
{
    // A fixed seed gives the same numbers on every run, so a failure can be repeated.
    constexpr quint32 startwert = 1018;
    QRandomGenerator zufall(startwert);
    // The shift of 0 to 63 places keeps the sign; at 63 just 0 or -1 remains.
    for (int i = 0; i < 100000; ++i) {
        // Every magnitude from a few digits to the full 64 bits.
        const auto anzahl = static_cast<qint64>(zufall.generate64()) >> zufall.bounded(64);
        const QString text = zahlTextGetrimmt(geld(anzahl));
        QCOMPARE(selvar::geldAusText(text).zehntausendstel(), anzahl);
        // 10^15 counts are 10^11 units. Towards the top of the range doubles lie 1250 counts apart
        // and can't carry the amount. The cast comes before abs because the lowest qint64 has no
        // positive counterpart.
        if (std::abs(static_cast<double>(anzahl)) < 1e15)
            QCOMPARE(geldUeberReal(TextWert(text)).zehntausendstel(), anzahl);
    }
}

void ValuesTest::festtext_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("breite");
    QTest::addColumn<QString>("ergebnis");

    QTest::newRow("cut") << "05.03.2024 extra" << 10 << "05.03.2024";
    QTest::newRow("padded") << "abc" << 10 << "abc       ";
    QTest::newRow("empty") << "" << 3 << "   ";
    // Trailing blanks within the width belong to the text and are neither trimmed nor added to.
    QTest::newRow("exact, trailing blanks kept") << "ab  " << 4 << "ab  ";
}

void ValuesTest::festtext()
{
    QFETCH(QString, text);
    QFETCH(int, breite);
    QFETCH(QString, ergebnis);

    QCOMPARE(Festtext(text, breite), ergebnis);
    QCOMPARE(leertext(breite), QString(breite, u' '));
}

void ValuesTest::heuteText_data()
{
    QTest::addColumn<QDate>("datum");
    QTest::addColumn<QString>("text");

    QTest::newRow("5 March 2024") << QDate(2024, 3, 5) << "05.03.2024";
    QTest::newRow("31 December 1999") << QDate(1999, 12, 31) << "31.12.1999";
    // The year is filled up to four digits, so the text keeps its ten characters.
    QTest::newRow("year below 1000") << QDate(987, 1, 2) << "02.01.0987";
}

void ValuesTest::heuteText()
{
    QFETCH(QDate, datum);
    QFETCH(QString, text);

    QCOMPARE(HeuteText(datum), text);
}

void ValuesTest::unabhaengigVomLocale()
{
    // German writes a decimal comma and groups with points, US English groups with commas, so a
    // function that followed the default locale would give a wrong text in at least one round.
    for (const QLocale &locale :
         {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        // It needs a name: an unnamed temporary would restore the old locale before the checks
        // below.
        LocaleWechsel wechsel(locale);
        QCOMPARE(ZahlText(geld(12345678)), " 1234.5678");
        QCOMPARE(ZahlText(qint64(1234567)), " 1234567");
        QCOMPARE(TextWert(u"1234.5"), 1234.5);
        QCOMPARE(HeuteText(QDate(2024, 3, 5)), "05.03.2024");
    }
}

QTEST_APPLESS_MAIN(ValuesTest)
#include "values_test.moc"
