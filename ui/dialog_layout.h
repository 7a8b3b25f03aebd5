#pragma once

// What the two dialogs share: the fixed dialog window and its fonts.

#include "ui/layout.h"

#include <QDialog>

namespace selvar {

// A dialog with a fixed border and no maximize button whose client area has
// the given place on the screen and size. The dialog's own font is the bold
// one; its controls set the regular one themselves.
inline void festenDialogEinrichten(QDialog &dialog, const QString &titel, QRect client)
{
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint);
    dialog.setWindowTitle(titel);
    dialog.setFont(schrift(true));
    dialog.setGeometry(client);
    dialog.setFixedSize(client.size());
}

// A control of a dialog, reached by its name, in the regular dialog font.
template <typename Steuerelement>
Steuerelement *steuerelement(QDialog &dialog, const char *name, QRect platz)
{
    auto *element = anlegen<Steuerelement>(&dialog, name, platz);
    element->setFont(schrift(false));
    return element;
}

} // namespace selvar
