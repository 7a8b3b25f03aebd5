// The menu bar, its commands and the three boxes they show.

#include "program/version.h"
#include "ui/layout.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/new_dialog.h"
#include "ui/open_dialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMenuBar>
#include <QScopeGuard>

namespace selvar {

namespace {

// The lines of a box, joined as the box shows them.
QString zeilen(std::initializer_list<const char16_t *> texte)
{
    QStringList liste;
    for (const char16_t *t : texte)
        liste.append(QString::fromUtf16(t));
    return liste.join(u'\n');
}

} // namespace

Meldung kurzinformation()
{
    return {QStringLiteral("Kurzinformation"),
            zeilen({u"Mit diesem Programm können Eingaben und Ausgaben ",
                    u"eingegeben und ausgewertet werden. Beachten Sie dabei, ",
                    u"daß zu jedem Datensatz nur ein Wert eingebbar ist ",
                    u"(Einnahme ODER Ausgabe). Geben Sie sowohl eine Eingabe ",
                    u"und eine Ausgabe ein, wird der jeweils ältere Wert ", u"automatisch gelöscht. "}),
            Meldung::Symbol::Information, Meldung::Knoepfe::Ok};
}

Meldung ueberSelvar()
{
    return {QStringLiteral("Über Selvar..."),
            QStringLiteral("Selvar %1 ").arg(SelvarVersion) + u'\n'
                + zeilen({u"Einnahmen-/Ausgabenüberschußrechnung", u"Demonstration von Direktzugriffsdateien",
                          u"© Selvar-Entwickler"}),
            Meldung::Symbol::Information, Meldung::Knoepfe::Ok};
}

Meldung programmendeFrage()
{
    return {QStringLiteral("Programm beenden..."), QStringLiteral("Wollen Sie das Programm Selvar wirklich beenden?"),
            Meldung::Symbol::Warnung, Meldung::Knoepfe::JaNein};
}

void Selvar::menuesAnlegen()
{
    const auto befehl = [this](QMenu *menue, const char *name, const QString &text, auto handler) {
        QAction *a = menue->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { behandeln(handler); });
    };

    // The menus in the program's regular font, not in whatever the desktop offers.
    menuBar()->setFont(schrift(false));
    QMenu *datei = menuBar()->addMenu(QStringLiteral("&Datei"));
    datei->setObjectName(QStringLiteral("MNU_File"));
    datei->setFont(schrift(false));
    befehl(datei, "MNU_Create", QStringLiteral("&Anlegen"), [this] {
        Anlegen dialog(editor_, meldungen_, nullptr);
        dialogZeigen(dialog);
    });
    befehl(datei, "MNU_Open", QStringLiteral("Ö&ffnen"), [this] {
        DateiLaden dialog(
            editor_, meldungen_, [this] { auswertungLeeren(); }, this);
        dialogZeigen(dialog);
        if (dialog.result() == QDialog::Accepted)
            fokusInsDatum();
    });
    datei->addSeparator()->setObjectName(QStringLiteral("MNU_Leer"));
    befehl(datei, "MNU_ende", QStringLiteral("&Programmende"), [this] { programmende(); });

    QMenu *hilfe = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    hilfe->setObjectName(QStringLiteral("MNU_Help"));
    hilfe->setFont(schrift(false));
    befehl(hilfe, "MNU_Info", QStringLiteral("&Information"), [this] { meldungen_.zeigen(this, kurzinformation()); });
    befehl(hilfe, "MNU_About", QStringLiteral("Über..."), [this] { meldungen_.zeigen(this, ueberSelvar()); });
}

void Selvar::dialogZeigen(QDialog &dialog)
{
    dialog.exec();
    // The keyboard goes back to the window, as after a box: without a window
    // manager, and for the new-ledger dialog that has no owner, no one else
    // gives it back.
    activateWindow();
}

void Selvar::programmende()
{
    if (meldungen_.zeigen(this, programmendeFrage()) != Antwort::Ja)
        return;
    // The program ends at once: no close event, and the editor is not stored.
    beendet_ = true;
    const auto ende = qScopeGuard([this] {
        hide();
        QCoreApplication::exit(0);
    });
    editor_.herunterfahren();
}

} // namespace selvar
