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

// Has a screen reader speak text now. Qt 6.4 has no announcement of its own;
// Orca speaks a new accessible description of the control with the focus.
// That control holds text as its description until it loses the focus, and
// then gets back the description it had. fokus == nullptr: no control of
// the program has the focus, and nothing is said.
void ansagen(QWidget *fokus, const QString &text);

} // namespace selvar
