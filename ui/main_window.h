#pragma once

// The main window: record editor, record scroll bar, statistics, the two
// evaluation lists and the menus. A thin binding of widgets to the Editor
// and the Auswertungsanzeige; every handler pushes nothing but what the
// user typed and shows what changed once it has run.

#include "editor/editor_state.h"
#include "evaluation/evaluation.h"

#include <QLocale>
#include <QMainWindow>

namespace selvar {

class DateiSystem;
class Meldungen;

// What the window takes from outside: the file system, the message boxes,
// the locale of the money figures and today's date.
struct Umgebung {
    DateiSystem &dateiSystem;
    Meldungen &meldungen;
    QLocale locale;
    Editor::Uhr heute;
};

class Selvar : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window and runs its Load (focus order, then start-up).
    explicit Selvar(const Umgebung &umgebung, QWidget *eltern = nullptr);
    ~Selvar() override;

    Editor &editor();
    const Auswertungsanzeige &auswertung() const;
};

} // namespace selvar
