#pragma once

// The main window: record editor, record scroll bar, statistics, the two
// evaluation lists and the menus. A thin binding of widgets to the Editor
// and the Auswertungsanzeige; every handler pushes nothing but what the
// user typed and shows what changed once it has run.

#include "editor/editor_state.h"
#include "evaluation/evaluation.h"
#include "ui/message_box.h"

#include <QList>
#include <QLocale>
#include <QMainWindow>
#include <QStringList>
#include <functional>

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace selvar {

class Beschreibungsfeld;
class Datensatzrollbalken;
class DateiSystem;

// What the window takes from outside: the file system and the folder in
// which a relative ledger name means a file (the working directory), the
// message boxes, the locale of the money figures, today's date and the
// ledger it starts on.
struct Umgebung {
    DateiSystem &dateiSystem;
    QString ordner;
    Meldungen &meldungen;
    QLocale locale;
    Editor::Uhr heute;
    QString kassenbuch = StandardKassenbuch;
};

// The three boxes of the menus.
Meldung kurzinformation();
Meldung ueberSelvar();
Meldung programmendeFrage();

class Selvar : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window and runs its Load (focus order, then start-up).
    explicit Selvar(const Umgebung &umgebung, QWidget *eltern = nullptr);
    ~Selvar() override;

    Editor &editor();
    const Auswertungsanzeige &auswertung() const;

protected:
    void closeEvent(QCloseEvent *ereignis) override;
    void showEvent(QShowEvent *ereignis) override;
    void paintEvent(QPaintEvent *ereignis) override;
    bool eventFilter(QObject *objekt, QEvent *ereignis) override;

private:
    // Built in main_window_layout.cpp.
    void steuerelementeAnlegen();
    void tabReihenfolgeSetzen();
    // Built in main_window_menus.cpp.
    void menuesAnlegen();
    // Shows a dialog modally; afterwards the window has the keyboard again.
    void dialogZeigen(QDialog &dialog);
    void programmende();

    void verbinden();
    // Runs one handler: the window then shows what the handler left, the
    // notes the ledger files gathered meanwhile, and an error as a German
    // warning.
    void behandeln(const std::function<void()> &handler);
    // Shows every value of the editor and the evaluation that differs from
    // what the widgets show. Changes from here start no handler.
    void anzeigen();
    // Shows a box over the window; before the window is first shown (the
    // start-up's), once it is there.
    void melden(const Meldung &meldung);
    void auswertungLeeren();
    void auswertungStarten();
    void beschreibungBearbeitet();
    // A control of the window got the focus: one of the four fields, or
    // nullopt for another one.
    void fokusAngekommen(std::optional<Feld> feld);
    // The keyboard focus goes into the date field, its text selected: at
    // the start and after a ledger was opened.
    void fokusInsDatum();

    Editor editor_;
    Auswertungsanzeige anzeige_;
    Meldungen &meldungen_;
    QLocale locale_;
    bool beendet_ = false;
    bool zeigtAn_ = false;   // anzeigen() is writing into the widgets
    bool gezeigt_ = false;   // the window has been shown
    bool gemalt_ = false;    // and drawn for the first time
    QList<Meldung> wartend_; // boxes of the start-up, until then

    QLineEdit *CtlDatum = nullptr;
    QLineEdit *CtlEin = nullptr;
    QLineEdit *CtlAus = nullptr;
    Beschreibungsfeld *CtlBeschreibung = nullptr;
    QLabel *CtlSatzNr = nullptr;
    QLabel *TXT_Datei = nullptr;
    QLabel *TXT_SatzNr = nullptr;
    QLabel *Txt_Ein = nullptr;
    QLabel *TXT_Aus = nullptr;
    QLabel *TXT_Saldo = nullptr;
    Datensatzrollbalken *CtlRoll = nullptr;
    QPushButton *CtlPlus = nullptr;
    QPushButton *CtlPlus10 = nullptr;
    QPushButton *CtlPos1 = nullptr;
    QPushButton *CtlMinus = nullptr;
    QPushButton *CtlMinus10 = nullptr;
    QPushButton *CtlEnde = nullptr;
    QPushButton *CtlStatistik = nullptr;
    QComboBox *KomboEin = nullptr;
    QComboBox *KomboAus = nullptr;

    // What the description shows, to compare without reading the text box back.
    QString beschreibungGezeigt_;
    // Where the focus stood last among the window's controls; nullopt for a
    // control that is not a field, and before the first one.
    std::optional<Feld> fokusFeld_;
};

} // namespace selvar
