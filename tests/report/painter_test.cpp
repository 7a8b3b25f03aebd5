// The painter's shortcuts past Qt's text layout, held against the layout
// itself on the PDF's fonts: a number drawn from the advances of its
// characters must stand where shaping would put its glyphs, and a long text
// cut from its beginning alone must be cut where the whole text would be.

#include "report/page_painter.h"

#include <QBuffer>
#include <QTest>
#include <QTextLayout>

using namespace selvar;

namespace {

// Every pair of the characters of numbers, sums and dates side by side.
QString allePaare()
{
    const QString zeichen = u"0123456789.,- €"_qs;
    QString paare;
    for (const QChar a : zeichen)
        for (const QChar b : zeichen)
            paare += QString(a) + b;
    return paare;
}

// Empty where the glyphs and the positions are those Qt's layout gives the
// text in the font on that device, else what deviates.
QString wieGesetzt(const Schrift &schrift, const QPaintDevice &geraet, const QString &text)
{
    const double breite = schrift.zahlBreite(text);
    if (breite < 0)
        return u"keine Zahl"_qs;
    Glyphenfolge folge;
    schrift.zahlAnhaengen(text, QPointF(), folge);
    QTextLayout layout(text, schrift.font, &geraet);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> laeufe = layout.glyphRuns();
    if (laeufe.size() != 1)
        return u"%1 Glyphenfolgen"_qs.arg(laeufe.size());
    const QGlyphRun &gesetzt = laeufe.front();
    if (gesetzt.rawFont() != schrift.glyphen)
        return u"andere Schrift: "_qs + gesetzt.rawFont().familyName();
    if (gesetzt.glyphIndexes() != folge.glyphen)
        return u"andere Glyphen"_qs;
    const QList<QPointF> orte = gesetzt.positions();
    for (qsizetype i = 0; i < orte.size(); ++i)
        if (orte[i].x() - orte.front().x() != folge.orte[i].x())
            return u"Zeichen %1 steht bei %2 statt %3"_qs.arg(i)
                .arg(folge.orte[i].x())
                .arg(orte[i].x() - orte.front().x());
    if (layout.lineAt(0).horizontalAdvance() != breite)
        return u"Breite %1 statt %2"_qs.arg(breite).arg(layout.lineAt(0).horizontalAdvance());
    return QString();
}

std::array<const Schrift *, 8> alle(const Schriften &s)
{
    return {&s.klein, &s.kleinFett, &s.tabelle, &s.tabelleFett, &s.normal, &s.gross, &s.titel, &s.fest};
}

} // namespace

class PainterTest : public QObject {
    Q_OBJECT
private slots:
    void zahlWieGesetzt_data();
    void zahlWieGesetzt();
    void zeichenBreitenWieGemessen();
    void gekuerztWieGanz_data();
    void gekuerztWieGanz();

private:
    QBuffer ziel_;
};

void PainterTest::zahlWieGesetzt_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("alle Paare") << allePaare();
    QTest::newRow("Summe") << u"-1.234.567,89 €"_qs;
    QTest::newRow("Betrag") << u"12.345,6789"_qs;
    QTest::newRow("Datum") << u"31.12.2024"_qs;
    QTest::newRow("Nummer") << u"32767"_qs;
}

void PainterTest::zahlWieGesetzt()
{
    QFETCH(QString, text);
    QPdfWriter schreiber(&ziel_);
    schreiber.setResolution(Aufloesung);
    const Schriften schriften(&schreiber);
    for (const Schrift *schrift : alle(schriften))
        QCOMPARE(wieGesetzt(*schrift, schreiber, text), QString());
}

// The advances of Latin-1 taken from the face at once are those the font
// measures character by character, where the face has the character.
void PainterTest::zeichenBreitenWieGemessen()
{
    QPdfWriter schreiber(&ziel_);
    schreiber.setResolution(Aufloesung);
    const Schriften schriften(&schreiber);
    for (const Schrift *schrift : alle(schriften))
        for (char16_t c = u' '; c < 0x100; ++c) {
            if (schrift->latinBreiten[c] >= 0)
                QCOMPARE(schrift->latinBreiten[c], schrift->masse.horizontalAdvance(QChar(c)));
            else
                QVERIFY2(c > u'~', "ASCII fehlt");
        }
}

void PainterTest::gekuerztWieGanz_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("breite"); // mm
    const QString lang = u"Anfang einer langen Zeile "_qs + QString(300, u'x');
    QTest::newRow("lang") << lang << 65.0;
    QTest::newRow("unterschnitten") << u"AVAWAYTaToVaWaYo"_qs.repeated(40) << 65.0;
    QTest::newRow("Umlaute") << u"Müllerstraße, Größe "_qs.repeated(20) << 65.0;
    QTest::newRow("Zeichen jenseits von Latin-1 vorn") << u"Ware – "_qs + lang << 65.0;
    QTest::newRow("Zeichen jenseits von Latin-1 dahinter") << lang + u" „€“"_qs << 65.0;
    QTest::newRow("knapp doppelt so breit") << u"Rechnung Nr. 4711, Bürobedarf"_qs.repeated(3) << 40.0;
    QTest::newRow("schmaler als die Ellipse") << lang << 0.5;
}

void PainterTest::gekuerztWieGanz()
{
    QFETCH(QString, text);
    QFETCH(double, breite);
    QPdfWriter schreiber(&ziel_);
    schreiber.setResolution(Aufloesung);
    const Schriften schriften(&schreiber);
    const double punkte = breite * Aufloesung / 25.4;
    for (const Schrift *schrift : alle(schriften))
        QCOMPARE(schrift->gekuerzt(text, punkte), schrift->masse.elidedText(text, Qt::ElideRight, punkte));
}

QTEST_MAIN(PainterTest)
#include "painter_test.moc"
