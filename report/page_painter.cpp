/*
 * Measures and draws the lines, numbers and notes of a report on a PDF. A Schrift looks up glyphs
 * and advances once; numbers go from these tables straight into glyph runs, while other text is
 * cut where needed and handed to drawText. Headings and notes take their place from the page flow
 * and are painted only where there is a painter. The cell methods, rules and fills use maler_
 * without asking, so a caller must check malt() before them.
 */
#include "report/page_painter.h"

#include "report/report_format.h"

#include <QGlyphRun>

#include <algorithm>
#include <cmath>

namespace selvar {

namespace {

const QString Schriftart = QStringLiteral("Liberation Sans");
const QString FesteSchriftart = QStringLiteral("Liberation Mono");

// Shared by the counting of a note's lines and its drawing: with different flags the text could
// wrap to another height than the one reserved.
constexpr int HinweisFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// The characters of numbers, sums and dates.
constexpr QStringView Zahlzeichen = u"0123456789.,- €";

QFont schrift(const QString &familie, double punkte, bool fett)
{
    QFont f(familie);
    f.setPointSizeF(punkte);
    f.setBold(fett);
    return f;
}

} // namespace

// masse and glyphen are built from font, so font must stay declared before them. Both are bound to
// geraet, which makes the advances come out in the PDF's coordinates.
Schrift::Schrift(const QString &familie, double punkte, bool fett, QPaintDevice *geraet)
    : font(schrift(familie, punkte, fett)), masse(font, geraet), glyphen(QRawFont::fromFont(QFont(font, geraet)))
{
    // The face's glyphs and advances in one call each; a character it
    // lacks has none, and a text with it is measured by the font.
    QString latin(qsizetype(latinBreiten.size()), Qt::Uninitialized);
    for (std::size_t c = 0; c < latinBreiten.size(); ++c)
        latin[qsizetype(c)] = QChar(char16_t(c));
    const QList<quint32> latinGlyphen = glyphen.glyphIndexesForString(latin);
    const QList<QPointF> latinVorschuebe = glyphen.advancesForGlyphIndexes(latinGlyphen);
    // Glyph index 0 means that the face lacks the character. value() also gives 0 past the end of
    // the list, so an empty list marks the characters -1 without reading latinVorschuebe.
    for (std::size_t c = 0; c < latinBreiten.size(); ++c)
        latinBreiten[c] = latinGlyphen.value(qsizetype(c)) != 0 ? latinVorschuebe[qsizetype(c)].x() : -1;
    // The characters of Zahlzeichen share their index with both arrays, so a longer set needs
    // larger arrays in the header too.
    static_assert(Zahlzeichen.size() <= std::tuple_size_v<decltype(zeichenBreiten)>);
    const QList<quint32> indizes = glyphen.glyphIndexesForString(Zahlzeichen.toString());
    const QList<QPointF> vorschuebe = glyphen.advancesForGlyphIndexes(indizes);
    for (qsizetype i = 0; i < Zahlzeichen.size(); ++i) {
        zeichenGlyphen[std::size_t(i)] = indizes.value(i);
        zeichenBreiten[std::size_t(i)] = vorschuebe.value(i).x();
    }
}

bool Schrift::passtSicher(QStringView text, double breite) const
{
    // Kerning takes less than this share of a line of text.
    constexpr double Spielraum = 0.95;
    double summe = 0;
    for (const QChar c : text) {
        if (c.unicode() >= latinBreiten.size() || c.unicode() < u' ' || latinBreiten[c.unicode()] < 0)
            return false;
        summe += latinBreiten[c.unicode()];
    }
    // In a box 1000 wide a sum of 950 passes; one of 960 is refused, though gekuerzt may still
    // give that text back whole.
    return summe <= breite * Spielraum;
}

QString Schrift::gekuerzt(const QString &text, double breite) const
{
    // Only a beginning a quarter wider than the box by the advances of its
    // characters is laid out where one is known: kerning takes a few per cent
    // of a line, so the cut falls inside it and comes out as the whole text's.
    // Laying out takes time by the characters, and a description's first line
    // can hold a thousand.
    constexpr double Anfang = 1.25;
    double summe = 0;
    qsizetype ende = 0;
    while (ende < text.size() && summe <= Anfang * breite) {
        const char16_t c = text[ende].unicode();
        if (c >= latinBreiten.size() || c < u' ' || latinBreiten[c] < 0)
            break;
        summe += latinBreiten[c];
        ++ende;
    }
    // Without a sum past the limit the loop met an unmeasured character or the end of the text,
    // and the whole text is laid out below.
    if (summe > Anfang * breite && ende < text.size()) {
        // The ellipsis is one character, so kurz.size() - 1 is the number kept: of a beginning of
        // 40 characters at most 38 may remain for this result to count.
        const QString kurz = masse.elidedText(text.left(ende), Qt::ElideRight, breite);
        // Cut before the beginning's last character, whose advance may
        // differ in the whole text by kerning with the next one: then the
        // whole text is cut there too. Elsewhere it is cut as a whole.
        if (kurz.endsWith(Ellipse) && kurz.size() - 1 <= ende - 2)
            return kurz;
    }
    return masse.elidedText(text, Qt::ElideRight, breite);
}

// An empty text measures 0, which is a valid width; -1 means that a character is outside
// Zahlzeichen or has no glyph in this face.
double Schrift::zahlBreite(QStringView zahl) const
{
    double breite = 0;
    for (const QChar c : zahl) {
        const qsizetype i = Zahlzeichen.indexOf(c);
        if (i < 0 || zeichenGlyphen[std::size_t(i)] == 0)
            return -1;
        breite += zeichenBreiten[std::size_t(i)];
    }
    return breite;
}

// Only for a text that zahlBreite has measured without -1: an unknown character would turn
// indexOf's -1 into a huge array index.
void Schrift::zahlAnhaengen(QStringView zahl, QPointF anfang, Glyphenfolge &folge) const
{
    for (const QChar c : zahl) {
        const std::size_t i = std::size_t(Zahlzeichen.indexOf(c));
        folge.glyphen.append(zeichenGlyphen[i]);
        folge.orte.append(anfang);
        anfang.rx() += zeichenBreiten[i];
    }
}

Schriften::Schriften(QPaintDevice *geraet)
    : klein(Schriftart, 8, false, geraet), kleinFett(Schriftart, 8, true, geraet),
      tabelle(Schriftart, 9, false, geraet), tabelleFett(Schriftart, 9, true, geraet),
      normal(Schriftart, 10, false, geraet), gross(Schriftart, 11, true, geraet), titel(Schriftart, 18, true, geraet),
      fest(FesteSchriftart, 7.5, false, geraet)
{
}

// fluss_ must stay the last member: its constructor begins page 1 at once, and the callback then
// already reads maler_ and schreiber_.
Seitenmaler::Seitenmaler(QPdfWriter &schreiber, const Schriften &schriften, QPainter *maler,
                         std::function<void(int)> seiteAnfangen)
    : klein(schriften.klein), kleinFett(schriften.kleinFett), tabelle(schriften.tabelle),
      tabelleFett(schriften.tabelleFett), normal(schriften.normal), gross(schriften.gross), titel(schriften.titel),
      fest(schriften.fest), schreiber_(schreiber), maler_(maler),
      fluss_(mm(KopfzeilenHoehe), schreiber.height(), [this, seiteAnfangen](int seite) {
          // The painter opens page 1 itself when it begins on the writer, so newPage is due only
          // from page 2 on.
          if (maler_ && seite > 1)
              schreiber_.newPage();
          seiteAnfangen(seite);
      })
{
}

// The column is in millimetres, but y and hoehe are already in the painter's coordinates, as the
// flow gives them.
QRectF Seitenmaler::feld(const Spalte &spalte, double y, double hoehe) const
{
    return QRectF(mm(spalte.x), y, mm(spalte.breite), hoehe);
}

QRectF Seitenmaler::zelle(const Spalte &spalte, double y, double hoehe) const
{
    return feld(spalte, y, hoehe).adjusted(mm(1), 0, -mm(1), 0);
}

void Seitenmaler::text(const Schrift &f, const QRectF &box, Qt::Alignment ausrichtung, const QString &inhalt,
                       const QColor &farbe)
{
    const bool passt = f.passtSicher(inhalt, box.width());
    zeichnen(f.font, f.masse, box, ausrichtung, passt ? inhalt : f.gekuerzt(inhalt, box.width()), farbe);
}

void Seitenmaler::ungekuerzt(const Schrift &f, const QRectF &box, Qt::Alignment ausrichtung, const QString &inhalt,
                             const QColor &farbe)
{
    const double breite = f.masse.horizontalAdvance(inhalt);
    if (breite <= box.width()) {
        zeichnen(f.font, f.masse, box, ausrichtung, inhalt, farbe, breite);
        return;
    }
    QFont kleiner = f.font;
    // A 9 point text 1200 wide in a box of 1000 is set at 9 * 1000 / 1200 = 7.5 points. The
    // smaller font needs metrics of its own, or alignment and baseline would follow the larger
    // one.
    kleiner.setPointSizeF(f.font.pointSizeF() * box.width() / breite);
    zeichnen(kleiner, QFontMetricsF(kleiner, &schreiber_), box, ausrichtung, inhalt, farbe);
}

void Seitenmaler::zahl(const Schrift &f, const QRectF &box, const QString &inhalt, const QColor &farbe,
                       Qt::Alignment ausrichtung)
{
    zahlen(f, {Zahlzelle{box, inhalt, farbe, ausrichtung}});
}

void Seitenmaler::zahlen(const Schrift &f, const std::vector<Zahlzelle> &zellen)
{
    std::vector<std::pair<QColor, Glyphenfolge>> folgen;
    for (const Zahlzelle &zelle : zellen) {
        const double breite = f.zahlBreite(zelle.inhalt);
        // A cell that cannot be measured from the tables or is too wide is drawn at once by
        // itself; the others wait for their colour's run. Past this test breite is never negative,
        // as zahlAnhaengen requires.
        if (breite < 0 || breite > zelle.box.width()) {
            ungekuerzt(f, zelle.box, zelle.ausrichtung, zelle.inhalt, zelle.farbe);
            continue;
        }
        auto folge = std::find_if(folgen.begin(), folgen.end(),
                                  [&](const auto &vorhanden) { return vorhanden.first == zelle.farbe; });
        if (folge == folgen.end())
            folge = folgen.insert(folgen.end(), {zelle.farbe, {}});
        f.zahlAnhaengen(zelle.inhalt, ursprung(f.masse, zelle.box, zelle.ausrichtung, breite), folge->second);
    }
    for (const auto &[farbe, folge] : folgen) {
        QGlyphRun lauf;
        lauf.setRawFont(f.glyphen);
        lauf.setGlyphIndexes(folge.glyphen);
        lauf.setPositions(folge.orte);
        maler_->setPen(farbe);
        // The glyph positions are already places on the page, so the run itself is drawn from the
        // origin.
        maler_->drawGlyphRun(QPointF(), lauf);
    }
}

void Seitenmaler::summe(const Schrift &f, const QRectF &box, Geld betrag)
{
    zahlen(f, {summenZelle(box, betrag)});
}

Zahlzelle Seitenmaler::summenZelle(const QRectF &box, Geld betrag)
{
    return Zahlzelle{box, berichtsSumme(betrag), betrag.vorzeichen() < 0 ? Negativ : QColor(Qt::black)};
}

QPointF Seitenmaler::ursprung(const QFontMetricsF &masse, const QRectF &box, Qt::Alignment ausrichtung, double breite)
{
    double x = box.left();
    if (ausrichtung & Qt::AlignRight)
        x = box.right() - breite;
    else if (ausrichtung & Qt::AlignHCenter)
        x = box.center().x() - breite / 2;
    // Centres the span from ascent to descent: with an ascent of 80 and a descent of 20 the
    // baseline lies 30 below the middle, and the line reaches 50 to either side.
    return QPointF(x, box.center().y() + (masse.ascent() - masse.descent()) / 2);
}

// One line in the box, centred in its height, drawn from its baseline: Qt
// lays the text out anew at every call, the dearest step of a cell, which
// numbers skip (zahl).
void Seitenmaler::zeichnen(const QFont &f, const QFontMetricsF &masse, const QRectF &box, Qt::Alignment ausrichtung,
                           const QString &inhalt, const QColor &farbe, double breite)
{
    maler_->setFont(f);
    maler_->setPen(farbe);
    // A line aligned left starts at the box's edge whatever its width, so the measuring is saved
    // and breite may stay -1.
    if (breite < 0 && (ausrichtung & (Qt::AlignRight | Qt::AlignHCenter)))
        breite = masse.horizontalAdvance(inhalt);
    maler_->drawText(ursprung(masse, box, ausrichtung, breite), inhalt);
}

void Seitenmaler::linie(double y, const QColor &farbe, double von, double bis)
{
    maler_->setPen(QPen(farbe, mm(0.2)));
    maler_->drawLine(QPointF(mm(von), y), QPointF(mm(bis), y));
}

void Seitenmaler::flaeche(const QRectF &rechteck, const QColor &farbe)
{
    maler_->fillRect(rechteck, farbe);
}

void Seitenmaler::ueberschrift(const QString &inhalt)
{
    // The place is taken before maler_ is checked, so that the counting pass moves on by the same
    // height. Of the 10 mm, 3 stay free above the text's box and 1 below it.
    const double y = fluss_.platz(mm(UeberschriftHoehe));
    if (maler_)
        text(gross, QRectF(0, y + mm(3), mm(SeitenBreite), mm(UeberschriftHoehe - 4)), Qt::AlignLeft, inhalt);
}

double Seitenmaler::hinweisHoehe(const QString &inhalt) const
{
    const QFontMetricsF &masse = klein.masse;
    const QRectF breite(0, 0, mm(SeitenBreite), 1e9);
    // The height is turned into a whole number of lines by rounding, so a quotient of 2.9 counts
    // as three; an empty note still takes one line. The box's height of 1e9 leaves the wrapping
    // bounded by the width alone.
    const int zeilen = std::max(
        1, int(std::lround(masse.boundingRect(breite, HinweisFlags, inhalt).height() / masse.lineSpacing())));
    return mm(HinweisZeile) * zeilen;
}

void Seitenmaler::hinweis(const QString &inhalt, const QColor &farbe)
{
    const double hoehe = hinweisHoehe(inhalt);
    const double y = fluss_.platz(hoehe);
    if (!maler_)
        return;
    maler_->setFont(klein.font);
    maler_->setPen(farbe);
    // Each line centred in its HinweisZeile, as a one-line note stands.
    const double oben = y + (mm(HinweisZeile) - klein.masse.lineSpacing()) / 2;
    maler_->drawText(QRectF(0, oben, mm(SeitenBreite), hoehe), HinweisFlags, inhalt);
}

} // namespace selvar
