// The history of a ledger of 100 records, `selvar --protokoll K.SLV`, the
// whole program as a user runs it, beside its floor: bench/plain_history.c,
// a plain C program that checks the same chain and prints the same bytes.
// Over logs of the starting state alone, of 10 000 and of 100 000 changes
// (bench/sample_change_log.h): both outputs compared byte for byte first (a
// difference fails the benchmark), then both run in turn, output to
// /dev/null, and the program's start without a log beside them
// (`selvar --version`). Each time is the median of the runs with their
// spread, the ratio the median of the ratios of each pair of runs.

#include "bench/measure.h"
#include "bench/program_run.h"
#include "bench/sample_change_log.h"
#include "bench/synced_file.h"
#include "store/change_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace selvar;

namespace {

constexpr int Saetze = 100;
constexpr int Runden = 11;
constexpr double Ziel = 1.5;
const QString Kassenbuch = QStringLiteral("K.SLV");

// The sample written by a process of its own: its bytes would stay in this
// process's memory, which a child started later inherits and counts as its
// own peak.
void beispielSchreiben(const QString &ordner, int aenderungen)
{
    if (!QDir().mkpath(ordner))
        qFatal("cannot make %s", qPrintable(ordner));
    const pid_t kind = ::fork();
    if (kind == 0) {
        const KassenbuchMitProtokoll beispiel = kassenbuchMitProtokoll(Saetze, aenderungen);
        dateiSchreiben(ordner + u'/' + Kassenbuch, beispiel.kassenbuch);
        dateiSchreiben(protokollPfad(ordner + u'/' + Kassenbuch), beispiel.protokoll);
        ::_exit(0);
    }
    int status = 0;
    if (kind < 0 || ::waitpid(kind, &status, 0) != kind || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("cannot write the sample of %d changes", aenderungen);
}

Lauf laufen(const QStringList &befehl, const QString &ordner, const QString &ausgabe)
{
    const std::optional<Lauf> lauf = ausfuehren(befehl, ordner, ausgabe);
    if (!lauf)
        qFatal("%s failed in %s", qPrintable(befehl.join(u' ')), qPrintable(ordner));
    return *lauf;
}

// Where two files first differ, read a piece at a time; nullopt where they
// are the same.
std::optional<qint64> ersterUnterschied(const QString &a, const QString &b)
{
    QFile da(a);
    QFile db(b);
    if (!da.open(QIODevice::ReadOnly) || !db.open(QIODevice::ReadOnly))
        qFatal("cannot read %s or %s", qPrintable(a), qPrintable(b));
    constexpr qint64 Stueck = 1 << 20;
    for (qint64 stelle = 0;; stelle += Stueck) {
        const QByteArray sa = da.read(Stueck);
        const QByteArray sb = db.read(Stueck);
        const auto [ia, ib] = std::mismatch(sa.begin(), sa.end(), sb.begin(), sb.end());
        if (ia != sa.end() || ib != sb.end())
            return stelle + (ia - sa.begin());
        if (sa.isEmpty())
            return std::nullopt;
    }
}

// The line of a file that holds the byte at stelle.
QByteArray zeileUm(const QString &pfad, qint64 stelle)
{
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly) || !datei.seek(std::max<qint64>(0, stelle - 4000)))
        return {};
    const QByteArray umher = datei.read(8000);
    const qsizetype hier = qsizetype(std::min<qint64>(stelle, 4000));
    const qsizetype anfang = umher.lastIndexOf('\n', hier - 1) + 1;
    const qsizetype ende = umher.indexOf('\n', hier);
    return umher.mid(anfang, ende < 0 ? -1 : ende - anfang);
}

struct Spanne {
    double mitte;
    double min;
    double max;
};

Spanne spanne(const std::vector<double> &werte)
{
    const auto [min, max] = std::minmax_element(werte.begin(), werte.end());
    return {median(werte), *min, *max};
}

QByteArray text(const Spanne &s, int stellen)
{
    return QStringLiteral("%1 [%2 - %3]")
        .arg(s.mitte, 0, 'f', stellen)
        .arg(s.min, 0, 'f', stellen)
        .arg(s.max, 0, 'f', stellen)
        .toUtf8();
}

} // namespace

int main()
{
    QTemporaryDir ordner;
    if (!ordner.isValid())
        qFatal("no temporary folder");
    const QString programm = QStringLiteral(SELVAR_PROGRAMM);
    const QString boden = QStringLiteral(SELVAR_BODEN);

    std::printf("selvar --protokoll K.SLV beside its floor, bench/plain_history.c (plain C: the same chain checked,\n"
                "the same bytes printed), on a ledger of %d records, its output compared first; then %d runs of\n"
                "each, taken in turn, output to /dev/null. Milliseconds and the ratio of each pair of runs:\n"
                "median [min - max]; peak memory: median MB.\n\n",
                Saetze, Runden);
    std::printf("%7s %7s %7s  %-25s  %-25s  %-19s %6s %9s %8s\n", "changes", "log MB", "CSV MB", "selvar ms",
                "floor ms", "ratio", "target", "selvar MB", "floor MB");
    for (const int aenderungen : {0, 10000, 100000}) {
        const QString hier = ordner.filePath(QString::number(aenderungen));
        beispielSchreiben(hier, aenderungen);
        const QStringList historie{programm, QStringLiteral("--protokoll"), Kassenbuch};
        const QStringList grundlinie{boden, Kassenbuch};

        const QString vomProgramm = ordner.filePath(QStringLiteral("selvar.csv"));
        const QString vomBoden = ordner.filePath(QStringLiteral("floor.csv"));
        laufen(historie, hier, vomProgramm);
        laufen(grundlinie, hier, vomBoden);
        if (const std::optional<qint64> stelle = ersterUnterschied(vomProgramm, vomBoden)) {
            std::fprintf(stderr,
                         "\nFAILED: with %d changes selvar --protokoll and the floor differ from byte %lld on:\n"
                         "  selvar: %s\n  floor:  %s\n",
                         aenderungen, static_cast<long long>(*stelle), zeileUm(vomProgramm, *stelle).constData(),
                         zeileUm(vomBoden, *stelle).constData());
            return EXIT_FAILURE;
        }

        std::vector<double> zeitP, zeitB, quotient, spitzeP, spitzeB;
        for (int runde = 0; runde < Runden; ++runde) {
            const Lauf p = laufen(historie, hier, QStringLiteral("/dev/null"));
            const Lauf b = laufen(grundlinie, hier, QStringLiteral("/dev/null"));
            zeitP.push_back(p.millisekunden);
            zeitB.push_back(b.millisekunden);
            quotient.push_back(p.millisekunden / b.millisekunden);
            spitzeP.push_back(p.spitzeMB);
            spitzeB.push_back(b.spitzeMB);
        }
        std::printf("%7d %7.1f %7.2f  %-25s  %-25s  %-19s %6.2f %9.1f %8.1f\n", aenderungen,
                    double(QFileInfo(protokollPfad(hier + u'/' + Kassenbuch)).size()) / 1e6,
                    double(QFileInfo(vomProgramm).size()) / 1e6, text(spanne(zeitP), 2).constData(),
                    text(spanne(zeitB), 2).constData(), text(spanne(quotient), 2).constData(), Ziel, median(spitzeP),
                    median(spitzeB));
        std::fflush(stdout);
        QDir(hier).removeRecursively();
    }

    std::vector<double> start, spitze;
    for (int runde = 0; runde < Runden; ++runde) {
        const Lauf l = laufen({programm, QStringLiteral("--version")}, ordner.path(), QStringLiteral("/dev/null"));
        start.push_back(l.millisekunden);
        spitze.push_back(l.spitzeMB);
    }
    std::printf("\nThe program's start alone, selvar --version: %s ms, %.1f MB.\n", text(spanne(start), 2).constData(),
                median(spitze));
    return 0;
}
