#pragma once

// The fixtures of the windows: the main window started in a temporary
// folder of its own, its working folder, on a SELVAR.SLV of a few records,
// and an editor for the dialogs; both with answered message boxes and the
// fixed clock.

#include "tests/support/editor_fixture.h"
#include "ui/answering_messages.h"
#include "ui/main_window.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace selvar {

// Record i of the window's test ledgers: dated the i-th of January, income
// i × 10, described as "Satz i".
inline Datensatz fensterSatz(int i)
{
    return januarSatz(i, i * 10);
}

class Fensterprobe {
public:
    // anzahl < 0: no SELVAR.SLV at all.
    explicit Fensterprobe(int anzahl = -1, QLocale locale = QLocale(QLocale::German, QLocale::Germany))
    {
        if (anzahl >= 0)
            anlegen(ersteSaetze(anzahl, fensterSatz));
        starten(std::move(locale));
    }
    // On a SELVAR.SLV of exactly these records, with the settings file
    // SELVAR.SLV.einstellungen of that text where one is given.
    explicit Fensterprobe(const QList<Datensatz> &saetze, const QByteArray &einstellungen = {})
    {
        anlegen(saetze);
        if (!einstellungen.isEmpty() && !dateiSchreiben(pfad(StandardKassenbuch + u".einstellungen"_qs), einstellungen))
            qFatal("SELVAR.SLV.einstellungen kann nicht angelegt werden");
        starten(QLocale(QLocale::German, QLocale::Germany));
    }
    ~Fensterprobe() { fenster.reset(); }

    // Shows the window and waits until it has the keyboard.
    bool zeigen()
    {
        fenster->show();
        // Without a window manager, as under a bare X server, no one else
        // gives it the keyboard.
        fenster->activateWindow();
        return QTest::qWaitForWindowActive(fenster.get());
    }

    template <typename W = QWidget>
    W *kind(const char *name) const
    {
        return fenster->findChild<W *>(QLatin1String(name));
    }

    QString pfad(const QString &name = StandardKassenbuch) const { return ordner.filePath(name); }
    QByteArray inhalt() const { return dateiInhalt(pfad()); }

    QTemporaryDir ordner;
    AntwortendeMeldungen meldungen;
    std::unique_ptr<Selvar> fenster;

private:
    void anlegen(const QList<Datensatz> &saetze) const
    {
        if (!kassenbuchSchreiben(pfad(), saetze))
            qFatal("SELVAR.SLV kann nicht angelegt werden");
    }
    void starten(QLocale locale)
    {
        fenster = std::make_unique<Selvar>(
            Umgebung{posixDateiSystem(), ordner.path(), meldungen, std::move(locale), festerTag});
    }
};

// The editor that the main window hands to its dialogs, with answered
// message boxes and a count of how often a dialog emptied the main window's
// evaluation.
class Dialogprobe : public Editorprobe {
public:
    // Record i of the dialogs' test ledgers: dated the i-th of January,
    // income i, described as "Satz i".
    static Datensatz satz(int i) { return januarSatz(i, i); }

    // The main window's start on SELVAR.SLV of anzahl records.
    bool startenMit(int anzahl) { return starten(ersteSaetze(anzahl, satz)); }

    AntwortendeMeldungen meldungen;
    int auswertungGeleert = 0;
};

} // namespace selvar
