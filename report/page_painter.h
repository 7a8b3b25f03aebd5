#pragma once

// The means of the report's pages: its fonts with their measures, columns
// in millimetres, one line of text cut with "…", numbers that are never
// cut, sums, rules, headings and wrapped notes, each placed by the page
// flow. The same painter runs twice over a report: without a QPainter it
// only places the blocks, so that the pages are counted ("Seite N von M"),
// then with one it paints them; every block has a height known without
// painting, so both passes take the same breaks.

#include "ledger/values.h"
#include "report/page_flow.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QPainter>
#include <QPdfWriter>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <array>
#include <functional>
#include <vector>

namespace selvar {

constexpr int Aufloesung = 600; // dots per inch of the painter's coordinates

// Heights in millimetres.
constexpr double SeitenBreite = 170;
constexpr double KopfzeilenHoehe = 9;
constexpr double UeberschriftHoehe = 10;
constexpr double HinweisZeile = 4.2;

inline const QColor Zebra(0xf0, 0xf0, 0xf0);
inline const QColor Grau(0x55, 0x55, 0x55);
inline const QColor Negativ(0xc0, 0x00, 0x00);
inline const QString Ellipse = QStringLiteral("…");

struct Spalte {
    double x;      // mm from the left
    double breite; // mm
    Qt::Alignment ausrichtung;
};

// Glyphs placed on the page, to be drawn as one run.
struct Glyphenfolge {
    QList<quint32> glyphen;
    QList<QPointF> orte; // each glyph's origin on its baseline
};

// A number, a sum or a date in the cell of a row.
struct Zahlzelle {
    QRectF box;
    QString inhalt;
    QColor farbe = Qt::black;
    Qt::Alignment ausrichtung = Qt::AlignRight;
};

// A font with its measures on the PDF, made once: tens of thousands of
// cells are measured with it.
struct Schrift {
    Schrift(const QString &familie, double punkte, bool fett, QPaintDevice *geraet);
    // A number, a sum or a date laid out from the advances of its
    // characters, as shaping lays it out, without shaping it: its width,
    // or -1 for another text; zahlAnhaengen adds the glyphs of a text it
    // measures to folge, from the origin anfang on.
    double zahlBreite(QStringView zahl) const;
    void zahlAnhaengen(QStringView zahl, QPointF anfang, Glyphenfolge &folge) const;
    // Whether a text of Latin-1 characters fits in breite by the advances of
    // its characters, with room for what kerning may add; false where that
    // does not tell, so that it is measured.
    bool passtSicher(QStringView text, double breite) const;
    // The text cut with "…" to breite, as QFontMetricsF::elidedText cuts it.
    QString gekuerzt(const QString &text, double breite) const;

    QFont font;
    QFontMetricsF masse;
    QRawFont glyphen;                         // the font's face at its size on the PDF
    std::array<double, 16> zeichenBreiten{};  // of the characters of Zahlzeichen
    std::array<quint32, 16> zeichenGlyphen{}; // 0 where the face has none
    std::array<double, 256> latinBreiten{};   // of the Latin-1 characters, -1 where the face has none
};

// The fonts of the pages, made once for both passes over a report.
struct Schriften {
    explicit Schriften(QPaintDevice *geraet);

    const Schrift klein;
    const Schrift kleinFett;
    const Schrift tabelle;
    const Schrift tabelleFett;
    const Schrift normal;
    const Schrift gross;
    const Schrift titel;
    const Schrift fest; // a hash's digits, each as wide as the others
};

class Seitenmaler {
public:
    // maler null: the blocks are only placed. seiteAnfangen(n) runs as page
    // n begins, before its first block (after newPage where it paints).
    Seitenmaler(QPdfWriter &schreiber, const Schriften &schriften, QPainter *maler,
                std::function<void(int)> seiteAnfangen);

    bool malt() const { return maler_ != nullptr; }
    Seitenfluss &fluss() { return fluss_; }
    double mm(double wert) const { return wert * Aufloesung / 25.4; }
    QRectF feld(const Spalte &spalte, double y, double hoehe) const;
    // The cell of a column in a row, a millimetre in from its sides.
    QRectF zelle(const Spalte &spalte, double y, double hoehe) const;

    // One line of text in the box, cut with "…" where it is too wide.
    void text(const Schrift &f, const QRectF &box, Qt::Alignment ausrichtung, const QString &inhalt,
              const QColor &farbe = Qt::black);
    // A number or a date text is never cut: where it is too wide, its font
    // gets smaller.
    void ungekuerzt(const Schrift &f, const QRectF &box, Qt::Alignment ausrichtung, const QString &inhalt,
                    const QColor &farbe = Qt::black);
    // A number, right-aligned, or a date: never laid out, but drawn from the
    // glyphs and advances of its characters.
    void zahl(const Schrift &f, const QRectF &box, const QString &inhalt, const QColor &farbe = Qt::black,
              Qt::Alignment ausrichtung = Qt::AlignRight);
    // The numbers of a row: those of a colour are drawn as one run of
    // glyphs, one text of the PDF instead of one per cell.
    void zahlen(const Schrift &f, const std::vector<Zahlzelle> &zellen);
    // A sum, red below zero.
    void summe(const Schrift &f, const QRectF &box, Geld betrag);
    static Zahlzelle summenZelle(const QRectF &box, Geld betrag);
    void linie(double y, const QColor &farbe = Qt::black, double von = 0, double bis = SeitenBreite);
    void flaeche(const QRectF &rechteck, const QColor &farbe);

    // Blocks placed by the flow: a heading, and a note wrapped to the width
    // (its lines counted from the font alone).
    void ueberschrift(const QString &inhalt);
    void hinweis(const QString &inhalt, const QColor &farbe = Grau);
    // The height the note takes.
    double hinweisHoehe(const QString &inhalt) const;

    const Schrift &klein;
    const Schrift &kleinFett;
    const Schrift &tabelle;
    const Schrift &tabelleFett;
    const Schrift &normal;
    const Schrift &gross;
    const Schrift &titel;
    const Schrift &fest;

private:
    // Where a line of that width starts on the baseline, centred in the
    // box's height.
    static QPointF ursprung(const QFontMetricsF &masse, const QRectF &box, Qt::Alignment ausrichtung, double breite);
    // breite: the text's width where known, for a line not aligned left.
    void zeichnen(const QFont &f, const QFontMetricsF &masse, const QRectF &box, Qt::Alignment ausrichtung,
                  const QString &inhalt, const QColor &farbe, double breite = -1);

    QPdfWriter &schreiber_;
    QPainter *maler_;
    Seitenfluss fluss_;
};

} // namespace selvar
