#pragma once

// A temporary working directory with ledgers in it, an editor on the real
// file system as the main window would start it, answered message boxes,
// and the user's gestures on a dialog's controls.

#include "editor/editor_state.h"
#include "tests/support/ledger_files.h"
#include "tests/support/answering_messages.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace selvar {

class DialogUmgebung {
public:
    ~DialogUmgebung() { editor.herunterfahren(); }

    // A ledger of records 1 … anzahl; record i is dated the i-th of January,
    // holds the income i and the description "Satz i".
    static void kassenbuchSchreiben(const QString &name, int anzahl)
    {
        QList<Datensatz> saetze;
        for (int i = 1; i <= anzahl; ++i)
            saetze.append(satz(i));
        QVERIFY(selvar::kassenbuchSchreiben(name, saetze));
    }

    static Datensatz satz(int i) { return januarSatz(i, i); }
    static QByteArray inhalt(const QString &name) { return dateiInhalt(name); }

    // The main window's start on SELVAR.SLV of anzahl records.
    void starten(int anzahl)
    {
        kassenbuchSchreiben(StandardKassenbuch, anzahl);
        editor.start();
    }

private:
    // First, so that the folder is the working directory before wurzel is read.
    QTemporaryDir verzeichnis_;
    ImVerzeichnis hier_{verzeichnis_.path()};

public:
    QString wurzel = QDir::currentPath(); // the working directory, as the system names it
    Dateien dateien;
    Editor editor{dateien, [] { return QDate(2024, 3, 5); }};
    AntwortendeMeldungen meldungen;
    int auswertungGeleert = 0;
};

template <typename Steuerelement = QWidget>
Steuerelement *element(QDialog &dialog, const char *name)
{
    auto *gefunden = dialog.findChild<Steuerelement *>(QLatin1String(name));
    if (!gefunden)
        qFatal("no control %s", name);
    return gefunden;
}

inline QStringList eintraege(const QListWidget &liste)
{
    QStringList texte;
    for (int i = 0; i < liste.count(); ++i)
        texte.append(liste.item(i)->text());
    return texte;
}

// A double-click as the mouse makes it on the entry of that text: press and
// release, then the second press as a double-click, and its release. False
// when the list has no such entry.
inline bool doppelklicken(QListWidget &liste, const QString &text)
{
    const QList<QListWidgetItem *> treffer = liste.findItems(text, Qt::MatchExactly);
    if (treffer.isEmpty())
        return false;
    liste.scrollToItem(treffer.first());
    const QPoint mitte = liste.visualItemRect(treffer.first()).center();
    QTest::mouseClick(liste.viewport(), Qt::LeftButton, {}, mitte);
    QTest::mouseDClick(liste.viewport(), Qt::LeftButton, {}, mitte);
    QTest::mouseRelease(liste.viewport(), Qt::LeftButton, {}, mitte);
    return true;
}

// The named controls that Tab reaches, from erstes on.
inline QStringList tabReihenfolge(QWidget *erstes)
{
    QStringList namen;
    QWidget *w = erstes;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty())
            namen.append(w->objectName());
        w = w->nextInFocusChain();
    } while (w != erstes);
    return namen;
}

inline void klicken(QDialog &dialog, const char *befehl)
{
    QTest::mouseClick(element<QPushButton>(dialog, befehl), Qt::LeftButton);
}

} // namespace selvar
