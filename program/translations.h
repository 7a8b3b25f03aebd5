#pragma once

class QCoreApplication;

namespace selvar {

// Installs Qt's own German texts (the buttons of the message boxes, the
// context menus of the text boxes) whatever the system language is.
// Returns false when the translation file is missing.
bool qtUebersetzungLaden(QCoreApplication &app);

} // namespace selvar
