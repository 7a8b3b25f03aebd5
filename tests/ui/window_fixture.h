#pragma once

// The main window started in a fresh working directory on a SELVAR.SLV of
// a few records, with answered message boxes and a fixed date.

#include "ledger/file_system.h"
#include "tests/support/answering_messages.h"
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
    Datensatz satz;
    satz.Datum = Festtext(QStringLiteral("%1.01.2024").arg(i, 2, 10, QLatin1Char('0')), DatumBreite);
    satz.Betrag = Geld::ausZehntausendsteln(i * 10 * Geld::ProEinheit);
    satz.Beschreibung = Festtext(QStringLiteral("Satz %1").arg(i), BeschreibungBreite);
    return satz;
}

class Fensterprobe {
public:
    // anzahl < 0: no SELVAR.SLV at all.
    explicit Fensterprobe(int anzahl = -1, QLocale locale = QLocale(QLocale::German, QLocale::Germany))
    {
        QDir::setCurrent(ordner_.path());
        if (anzahl >= 0) {
            QFile datei(StandardDatei);
            if (!datei.open(QIODevice::WriteOnly))
                qFatal("SELVAR.SLV kann nicht angelegt werden");
            for (int i = 1; i <= anzahl; ++i)
                datei.write(satzKodieren(testSatz(i)).data(), SatzLaenge);
        }
        fenster = std::make_unique<Selvar>(
            Umgebung{posixDateiSystem(), meldungen, std::move(locale), [] { return Stichtag; }});
    }
    ~Fensterprobe()
    {
        fenster.reset();
        QDir::setCurrent(vorher_);
    }

    // Shows the window and waits until it has the keyboard.
    bool zeigen()
    {
        fenster->show();
        return QTest::qWaitForWindowActive(fenster.get());
    }

    template <typename W = QWidget> W *kind(const char *name) const
    {
        return fenster->findChild<W *>(QLatin1String(name));
    }

    static QByteArray dateiInhalt()
    {
        QFile datei(StandardDatei);
        return datei.open(QIODevice::ReadOnly) ? datei.readAll() : QByteArray();
    }

    AntwortendeMeldungen meldungen;
    std::unique_ptr<Selvar> fenster;

private:
    QString vorher_ = QDir::currentPath();
    QTemporaryDir ordner_;
};

} // namespace selvar
