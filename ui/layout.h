#pragma once

// What all windows share: places and sizes given in twips (15 twips to one
// logical pixel; the toolkit's high-DPI scaling does the rest) and the
// program's font.

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

namespace selvar {

constexpr int TwipsProPixel = 15;

constexpr int pixelAusTwips(int twips)
{
    return (twips + TwipsProPixel / 2) / TwipsProPixel;
}

constexpr QRect twips(int links, int oben, int breite, int hoehe)
{
    return QRect(pixelAusTwips(links), pixelAusTwips(oben), pixelAusTwips(breite),
                 pixelAusTwips(hoehe));
}

// "MS Sans Serif" where it is installed; Liberation Sans stands in elsewhere.
inline QFont schrift(bool fett, qreal punkte = 8.25)
{
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    f.setPointSizeF(punkte);
    f.setBold(fett);
    return f;
}

} // namespace selvar
