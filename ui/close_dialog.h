#pragma once

// "Abschluss": closes the books up to a day. The day (today at first), the
// ledger's balance at its end ("Sollbestand"), the till counted by notes
// and coins or typed as "Gezählter Bestand", the difference as it is typed;
// "Abschließen" runs the editor's close, "Abbrechen" leaves.

#include "editor/close_form.h"

#include <QDialog>
#include <array>

class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace selvar {

class Editor;
class Meldungen;

class Abschlussdialog : public QDialog {
    Q_OBJECT
public:
    // formular: what Editor::abschlussBeginnen gave.
    Abschlussdialog(Editor &editor, Meldungen &meldungen, Abschlussformular formular, QWidget *eltern = nullptr);

private:
    void tagGewaehlt();
    void gezaehltGetippt(const QString &text);
    void stueckGezaehlt();
    // Shows what follows from the form: the balance and the difference.
    void betraegeZeigen();
    void abschliessen();

    Editor &editor_;
    Meldungen &meldungen_;
    Abschlussformular formular_;

    QDateEdit *tag_;
    QLabel *sollbestand_;
    std::array<QSpinBox *, StueckelungsAnzahl> stueck_{};
    QLineEdit *gezaehlt_;
    QLabel *differenz_;
};

} // namespace selvar
