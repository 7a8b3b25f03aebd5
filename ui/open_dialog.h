#pragma once

// "Datei öffnen...": drive, directory and file list; OK opens the ledger
// named by Dateiname.

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;

namespace selvar {

class Editor;
class Meldungen;

// The path of file name in directory, with one "/" between them (none added
// where the directory already ends with one, as the root does).
QString dateiPfad(const QString &verzeichnis, const QString &name);

class DateiLaden : public QDialog {
    Q_OBJECT
public:
    // auswertungLeeren empties the main window's evaluation labels and lists
    // (OK, steps 2 and 3); it is called before the files are closed.
    DateiLaden(Editor &editor, Meldungen &meldungen, std::function<void()> auswertungLeeren, QWidget *eltern = nullptr);

protected:
    bool eventFilter(QObject *objekt, QEvent *ereignis) override;

private:
    void laufwerkGewaehlt(const QString &wurzel);
    void verzeichnisGeoeffnet(QListWidgetItem *eintrag);
    // Moves the directory and file list to pfad; false, with both lists left
    // as they were, when pfad cannot be read.
    bool verzeichnisSetzen(const QString &pfad);
    void dateiGewaehlt(QListWidgetItem *eintrag);
    void ok();

    Editor &editor_;
    Meldungen &meldungen_;
    std::function<void()> auswertungLeeren_;
    QString verzeichnis_;

    QComboBox *laufwerk1_;
    QListWidget *verzeichnis1_;
    QListWidget *datei1_;
    QLabel *bezeichnung2_;
};

} // namespace selvar
