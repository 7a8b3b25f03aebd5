#pragma once

// "Datei öffnen...": drive, directory and file list; OK opens the ledger
// named by Dateiname.

#include <QDialog>
#include <functional>

namespace selvar {

class Editor;
class Meldungen;

class DateiLaden : public QDialog {
    Q_OBJECT
public:
    // auswertungLeeren empties the main window's evaluation labels and lists
    // (OK, steps 2 and 3); it is called before the files are closed.
    DateiLaden(Editor &editor, Meldungen &meldungen, std::function<void()> auswertungLeeren,
               QWidget *eltern = nullptr);
};

} // namespace selvar
