#pragma once

// The user's gestures on a dialog's controls, and what its lists show.

#include <QAbstractItemView>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace selvar {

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

// The named controls that Tab reaches, from erstes on; the text boxes
// inside spin boxes, which Qt names itself, are their spin boxes'.
inline QStringList tabReihenfolge(QWidget *erstes)
{
    QStringList namen;
    QWidget *w = erstes;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty()
            && !w->objectName().startsWith(QLatin1String("qt_")))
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
