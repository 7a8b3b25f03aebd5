#pragma once

// The main window started in a fresh working directory on a SELVAR.SLV of
// a few records, with answered message boxes and a fixed date.

#include "ledger/file_system.h"
#include "tests/support/answering_messages.h"
#include "tests/support/ledger_files.h"
#include "ui/main_window.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace selvar {

inline const QDate Stichtag(2024, 3, 5);

// Record i of a test ledger: dated the i-th of January, income i × 10,
// described as "Satz i".
inline Datensatz testSatz(int i)
{
    return januarSatz(i, i * 10);
}

class Fensterprobe {
public:
    // anzahl < 0: no SELVAR.SLV at all.
    explicit Fensterprobe(int anzahl = -1, QLocale locale = QLocale(QLocale::German, QLocale::Germany))
    {
        if (anzahl >= 0) {
            QList<Datensatz> saetze;
            for (int i = 1; i <= anzahl; ++i)
                saetze.append(testSatz(i));
            anlegen(saetze);
        }
        starten(std::move(locale));
    }
    // On a SELVAR.SLV of exactly these records.
    explicit Fensterprobe(const QList<Datensatz> &saetze)
    {
        anlegen(saetze);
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

    template <typename W = QWidget> W *kind(const char *name) const
    {
        return fenster->findChild<W *>(QLatin1String(name));
    }

    static QByteArray dateiInhalt() { return selvar::dateiInhalt(StandardKassenbuch); }

    AntwortendeMeldungen meldungen;
    std::unique_ptr<Selvar> fenster;

private:
    static void anlegen(const QList<Datensatz> &saetze)
    {
        if (!kassenbuchSchreiben(StandardKassenbuch, saetze))
            qFatal("SELVAR.SLV kann nicht angelegt werden");
    }
    void starten(QLocale locale)
    {
        fenster = std::make_unique<Selvar>(
            Umgebung{posixDateiSystem(), meldungen, std::move(locale), [] { return Stichtag; }});
    }

    QTemporaryDir ordner_;
    ImVerzeichnis hier_{ordner_.path()};
};

} // namespace selvar
