// What a typed or pasted text keeps when it is to enter a field that the
// ledger stores in Windows-1252: letters with a Windows-1252 form or base
// letter become that letter, everything else the code page lacks goes, and
// each change is named once.

#include "ledger/windows1252.h"

#include <QTest>

using namespace selvar;

Q_DECLARE_METATYPE(QList<Zeichenwechsel>)

class Windows1252Test : public QObject {
    Q_OBJECT

private slots:
    void angleichung_data();
    void angleichung();
    void utf8JedesBytes();
};

void Windows1252Test::angleichung_data()
{
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Zeichenwechsel>>("wechsel");
    const auto w = [](const char *von, const char *nach) {
        return Zeichenwechsel{QString::fromUtf8(von), QString::fromUtf8(nach)};
    };
    const auto zeile = [](const char *name, const char *eingabe, const char *text, QList<Zeichenwechsel> wechsel) {
        QTest::newRow(name) << QString::fromUtf8(eingabe) << QString::fromUtf8(text) << wechsel;
    };

    zeile("Deutsch bleibt", "Grüße, Straße 5 – 12,50 €", "Grüße, Straße 5 – 12,50 €", {});
    zeile("Sonderzeichen 0x80 bis 0x9F", "€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ", "€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ", {});
    zeile("Latin-1 und Fragezeichen", "¡¿ÆØÞßæøþÿ µ ?", "¡¿ÆØÞßæøþÿ µ ?", {});
    zeile("Polnisch", "Łódź, Gdańsk, Świętokrzyskie", "Lódz, Gdansk, Swietokrzyskie",
          {w("Ł", "L"), w("ź", "z"), w("ń", "n"), w("Ś", "S"), w("ę", "e")});
    zeile("Tschechisch", "Příliš žluťoučký kůň", "Príliš žlutoucký kun",
          {w("ř", "r"), w("ť", "t"), w("č", "c"), w("ů", "u"), w("ň", "n")});
    zeile("Türkisch", "Işık, Şişli, İzmir, ğ", "Isik, Sisli, Izmir, g",
          {w("ş", "s"), w("ı", "i"), w("Ş", "S"), w("İ", "I"), w("ğ", "g")});
    zeile("e und Akut", "Cafe\u0301", "Café", {});
    zeile("n und Tilde, A und Ring", "n\u0303 A\u030A", "ñ Å", {});
    zeile("Akut auf q, das es so nicht gibt", "q\u0301", "q", {w("\u0301", "")});
    zeile("zwei Akzente, einer davon möglich", "\u01D8", "ü", {w("\u01D8", "ü")});
    zeile("Akzent allein", "\u0301x", "x", {w("\u0301", "")});
    zeile("Pfeil", "a → b", "a  b", {w("→", "")});
    zeile("Emoji aus zwei UTF-16-Hälften", "x😀y😀", "xy", {w("😀", "")});
    zeile("Chinesisch", "日本x", "x", {w("日", ""), w("本", "")});
    zeile("Ligatur ohne einen Grundbuchstaben", "ﬁ", "", {w("ﬁ", "")});
    zeile("Vollbreites A", "Ａ", "A", {w("Ａ", "A")});
    // A lone UTF-16 half, as a broken paste can hold it, goes as well.
    QTest::newRow("halbes Zeichenpaar") << QStringLiteral("a") + QChar(0xD83D) << QStringLiteral("a")
                                        << QList<Zeichenwechsel>{w("\uFFFD", "")};
}

void Windows1252Test::angleichung()
{
    QFETCH(QString, eingabe);
    QFETCH(QString, text);
    QFETCH(QList<Zeichenwechsel>, wechsel);
    const Windows1252Angleichung a = fuerWindows1252(eingabe);
    QCOMPARE(a.text, text);
    QCOMPARE(a.wechsel, wechsel);
    // What is left is stored exactly: no "?" that was not typed.
    QCOMPARE(inWindows1252(a.text), a.text);
    QCOMPARE(nachWindows1252(a.text).count('?'), text.count(u'?'));
}

// The exports write a record's texts straight from its bytes: every byte
// gives the UTF-8 of the character that ausWindows1252 reads from it.
void Windows1252Test::utf8JedesBytes()
{
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const QString zeichen = ausWindows1252(QByteArrayView(&byte, 1));
        char utf8[3];
        const char *ende = utf8Schreiben(utf8, byte);
        QCOMPARE(QByteArray(utf8, ende - utf8), zeichen.toUtf8());
        QCOMPARE(QChar(windows1252Zeichen(byte)), zeichen.front());
    }
}

QTEST_APPLESS_MAIN(Windows1252Test)
#include "windows1252_test.moc"
