#pragma once

// What the program adds to Qt's accessibility for a screen reader: lists
// that keep their names, and announcements.

#include <QString>

class QWidget;

namespace selvar {

// A list (QComboBox that takes no typing) with an accessible name keeps that
// name when an entry is picked; Qt on Linux would name it by the entry it
// shows, which stays its value. Installs the program's accessibility
// interfaces once for the whole program; call before such a list is made.
void zugaenglichkeitEinrichten();

// Has a screen reader speak text now, wherever the focus is. Qt 6.4 has no
// announcement of its own, and the name or description changes it reports
// reach Orca without their text. What Orca speaks at once is a notification
// that appears: the window of imFenster has one, an object without size,
// named text and shown anew for each announcement.
void ansagen(QWidget *imFenster, const QString &text);
// ansagen() at once where the window is the active one; otherwise once it
// is, after Qt has given the focus back to its control, so that a screen
// reader has spoken of the window and the focus first: at the start, and
// after a dialog. Of texts that wait, the last one is said.
void ansagenImAktivenFenster(QWidget &fenster, const QString &text);
// Makes the window's notification object before the window is shown, so
// that the first announcement does not add an object to a shown window.
void ansagenVorbereiten(QWidget &fenster);

} // namespace selvar
