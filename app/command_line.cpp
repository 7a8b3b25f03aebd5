#include "app/command_line.h"

#include "app/report_command.h"
#include "editor/editor_state.h"
#include "export/csv_export.h"
#include "export/journal_export.h"
#include "program/translations.h"
#include "program/version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>

namespace selvar {

void hinweisen(const QString &meldung)
{
    std::fputs((QStringLiteral("selvar: ") + meldung + u'\n').toUtf8().constData(), stderr);
}

int fehlschlagen(const QString &meldung)
{
    hinweisen(meldung);
    return Fehlschlag;
}

namespace {

const QString HilfeHinweis = QStringLiteral("\nDie Optionen zeigt „selvar --help“.");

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

Aufruf beenden(int status)
{
    return Aufruf{std::nullopt, status};
}

// Runs what writes to standard output and makes sure all of it got there;
// gives the exit status.
int ausgeben(const std::function<void()> &schreiben)
{
    try {
        schreiben();
        ausgabeAbschliessen();
    } catch (const Fehler &fehler) {
        return fehlschlagen(fehler.meldung());
    }
    return 0;
}

// An export: an option whose value is the ledger, and what it writes.
struct Export {
    QCommandLineOption option;
    void (*schreiben)(const QString &kassenbuch);
};

// "--csv KASSENBUCH, --journal KASSENBUCH oder --bericht JAHR KASSENBUCH".
QString aufzaehlen(std::span<const Export> exporte, const QCommandLineOption &bericht)
{
    QStringList texte;
    for (const Export &e : exporte)
        texte.append(QStringLiteral("--%1 %2").arg(e.option.names().first(), e.option.valueName().toUpper()));
    texte.append(QStringLiteral("--%1 %2 KASSENBUCH").arg(bericht.names().first(), bericht.valueName().toUpper()));
    const QString letzte = texte.takeLast();
    return texte.isEmpty() ? letzte : texte.join(QStringLiteral(", ")) + QStringLiteral(" oder ") + letzte;
}

void csvAusgeben(const QString &kassenbuch)
{
    // A store pending in the ledger's log or journal, or a broken log, is
    // said; the records are written all the same.
    csvSchreiben(posixDateiSystem(), QDir::currentPath(), kassenbuch, aufStandardausgabe, hinweisen);
}

void journalAusgeben(const QString &kassenbuch)
{
    const int ohneDatum = journalSchreiben(posixDateiSystem(), QDir::currentPath(), kassenbuch, aufStandardausgabe,
                                           hinweisen);
    // The count leads, so that it is not read as the number of a record.
    if (ohneDatum == 1)
        hinweisen(QStringLiteral("In „%1“ hat 1 Datensatz kein gültiges Datum (TT.MM.JJJJ). Seine Buchung trägt "
                                 "das Datum eines Satzes daneben, sein Datumstext steht im Kommentar „Datum:“.")
                      .arg(kassenbuch));
    else if (ohneDatum > 1)
        hinweisen(QStringLiteral("In „%1“ haben %2 Datensätze kein gültiges Datum (TT.MM.JJJJ). Ihre Buchungen "
                                 "tragen das Datum eines Satzes daneben, ihr Datumstext steht im Kommentar „Datum:“.")
                      .arg(kassenbuch, QString::number(ohneDatum)));
}

} // namespace

Aufruf befehlszeileAusfuehren(int argc, char *argv[])
{
    // The report paints, so it needs a GUI application (offscreen, without a display).
    const std::unique_ptr<QCoreApplication> app = berichtVerlangt(argc, argv)
                                                    ? berichtsAnwendung(argc, argv)
                                                    : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("selvar"));
    QCoreApplication::setApplicationVersion(SelvarVersion);
    // Before the parser builds its texts, so that they are German too.
    qtUebersetzungLaden(*app);

    QCommandLineParser parser;
    // "-platform" is one unknown option, not eight letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Selvar – Einnahmen-/Ausgabenüberschußrechnung.\n"
                       "Ohne Argumente öffnet Selvar sein Fenster auf SELVAR.SLV im Arbeitsverzeichnis,\n"
                       "mit einem Kassenbuch auf diesem; ein fehlendes Kassenbuch legt es an.\n"
                       "Mit --csv oder --journal gibt es ein Kassenbuch auf der Standardausgabe aus,\n"
                       "mit --bericht JAHR KASSENBUCH den Kassenbericht eines Jahres als PDF,\n"
                       "ohne Fenster, ohne grafischen Bildschirm und ohne die Datei zu verändern."));
    parser.addPositionalArgument(QStringLiteral("Kassenbuch"),
                                 QStringLiteral("Das Kassenbuch, auf dem das Fenster startet, oder das des Berichts."),
                                 QStringLiteral("[Kassenbuch]"));
    // Qt's own help option would also offer --help-all, which lists Qt's
    // options; the program takes none of them, so --help-all shows the same
    // help and is not listed itself.
    const QCommandLineOption hilfe(
        QStringList{QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("QCommandLineParser", "Displays help on commandline options."));
    QCommandLineOption hilfeAlles(QStringLiteral("help-all"));
    hilfeAlles.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(hilfe);
    parser.addOption(hilfeAlles);
    const QCommandLineOption version = parser.addVersionOption();
    const Export exporte[] = {
        {QCommandLineOption(QStringLiteral("csv"),
                            QStringLiteral("Gibt das Kassenbuch als CSV-Tabelle für Tabellenkalkulationen aus "
                                           "(UTF-8, Semikolon als Trennzeichen, Dezimalkomma)."),
                            QStringLiteral("Kassenbuch")),
         csvAusgeben},
        {QCommandLineOption(QStringLiteral("journal"),
                            QStringLiteral("Gibt das Kassenbuch als Journal für hledger und ledger aus."),
                            QStringLiteral("Kassenbuch")),
         journalAusgeben},
    };
    for (const Export &e : exporte)
        parser.addOption(e.option);
    const QCommandLineOption bericht(QStringLiteral("bericht"),
                                     QStringLiteral("Gibt den Kassenbericht des Jahres (1000 bis 9999) für das danach "
                                                    "genannte Kassenbuch als PDF aus: Monate, Kassenbestand, "
                                                    "Diagramm und Sätze."),
                                     QStringLiteral("Jahr"));
    parser.addOption(bericht);

    if (!parser.parse(QCoreApplication::arguments()))
        return beenden(fehlschlagen(parser.errorText() + HilfeHinweis));
    if (parser.isSet(hilfe) || parser.isSet(hilfeAlles))
        return beenden(ausgeben([&] { aufStandardausgabe(parser.helpText().toUtf8()); }));
    if (parser.isSet(version))
        parser.showVersion(); // prints the version and ends the program

    // The options decide what may follow: the window and the report take one
    // ledger as their argument, an export none, since its ledger is the
    // option's value.
    const Export *gewaehlt = nullptr;
    qsizetype ausgaben = parser.values(bericht).size();
    for (const Export &e : exporte) {
        if (parser.isSet(e.option))
            gewaehlt = &e;
        ausgaben += parser.values(e.option).size();
    }
    if (ausgaben > 1)
        return beenden(fehlschlagen(
            QStringLiteral("Bitte nur eine Ausgabe wählen, und nur einmal: %1.").arg(aufzaehlen(exporte, bericht))
            + HilfeHinweis));
    const bool berichtGewaehlt = parser.isSet(bericht);
    const QStringList argumente = parser.positionalArguments();
    const qsizetype erlaubt = gewaehlt ? 0 : 1;
    if (argumente.size() > erlaubt)
        return beenden(fehlschlagen(
            QStringLiteral("Unerwartetes Argument „%1“.").arg(argumente[erlaubt])
            + (gewaehlt || berichtGewaehlt ? QString() : QStringLiteral(" Das Fenster öffnet ein Kassenbuch."))
            + HilfeHinweis));

    if (berichtGewaehlt) {
        if (argumente.isEmpty())
            return beenden(fehlschlagen(
                QStringLiteral("Nach --bericht %1 fehlt das Kassenbuch.").arg(parser.value(bericht)) + HilfeHinweis));
        return beenden(ausgeben([&] {
            berichtAusgeben(parser.value(bericht), argumente.first(), QDir::currentPath(), aufStandardausgabe,
                            hinweisen);
        }));
    }
    if (!gewaehlt)
        return Aufruf{argumente.value(0, StandardKassenbuch)};
    return beenden(ausgeben([&] { gewaehlt->schreiben(parser.value(gewaehlt->option)); }));
}

} // namespace selvar
