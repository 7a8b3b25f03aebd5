// The window's start on a ledger of 100 records without a change log, with
// a log of 10 000 changes and with one of 100 000: from before the fork
// until the window "Selvar - …" is mapped and drawn for the first time,
// with the record in its fields (the window reads the ledger and fills them
// before it is shown), and the window's peak resident memory then; the
// median of 15 runs of each, taken in turn, on files of their own that
// every start leaves as they are. The window takes the log's state from
// its closing mark (the quick open) and checks the log's chain on other
// threads once it is drawn. Then, finer,
// the open of the ledger alone in this process (Dateien::oeffnen) with each,
// as every other caller opens it, checking the whole chain against the
// ledger a block of the log at a time, and as the window opens it; and the
// check after the quick open, from its start until its result is in. Last,
// `selvar --protokoll` on the log of 10 000 changes, and on the same log
// with a hole after it up to 1 GiB, the most a log may be: its time and
// its peak memory.
//
// The samples are written by processes of their own and copied from their
// files: a child counts what the process it was forked from holds as its
// own peak memory, and a large process forks slowly.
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

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace selvar;

namespace {

constexpr int Saetze = 100;
// The logs beside the ledger, in changes; the first case has none.
constexpr std::array<int, 2> Aenderungen{10000, 100000};
constexpr int Faelle = int(Aenderungen.size()) + 1;
constexpr int Fensterlaeufe = 15;
constexpr int Oeffnungen = 21;
constexpr int Protokolllaeufe = 7;
constexpr qint64 GroessterLog = qint64(1) << 30;
const QString Kassenbuch = QStringLiteral("K.SLV");

// The peak resident memory of a running process, MB.
double spitzeMB(pid_t prozess)
{
    std::ifstream status("/proc/" + std::to_string(prozess) + "/status");
    for (std::string zeile; std::getline(status, zeile);) {
        if (zeile.rfind("VmHWM:", 0) == 0)
            return std::stod(zeile.substr(6)) / 1024.0;
    }
    qFatal("no peak memory for the window's process");
}

QByteArray dateiInhalt(const QString &pfad)
{
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(pfad));
    return datei.readAll();
}

class Startbank {
public:
    Startbank()
    {
        if (!ordner_.isValid())
            qFatal("no temporary folder");
        for (std::size_t i = 0; i < Aenderungen.size(); ++i)
            beispielSchreiben(vorlage(int(i) + 1), Aenderungen[i]);
        for (int fall = 0; fall < Faelle; ++fall) {
            kassenbuecher_[std::size_t(fall)] = dateiInhalt(vorlage(fall) + Kassenbuch);
            protokollLaengen_[std::size_t(fall)] = fall > 0 ? QFile(protokollPfad(vorlage(fall) + Kassenbuch)).size()
                                                            : 0;
            if (!QDir().mkpath(fensterOrdner(fall)))
                qFatal("cannot make %s", qPrintable(fensterOrdner(fall)));
            auflegen(fall, fensterOrdner(fall));
        }
    }

    qint64 protokollLaenge(int fall) const { return protokollLaengen_[std::size_t(fall)]; }

    // The ledger, and the log beside it or none, as fresh files in the folder.
    void auflegen(int fall, const QString &ordner) const
    {
        dateiKopieren(vorlage(fall) + Kassenbuch, ordner + Kassenbuch);
        if (fall > 0)
            dateiKopieren(protokollPfad(vorlage(fall) + Kassenbuch), protokollPfad(ordner + Kassenbuch));
        else
            QFile::remove(protokollPfad(ordner + Kassenbuch));
    }
    void auflegen(int fall) const { auflegen(fall, ordner_.path() + u'/'); }

    // The window's starts of a case on the same files, which every start
    // leaves as they are: a copy of a long log right before a start makes
    // that start a few milliseconds longer, whatever it reads (the device
    // and the page cache still at work after the copy's sync).
    Lauf fensterStart(int fall)
    {
        pid_t kind = -1;
        Lauf lauf;
        lauf.millisekunden = millisekunden([&] {
            kind = starten({QStringLiteral(SELVAR_PROGRAMM), Kassenbuch}, fensterOrdner(fall),
                           QStringLiteral("/dev/null"));
            if (kind < 0 || !wache_.abwarten("Selvar - ", 20000))
                qFatal("no window \"Selvar - ...\" appeared");
        });
        lauf.spitzeMB = spitzeMB(kind);
        ::kill(kind, SIGTERM);
        ::waitpid(kind, nullptr, 0);
        unveraendertPruefen(fall, fensterOrdner(fall));
        return lauf;
    }

    // The open alone, the whole log read, or quickly as the window opens.
    double oeffnen(int fall, bool schnell) const
    {
        auflegen(fall);
        Dateien dateien(posixDateiSystem(), ordner_.path());
        if (schnell)
            dateien.nachDemOeffnenPruefen({});
        const double ms = millisekunden([&] { dateien.oeffnen(Kassenbuch, 1, SatzLaenge); });
        if (schnell && fall > 0 && !dateien.pruefungAusstehend(1))
            qFatal("the quick open read the log");
        dateien.alleSchliessen();
        unveraendertPruefen(fall, ordner_.path() + u'/');
        return ms;
    }

    // The check after a quick open, on its threads, until its result is in
    // on this one.
    double pruefen(int fall) const
    {
        auflegen(fall);
        Dateien dateien(posixDateiSystem(), ordner_.path());
        bool geprueft = false;
        dateien.nachDemOeffnenPruefen([&] { geprueft = true; });
        dateien.oeffnen(Kassenbuch, 1, SatzLaenge);
        const double ms = millisekunden([&] {
            dateien.pruefungStarten(1);
            while (!geprueft)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        });
        if (dateien.nurLesend(1))
            qFatal("the check found the sample broken");
        dateien.alleSchliessen();
        unveraendertPruefen(fall, ordner_.path() + u'/');
        return ms;
    }

    // selvar --protokoll on the log of the first of Aenderungen, with a
    // hole after it up to 1 GiB or none.
    Lauf historie(bool mitLoch) const
    {
        auflegen(1);
        if (mitLoch && !QFile::resize(protokollPfad(pfad()), GroessterLog))
            qFatal("cannot make the hole after the log");
        const std::optional<Lauf> lauf = ausfuehren(
            {QStringLiteral(SELVAR_PROGRAMM), QStringLiteral("--protokoll"), Kassenbuch}, ordner_.path(),
            QStringLiteral("/dev/null"));
        if (!lauf)
            qFatal("selvar --protokoll failed");
        return *lauf;
    }

private:
    QString pfad() const { return ordner_.filePath(Kassenbuch); }
    QString fensterOrdner(int fall) const { return ordner_.filePath(QStringLiteral("fenster-%1/").arg(fall)); }
    // Where the sample of a case lies; the first case has the ledger of
    // the second, without its log.
    QString vorlage(int fall) const { return ordner_.filePath(QStringLiteral("vorlage-%1/").arg(std::max(fall, 1))); }

    // The sample of this many changes in the folder, made and written by
    // a process of its own.
    static void beispielSchreiben(const QString &ordner, int aenderungen)
    {
        if (!QDir().mkpath(ordner))
            qFatal("cannot make %s", qPrintable(ordner));
        const pid_t kind = ::fork();
        if (kind == 0) {
            const KassenbuchMitProtokoll beispiel = kassenbuchMitProtokoll(Saetze, aenderungen);
            dateiSchreiben(ordner + Kassenbuch, beispiel.kassenbuch);
            dateiSchreiben(protokollPfad(ordner + Kassenbuch), beispiel.protokoll);
            ::_exit(0);
        }
        int status = 0;
        if (kind < 0 || ::waitpid(kind, &status, 0) != kind || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            qFatal("cannot write the sample of %d changes", aenderungen);
    }

    // An open that found the ledger and the log apart would have written
    // to them, and its time would not be the one meant.
    void unveraendertPruefen(int fall, const QString &ordner) const
    {
        QFile protokoll(protokollPfad(ordner + Kassenbuch));
        if (dateiInhalt(ordner + Kassenbuch) != kassenbuecher_[std::size_t(fall)]
            || (fall > 0 ? protokoll.size() != protokollLaenge(fall) : protokoll.exists()))
            qFatal("the start wrote to the ledger or its log: they do not agree");
    }

    QTemporaryDir ordner_;
    std::array<QByteArray, Faelle> kassenbuecher_;
    std::array<qint64, Faelle> protokollLaengen_{};
    Fensterwache wache_;
};

// Each case in turn, a different one first in each round, so that all see
// the machine alike.
template <typename Wert>
std::array<std::vector<Wert>, Faelle> abwechselnd(int runden, const std::function<Wert(int)> &lauf)
{
    std::array<std::vector<Wert>, Faelle> reihen;
    for (int i = 0; i < runden; ++i) {
        for (int j = 0; j < Faelle; ++j) {
            const int fall = (i + j) % Faelle;
            reihen[std::size_t(fall)].push_back(lauf(fall));
        }
    }
    return reihen;
}

std::vector<double> millisekundenVon(const std::vector<Lauf> &laeufe)
{
    std::vector<double> werte;
    for (const Lauf &l : laeufe)
        werte.push_back(l.millisekunden);
    return werte;
}

std::vector<double> spitzenVon(const std::vector<Lauf> &laeufe)
{
    std::vector<double> werte;
    for (const Lauf &l : laeufe)
        werte.push_back(l.spitzeMB);
    return werte;
}

void zeile(const QByteArray &was, const std::vector<double> &werte)
{
    std::printf("  %-42s %9.2f   (%.2f ... %.2f)\n", was.constData(), median(werte),
                *std::min_element(werte.begin(), werte.end()), *std::max_element(werte.begin(), werte.end()));
}

QByteArray fallName(const Startbank &bank, int fall)
{
    if (fall == 0)
        return "without a log";
    return QStringLiteral("with a log of %1 changes (%2 MB)")
        .arg(Aenderungen[std::size_t(fall - 1)])
        .arg(double(bank.protokollLaenge(fall)) / 1e6, 0, 'f', 1)
        .toLatin1();
}

} // namespace

int main(int argc, char *argv[])
{
    // The window on the X server that this process watches, not Qt's
    // offscreen platform.
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The event loop of this process, to which a check's result is queued.
    const QCoreApplication app(argc, argv);
    Startbank bank;

    // The first start of all reads fonts and libraries from the disk.
    for (int fall = 0; fall < Faelle; ++fall)
        bank.fensterStart(fall);
    const auto fenster = abwechselnd<Lauf>(Fensterlaeufe, [&](int fall) { return bank.fensterStart(fall); });
    const auto oeffnen = abwechselnd<double>(Oeffnungen, [&](int fall) { return bank.oeffnen(fall, false); });
    const auto schnell = abwechselnd<double>(Oeffnungen, [&](int fall) { return bank.oeffnen(fall, true); });
    const auto pruefung = abwechselnd<double>(Oeffnungen,
                                              [&](int fall) { return fall > 0 ? bank.pruefen(fall) : 0.0; });
    std::vector<Lauf> historie;
    std::vector<Lauf> historieMitLoch;
    for (int i = 0; i < Protokolllaeufe; ++i) {
        for (const bool mitLoch : {i % 2 == 0, i % 2 != 0})
            (mitLoch ? historieMitLoch : historie).push_back(bank.historie(mitLoch));
    }

    std::printf("Window start on a ledger of %d records, from the fork until the window \"Selvar - ...\" is\n"
                "mapped and drawn, median of %d runs each, taken in turn, ms (least ... most):\n",
                Saetze, Fensterlaeufe);
    for (int fall = 0; fall < Faelle; ++fall)
        zeile(fallName(bank, fall), millisekundenVon(fenster[std::size_t(fall)]));
    const double ohneLog = median(millisekundenVon(fenster[0]));
    std::printf("  %-42s %9.2f\n", "ratio with a log of 10000 changes", median(millisekundenVon(fenster[1])) / ohneLog);
    std::printf("  %-42s %9.2f   target ≤ 1.10 x\n", "ratio with a log of 100000 changes",
                median(millisekundenVon(fenster[2])) / ohneLog);
    std::printf("The window's peak resident memory once it is drawn, MB:\n");
    for (int fall = 0; fall < Faelle; ++fall)
        zeile(fallName(bank, fall), spitzenVon(fenster[std::size_t(fall)]));
    std::printf("  %-42s %9.2f   target ≤ 20 MB\n", "more with a log of 100000 changes",
                median(spitzenVon(fenster[2])) - median(spitzenVon(fenster[0])));

    std::printf("\nOpen of the ledger in this process (Dateien::oeffnen), median of %d runs each, ms:\n", Oeffnungen);
    for (int fall = 0; fall < Faelle; ++fall)
        zeile(fallName(bank, fall), oeffnen[std::size_t(fall)]);
    std::printf("The same as the window opens it, the log's state from its closing mark:\n");
    for (int fall = 0; fall < Faelle; ++fall)
        zeile(fallName(bank, fall), schnell[std::size_t(fall)]);
    std::printf("The check of the log's chain after it, from its start until its result is in:\n");
    for (int fall = 1; fall < Faelle; ++fall)
        zeile(fallName(bank, fall), pruefung[std::size_t(fall)]);

    std::printf("\nselvar --protokoll K.SLV > /dev/null, the log of %d changes, median of %d runs each, taken\n"
                "in turn, ms and peak resident memory, MB:\n",
                Aenderungen[0], Protokolllaeufe);
    zeile("time, the log alone", millisekundenVon(historie));
    zeile("time, a hole after it up to 1 GiB", millisekundenVon(historieMitLoch));
    zeile("memory, the log alone", spitzenVon(historie));
    zeile("memory, a hole after it up to 1 GiB", spitzenVon(historieMitLoch));
    return 0;
}
