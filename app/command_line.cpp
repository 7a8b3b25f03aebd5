#include "app/command_line.h"

#include "evaluation/csv_export.h"
#include "evaluation/journal_export.h"
#include "ui/translations.h"
#include "ui/version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cerrno>
#include <cstdio>

namespace selvar {

namespace {

constexpr int Fehlschlag = 1;

void aufStandardfehler(const QString &text)
{
    std::fputs((text + u'\n').toUtf8().constData(), stderr);
}

// "selvar: …" as command-line programs say it.
int fehlschlagen(const QString &meldung)
{
    aufStandardfehler(QStringLiteral("selvar: ") + meldung);
    return Fehlschlag;
}

void aufStandardausgabe(const QByteArray &bytes)
{
    if (std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) != std::size_t(bytes.size()))
        throw Fehler(QStringLiteral("Die Ausgabe konnte nicht geschrieben werden: %1.").arg(systemGrund(errno)));
}

void ausgabeAbschliessen()
{
    if (std::fflush(stdout) != 0)
        throw Fehler(QStringLiteral("Die Ausgabe konnte nicht geschrieben werden: %1.").arg(systemGrund(errno)));
}

} // namespace

int befehlszeileAusfuehren(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("selvar"));
    QCoreApplication::setApplicationVersion(SelvarVersion);
    // Before the parser builds its texts, so that they are German too.
    qtUebersetzungLaden(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Selvar – Einnahmen-/Ausgabenüberschußrechnung.\n"
        "Ohne Argumente öffnet Selvar sein Fenster auf SELVAR.SLV im Arbeitsverzeichnis.\n"
        "Mit --csv oder --journal gibt es ein Kassenbuch auf der Standardausgabe aus,\n"
        "ohne Fenster und ohne die Datei zu verändern."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption csv(QStringList{QStringLiteral("csv")},
                                 QStringLiteral("Gibt das Kassenbuch als CSV-Tabelle für Tabellenkalkulationen aus "
                                                "(UTF-8, Semikolon als Trennzeichen, Dezimalkomma)."),
                                 QStringLiteral("Kassenbuch"));
    const QCommandLineOption journal(QStringList{QStringLiteral("journal")},
                                     QStringLiteral("Gibt das Kassenbuch als Journal für hledger und ledger aus."),
                                     QStringLiteral("Kassenbuch"));
    parser.addOption(csv);
    parser.addOption(journal);

    const QString hilfeHinweis = QStringLiteral("\nDie Optionen zeigt „selvar --help“.");
    if (!parser.parse(QCoreApplication::arguments()))
        return fehlschlagen(parser.errorText() + hilfeHinweis);
    // --help, --help-all and --version print their text and end the program here.
    parser.process(QCoreApplication::arguments());

    if (!parser.positionalArguments().isEmpty())
        return fehlschlagen(QStringLiteral("Unerwartetes Argument „%1“.").arg(parser.positionalArguments().first())
                            + hilfeHinweis);
    const QStringList csvKassenbuch = parser.values(csv);
    const QStringList journalKassenbuch = parser.values(journal);
    if (csvKassenbuch.size() + journalKassenbuch.size() != 1)
        return fehlschlagen(QStringLiteral("Bitte genau eine Ausgabe wählen: --csv KASSENBUCH oder "
                                           "--journal KASSENBUCH.")
                            + hilfeHinweis);

    // A journal beside the ledger is said; the records are written all the same.
    const auto hinweisen = [](const QString &hinweis) { aufStandardfehler(QStringLiteral("selvar: ") + hinweis); };
    try {
        if (!csvKassenbuch.isEmpty()) {
            csvSchreiben(posixDateiSystem(), QDir::currentPath(), csvKassenbuch.first(), aufStandardausgabe, hinweisen);
        } else {
            const int ohneDatum = journalSchreiben(posixDateiSystem(), QDir::currentPath(), journalKassenbuch.first(),
                                                 aufStandardausgabe, hinweisen);
            if (ohneDatum > 0)
                aufStandardfehler(QStringLiteral("selvar: Datensätze ohne gültiges Datum (TT.MM.JJJJ) in „%1“: %2. "
                                                 "Ihre Buchungen tragen das Datum des Satzes davor, ihr Datumstext "
                                                 "steht im Kommentar.")
                                      .arg(journalKassenbuch.first(), QString::number(ohneDatum)));
        }
        ausgabeAbschliessen();
    } catch (const Fehler &fehler) {
        return fehlschlagen(fehler.meldung());
    }
    return 0;
}

} // namespace selvar
