// The exports of a ledger: `selvar --csv K.SLV > FILE` and `selvar
// --journal K.SLV > FILE` (no settings beside the ledger), the whole
// program, on sample ledgers of 1 000, 10 000 and 32 767 records, beside
// their floors, plain C programs that print the same bytes (csv_floor.c,
// journal_floor.c). First each output is compared with its floor's byte for
// byte, and a difference ends the benchmark; then both are run in turn, the
// median, the least and the most of their times, the median of their ratios
// pair by pair and the peak resident memory of each.

#include "bench/measure.h"
#include "bench/program_run.h"
#include "bench/sample_ledger.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace selvar;

namespace {

constexpr int Runden = 31;
constexpr int Zielgroesse = 32767; // the size the target is for
constexpr double Ziel = 1.5;
const QString Kassenbuch = QStringLiteral("K.SLV");

struct Ausgabeart {
    const char *name;
    QString option;
    QString boden;
};

// The times and peaks of a command's runs.
struct Messreihe {
    std::vector<double> zeiten;
    double spitzeMB = 0;

    void hinzu(const Lauf &lauf)
    {
        zeiten.push_back(lauf.millisekunden);
        spitzeMB = std::max(spitzeMB, lauf.spitzeMB);
    }
    QString text() const
    {
        return QStringLiteral("%1 (%2 ... %3)")
            .arg(median(zeiten), 7, 'f', 2)
            .arg(*std::min_element(zeiten.begin(), zeiten.end()), 6, 'f', 2)
            .arg(*std::max_element(zeiten.begin(), zeiten.end()), 6, 'f', 2);
    }
};

Lauf laufen(const QStringList &befehl, const QString &ordner, const QString &ausgabe)
{
    const std::optional<Lauf> lauf = ausfuehren(befehl, ordner, ausgabe);
    if (!lauf)
        qFatal("%s failed", qPrintable(befehl.join(u' ')));
    return *lauf;
}

// Where two files first differ, or -1 where they hold the same bytes; read
// a piece at a time, so that this process stays small for the next child.
qint64 ersterUnterschied(const QString &a, const QString &b)
{
    QFile erste(a);
    QFile zweite(b);
    if (!erste.open(QIODevice::ReadOnly) || !zweite.open(QIODevice::ReadOnly))
        qFatal("cannot read %s or %s", qPrintable(a), qPrintable(b));
    for (qint64 ab = 0;; ab += 1 << 16) {
        const QByteArray x = erste.read(1 << 16);
        const QByteArray y = zweite.read(1 << 16);
        const qsizetype n = std::min(x.size(), y.size());
        const qsizetype i = std::mismatch(x.begin(), x.begin() + n, y.begin()).first - x.begin();
        if (i < n || x.size() != y.size())
            return ab + i;
        if (x.isEmpty())
            return -1;
    }
}

} // namespace

int main()
{
    const QString selvar = QStringLiteral(SELVAR_PROGRAMM);
    const Ausgabeart arten[] = {
        {"csv", QStringLiteral("--csv"), QStringLiteral(SELVAR_CSV_BODEN)},
        {"journal", QStringLiteral("--journal"), QStringLiteral(SELVAR_JOURNAL_BODEN)},
    };
    QTemporaryDir ordner;
    if (!ordner.isValid())
        qFatal("no temporary folder");
    const QString programmAusgabe = ordner.filePath(QStringLiteral("programm.txt"));
    const QString bodenAusgabe = ordner.filePath(QStringLiteral("boden.txt"));

    std::printf("selvar --csv K.SLV > FILE and selvar --journal K.SLV > FILE, the whole program, beside its\n"
                "floor, a plain C program that prints the same bytes; %d runs of each, taken in turn, ms:\n"
                "median (least ... most); the ratio is the median of the runs' ratios pair by pair, which a\n"
                "machine whose speed drifts moves less; the peak resident memory of the process, MB.\n\n",
                Runden);
    Messreihe start;
    for (int i = 0; i < Runden; ++i)
        start.hinzu(laufen({selvar, QStringLiteral("--version")}, ordner.path(), QStringLiteral("/dev/null")));
    std::printf("  %-28s %s %6.1f MB\n\n", "the start alone (--version)", qPrintable(start.text()), start.spitzeMB);

    std::printf("  %7s %-8s %8s %28s %28s %7s %9s %9s\n", "records", "output", "MB", "selvar", "floor", "ratio",
                "selvar MB", "floor MB");
    for (const int anzahl : {1000, 10000, Zielgroesse}) {
        if (!kassenbuchImEigenenProzess(ordner.filePath(Kassenbuch), anzahl))
            qFatal("cannot write the ledger");
        for (const Ausgabeart &art : arten) {
            const QStringList programm{selvar, art.option, Kassenbuch};
            const QStringList boden{art.boden, Kassenbuch};
            laufen(programm, ordner.path(), programmAusgabe);
            laufen(boden, ordner.path(), bodenAusgabe);
            const qint64 unterschied = ersterUnterschied(programmAusgabe, bodenAusgabe);
            if (unterschied >= 0) {
                std::printf("\nselvar %s and its floor differ at byte %lld for %d records: %s and %s\n",
                            qPrintable(art.option), qlonglong(unterschied), anzahl, qPrintable(programmAusgabe),
                            qPrintable(bodenAusgabe));
                ordner.setAutoRemove(false);
                return 1;
            }

            Messreihe selvarLaeufe;
            Messreihe bodenLaeufe;
            for (int i = 0; i < Runden; ++i) {
                selvarLaeufe.hinzu(laufen(programm, ordner.path(), programmAusgabe));
                bodenLaeufe.hinzu(laufen(boden, ordner.path(), bodenAusgabe));
            }
            std::vector<double> verhaeltnisse;
            for (std::size_t i = 0; i < selvarLaeufe.zeiten.size(); ++i)
                verhaeltnisse.push_back(selvarLaeufe.zeiten[i] / bodenLaeufe.zeiten[i]);
            const double verhaeltnis = median(verhaeltnisse);
            std::printf("  %7d %-8s %8.2f %28s %28s %7.2f %9.1f %9.1f%s\n", anzahl, art.name,
                        double(QFile(programmAusgabe).size()) / 1e6, qPrintable(selvarLaeufe.text()),
                        qPrintable(bodenLaeufe.text()), verhaeltnis, selvarLaeufe.spitzeMB, bodenLaeufe.spitzeMB,
                        anzahl == Zielgroesse ? qPrintable(QStringLiteral("   target ≤ %1 x").arg(Ziel, 0, 'f', 2))
                                              : "");
            std::fflush(stdout);
        }
    }
    std::printf("\nBoth outputs were the same bytes as their floor's for every ledger.\n");
    return 0;
}
