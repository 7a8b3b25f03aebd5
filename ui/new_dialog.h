#pragma once

// "Lw:\Pfad\Dateiname der anzulegenden Datei": creates an empty ledger file
// under the typed name; every change of the name sets Dateiname.

#include <QDialog>

namespace selvar {

class Editor;
class Meldungen;

class Anlegen : public QDialog {
    Q_OBJECT
public:
    Anlegen(Editor &editor, Meldungen &meldungen, QWidget *eltern = nullptr);
};

} // namespace selvar
