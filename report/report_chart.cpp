/*
 * Draws the figures of twelve months into a rectangle with the painter it is given. diagrammMalen
 * first finds the lowest and highest value, widens both to whole steps from schritt and measures
 * the axis labels; what is left is the field, and one mapping from euros to y places grid, bars
 * and balance line in it. Later strokes cover earlier ones, so the grid comes first and the
 * balance line after the bars.
 */
#include "report/report_chart.h"

#include "report/report_format.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace selvar {

namespace {

const QStringList Kurznamen = {u"Jan"_qs, u"Feb"_qs, u"Mär"_qs, u"Apr"_qs, u"Mai"_qs, u"Jun"_qs,
                               u"Jul"_qs, u"Aug"_qs, u"Sep"_qs, u"Okt"_qs, u"Nov"_qs, u"Dez"_qs};
constexpr int Teilungen = 5; // about as many steps on the axis
const QColor Gitter(0xdd, 0xdd, 0xdd);
const QColor EinnahmenFarbe(0x2e, 0x7d, 0x32);
const QColor AusgabenFarbe(0xc6, 0x28, 0x28);
const QColor BestandFarbe(0x15, 0x65, 0xc0);

// Only the drawing takes amounts as real numbers; every figure the report
// prints is exact.
double euro(Geld betrag)
{
    return double(betrag.zehntausendstel()) / double(Geld::ProEinheit);
}

// A step of 1, 2 or 5 times a power of ten, in whole euros, that divides
// the span into about Teilungen parts.
double schritt(double spanne)
{
    // At least 1, so that the step is never below a whole euro and the logarithm never sees zero.
    // A span of 23000 gives 4600, a power of 1000, and of 1000, 2000 and 5000 the last is the
    // first to reach it.
    const double roh = std::max(spanne / Teilungen, 1.0);
    const double zehnerPotenz = std::pow(10.0, std::floor(std::log10(roh)));
    for (const double faktor : {1.0, 2.0, 5.0})
        if (faktor * zehnerPotenz >= roh)
            return faktor * zehnerPotenz;
    // Reached when roh lies above five times the power: 7000 gives 10000.
    return 10 * zehnerPotenz;
}

QString achsenText(double wert)
{
    return tausenderGruppiert(QString::number(std::llround(wert))) + QStringLiteral(" €");
}

} // namespace

void diagrammMalen(QPainter &maler, const QRectF &flaeche, const Jahreszahlen &zahlen, const QFont &schrift,
                   const QString &linie)
{
    // Zero always lies in the range, since the bars stand on it; the carry-over can only push the
    // lower end further down.
    double unten = std::min(0.0, euro(zahlen.vortrag()));
    double oben = 0;
    for (const Monatszahlen &m : zahlen.monate) {
        oben = std::max({oben, euro(m.summen.einnahmen), euro(m.summen.ausgaben), euro(m.bestand)});
        unten = std::min(unten, euro(m.bestand));
    }
    // Both ends move outward to whole steps: -1200 and 8300 give a step of 2000 and an axis from
    // -2000 to 10000.
    const double teil = schritt(oben - unten);
    unten = std::floor(unten / teil) * teil;
    // At least one step high, so that yVon does not divide by zero in a year where everything is
    // zero.
    oben = std::max(std::ceil(oben / teil) * teil, unten + teil);

    const QFontMetricsF masse(schrift, maler.device());
    const double zeile = masse.height();
    double achsenBreite = 0;
    for (double wert = unten; wert <= oben + teil / 2; wert += teil)
        achsenBreite = std::max(achsenBreite, masse.horizontalAdvance(achsenText(wert)));
    // Of the 3.2 lines taken from the height, 1.8 lie above for the legend and 1.4 below for the
    // months' names.
    const QRectF feld(flaeche.left() + achsenBreite + zeile / 2, flaeche.top() + 1.8 * zeile,
                      flaeche.width() - achsenBreite - zeile / 2, flaeche.height() - 3.2 * zeile);
    const auto yVon = [&](double wert) { return feld.bottom() - (wert - unten) / (oben - unten) * feld.height(); };

    maler.setFont(schrift);
    // The axis with its lines.
    for (double wert = unten; wert <= oben + teil / 2; wert += teil) {
        const double y = yVon(wert);
        // The line within half a step of zero is the zero line and is black, the others are grey.
        maler.setPen(QPen(std::abs(wert) < teil / 2 ? QColor(Qt::black) : Gitter, 0));
        maler.drawLine(QPointF(feld.left(), y), QPointF(feld.right(), y));
        maler.setPen(Qt::black);
        maler.drawText(QRectF(flaeche.left(), y - zeile / 2, achsenBreite, zeile), Qt::AlignRight | Qt::AlignVCenter,
                       achsenText(wert));
    }

    // Two bars a month, the running balance as a line through the months' middles.
    const double monatsBreite = feld.width() / 12;
    // Two bars of 0.34 leave 0.32 of a month's width as the gap to the next pair.
    const double balken = monatsBreite * 0.34;
    const double null = yVon(0);
    QPainterPath bestand;
    for (int i = 0; i < 12; ++i) {
        const Monatszahlen &m = zahlen.monate[std::size_t(i)];
        const double mitte = feld.left() + (i + 0.5) * monatsBreite;
        maler.fillRect(QRectF(QPointF(mitte - balken, yVon(euro(m.summen.einnahmen))), QPointF(mitte, null)),
                       EinnahmenFarbe);
        maler.fillRect(QRectF(QPointF(mitte, yVon(euro(m.summen.ausgaben))), QPointF(mitte + balken, null)),
                       AusgabenFarbe);
        const QPointF punkt(mitte, yVon(euro(m.bestand)));
        if (i == 0)
            bestand.moveTo(punkt);
        else
            bestand.lineTo(punkt);
        maler.setPen(Qt::black);
        maler.drawText(QRectF(mitte - monatsBreite / 2, feld.bottom() + zeile * 0.2, monatsBreite, zeile),
                       Qt::AlignCenter, Kurznamen[i]);
    }
    const double strich = zeile / 6;
    maler.setPen(QPen(BestandFarbe, strich));
    // With a brush set, drawPath would also fill the area the line encloses.
    maler.setBrush(Qt::NoBrush);
    maler.drawPath(bestand);
    maler.setBrush(BestandFarbe);
    // The path holds one element a month, a moveTo and eleven lineTo, so element i is the point of
    // month i.
    for (int i = 0; i < 12; ++i)
        maler.drawEllipse(bestand.elementAt(i), strich * 1.5, strich * 1.5);

    // The legend above the chart.
    double x = feld.left();
    // Each call moves x past what it has drawn, so the order of the calls is the order from left
    // to right.
    const auto eintrag = [&](const QColor &farbe, const QString &name, bool alsLinie) {
        const QRectF zeichen(x, flaeche.top() + zeile * 0.25, zeile, zeile * 0.7);
        if (alsLinie) {
            maler.setPen(QPen(farbe, strich));
            maler.drawLine(QPointF(zeichen.left(), zeichen.center().y()),
                           QPointF(zeichen.right(), zeichen.center().y()));
        } else {
            maler.fillRect(zeichen, farbe);
        }
        maler.setPen(Qt::black);
        const double breite = masse.horizontalAdvance(name);
        maler.drawText(QRectF(zeichen.right() + zeile / 3, flaeche.top(), breite + 1, zeile * 1.2),
                       Qt::AlignLeft | Qt::AlignVCenter, name);
        x = zeichen.right() + zeile / 3 + breite + zeile;
    };
    eintrag(EinnahmenFarbe, QStringLiteral("Einnahmen"), false);
    eintrag(AusgabenFarbe, QStringLiteral("Ausgaben"), false);
    eintrag(BestandFarbe, linie, true);
}

} // namespace selvar
