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

#include <cstdio>
#include <optional>
#include <vector>

using namespace selvar;

namespace {

constexpr int Runden = 3;
const QString Kassenbuch = QStringLiteral("K.SLV");

// The median time of a few runs, and the peak memory of the last.
std::optional<Lauf> messen(const QStringList &befehl, const QString &ordner, const QString &ausgabe)
{
    std::vector<double> zeiten;
    std::optional<Lauf> lauf;
    for (int runde = 0; runde < Runden; ++runde) {
        lauf = ausfuehren(befehl, ordner, ausgabe);
        if (!lauf)
            return std::nullopt;
        zeiten.push_back(lauf->millisekunden);
    }
    lauf->millisekunden = median(zeiten);
    return lauf;
}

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
    csvSchreiben(posixDateiSystem(), ordner, Kassenbuch,
                 [&](const QByteArray &text) { geschrieben = geschrieben && datei.write(text) == text.size(); });
    return geschrieben;
}

// LibreOffice's conversion of the CSV (semicolons, quotes, UTF-8) to PDF,
// in a profile of its own, which a first run of a small file creates.
std::optional<Lauf> libreOffice(const QString &soffice, const QString &ordner, const QString &csv)
{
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
    probe.close();
    QStringList erster = befehl;
    erster.last() = probe.fileName();
    if (!ausfuehren(erster, ordner, QStringLiteral("/dev/null")))
        return std::nullopt;
    return messen(befehl, ordner, QStringLiteral("/dev/null"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString selvar = QStringLiteral(SELVAR_PROGRAMM);
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));

    std::printf("selvar --bericht 2024 K.SLV > bericht.pdf, the whole program, median of %d runs;\n"
                "LibreOffice: soffice --headless --infilter=\"CSV:59,34,76\" --convert-to pdf on the CSV of the\n"
                "same records (selvar --csv), after a first run that makes its profile (- where not installed).\n"
                "Peak memory: the largest resident set of the report's process.\n\n",
                Runden);
    std::printf("%7s %6s %11s %9s %13s %9s\n", "records", "pages", "report ms", "peak MB", "LibreOffice ms", "ratio");

    const int groessen[] = {0, 100, 1000, 10000, 32767};
    for (const int anzahl : groessen) {
        QTemporaryDir ordner;
        const QString pdf = ordner.filePath(QStringLiteral("bericht.pdf"));
        if (!kassenbuchImEigenenProzess(ordner.filePath(Kassenbuch), anzahl))
            qFatal("cannot write the ledger");
        const std::optional<Lauf> bericht = messen(
            {selvar, QStringLiteral("--bericht"), QStringLiteral("2024"), Kassenbuch}, ordner.path(), pdf);
        if (!bericht)
            qFatal("selvar --bericht failed");

        std::optional<Lauf> office;
        if (anzahl == 32767 && !soffice.isEmpty()) {
            const QString csv = ordner.filePath(QStringLiteral("kasse.csv"));
            if (!csvDateiSchreiben(ordner.path(), csv))
                qFatal("cannot write the CSV");
            office = libreOffice(soffice, ordner.path(), csv);
        }
        std::printf("%7d %6d %11.1f %9.1f %13s %9s\n", anzahl, seitenzahl(pdf), bericht->millisekunden,
                    bericht->spitzeMB, office ? qPrintable(QString::number(office->millisekunden, 'f', 1)) : "-",
                    office ? qPrintable(QString::number(bericht->millisekunden / office->millisekunden, 'f', 3)) : "-");
        std::fflush(stdout);
    }
    return 0;
}
