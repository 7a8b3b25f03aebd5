#pragma once

// "Lw:\Pfad\Dateiname der anzulegenden Datei": creates an empty ledger file
// under the typed name; every change of the name sets Dateiname.

#include <QDialog>

class QLineEdit;

namespace selvar {

class Editor;
class Meldungen;

class Anlegen : public QDialog {
    Q_OBJECT
public:
    Anlegen(Editor &editor, Meldungen &meldungen, QWidget *eltern = nullptr);

private:
    void ok();

    Editor &editor_;
    Meldungen &meldungen_;
    QLineEdit *text1_;
};

} // namespace selvar
