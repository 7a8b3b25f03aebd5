/*
 * Lays the year's figures out as an A4 PDF in two passes over the same layout code. The first has
 * no painter and only counts the pages; the second paints and can name that total in every page
 * head. In both, a block first takes its height from fluss_, gets back the y to draw at, and only
 * then asks whether there is a painter, so that the page breaks fall alike. Heights are kept in
 * millimetres and become painter units through mm().
 */
#include "report/report_pages.h"

#include "report/page_flow.h"
#include "report/report_chart.h"
#include "report/report_format.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

namespace selvar {

namespace {

constexpr int Aufloesung = 600; // dots per inch of the painter's coordinates
constexpr double MmProZoll = 25.4;
const QString Schriftart = QStringLiteral("Liberation Sans");
const QString Ellipse = QStringLiteral("…");

// Heights in millimetres; every block has a fixed one, so that counting
// the pages needs no painting.
constexpr double SeitenBreite = 170;
constexpr double KopfzeilenHoehe = 9;
constexpr double TitelHoehe = 12;
constexpr double TextZeile = 5;
constexpr double UeberschriftHoehe = 10;
constexpr double HinweisZeile = 4.2;
constexpr double TabellenZeile = 5.2;
constexpr double SatzZeile = 4.2;
constexpr double DiagrammHoehe = 72;
constexpr double SeitennummerBreite = 35; // kept free of the ledger's name in the page head

const QColor Zebra(0xf0, 0xf0, 0xf0);
const QColor Grau(0x55, 0x55, 0x55);
const QColor Negativ(0xc0, 0x00, 0x00);

// A table column. Rows and column names are drawn 1 mm in from both of its sides, so the usable
// width is 2 mm less than breite.
struct Spalte {
    double x;      // mm from the left
    double breite; // mm
    Qt::Alignment ausrichtung;
};

// Monat, Einnahmen, Ausgaben, Saldo, Kassenbestand.
const Spalte MonatsSpalten[] = {
    {0, 45, Qt::AlignLeft},         {45, 31.25, Qt::AlignRight},     {76.25, 31.25, Qt::AlignRight},
    {107.5, 31.25, Qt::AlignRight}, {138.75, 31.25, Qt::AlignRight},
};
// What, Sätze, Einnahmen, Ausgaben, Saldo.
const Spalte AbgleichSpalten[] = {
    {0, 60, Qt::AlignLeft},          {60, 16, Qt::AlignRight},      {76, 31.25, Qt::AlignRight},
    {107.25, 31.25, Qt::AlignRight}, {138.5, 31.5, Qt::AlignRight},
};
// Nr., Datum, Einnahme, Ausgabe, Beschreibung.
enum SatzSpalte { Nr, Datum, Einnahme, Ausgabe, Beschreibung };
// The order must match SatzSpalte, whose values are the indexes here. Gaps of 2 mm part a
// right-aligned column from a left-aligned one after it: Nr. ends at 11 and Datum starts at 13.
const Spalte SatzSpalten[] = {
    {0, 11, Qt::AlignRight},  {13, 19, Qt::AlignLeft}, {32, 24, Qt::AlignRight},
    {56, 24, Qt::AlignRight}, {82, 88, Qt::AlignLeft},
};

QFont schrift(double punkte, bool fett = false)
{
    QFont f(Schriftart);
    f.setPointSizeF(punkte);
    f.setBold(fett);
    return f;
}

// A font with its measures on the PDF, made once: tens of thousands of
// cells are measured with it.
struct Schrift {
    // The metrics are taken for the PDF device, not the screen, so that widths come out in the
    // painter's units.
    Schrift(double punkte, bool fett, QPaintDevice *geraet) : font(schrift(punkte, fett)), masse(font, geraet)
    {
        for (const QChar c : QStringView(u"0123456789.,- €"))
            zahlzeichen = std::max(zahlzeichen, masse.horizontalAdvance(c));
    }
    // Must stay declared ahead of masse, which is built from it: members are initialised in the
    // order of their declaration.
    QFont font;
    QFontMetricsF masse;
    double zahlzeichen = 0; // the widest character of a number or a sum
};

QString anzahlText(int saetze)
{
    return saetze == 1 ? QStringLiteral("1 Satz")
                       : QStringLiteral("%1 Sätze").arg(tausenderGruppiert(QString::number(saetze)));
}

// One object makes one pass: fluss_ keeps its place on the page and is not set back, so counting
// and painting each need an object of their own. The figures, the head and the writer are held by
// reference and must outlive it.
class Berichtsmaler {
public:
    // maler null: the pages are only counted.
    Berichtsmaler(const Jahreszahlen &zahlen, const Berichtskopf &kopf, QPdfWriter &schreiber, QPainter *maler,
                  int seiten)
        : zahlen_(zahlen), kopf_(kopf), schreiber_(schreiber), maler_(maler), seiten_(seiten),
          klein_(8, false, &schreiber), kleinFett_(8, true, &schreiber), tabelle_(9, false, &schreiber),
          tabelleFett_(9, true, &schreiber), normal_(10, false, &schreiber), ueberschrift_(11, true, &schreiber),
          titel_(18, true, &schreiber),
          fluss_(mm(KopfzeilenHoehe), schreiber.height(), [this](int seite) { seiteAnfangen(seite); })
    {
    }

    // The order of the calls is the order in the report. With one-line notes, page 1 takes 9 + 22
    // + 96.4 + 82 + 45.4 = 254.8 mm of the 267 mm between the margins. Blocks that grow by more
    // than the 12.2 mm left no longer fit on it.
    int setzen()
    {
        titel();
        monate();
        diagramm();
        abgleich();
        fluss_.neueSeite();
        jahresSaetze();
        saetzeOhneDatum();
        // The number of the last page begun is also the page count.
        return fluss_.seite();
    }

private:
    // The page width of 170 mm becomes 170 * 600 / 25.4, about 4016 units.
    double mm(double wert) const { return wert * Aufloesung / MmProZoll; }
    QRectF feld(const Spalte &spalte, double y, double hoehe) const
    {
        return QRectF(mm(spalte.x), y, mm(spalte.breite), hoehe);
    }
    QString jahrText() const { return QString::number(zahlen_.jahr); }

    void seiteAnfangen(int seite)
    {
        // While counting, no page is added to the PDF and seiten_ is not read, so it may still be
        // 0.
        if (!maler_)
            return;
        // The writer already has its first page when painting begins; a call for page 1 would
        // leave an empty sheet in front.
        if (seite > 1)
            schreiber_.newPage();
        // The head uses 5 of its 9 mm. The rule runs at 5 mm, and the other 4 mm keep the first
        // block away from it.
        const QRectF zeile(0, 0, mm(SeitenBreite), mm(KopfzeilenHoehe - 4));
        // Year and name go into one arg() call, so that a ledger name containing ‹%1› or ‹%2› is
        // not itself filled in. The box ends 35 mm early, so a long name is cut before it runs
        // into the page number.
        text(klein_, zeile.adjusted(0, 0, -mm(SeitennummerBreite), 0), Qt::AlignLeft,
             QStringLiteral("Kassenbericht %1 · %2").arg(jahrText(), kopf_.kassenbuch), Grau);
        text(klein_, zeile, Qt::AlignRight, QStringLiteral("Seite %1 von %2").arg(seite).arg(seiten_), Grau);
        linie(zeile.bottom(), Grau);
    }

    // One line of text in the box, cut with an ellipsis where it is too wide.
    void text(const Schrift &f, const QRectF &box, Qt::Alignment ausrichtung, const QString &inhalt,
              const QColor &farbe = Qt::black)
    {
        zeichnen(f.font, f.masse, box, ausrichtung, f.masse.elidedText(inhalt, Qt::ElideRight, box.width()), farbe);
    }

    // A number or a date text is never cut: where it is too wide, its font
    // gets smaller.
    void ungekuerzt(const Schrift &f, const QRectF &box, Qt::Alignment ausrichtung, const QString &inhalt,
                    const QColor &farbe = Qt::black)
    {
        // The width of a text goes nearly in step with its font size, so the size is scaled by box
        // over text: 8 pt text of 30 mm in a box of 24 mm is set in 6.4 pt.
        const double breite = f.masse.horizontalAdvance(inhalt);
        if (breite <= box.width()) {
            zeichnen(f.font, f.masse, box, ausrichtung, inhalt, farbe);
            return;
        }
        QFont kleiner = f.font;
        kleiner.setPointSizeF(f.font.pointSizeF() * box.width() / breite);
        // The smaller font needs metrics of its own, since zeichnen takes the baseline from ascent
        // and descent.
        zeichnen(kleiner, QFontMetricsF(kleiner, &schreiber_), box, ausrichtung, inhalt, farbe);
    }

    // One line in the box, centred in its height. Text is laid out once per
    // call, which is what the report's time goes into: a left-aligned line is
    // drawn from its baseline, a right-aligned one by the box.
    void zeichnen(const QFont &f, const QFontMetricsF &masse, const QRectF &box, Qt::Alignment ausrichtung,
                  const QString &inhalt, const QColor &farbe)
    {
        // The drawing helpers use maler_ without a test, so their callers must have ruled out the
        // counting pass. Font and pen are set at every call; nothing relies on what an earlier one
        // left.
        maler_->setFont(f);
        maler_->setPen(farbe);
        if (ausrichtung & Qt::AlignRight) {
            maler_->drawText(box, int(Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip),
                             inhalt);
            return;
        }
        // Puts the middle of ascent and descent on the middle of the box: with an ascent of 9 and
        // a descent of 2 the baseline lies 3.5 below the centre, and the line reaches 5.5 to
        // either side.
        const double grundlinie = box.center().y() + (masse.ascent() - masse.descent()) / 2;
        maler_->drawText(QPointF(box.left(), grundlinie), inhalt);
    }

    // A number: measured only where it may not fit, which the widest of its
    // characters tells.
    void zahl(const Schrift &f, const QRectF &box, const QString &inhalt, const QColor &farbe = Qt::black)
    {
        // Length times the widest character is an upper bound: ten characters of at most 40 units
        // need no more than 400. It holds for texts made of the characters listed in Schrift; a
        // text with wider ones belongs in ungekuerzt. Failing the bound does not mean too wide,
        // only that the text has to be measured.
        if (double(inhalt.size()) * f.zahlzeichen <= box.width())
            zeichnen(f.font, f.masse, box, Qt::AlignRight, inhalt, farbe);
        else
            ungekuerzt(f, box, Qt::AlignRight, inhalt, farbe);
    }

    void summe(const Schrift &f, const QRectF &box, Geld betrag)
    {
        // The colour follows the sign of the exact amount, not the rounded text.
        zahl(f, box, berichtsSumme(betrag), betrag.vorzeichen() < 0 ? Negativ : QColor(Qt::black));
    }

    void linie(double y, const QColor &farbe = Qt::black)
    {
        maler_->setPen(QPen(farbe, mm(0.2)));
        maler_->drawLine(QPointF(0, y), QPointF(mm(SeitenBreite), y));
    }

    void ueberschrift(const QString &inhalt)
    {
        // Of the 10 mm, 3 are space above, 6 hold the text and 1 is left below.
        const double y = fluss_.platz(mm(UeberschriftHoehe));
        if (maler_)
            text(ueberschrift_, QRectF(0, y + mm(3), mm(SeitenBreite), mm(UeberschriftHoehe - 4)), Qt::AlignLeft,
                 inhalt);
    }

    // A note, wrapped to the width. Its lines are counted from the font
    // alone, so that both passes give it the same height.
    void hinweis(const QString &inhalt)
    {
        const QFontMetricsF &masse = klein_.masse;
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        // The height is as good as unlimited, so only the width decides where lines break. Drawing
        // must use the same font, width and flags, or the text could need more lines than were
        // counted.
        const QRectF breite(0, 0, mm(SeitenBreite), 1e9);
        // The measured height divided by the line spacing gives the number of lines. Rounding
        // absorbs small differences in the metrics, and even an empty text takes one line. Two
        // lines take 2 * 4.2 = 8.4 mm.
        const int zeilen = std::max(
            1, int(std::lround(masse.boundingRect(breite, flags, inhalt).height() / masse.lineSpacing())));
        const double hoehe = mm(HinweisZeile) * zeilen;
        const double y = fluss_.platz(hoehe);
        if (!maler_)
            return;
        maler_->setFont(klein_.font);
        maler_->setPen(Grau);
        // Each line centred in its HinweisZeile, as a one-line note stands.
        const double oben = y + (mm(HinweisZeile) - masse.lineSpacing()) / 2;
        maler_->drawText(QRectF(0, oben, mm(SeitenBreite), hoehe), flags, inhalt);
    }

    void titel()
    {
        // Title, ledger name and time are taken as one block of 22 mm, so no page break can fall
        // between them.
        const double y = fluss_.platz(mm(TitelHoehe + 2 * TextZeile));
        if (!maler_)
            return;
        text(titel_, QRectF(0, y, mm(SeitenBreite), mm(TitelHoehe)), Qt::AlignLeft,
             QStringLiteral("Kassenbericht %1").arg(jahrText()));
        text(normal_, QRectF(0, y + mm(TitelHoehe), mm(SeitenBreite), mm(TextZeile)), Qt::AlignLeft,
             QStringLiteral("Kassenbuch: %1").arg(kopf_.kassenbuch));
        text(normal_, QRectF(0, y + mm(TitelHoehe + TextZeile), mm(SeitenBreite), mm(TextZeile)), Qt::AlignLeft,
             erstelltText(kopf_.erstellt));
    }

    // A row of a table of sums: its label and up to four sums.
    template <std::size_t N>
    void summenZeile(const Spalte (&spalten)[N], const QStringList &texte, const QList<std::optional<Geld>> &betraege,
                     bool fett, bool zebra)
    {
        const double y = fluss_.platz(mm(TabellenZeile));
        if (!maler_)
            return;
        // The shading goes first, since it would cover the rule and the texts of its row.
        if (zebra)
            maler_->fillRect(QRectF(0, y, mm(SeitenBreite), mm(TabellenZeile)), Zebra);
        if (fett)
            linie(y);
        const Schrift &f = fett ? tabelleFett_ : tabelle_;
        const double rand = mm(1);
        // Texts fill the columns from the left, so there may be at most N of them. In a
        // right-aligned column the text is taken for a number and is not cut.
        for (qsizetype i = 0; i < texte.size(); ++i) {
            const QRectF box = feld(spalten[i], y, mm(TabellenZeile)).adjusted(rand, 0, -rand, 0);
            if (spalten[i].ausrichtung & Qt::AlignRight)
                zahl(f, box, texte[i]);
            else
                text(f, box, Qt::AlignLeft, texte[i]);
        }
        // The sums fill the last columns: with N = 5, four sums start at column 1 and three at
        // column 2. Texts and sums together must not exceed N, or they overlap. An empty optional
        // leaves its column blank but still counts for the position.
        const std::size_t erste = N - std::size_t(betraege.size());
        for (qsizetype i = 0; i < betraege.size(); ++i)
            if (betraege[i])
                summe(f, feld(spalten[erste + std::size_t(i)], y, mm(TabellenZeile)).adjusted(rand, 0, -rand, 0),
                      *betraege[i]);
    }

    template <std::size_t N>
    void tabellenKopf(const Spalte (&spalten)[N], const QStringList &namen, double hoehe)
    {
        // Takes the room itself, unlike satzKopf, which is handed its y by fluss_ and must not
        // take any.
        const double y = fluss_.platz(mm(hoehe));
        spaltenNamen(spalten, namen, y, hoehe);
    }

    template <std::size_t N>
    void spaltenNamen(const Spalte (&spalten)[N], const QStringList &namen, double y, double hoehe)
    {
        if (!maler_)
            return;
        const Schrift &f = hoehe > SatzZeile + 1 ? tabelleFett_ : kleinFett_;
        const double rand = mm(1);
        for (std::size_t i = 0; i < N; ++i)
            ungekuerzt(f, feld(spalten[i], y, mm(hoehe)).adjusted(rand, 0, -rand, 0), spalten[i].ausrichtung,
                       namen[qsizetype(i)]);
        linie(y + mm(hoehe));
    }

    void monate()
    {
        // Fifteen rows: the column names, the opening balance, twelve months and the year. A row
        // added below has to be added here too.
        fluss_.zusammenHalten(mm(UeberschriftHoehe + 15 * TabellenZeile + 2 * HinweisZeile));
        ueberschrift(QStringLiteral("Monate"));
        tabellenKopf(MonatsSpalten,
                     {QStringLiteral("Monat"), QStringLiteral("Einnahmen"), QStringLiteral("Ausgaben"),
                      QStringLiteral("Saldo"), QStringLiteral("Kassenbestand")},
                     TabellenZeile);
        // Only the balance column is filled, because the opening balance is no income or expense
        // of this year.
        summenZeile(MonatsSpalten, {QStringLiteral("Bestand am 1. Januar")},
                    {std::nullopt, std::nullopt, std::nullopt, zahlen_.vortrag()}, false, false);
        // Odd months are shaded, so January stands out from the unshaded opening balance above it,
        // and December from the year's row below.
        for (int monat = 1; monat <= 12; ++monat) {
            const Monatszahlen &m = zahlen_.monate[std::size_t(monat - 1)];
            summenZeile(MonatsSpalten, {monatsname(monat)},
                        {m.summen.einnahmen, m.summen.ausgaben, m.summen.saldo(), m.kassenbestand}, false,
                        monat % 2 == 1);
        }
        const Summen &jahr = zahlen_.jahresSumme;
        // The last column is a balance, not a column total: it repeats December's.
        summenZeile(MonatsSpalten, {QStringLiteral("Jahr %1").arg(jahrText())},
                    {jahr.einnahmen, jahr.ausgaben, jahr.saldo(), zahlen_.endbestand()}, true, false);
        hinweis(QStringLiteral("Kassenbestand am Monatsende, ausgehend vom Bestand aus den Sätzen früherer Jahre "
                               "dieses Kassenbuchs."));
        hinweis(ohneDatumHinweis());
    }

    QString ohneDatumHinweis() const
    {
        const Summen &ohne = zahlen_.ohneDatumSumme;
        if (ohne.saetze == 0)
            return QStringLiteral("Alle Sätze des Kassenbuchs haben ein gültiges Datum.");
        // Verb and pronoun have to agree with the count, which anzahlText puts as ‹1 Satz› or ‹2
        // Sätze›.
        const bool einer = ohne.saetze == 1;
        return QStringLiteral("%1 ohne gültiges Datum (Saldo %2) %3 in keinem Monat und in keinem Kassenbestand; "
                              "%4 am Ende des Berichts.")
            .arg(anzahlText(ohne.saetze), berichtsSumme(ohne.saldo()),
                 einer ? QStringLiteral("zählt") : QStringLiteral("zählen"),
                 einer ? QStringLiteral("er steht") : QStringLiteral("sie stehen"));
    }

    void diagramm()
    {
        fluss_.zusammenHalten(mm(UeberschriftHoehe + DiagrammHoehe));
        ueberschrift(QStringLiteral("Verlauf"));
        // The room is taken in both passes, though the chart is painted only in the second;
        // otherwise the blocks after it would be counted too high on the page.
        const double y = fluss_.platz(mm(DiagrammHoehe));
        if (maler_)
            diagrammMalen(*maler_, QRectF(0, y, mm(SeitenBreite), mm(DiagrammHoehe)), zahlen_, schrift(7.5));
    }

    void abgleich()
    {
        fluss_.zusammenHalten(mm(UeberschriftHoehe + 6 * TabellenZeile + HinweisZeile));
        ueberschrift(QStringLiteral("Abgleich mit der Auswertung"));
        tabellenKopf(AbgleichSpalten,
                     {QString(), QStringLiteral("Sätze"), QStringLiteral("Einnahmen"), QStringLiteral("Ausgaben"),
                      QStringLiteral("Saldo")},
                     TabellenZeile);
        // Two texts and three sums fill the five columns exactly.
        const auto zeile = [&](const QString &was, const Summen &s, bool fett, bool zebra) {
            summenZeile(AbgleichSpalten, {was, tausenderGruppiert(QString::number(s.saetze))},
                        {s.einnahmen, s.ausgaben, s.saldo()}, fett, zebra);
        };
        zeile(QStringLiteral("Frühere Jahre"), zahlen_.frueher, false, true);
        zeile(QStringLiteral("Jahr %1").arg(jahrText()), zahlen_.jahresSumme, false, false);
        zeile(QStringLiteral("Spätere Jahre"), zahlen_.spaeter, false, true);
        zeile(QStringLiteral("Ohne gültiges Datum"), zahlen_.ohneDatumSumme, false, false);
        // The total of the four rows above: 10, 25, 3 and 2 records give 40. Undated records are
        // part of it, though they are in no cash balance.
        zeile(QStringLiteral("Ganzes Kassenbuch"), zahlen_.gesamt, true, false);
        hinweis(QStringLiteral("„Ganzes Kassenbuch“ zeigt, was „Auswertung“ für dieses Kassenbuch zeigt."));
    }

    void satzKopf(bool ohneDatum, double y)
    {
        spaltenNamen(SatzSpalten,
                     {QStringLiteral("Nr."), ohneDatum ? QStringLiteral("Datumstext") : QStringLiteral("Datum"),
                      QStringLiteral("Einnahme"), QStringLiteral("Ausgabe"),
                      QStringLiteral("Beschreibung (erste Zeile)")},
                     y, SatzZeile + 0.8);
    }

    void satzliste(const std::vector<Berichtssatz> &saetze, const Summen &summen, bool ohneDatum)
    {
        // The height given here must be the one satzKopf draws with, and it is also part of
        // kopfHoehe in both callers. ohneDatum is captured by value, so the callback does not
        // depend on this call's local variables.
        fluss_.abschnitt(mm(SatzZeile + 0.8), [this, ohneDatum](double y) { satzKopf(ohneDatum, y); });
        int index = 0;
        for (const Berichtssatz &satz : saetze)
            satzZeile(satz, ohneDatum, index++);
        // Closes the section ahead of the total, so that the sum row and the note lie outside it.
        fluss_.ende();
        // The empty optional stands for the description column; without it the two sums would move
        // one column to the right.
        summenZeile(SatzSpalten, {QString(), QStringLiteral("Summe")},
                    {summen.einnahmen, summen.ausgaben, std::nullopt}, true, false);
        hinweis(QStringLiteral("%1, Saldo %2.").arg(anzahlText(summen.saetze), berichtsSumme(summen.saldo())));
    }

    void satzZeile(const Berichtssatz &satz, bool ohneDatum, int index)
    {
        const double y = fluss_.platz(mm(SatzZeile));
        if (!maler_)
            return;
        const double hoehe = mm(SatzZeile);
        // index counts within the list and not within the page, so the shading alternates on
        // across page breaks, starting with the second record.
        if (index % 2 == 1)
            maler_->fillRect(QRectF(0, y, mm(SeitenBreite), hoehe), Zebra);
        const Schrift &f = klein_;
        const double rand = mm(1);
        const auto box = [&](SatzSpalte s) { return feld(SatzSpalten[s], y, hoehe).adjusted(rand, 0, -rand, 0); };
        zahl(f, box(Nr), QString::number(satz.nummer));
        // The quotation marks show where the text begins and ends; an empty date text still
        // appears as ‹„“›.
        if (ohneDatum)
            ungekuerzt(f, box(Datum), Qt::AlignLeft, u'„' + satz.datumText + u'“');
        else
            text(f, box(Datum), Qt::AlignLeft, satz.datum.toString(QStringLiteral("dd.MM.yyyy")));
        // The column tells income from expense, so the amount carries no sign. An amount of zero
        // leaves both columns blank, though its record is listed and counted.
        if (satz.betrag.vorzeichen() > 0)
            zahl(f, box(Einnahme), berichtsBetrag(satz.betrag));
        else if (satz.betrag.vorzeichen() < 0)
            zahl(f, box(Ausgabe), berichtsBetrag(satz.betrag));
        // The ellipsis added here marks further lines. text() also ends a first line that is too
        // wide with one.
        text(f, box(Beschreibung), Qt::AlignLeft, satz.mehrZeilen ? satz.ersteZeile + u' ' + Ellipse : satz.ersteZeile);
    }

    void jahresSaetze()
    {
        // Heading, one note line, column names and first record: 10 + 4.2 + 5 + 4.2 = 23.4 mm, so
        // that the heading does not stand alone at the foot of a page.
        const double kopfHoehe = UeberschriftHoehe + HinweisZeile + SatzZeile + 0.8 + SatzZeile;
        fluss_.zusammenHalten(mm(kopfHoehe));
        ueberschrift(QStringLiteral("Sätze %1").arg(jahrText()));
        // Without records the note replaces the table, its column names and its total.
        if (zahlen_.saetze.empty()) {
            hinweis(QStringLiteral("Im Jahr %1 gibt es keine Sätze.").arg(jahrText()));
            return;
        }
        hinweis(QStringLiteral("Nach Datum, an einem Tag nach Nummer. Von der Beschreibung steht die erste Zeile; "
                               "„…“ zeigt, dass sie weitergeht (ganz in „selvar --csv“)."));
        satzliste(zahlen_.saetze, zahlen_.jahresSumme, false);
    }

    void saetzeOhneDatum()
    {
        // Like jahresSaetze, but reckoning with two lines for the longer note: 27.6 mm.
        const double kopfHoehe = UeberschriftHoehe + 2 * HinweisZeile + SatzZeile + 0.8 + SatzZeile;
        fluss_.zusammenHalten(mm(kopfHoehe));
        ueberschrift(QStringLiteral("Sätze ohne gültiges Datum"));
        if (zahlen_.ohneDatum.empty()) {
            hinweis(QStringLiteral("Das Kassenbuch enthält keine Sätze ohne gültiges Datum."));
            return;
        }
        hinweis(QStringLiteral("Ihr Datumstext, wie er im Kassenbuch steht, ist kein Datum (TT.MM.JJJJ). Sie zählen in "
                               "keinem Monat und in keinem Kassenbestand und stehen im Bericht jedes Jahres, da ihr "
                               "Jahr nicht feststeht."));
        satzliste(zahlen_.ohneDatum, zahlen_.ohneDatumSumme, true);
    }

    const Jahreszahlen &zahlen_;
    const Berichtskopf &kopf_;
    QPdfWriter &schreiber_;
    // Null in the counting pass.
    QPainter *maler_;
    int seiten_;
    const Schrift klein_;
    const Schrift kleinFett_;
    const Schrift tabelle_;
    const Schrift tabelleFett_;
    const Schrift normal_;
    const Schrift ueberschrift_;
    const Schrift titel_;
    // Stays last: its callback paints with the fonts and the painter above, which are therefore
    // initialised before it.
    Seitenfluss fluss_;
};

} // namespace

int berichtMalen(const Jahreszahlen &zahlen, const Berichtskopf &kopf, QIODevice &ziel)
{
    QPdfWriter schreiber(&ziel);
    // Resolution and page layout must be set before a Berichtsmaler is made, since its constructor
    // takes font metrics and the page height from the writer.
    schreiber.setResolution(Aufloesung);
    // A4 is 210 by 297 mm. The side margins leave 170 mm, which SeitenBreite must match, and those
    // above and below leave 267 mm.
    schreiber.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 15, 20, 15),
                                        QPageLayout::Millimeter));
    schreiber.setTitle(QStringLiteral("Kassenbericht %1").arg(zahlen.jahr));
    schreiber.setCreator(QStringLiteral("Selvar"));

    // Here the writer serves only for measuring, so nothing is painted before the total is known.
    const int seiten = Berichtsmaler(zahlen, kopf, schreiber, nullptr, 0).setzen();
    QPainter maler(&schreiber);
    Berichtsmaler(zahlen, kopf, schreiber, &maler, seiten).setzen();
    // Completes the PDF in ziel before the page count is returned.
    maler.end();
    return seiten;
}

} // namespace selvar
