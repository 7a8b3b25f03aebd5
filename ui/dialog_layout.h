#pragma once

// What the two dialogs share: places and sizes in twips (15 twips to one
// logical pixel), the fixed dialog window and its fonts.

#include <QDialog>
#include <QFont>
#include <QRect>
#include <QString>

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

// "MS Sans Serif" 8.25 pt where it is installed, a metric look-alike elsewhere.
inline QFont dialogSchrift(bool fett)
{
    QFont schrift;
    schrift.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    schrift.setPointSizeF(8.25);
    schrift.setBold(fett);
    return schrift;
}

// A dialog with a fixed border and no maximize button whose client area has
// the given place on the screen and size. The dialog's own font is the bold
// one; its controls set the regular one themselves.
inline void festenDialogEinrichten(QDialog &dialog, const QString &titel, QRect client)
{
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog.setWindowTitle(titel);
    dialog.setFont(dialogSchrift(true));
    dialog.setGeometry(client);
    dialog.setFixedSize(client.size());
}

// A control of a dialog, reached by its name, in the regular dialog font.
template <typename Steuerelement>
Steuerelement *steuerelement(QDialog &dialog, const char *name, QRect platz)
{
    auto *element = new Steuerelement(&dialog);
    element->setObjectName(QLatin1String(name));
    element->setGeometry(platz);
    element->setFont(dialogSchrift(false));
    return element;
}

} // namespace selvar
