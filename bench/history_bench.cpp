// The history of a ledger of 100 records with a change log of 10 000
// changes: `selvar --protokoll K.SLV > /dev/null`, the whole program, beside
// reading the log file alone, `cat K.SLV.protokoll > /dev/null`; the
// median of 7 runs of each, taken in turn, every run on fresh files. Then,
// in this process, the floor of the program's work: the log read into
// memory, and read with its chain checked (protokollLesen).

#include "bench/measure.h"
#include "bench/program_run.h"
#include "bench/sample_change_log.h"
#include "bench/synced_file.h"
#include "store/change_log.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>
#include <vector>

using namespace selvar;

namespace {

constexpr int Saetze = 100;
constexpr int Aenderungen = 10000;
constexpr int Runden = 7;
const QString Kassenbuch = QStringLiteral("K.SLV");

} // namespace

int main()
{
    const KassenbuchMitProtokoll beispiel = kassenbuchMitProtokoll(Saetze, Aenderungen);
    QTemporaryDir ordner;
    if (!ordner.isValid())
        qFatal("no temporary folder");
    const QString protokoll = protokollPfad(ordner.filePath(Kassenbuch));
    const auto auflegen = [&] {
        dateiSchreiben(ordner.filePath(Kassenbuch), beispiel.kassenbuch);
        dateiSchreiben(protokoll, beispiel.protokoll);
    };
    const QStringList historie{QStringLiteral(SELVAR_PROGRAMM), QStringLiteral("--protokoll"), Kassenbuch};
    const QStringList katze{QStringLiteral("cat"), QFileInfo(protokoll).fileName()};

    // Once into a file, to tell its size, and to find whether this build
    // has the option at all.
    auflegen();
    const QString csv = ordner.filePath(QStringLiteral("historie.csv"));
    if (!ausfuehren(historie, ordner.path(), csv)) {
        std::printf("selvar --protokoll failed or is not in this build: nothing measured\n");
        return 0;
    }

    std::vector<double> programm, cat, gelesen, geprueft;
    const auto lauf = [&](const QStringList &befehl, std::vector<double> &zeiten) {
        auflegen();
        const std::optional<Lauf> l = ausfuehren(befehl, ordner.path(), QStringLiteral("/dev/null"));
        if (!l)
            qFatal("%s failed", qPrintable(befehl.join(u' ')));
        zeiten.push_back(l->millisekunden);
    };
    for (int i = 0; i < Runden; ++i) {
        lauf(historie, programm);
        lauf(katze, cat);
        auflegen();
        QFile datei(protokoll);
        QByteArray inhalt;
        gelesen.push_back(millisekunden([&] {
            if (!datei.open(QIODevice::ReadOnly) || (inhalt = datei.readAll()).size() != beispiel.protokoll.size())
                qFatal("cannot read the log");
        }));
        geprueft.push_back(millisekunden([&] {
            if (protokollLesen(inhalt).ende != Protokollinhalt::Ende::Ganz)
                qFatal("the log's chain is broken");
        }));
    }

    std::printf("History of a ledger of %d records with a log of %d changes (%.1f MB, %.1f MB of CSV),\n"
                "median of %d runs each, taken in turn, ms:\n",
                Saetze, Aenderungen, double(beispiel.protokoll.size()) / 1e6, double(QFileInfo(csv).size()) / 1e6,
                Runden);
    const double p = median(programm);
    const double c = median(cat);
    std::printf("  %-44s %9.2f\n", "selvar --protokoll K.SLV > /dev/null", p);
    std::printf("  %-44s %9.2f\n", "cat K.SLV.protokoll > /dev/null", c);
    std::printf("  %-44s %9.2f   target ≤ 5.00 x\n", "ratio", p / c);
    std::printf("In this process:\n");
    std::printf("  %-44s %9.2f\n", "the log read into memory", median(gelesen));
    std::printf("  %-44s %9.2f\n", "its chain checked (protokollLesen)", median(geprueft));
    return 0;
}
