// The book of a year: `selvar --bericht 2024 K.SLV > bericht.pdf` on
// ledgers of 0 to 32 767 records of that year, its time and its peak
// memory, beside LibreOffice's PDF export of the same year's CSV
// (tools/bench-report.sh installs LibreOffice and runs this).

#include "bench/measure.h"
#include "bench/program_run.h"
#include "bench/sample_ledger.h"
#include "export/csv_export.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace selvar;

namespace {

constexpr int Runden = 5;
const QString Kassenbuch = QStringLiteral("K.SLV");

// The times of a few runs of one command, their median, least and most,
// and the highest peak memory of them.
struct Messung {
    std::vector<double> zeiten;
    double spitzeMB = 0;

    // A failed run leaves the measurement as it was and gives false, so that the caller can stop
    // rather than count it.
    bool hinzu(const std::optional<Lauf> &lauf)
    {
        if (!lauf)
            return false;
        zeiten.push_back(lauf->millisekunden);
        spitzeMB = std::max(spitzeMB, lauf->spitzeMB);
        return true;
    }
    double mitte() const { return median(zeiten); }
    QString spanne() const
    {
        // Needs at least one time, since minmax_element on an empty list gives the end, which must
        // not be dereferenced. For LibreOffice it is therefore called only where office is set.
        const auto [wenigste, meiste] = std::minmax_element(zeiten.begin(), zeiten.end());
        return QStringLiteral("%1 ... %2").arg(*wenigste, 0, 'f', 0).arg(*meiste, 0, 'f', 0);
    }
};

// Asks pdfinfo, waiting for it without a time limit, and takes the number after "Pages:" in its
// output. Where no such line comes, as when pdfinfo is not installed, the result is -1.
int seitenzahl(const QString &pdf)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {pdf});
    pdfinfo.waitForFinished(-1);
    const QRegularExpressionMatch treffer = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                                .match(QString::fromUtf8(pdfinfo.readAllStandardOutput()));
    return treffer.hasMatch() ? treffer.captured(1).toInt() : -1;
}

bool csvDateiSchreiben(const QString &ordner, const QString &csv)
{
    QFile datei(csv);
    if (!datei.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool geschrieben = true;
    // The text comes in pieces. Once one is not written in full, geschrieben stays false and the
    // later pieces are skipped.
    csvSchreiben(posixDateiSystem(), ordner, Kassenbuch,
                 [&](const QByteArray &text) { geschrieben = geschrieben && datei.write(text) == text.size(); });
    return geschrieben;
}

// LibreOffice's conversion of the CSV (semicolons, quotes, UTF-8) to PDF,
// in a profile of its own, which a first run of a small file creates;
// the command, or nullopt where that first run fails.
std::optional<QStringList> libreOffice(const QString &soffice, const QString &ordner, const QString &csv)
{
    // The input file has to stay the last argument, as the first run below swaps just that one.
    const QStringList befehl{soffice,
                             QStringLiteral("-env:UserInstallation=file://%1/profil").arg(ordner),
                             QStringLiteral("--headless"),
                             QStringLiteral("--infilter=CSV:59,34,76"),
                             QStringLiteral("--convert-to"),
                             QStringLiteral("pdf"),
                             QStringLiteral("--outdir"),
                             ordner + QStringLiteral("/lo"),
                             csv};
    QFile probe(ordner + QStringLiteral("/probe.csv"));
    if (!probe.open(QIODevice::WriteOnly) || probe.write("Nr;Datum\r\n1;01.01.2024\r\n") < 0)
        return std::nullopt;
    // Closing writes out QFile's buffer, so that the other process finds both rows in the file.
    probe.close();
    QStringList erster = befehl;
    erster.last() = probe.fileName();
    // Run outside the measured rounds, so that making the profile does not count in LibreOffice's
    // times.
    if (!ausfuehren(erster, ordner, QStringLiteral("/dev/null")))
        return std::nullopt;
    return befehl;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString selvar = QStringLiteral(SELVAR_PROGRAMM);
    // Empty where soffice is not in the PATH; office then stays unset and the columns show "-".
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));

    std::printf("selvar --bericht 2024 K.SLV > bericht.pdf, the whole program, median of %d runs (least ... most);\n"
                "LibreOffice: soffice --headless --infilter=\"CSV:59,34,76\" --convert-to pdf on the CSV of the\n"
                "same records (selvar --csv), after a first run that makes its profile, each run in turn with\n"
                "one of the report's (- where not installed).\n"
                "Peak memory: the largest resident set of the report's process.\n\n",
                Runden);
    std::printf("%7s %6s %9s %13s %8s %14s %15s %7s\n", "records", "pages", "report ms", "(spread)", "peak MB",
                "LibreOffice ms", "(spread)", "ratio");

    struct Spitze {
        int seiten;
        double mb;
    };
    std::vector<Spitze> spitzen;
    // The order matters: the closing comparison takes the third size and the last one. The last
    // must also stay the number that the LibreOffice condition below names.
    const int groessen[] = {0, 100, 1000, 10000, 32767};
    for (const int anzahl : groessen) {
        // A new folder for each size, removed with the ledger, the PDF and the profile at the end
        // of the pass.
        QTemporaryDir ordner;
        const QString pdf = ordner.filePath(QStringLiteral("bericht.pdf"));
        if (!kassenbuchImEigenenProzess(ordner.filePath(Kassenbuch), anzahl))
            qFatal("cannot write the ledger");
        const QStringList bericht{selvar, QStringLiteral("--bericht"), QStringLiteral("2024"), Kassenbuch};

        std::optional<QStringList> office;
        // Only the largest ledger is compared, so the four smaller rows show "-" even where
        // LibreOffice is installed.
        if (anzahl == 32767 && !soffice.isEmpty()) {
            const QString csv = ordner.filePath(QStringLiteral("kasse.csv"));
            if (!csvDateiSchreiben(ordner.path(), csv))
                qFatal("cannot write the CSV");
            office = libreOffice(soffice, ordner.path(), csv);
        }
        Messung selbst;
        Messung andere;
        // The two programs alternate, so that a slow spell of the machine falls on both and not on
        // one side's five runs.
        for (int runde = 0; runde < Runden; ++runde) {
            if (!selbst.hinzu(ausfuehren(bericht, ordner.path(), pdf)))
                qFatal("selvar --bericht failed");
            if (office && !andere.hinzu(ausfuehren(*office, ordner.path(), QStringLiteral("/dev/null"))))
                qFatal("LibreOffice failed");
        }
        // Counted after the rounds, from the PDF the report's runs wrote, so that pdfinfo takes no
        // part in the times.
        const int seiten = seitenzahl(pdf);
        spitzen.push_back({seiten, selbst.spitzeMB});
        // The strings behind qPrintable are temporaries that live until the printf call ends, so
        // they are made within its arguments. Without office the median and spread of the empty
        // andere are not evaluated. A ratio below 1 means that the report was faster: 500 ms
        // against 10000 ms gives 0.050.
        std::printf("%7d %6d %9.1f %13s %8.1f %14s %15s %7s\n", anzahl, seiten, selbst.mitte(),
                    qPrintable(u'(' + selbst.spanne() + u')'), selbst.spitzeMB,
                    office ? qPrintable(QString::number(andere.mitte(), 'f', 1)) : "-",
                    office ? qPrintable(u'(' + andere.spanne() + u')') : "-",
                    office ? qPrintable(QString::number(selbst.mitte() / andere.mitte(), 'f', 3)) : "-");
        // Shows each row as soon as it is measured, also through a pipe, and keeps the finished
        // rows if a later qFatal aborts the process.
        std::fflush(stdout);
    }
    // The years of 1000 and of 32767 records side by side.
    const Spitze &klein = spitzen[2];
    const Spitze &gross = spitzen.back();
    // For example, 40.0 MB at 10 pages and 46.0 MB at 310 pages give +6.0 MB, and 6.0 * 1024 / 300
    // = 20.5 KB a page.
    std::printf("\nPeak memory at %d pages %.1f MB, at %d pages %.1f MB: %+.1f MB, %.1f KB a page more\n", klein.seiten,
                klein.mb, gross.seiten, gross.mb, gross.mb - klein.mb,
                (gross.mb - klein.mb) * 1024 / (gross.seiten - klein.seiten));
    return 0;
}
