#pragma once

// What all windows share: places and sizes given in twips (15 twips to one
// logical pixel; the toolkit's high-DPI scaling does the rest), the
// program's font, and controls made with their name, place and colours.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <initializer_list>
#include <utility>

namespace selvar {

constexpr int TwipsProPixel = 15;

constexpr int pixelAusTwips(int twips)
{
    return (twips + TwipsProPixel / 2) / TwipsProPixel;
}

constexpr QRect twips(int links, int oben, int breite, int hoehe)
{
    return QRect(pixelAusTwips(links), pixelAusTwips(oben), pixelAusTwips(breite), pixelAusTwips(hoehe));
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

// A control of the given kind in eltern, reached by its name.
template <typename Steuerelement, typename... Argumente>
Steuerelement *anlegen(QWidget *eltern, const char *name, const QRect &ort, Argumente &&...argumente)
{
    auto *element = new Steuerelement(std::forward<Argumente>(argumente)..., eltern);
    element->setObjectName(QLatin1String(name));
    element->setGeometry(ort);
    return element;
}

// Colours of a control by their role in its palette.
inline void farben(QWidget *element, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> rollen)
{
    QPalette palette = element->palette();
    for (const auto &[rolle, farbe] : rollen)
        palette.setColor(rolle, farbe);
    element->setPalette(palette);
}

} // namespace selvar
