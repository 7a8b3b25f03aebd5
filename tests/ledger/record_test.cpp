/*
 * Checks the byte layout of a ledger record, the Windows-1252 conversion of its texts and the
 * count of records in a file of a given length. The record tests fill a Datensatz, encode it with
 * satzKodieren and compare slices of the result at fixed offsets: date at 0, amount at 10,
 * description at 18, 1018 bytes in all. Decoding is checked by going back the other way. The
 * offsets are written out as numbers, so a shifted field fails here.
 */
#include "ledger/record.h"
#include "ledger/windows1252.h"

#include <QTest>

#include <limits>

using namespace selvar;

namespace {

// Copies the slice out. The range is not checked, so ab + laenge must stay within the record.
QByteArray bytesVon(const SatzBytes &satz, int ab, int laenge)
{
    return QByteArray(satz.data() + ab, laenge);
}

// Expects exactly SatzLaenge bytes, since std::copy would write past the array for a longer input.
SatzBytes alsSatzBytes(const QByteArray &bytes)
{
    SatzBytes satz;
    std::copy(bytes.begin(), bytes.end(), satz.begin());
    return satz;
}

QByteArray alleBytes()
{
    QByteArray bytes(256, '\0');
    // The counter is an int because a char could not reach 256 and end the loop.
    for (int b = 0; b < 256; ++b)
        bytes[b] = static_cast<char>(b);
    return bytes;
}

} // namespace

// Qt Test runs each slot ending in _data first, then the slot of the same name once per row; the
// names must match.
class RecordTest : public QObject {
    Q_OBJECT

private slots:
    void betragKleinEndian_data();
    void betragKleinEndian();
    void beschreibungKodieren_data();
    void beschreibungKodieren();
    void datumWirdAufBreiteGekuerzt();
    void leererSatz();
    void alleBytesUnveraendertZurueck();
    void zeichenDerCodeseite_data();
    void zeichenDerCodeseite();
    void satzAnzahl_data();
    void satzAnzahl();
};

void RecordTest::betragKleinEndian_data()
{
    QTest::addColumn<qint64>("anzahl");
    QTest::addColumn<QByteArray>("bytes");

    // 12.5 is 125000 ten-thousandths, 0x1E848, stored lowest byte first as 48 e8 01.
    QTest::newRow("income 12.5") << qint64(125000) << QByteArray::fromHex("48e8010000000000");
    // Negative amounts are two's complement, so the unused high bytes are ff, not 00.
    QTest::newRow("expense 7.25") << qint64(-72500) << QByteArray::fromHex("cce4feffffffffff");
    QTest::newRow("zero") << qint64(0) << QByteArray(8, '\0');
    QTest::newRow("highest") << std::numeric_limits<qint64>::max() << QByteArray::fromHex("ffffffffffffff7f");
    QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << QByteArray::fromHex("0000000000000080");
}

void RecordTest::betragKleinEndian()
{
    QFETCH(qint64, anzahl);
    QFETCH(QByteArray, bytes);

    Datensatz satz;
    satz.Betrag = Geld::ausZehntausendsteln(anzahl);
    const SatzBytes kodiert = satzKodieren(satz);
    QCOMPARE(bytesVon(kodiert, 10, 8), bytes);
    QCOMPARE(satzDekodieren(kodiert).Betrag.zehntausendstel(), anzahl);
}

void RecordTest::beschreibungKodieren_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("umlaut") << QStringLiteral("ä") << QByteArray("\xE4");
    QTest::newRow("CR LF kept") << QStringLiteral("a\r\nb") << QByteArray("a\r\nb");
    QTest::newRow("euro and quotes") << QStringLiteral("€ „x“") << QByteArray("\x80 \x84x\x93");
    QTest::newRow("outside the code page") << QStringLiteral("a→b") << QByteArray("a?b");
    // The emoji is two UTF-16 units, a surrogate pair, yet must give a single question mark.
    QTest::newRow("beyond 16 bits is one character") << QStringLiteral("a😀b") << QByteArray("a?b");
    QTest::newRow("full width") << QString(1000, u'x') << QByteArray(1000, 'x');
    QTest::newRow("longer than the width") << QString(1001, u'y') << QByteArray(1000, 'y');
}

void RecordTest::beschreibungKodieren()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    Datensatz satz;
    satz.Beschreibung = text;
    const SatzBytes kodiert = satzKodieren(satz);
    // The description is filled up with blanks to its 1000 bytes; "a?b" is followed by 997 of
    // them.
    QCOMPARE(bytesVon(kodiert, 18, 1000), bytes + QByteArray(1000 - bytes.size(), ' '));
    QCOMPARE(bytesVon(kodiert, 0, 10), QByteArray(10, ' '));
}

void RecordTest::datumWirdAufBreiteGekuerzt()
{
    Datensatz satz;
    satz.Datum = QStringLiteral("05.03.2024 extra");
    const SatzBytes kodiert = satzKodieren(satz);
    QCOMPARE(bytesVon(kodiert, 0, 10), QByteArray("05.03.2024"));
    // The amount starts right behind the date, so zeros here show that the six surplus characters
    // did not spill into it.
    QCOMPARE(bytesVon(kodiert, 10, 8), QByteArray(8, '\0'));
}

// A fresh record has texts of full width in blanks, while its zero amount is eight NUL bytes, not
// blanks.
void RecordTest::leererSatz()
{
    const Datensatz leer;
    QCOMPARE(leer.Datum, QString(10, u' '));
    QCOMPARE(leer.Betrag, Geld());
    QCOMPARE(leer.Beschreibung, QString(1000, u' '));
    const QByteArray erwartet = QByteArray(10, ' ') + QByteArray(8, '\0') + QByteArray(1000, ' ');
    QCOMPARE(bytesVon(satzKodieren(leer), 0, SatzLaenge), erwartet);
}

// Whatever a file holds comes back byte for byte when a record is decoded
// and encoded again: control characters, NUL, the undefined bytes.
void RecordTest::alleBytesUnveraendertZurueck()
{
    const QByteArray alle = alleBytes();
    QByteArray datei;
    // Four rounds of 256 give 1024 bytes, cut to 1018. The date gets 0 to 9, the amount 10 to 17,
    // and the description is long enough to meet every byte value.
    while (datei.size() < SatzLaenge)
        datei += alle;
    datei.truncate(SatzLaenge);
    const SatzBytes bytes = alsSatzBytes(datei);

    const Datensatz satz = satzDekodieren(bytes);
    QCOMPARE(satz.Datum.size(), 10);
    QCOMPARE(satz.Beschreibung.size(), 1000);
    QCOMPARE(bytesVon(satzKodieren(satz), 0, SatzLaenge), datei);

    QCOMPARE(nachWindows1252(ausWindows1252(alle)), alle);
}

void RecordTest::zeichenDerCodeseite_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("zeichen");

    QTest::newRow("blank") << 0x20 << 0x20;
    QTest::newRow("euro") << 0x80 << 0x20AC;
    // An undefined byte becomes the character of the same number, which keeps the way back
    // unambiguous.
    QTest::newRow("undefined 0x81") << 0x81 << 0x81;
    QTest::newRow("undefined 0x8D") << 0x8D << 0x8D;
    QTest::newRow("undefined 0x8F") << 0x8F << 0x8F;
    QTest::newRow("undefined 0x90") << 0x90 << 0x90;
    QTest::newRow("undefined 0x9D") << 0x9D << 0x9D;
    QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
    QTest::newRow("nbsp") << 0xA0 << 0xA0;
    QTest::newRow("y diaeresis") << 0xFF << 0xFF;
}

void RecordTest::zeichenDerCodeseite()
{
    QFETCH(int, byte);
    QFETCH(int, zeichen);

    const QByteArray b(1, static_cast<char>(byte));
    QCOMPARE(ausWindows1252(b), QString(QChar(zeichen)));
    QCOMPARE(nachWindows1252(QString(QChar(zeichen))), b);
}

void RecordTest::satzAnzahl_data()
{
    QTest::addColumn<qint64>("laenge");
    QTest::addColumn<bool>("ueberlauf");
    QTest::addColumn<int>("anzahl");

    QTest::newRow("0 bytes") << qint64(0) << false << 0;
    QTest::newRow("1 byte") << qint64(1) << false << 0;
    QTest::newRow("1017 bytes") << qint64(1017) << false << 0;
    QTest::newRow("1018 bytes") << qint64(1018) << false << 1;
    QTest::newRow("2035 bytes") << qint64(2035) << false << 1;
    // One byte short of 32768 records: the incomplete last one is not counted, and 32767 is still
    // accepted.
    QTest::newRow("32767 records and a part") << qint64(32767) * 1018 + 1017 << false << 32767;
    QTest::newRow("32768 records") << qint64(32768) * 1018 << true << 0;
    // Shifted as qint64, because 3 << 30 does not fit a 32-bit int.
    QTest::newRow("3 GiB") << (qint64(3) << 30) << true << 0;
    QTest::newRow("largest length") << std::numeric_limits<qint64>::max() << true << 0;
}

void RecordTest::satzAnzahl()
{
    QFETCH(qint64, laenge);
    QFETCH(bool, ueberlauf);
    QFETCH(int, anzahl);

    // Rows that overflow expect the exception, and their anzahl is not looked at.
    if (ueberlauf)
        QVERIFY_THROWS_EXCEPTION(UeberlaufFehler, satzAnzahlAusLaenge(laenge));
    else
        QCOMPARE(int(satzAnzahlAusLaenge(laenge)), anzahl);
}

QTEST_APPLESS_MAIN(RecordTest)
#include "record_test.moc"
