/*
 * Turns the program's arguments into an Aufruf that main acts on. The options are declared and
 * parsed, then a row of checks narrows them to at most one output, and the dispatch after the
 * checks relies on that. The CSV, the journal, the history, the check, the DATEV batch and the
 * auditor's data run here inside ausgeben and come back as an exit status. The window and the
 * report are handed back as data, for main to start once this code has returned. The two
 * table-driven exports draw their records from a Satzquelle, which hides whether they come from
 * the ledger's file or from an earlier state.
 */
#include "app/command_line.h"

#include "app/handover_command.h"
#include "audit/audit.h"
#include "editor/editor_state.h"
#include "export/csv_export.h"
#include "export/history_csv.h"
#include "export/journal_export.h"
#include "program/translations.h"
#include "program/version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTimeZone>
#include <memory>

namespace selvar {

namespace {

// Starts with a line break, so that it stands on a line of its own when it is appended to a
// message.
const QString HilfeHinweis = QStringLiteral("\nDie Optionen zeigt „selvar --help“.");

// Does not end the program itself: it builds an Aufruf in which both optionals stay empty, which
// makes main return the status. The caller still has to return the value.
Aufruf beenden(int status)
{
    return Aufruf{.status = status};
}

// An export: an option whose value is the ledger, and what it writes of
// the ledger's records.
struct Export {
    QCommandLineOption option;
    // The second argument is the ledger's name as it was typed, for messages and settings; the
    // records themselves come through saetze.
    void (*schreiben)(const Satzquelle &saetze, const QString &kassenbuch);
};

// "--csv KASSENBUCH" for an option whose value is the ledger.
QString mitWert(const QCommandLineOption &option)
{
    // Takes the option's first name and its value name in capitals, so that messages follow the
    // declarations: "stand" with "Zeitpunkt" gives "--stand ZEITPUNKT".
    return QStringLiteral("--%1 %2").arg(option.names().first(), option.valueName().toUpper());
}

// "--csv KASSENBUCH, --journal KASSENBUCH oder --bericht JAHR KASSENBUCH".
QString aufzaehlen(QStringList texte)
{
    // The list must hold at least one text, since takeLast needs an element. It is taken by value,
    // so the caller's list keeps its last entry. Of a, b and c this leaves a and b to be joined,
    // which gives "a, b oder c"; a single text comes back as it is.
    const QString letzte = texte.takeLast();
    return texte.isEmpty() ? letzte : texte.join(QStringLiteral(", ")) + QStringLiteral(" oder ") + letzte;
}

// The records an export writes: those of the ledger's file, or with --stand
// those of its state at that moment, from its change log.
std::unique_ptr<Satzquelle> satzquelle(const QString &kassenbuch, const std::optional<QString> &stand)
{
    if (!stand)
        // A store pending in the ledger's log or journal, or a broken log,
        // is said; the records are written all the same.
        return std::make_unique<KassenbuchLeser>(posixDateiSystem(), QDir::currentPath(), kassenbuch, hinweisen);
    // One time zone serves both steps: reading the text of --stand and rebuilding the ledger's
    // state.
    const QTimeZone ortszeit = QTimeZone::systemTimeZone();
    const std::optional<std::int64_t> bisMs = zeitpunktLesen(*stand, ortszeit);
    // A text that gives no point in time stops here, before the ledger is touched. The Fehler is
    // thrown inside the function that ausgeben runs, because satzquelle is called from there.
    if (!bisMs)
        throw Fehler(keinZeitpunktMeldung(*stand));
    return std::make_unique<Kassenbuchbytes>(
        standZumZeitpunkt(posixDateiSystem(), QDir::currentPath(), kassenbuch, *bisMs, ortszeit));
}

// The ledger's name is not needed for the table; the parameter is there so that the signature fits
// Export::schreiben.
void csvAusgeben(const Satzquelle &saetze, const QString &)
{
    csvSchreiben(saetze, aufStandardausgabe);
}

void journalAusgeben(const Satzquelle &saetze, const QString &kassenbuch)
{
    // The settings are read before the journal begins, so that an exception here leaves no half
    // journal on standard output. With --stand they are still those of now: the call gets no point
    // in time, and just the records come from the earlier state.
    const Einstellungen einstellungen = kassenbuchEinstellungen(posixDateiSystem(), QDir::currentPath(), kassenbuch,
                                                                hinweisen);
    // The number of records without a valid date is known only once the journal has been written,
    // so the note about them follows the output.
    const int ohneDatum = journalSchreiben(saetze, aufStandardausgabe,
                                           Kontierung(einstellungen, einstellungen.kassenbuch));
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

// The check's findings on standard output: 0 where there are none, 1
// where there are, 2 where the ledger cannot be checked. With an anchor the
// status is the anchor's: 0 where it is confirmed, 1 where not.
int pruefungAusgeben(const QString &kassenbuch, const std::optional<QString> &ankerText)
{
    // Two cases have to stay apart: without --anker there is no text and the check runs without an
    // anchor, while a text that gives no anchor is refused below, before the ledger is read.
    const std::optional<QByteArray> anker = ankerText ? ankerLesen(*ankerText) : std::nullopt;
    if (ankerText && !anker) {
        hinweisen(QStringLiteral("„%1“ ist keine Prüfsumme: bitte die 64 Hexadezimalziffern angeben, wie sie der "
                                 "Bericht druckt, mit oder ohne Leerzeichen.")
                      .arg(*ankerText));
        return NichtPruefbar;
    }
    // Set from within the function below, because the result of ausgeben tells how the output went
    // and not what the check found.
    int status = 0;
    const int ausgegeben = ausgeben([&] {
        const Pruefung pruefung = kassenbuchPruefen(posixDateiSystem(), QDir::currentPath(), kassenbuch,
                                                    QTimeZone::systemTimeZone(), hinweisen, anker);
        aufStandardausgabe(pruefungsText(pruefung).toUtf8());
        // With an anchor the findings are still printed, but they do not count for the status: a
        // ledger with three findings and a confirmed anchor gives 0.
        if (pruefung.anker)
            status = pruefung.anker->eintrag ? 0 : AnkerNichtBestaetigt;
        else
            status = pruefung.befunde.empty() ? 0 : Befunde;
    });
    // A failed output outranks the check's result. If findings had already set the status to 1 and
    // ausgeben then reports a failure, the result is 2, so that a 1 from here stands for findings
    // or an unconfirmed anchor.
    return ausgegeben == 0 ? status : NichtPruefbar;
}

} // namespace

// Goes through fixed stages: declare, parse, help and version, combinations, number of arguments,
// dispatch. Later stages build on earlier ones, so a new output option has to be added to the
// count in ausgaben and to the groups that decide how many arguments may follow, as well as to the
// dispatch.
Aufruf befehlszeileAusfuehren(int argc, char *argv[])
{
    // Lives just as long as this function. Qt allows one application object at a time, and this
    // one is gone when main goes on to the window or the report.
    QCoreApplication app(argc, argv);
    // Name and version are what showVersion prints further down.
    QCoreApplication::setApplicationName(QStringLiteral("selvar"));
    QCoreApplication::setApplicationVersion(SelvarVersion);
    // Before the parser builds its texts, so that they are German too.
    qtUebersetzungLaden(app);

    QCommandLineParser parser;
    // "-platform" is one unknown option, not eight letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Selvar – Einnahmen-/Ausgabenüberschußrechnung.\n"
                       "Ohne Argumente öffnet Selvar sein Fenster auf SELVAR.SLV im Arbeitsverzeichnis,\n"
                       "mit einem Kassenbuch auf diesem; ein fehlendes Kassenbuch legt es an.\n"
                       "Mit --csv oder --journal gibt es ein Kassenbuch auf der Standardausgabe aus,\n"
                       "mit --stand ZEITPUNKT dazu so, wie es zu diesem Zeitpunkt war,\n"
                       "mit --protokoll KASSENBUCH die Geschichte seiner Änderungen als CSV-Tabelle,\n"
                       "mit --pruefen KASSENBUCH, was ein Prüfer an ihm und seiner Geschichte findet,\n"
                       "mit --anker PRÜFSUMME dazu, ob sie seit einem Druck unverändert ist,\n"
                       "mit --bericht JAHR KASSENBUCH sein Buch eines Jahres als PDF/A zum Drucken,\n"
                       "mit --datev JAHR KASSENBUCH das Jahr als DATEV-Buchungsstapel für den Steuerberater,\n"
                       "mit --pruefdaten JAHR KASSENBUCH ORDNER das Jahr für den Betriebsprüfer in einen neuen "
                       "Ordner,\n"
                       "ohne Fenster, ohne grafischen Bildschirm und ohne die Datei zu verändern."));
    // This only feeds the help text. The parser accepts any number of positional arguments, and
    // the limit is enforced below with erlaubt.
    parser.addPositionalArgument(QStringLiteral("Kassenbuch"),
                                 QStringLiteral("Das Kassenbuch, auf dem das Fenster startet, oder das des Berichts "
                                                "oder der Übergabe."),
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
    // A further export that takes the ledger as its value needs just another row: the loops below
    // register it, count it and name it in the messages, and the dispatch calls its function. The
    // pointer gewaehlt refers into this array.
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
    const QCommandLineOption stand(
        QStringLiteral("stand"),
        QStringLiteral("Mit --csv oder --journal: gibt das Kassenbuch aus, wie es zu diesem Zeitpunkt war, nach "
                       "seinem Änderungsprotokoll (JJJJ-MM-TT für das Ende des Tages oder JJJJ-MM-TTTHH:MM[:SS], "
                       "Ortszeit, auch mit dem Abstand zu UTC wie +01:00 oder Z)."),
        QStringLiteral("Zeitpunkt"));
    parser.addOption(stand);
    const QCommandLineOption protokoll(
        QStringLiteral("protokoll"),
        QStringLiteral("Gibt die Geschichte der Änderungen des Kassenbuchs aus seinem Änderungsprotokoll als "
                       "CSV-Tabelle aus und prüft die Kette seiner Prüfsummen."),
        QStringLiteral("Kassenbuch"));
    parser.addOption(protokoll);
    const QCommandLineOption pruefen(
        QStringLiteral("pruefen"),
        QStringLiteral("Prüft das Kassenbuch und sein Änderungsprotokoll, wie ein Prüfer sie prüft (nachträglich "
                       "erfasste und festgeschriebene Sätze, Sätze ohne Datum, in einem Kassenbuch die Tage im "
                       "Minus), und gibt jeden Befund in einer Zeile aus. Rückgabewert 0 ohne Befund, 1 mit "
                       "Befunden, 2 wenn das Kassenbuch nicht zu lesen ist."),
        QStringLiteral("Kassenbuch"));
    parser.addOption(pruefen);
    const QCommandLineOption anker(
        QStringLiteral("anker"),
        QStringLiteral("Mit --pruefen: sagt, ob das Änderungsprotokoll den Eintrag mit dieser Prüfsumme (wie sie der "
                       "Bericht druckt, mit oder ohne Leerzeichen) noch hält und seine Kette bis dahin stimmt, die "
                       "Geschichte also seit dem Druck unverändert ist. Rückgabewert 0, wenn ja, 1, wenn nicht."),
        QStringLiteral("Prüfsumme"));
    parser.addOption(anker);
    const QCommandLineOption bericht(QStringLiteral("bericht"),
                                     QStringLiteral("Gibt das Buch des Jahres (1000 bis 9999) für das danach genannte "
                                                    "Kassenbuch als PDF/A aus: die Buchungen mit laufendem Bestand "
                                                    "und Übertrag, Abschlüsse, Monate, Prüfung und Festschreibung."),
                                     QStringLiteral("Jahr"));
    parser.addOption(bericht);
    const QCommandLineOption inhaber(QStringLiteral("inhaber"),
                                     QStringLiteral("Mit --bericht: der Inhaber, den der Kopf nennt (Name und "
                                                    "Anschrift), statt „Inhaber = …“ der Einstellungsdatei."),
                                     QStringLiteral("Text"));
    parser.addOption(inhaber);
    const QCommandLineOption datev(QStringLiteral("datev"),
                                   QStringLiteral("Gibt das Jahr (1000 bis 9999) des danach genannten Kassenbuchs als "
                                                  "DATEV-Buchungsstapel für den Steuerberater aus (EXTF_…csv), mit den "
                                                  "Konten nach den Regeln seiner Einstellungsdatei."),
                                   QStringLiteral("Jahr"));
    parser.addOption(datev);
    const QCommandLineOption pruefdaten(
        QStringLiteral("pruefdaten"),
        QStringLiteral("Schreibt das Jahr (1000 bis 9999) des danach genannten Kassenbuchs für den Betriebsprüfer in "
                       "den danach genannten neuen Ordner: Buchungen, Änderungen und Abschlüsse als Tabellen, "
                       "beschrieben in index.xml, mit ihren Prüfsummen."),
        QStringLiteral("Jahr"));
    parser.addOption(pruefdaten);

    // parse is used instead of process, which would print its own message and end the program. An
    // unknown option or a missing value therefore comes back as false, and the error text goes out
    // with the pointer to the help.
    if (!parser.parse(QCoreApplication::arguments()))
        return beenden(fehlschlagen(parser.errorText() + HilfeHinweis));
    // Comes before the checks on combinations, so that "--help --csv a --csv b" shows the help
    // instead of an error.
    if (parser.isSet(hilfe) || parser.isSet(hilfeAlles))
        return beenden(ausgeben([&] { aufStandardausgabe(parser.helpText().toUtf8()); }));
    if (parser.isSet(version))
        parser.showVersion(); // prints the version and ends the program

    // The options decide what may follow: the window and the report take one
    // ledger as their argument, an export none, since its ledger is the
    // option's value.
    const Export *gewaehlt = nullptr;
    // Counts values and not set options, so that a repeated option is noticed too: "--csv a --csv
    // b" gives 2, as does "--csv a --bericht 2024 b". A sum of 0 leads to the window.
    qsizetype ausgaben = parser.values(bericht).size() + parser.values(protokoll).size() + parser.values(pruefen).size()
                       + parser.values(datev).size() + parser.values(pruefdaten).size();
    QStringList exportTexte;
    for (const Export &e : exporte) {
        // With several exports set the last one would win, but the check after the loop refuses
        // that case before gewaehlt is used.
        if (parser.isSet(e.option))
            gewaehlt = &e;
        ausgaben += parser.values(e.option).size();
        exportTexte.append(mitWert(e.option));
    }
    // Past this point at most one output option is set, and it occurs once. The dispatch below can
    // therefore test the options one after another and take the first value of the one it finds.
    if (ausgaben > 1)
        return beenden(
            fehlschlagen(QStringLiteral("Bitte nur eine Ausgabe wählen, und nur einmal: %1.")
                             .arg(aufzaehlen(exportTexte
                                             + QStringList{mitWert(protokoll), mitWert(pruefen),
                                                           mitWert(bericht) + QStringLiteral(" KASSENBUCH"),
                                                           mitWert(datev) + QStringLiteral(" KASSENBUCH"),
                                                           mitWert(pruefdaten) + QStringLiteral(" KASSENBUCH ORDNER")}))
                         + HilfeHinweis));
    const QStringList zeitpunkte = parser.values(stand);
    if (zeitpunkte.size() > 1)
        return beenden(
            fehlschlagen(QStringLiteral("Bitte nur einen Zeitpunkt wählen: %1.").arg(mitWert(stand)) + HilfeHinweis));
    // The point in time reaches the two exports of the table alone; "--stand 2024-12-31 --pruefen
    // a" is refused here instead of checking today's ledger without a word.
    if (!zeitpunkte.isEmpty() && !gewaehlt)
        return beenden(
            fehlschlagen(QStringLiteral("%1 gilt nur zusammen mit %2.").arg(mitWert(stand), aufzaehlen(exportTexte))
                         + HilfeHinweis));
    // Options that only go with another one, once.
    for (const auto &[zusatz, haupt] : {std::pair{&anker, &pruefen}, std::pair{&inhaber, &bericht}}) {
        // The pairs hold pointers, so that haupt can be compared with the address of bericht: the
        // report's ledger is a separate argument and has to be added to the text, while mitWert
        // already names that of --pruefen.
        const QString zusammen = QStringLiteral("%1 gilt nur zusammen mit %2, und nur einmal.")
                                     .arg(mitWert(*zusatz),
                                          mitWert(*haupt)
                                              + (haupt == &bericht ? QStringLiteral(" KASSENBUCH") : QString()));
        // Repetition is tested on its own, since isSet is just as true for two occurrences as for
        // one.
        if (parser.values(*zusatz).size() > 1 || (parser.isSet(*zusatz) && !parser.isSet(*haupt)))
            return beenden(fehlschlagen(zusammen + HilfeHinweis));
    }
    // Two groups by where the ledger stands: these three options have the year as their value and
    // the ledger as an argument, the two in the next line have the ledger as their value.
    const bool berichtGewaehlt = parser.isSet(bericht) || parser.isSet(datev) || parser.isSet(pruefdaten);
    const bool protokollGewaehlt = parser.isSet(protokoll) || parser.isSet(pruefen);
    const QStringList argumente = parser.positionalArguments();
    // Reads as: 0 if the ledger is already the option's value, otherwise 2 for --pruefdaten
    // (ledger and folder), otherwise 1 for the window, the report and --datev.
    const qsizetype erlaubt = gewaehlt || protokollGewaehlt ? 0 : parser.isSet(pruefdaten) ? 2 : 1;
    // The argument at index erlaubt is the first one too many: in "selvar a b" one is allowed, and
    // the message names b. The sentence about the window is added only if no output was chosen.
    if (argumente.size() > erlaubt)
        return beenden(fehlschlagen(QStringLiteral("Unerwartetes Argument „%1“.").arg(argumente[erlaubt])
                                    + (gewaehlt || berichtGewaehlt || protokollGewaehlt
                                           ? QString()
                                           : QStringLiteral(" Das Fenster öffnet ein Kassenbuch."))
                                    + HilfeHinweis));

    // --datev and --pruefdaten also set berichtGewaehlt, so they must be handled before that
    // branch, which would otherwise start the report for them.
    if (parser.isSet(datev)) {
        if (argumente.isEmpty())
            return beenden(fehlschlagen(QStringLiteral("Nach --datev %1 fehlt das Kassenbuch.").arg(parser.value(datev))
                                        + HilfeHinweis));
        return beenden(ausgeben([&] {
            datevAusgeben(parser.value(datev), argumente.first(), QDir::currentPath(), aufStandardausgabe, hinweisen);
        }));
    }
    if (parser.isSet(pruefdaten)) {
        // The message depends on what is there. After "--pruefdaten 2024" it says that the ledger
        // and the new folder are missing, after "--pruefdaten 2024 a" that the folder is missing
        // after a.
        if (argumente.size() < 2)
            return beenden(fehlschlagen(
                QStringLiteral("Nach --pruefdaten %1 %2.")
                    .arg(parser.value(pruefdaten), argumente.isEmpty()
                                                       ? QStringLiteral("fehlen das Kassenbuch und der "
                                                                        "neue Ordner")
                                                       : argumente.first() + QStringLiteral(" fehlt der neue Ordner"))
                + HilfeHinweis));
        return beenden(ausgeben([&] {
            pruefdatenAusgeben(parser.value(pruefdaten), argumente[0], argumente[1], QDir::currentPath(), hinweisen);
        }));
    }
    if (berichtGewaehlt) {
        if (argumente.isEmpty())
            return beenden(fehlschlagen(
                QStringLiteral("Nach --bericht %1 fehlt das Kassenbuch.").arg(parser.value(bericht)) + HilfeHinweis));
        // The year goes on as text and is not checked here. A missing --inhaber stays nullopt,
        // which keeps it apart from one given with an empty text.
        return Aufruf{
            .bericht = Berichtsaufruf{parser.value(bericht), argumente.first(),
                                      parser.isSet(inhaber) ? std::optional(parser.value(inhaber)) : std::nullopt}};
    }
    // --pruefen also sets protokollGewaehlt and so has to come before the branch of the history.
    // It does not go through beenden(ausgeben(...)) like the others, because its status carries
    // the result of the check.
    if (parser.isSet(pruefen))
        return beenden(pruefungAusgeben(parser.value(pruefen),
                                        parser.isSet(anker) ? std::optional(parser.value(anker)) : std::nullopt));
    if (protokollGewaehlt)
        return beenden(ausgeben([&] {
            verlaufSchreiben(posixDateiSystem(), QDir::currentPath(), parser.value(protokoll),
                             QTimeZone::systemTimeZone(), aufStandardausgabe, hinweisen);
        }));
    // value falls back to the default name if there is no argument. main does not call this
    // function without arguments, but "selvar --" gets here with an empty list.
    if (!gewaehlt)
        return Aufruf{.fensterKassenbuch = argumente.value(0, StandardKassenbuch)};
    return beenden(ausgeben([&] {
        const QString kassenbuch = parser.value(gewaehlt->option);
        const std::optional<QString> zeitpunkt = zeitpunkte.isEmpty() ? std::nullopt
                                                                      : std::optional<QString>(zeitpunkte.first());
        // The source is a temporary that lives until the end of this statement, so it outlasts the
        // writing. Creating it inside ausgeben puts errors in the point in time or the ledger on
        // the same path as errors while writing.
        gewaehlt->schreiben(*satzquelle(kassenbuch, zeitpunkt), kassenbuch);
    }));
}

} // namespace selvar
