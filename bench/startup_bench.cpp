// The window's start on a ledger of 100 records with a change log of
// 10 000 changes, beside the start on the very same ledger without a log:
// from before the fork until the window "Selvar - …" is mapped and drawn
// for the first time, with the record in its fields (the window reads the
// ledger and fills them before it is shown), the median of 15 runs of
// each, taken in turn, every run on fresh files. Then, finer, the open of
// the ledger alone in this process (Dateien::oeffnen), with and without the
// log. An open that finds a log checks its whole chain against the ledger;
// that is the difference.
//
// Needs an X server without a window manager: tools/bench-startup.sh
// starts Xvfb and runs this.

#include "bench/measure.h"
#include "bench/program_run.h"
#include "bench/sample_change_log.h"
#include "bench/synced_file.h"
#include "bench/window_watch.h"
#include "store/change_log.h"
#include "store/ledger_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/wait.h>
#include <vector>

using namespace selvar;

namespace {

constexpr int Saetze = 100;
constexpr int Aenderungen = 10000;
constexpr int Fensterlaeufe = 15;
constexpr int Oeffnungen = 21;
const QString Kassenbuch = QStringLiteral("K.SLV");

struct Messreihe {
    std::vector<double> ohne, mit;
};

class Startbank {
public:
    Startbank() : beispiel_(kassenbuchMitProtokoll(Saetze, Aenderungen))
    {
        if (!ordner_.isValid())
            qFatal("no temporary folder");
    }

    const KassenbuchMitProtokoll &beispiel() const { return beispiel_; }

    // The ledger, and the log beside it or none, as fresh files.
    void auflegen(bool mitProtokoll) const
    {
        dateiSchreiben(pfad(), beispiel_.kassenbuch);
        if (mitProtokoll)
            dateiSchreiben(protokollPfad(pfad()), beispiel_.protokoll);
        else
            QFile::remove(protokollPfad(pfad()));
    }

    double fensterStart(bool mitProtokoll)
    {
        auflegen(mitProtokoll);
        pid_t kind = -1;
        const double ms = millisekunden([&] {
            kind = starten({QStringLiteral(SELVAR_PROGRAMM), Kassenbuch}, ordner_.path(), QStringLiteral("/dev/null"));
            if (kind < 0 || !wache_.abwarten("Selvar - ", 20000))
                qFatal("no window \"Selvar - ...\" appeared");
        });
        ::kill(kind, SIGTERM);
        ::waitpid(kind, nullptr, 0);
        unveraendertPruefen(mitProtokoll);
        return ms;
    }

    double oeffnen(bool mitProtokoll) const
    {
        auflegen(mitProtokoll);
        Dateien dateien(posixDateiSystem(), ordner_.path());
        const double ms = millisekunden([&] { dateien.oeffnen(Kassenbuch, 1, SatzLaenge); });
        dateien.alleSchliessen();
        unveraendertPruefen(mitProtokoll);
        return ms;
    }

private:
    QString pfad() const { return ordner_.filePath(Kassenbuch); }

    // An open that found the ledger and the log apart would have written
    // to them, and its time would not be the one meant.
    void unveraendertPruefen(bool mitProtokoll) const
    {
        QFile kassenbuch(pfad());
        QFile protokoll(protokollPfad(pfad()));
        if (!kassenbuch.open(QIODevice::ReadOnly) || kassenbuch.readAll() != beispiel_.kassenbuch
            || (mitProtokoll ? protokoll.size() != beispiel_.protokoll.size() : protokoll.exists()))
            qFatal("the start wrote to the ledger or its log: they do not agree");
    }

    KassenbuchMitProtokoll beispiel_;
    QTemporaryDir ordner_;
    Fensterwache wache_;
};

// In turn, the one first in one round and the other in the next, so that
// both see the machine alike.
Messreihe abwechselnd(int runden, const std::function<double(bool)> &lauf)
{
    Messreihe reihe;
    for (int i = 0; i < runden; ++i) {
        const bool zuerstMit = i % 2 == 1;
        (zuerstMit ? reihe.mit : reihe.ohne).push_back(lauf(zuerstMit));
        (zuerstMit ? reihe.ohne : reihe.mit).push_back(lauf(!zuerstMit));
    }
    return reihe;
}

void zeile(const char *was, const std::vector<double> &werte)
{
    std::printf("  %-40s %9.2f   (%.2f ... %.2f)\n", was, median(werte), *std::min_element(werte.begin(), werte.end()),
                *std::max_element(werte.begin(), werte.end()));
}

} // namespace

int main()
{
    // The window on the X server that this process watches, not Qt's
    // offscreen platform.
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    Startbank bank;
    const double megabyte = double(bank.beispiel().protokoll.size()) / 1e6;

    // The first start of all reads fonts and libraries from the disk.
    bank.fensterStart(false);
    bank.fensterStart(true);
    const Messreihe fenster = abwechselnd(Fensterlaeufe, [&](bool mit) { return bank.fensterStart(mit); });
    const Messreihe oeffnen = abwechselnd(Oeffnungen, [&](bool mit) { return bank.oeffnen(mit); });

    std::printf("Window start on a ledger of %d records, from the fork until the window \"Selvar - ...\" is\n"
                "mapped and drawn, median of %d runs each, taken in turn, ms (least ... most):\n",
                Saetze, Fensterlaeufe);
    zeile("without a log", fenster.ohne);
    const QByteArray mit =
        QStringLiteral("with a log of %1 changes (%2 MB)").arg(Aenderungen).arg(megabyte, 0, 'f', 1).toLatin1();
    zeile(mit.constData(), fenster.mit);
    std::printf("  %-40s %9.2f   target ≤ 1.30 x\n\n", "ratio", median(fenster.mit) / median(fenster.ohne));
    std::printf("Open of the ledger in this process (Dateien::oeffnen), median of %d runs each, ms:\n", Oeffnungen);
    zeile("without a log", oeffnen.ohne);
    zeile(mit.constData(), oeffnen.mit);
    return 0;
}
