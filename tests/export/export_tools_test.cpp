// The exports read back by the programs they are made for: the CSV by
// Python's csv module, the journal by hledger and by ledger, whose totals
// must be the sums of the evaluation.

#include "evaluation/evaluation.h"
#include "export/accounts.h"
#include "export/csv_export.h"
#include "export/journal_export.h"
#include "export_fixture.h"
#include "tests/support/editor_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <limits>
#include <optional>

using namespace selvar;

namespace {

const qint64 Groesster = std::numeric_limits<qint64>::max();
const qint64 Kleinster = std::numeric_limits<qint64>::min();

// Debian's Python, whatever else PATH offers.
const QString Python = QStringLiteral("/usr/bin/python3");

struct CsvFall {
    const char *name;
    QByteArray datum;
    qint64 betrag;
    QByteArray beschreibung;
    QStringList felder; // Datum, Einnahme, Ausgabe, Beschreibung as read back
};

const QList<CsvFall> &csvFaelle()
{
    static const QList<CsvFall> faelle = {
        {"einnahme", "03.01.2024", 125000, "Honorar", {"03.01.2024", "12,50", "", "Honorar"}},
        {"ausgabe",
         "15.02.2024",
         -899900,
         "Papier f\xfcr Drucker",
         {"15.02.2024", "", "89,99", u"Papier für Drucker"_qs}},
        {"null", "16.02.2024", 0, "Notiz", {"16.02.2024", "", "", "Notiz"}},
        {"vier stellen", "17.02.2024", 12345678, "", {"17.02.2024", "1234,5678", "", ""}},
        {"0,0001", "17.02.2024", -1, "", {"17.02.2024", "", "0,0001", ""}},
        {"groesster betrag", "18.02.2024", Groesster, "", {"18.02.2024", "922337203685477,5807", "", ""}},
        {"kleinster betrag", "18.02.2024", Kleinster, "", {"18.02.2024", "", "922337203685477,5808", ""}},
        {"anfuehrung und semikolon",
         "19.02.2024",
         0,
         "Sagte \"ja\"; dann \"",
         {"19.02.2024", "", "", "Sagte \"ja\"; dann \""}},
        {"datum mit semikolon", "1;2\"3", 0, "", {"1;2\"3", "", "", ""}},
        {"cr lf", "20.02.2024", 0, "Zeile 1\r\nZeile 2\r\n", {"20.02.2024", "", "", "Zeile 1\r\nZeile 2\r\n"}},
        {"lf allein", "20.02.2024", 0, "a\nb", {"20.02.2024", "", "", "a\nb"}},
        {"cr allein", "20.02.2024", 0, "a\rb", {"20.02.2024", "", "", "a\rb"}},
        {"undefinierte bytes",
         "21.02.2024",
         0,
         "\x81\x8d\x8f\x90\x9d",
         {"21.02.2024", "", "", u"\u0081\u008d\u008f\u0090\u009d"_qs}},
        {"euro und umlaute", "21.02.2024", 0, "\x80 \xe4\xf6\xfc\xdf", {"21.02.2024", "", "", u"€ äöüß"_qs}},
        {"nul", QByteArray(10, '\0'), 0, QByteArray("A\0B", 3) + QByteArray(997, '\0'), {"", "", "", "A B"}},
        // A leading apostrophe guards what a spreadsheet would run as a formula.
        {"formel", "=1+1", 0, "=SUMME(1;2)", {"'=1+1", "", "", "'=SUMME(1;2)"}},
        {"plus, minus, at", "+1", -1, "@A1 -2", {"'+1", "", "0,0001", "'@A1 -2"}},
        {"minus", "-1.1.2024", 0, "-5", {"'-1.1.2024", "", "", "'-5"}},
        {"tab und cr", "\t1", 0, "\r=1", {"'\t1", "", "", "'\r=1"}},
        {"volle 1000 zeichen",
         "22.02.2024",
         0,
         QByteArray(999, 'x') + ";",
         {"22.02.2024", "", "", QString(999, u'x') + u';'}},
    };
    return faelle;
}

// The table of the export, read back by Python's csv module.
QJsonArray alsCsvGelesen(const QString &datei)
{
    QProcess python;
    python.start(Python, {QStringLiteral("-c"),
                          QStringLiteral("import csv, json, sys\n"
                                         "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                         "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n"),
                          datei});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        qWarning("%s", python.readAllStandardError().constData());
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// What a tool prints on standard output for these arguments; nullopt, with
// a warning that shows its errors, where it fails.
std::optional<QString> werkzeugAusgabe(const QString &programm, const QStringList &argumente)
{
    QProcess prozess;
    prozess.start(programm, argumente);
    if (!prozess.waitForFinished(30000) || prozess.exitStatus() != QProcess::NormalExit || prozess.exitCode() != 0) {
        qWarning("%s %s: %s", qPrintable(programm), qPrintable(argumente.join(u' ')),
                 prozess.readAllStandardError().constData());
        return std::nullopt;
    }
    return QString::fromUtf8(prozess.readAllStandardOutput());
}

// The amount of each account in a report, read by a pattern with the groups
// "betrag" and "konto".
QMap<QString, QString> betraegeJeKonto(const std::optional<QString> &bericht, const QRegularExpression &zeile)
{
    QMap<QString, QString> betraege;
    for (const QString &text : bericht.value_or(QString()).split(u'\n')) {
        const QRegularExpressionMatch treffer = zeile.match(text);
        if (treffer.hasMatch())
            betraege.insert(treffer.captured(u"konto"), treffer.captured(u"betrag"));
    }
    return betraege;
}

// The balance of each account as the tool prints it (one line per account:
// amount, "EUR", account); ledger in its strictest mode, which refuses
// undeclared accounts, commodities and tags.
QMap<QString, QString> kontostaende(const QString &programm, const QString &journal, const QStringList &abfrage = {})
{
    QStringList argumente = QStringList{QStringLiteral("-f"), journal, QStringLiteral("balance")} + abfrage;
    if (programm == u"ledger")
        argumente = QStringList{QStringLiteral("--pedantic"), QStringLiteral("--flat")} + argumente;
    static const QRegularExpression zeile(QStringLiteral("^\\s*(?<betrag>-?[0-9.]+) EUR\\s+(?<konto>\\S+)\\s*$"));
    return betraegeJeKonto(werkzeugAusgabe(programm, argumente), zeile);
}

// hledger's income statement, which finds the accounts by their declared
// types: revenues and expenses as positive amounts, and "Net:".
QMap<QString, QString> erfolgsrechnung(const QString &journal)
{
    static const QRegularExpression zeile(
        QStringLiteral("^ (?<konto>\\S+)\\s+\\|\\|\\s+(?<betrag>-?[0-9.]+) EUR\\s*$"));
    return betraegeJeKonto(
        werkzeugAusgabe(u"hledger"_qs, {QStringLiteral("-f"), journal, QStringLiteral("incomestatement")}), zeile);
}

// Every transaction as the tool reads it: "date (code) payee".
QStringList buchungen(const QString &programm, const QString &journal)
{
    const QStringList argumente = programm == u"hledger"
                                    ? QStringList{QStringLiteral("-f"), journal, QStringLiteral("print"),
                                                  QStringLiteral("-O"), QStringLiteral("csv")}
                                    : QStringList{QStringLiteral("--pedantic"), QStringLiteral("-f"), journal,
                                                  QStringLiteral("csv")};
    const std::optional<QString> ausgabe = werkzeugAusgabe(programm, argumente);
    QStringList ergebnis;
    if (!ausgabe)
        return ergebnis;
    // hledger: "txnidx","date","date2","status","code","description",…, one
    // line per posting; ledger: "date","code","payee",…, one line per posting.
    static const QRegularExpression feld(QStringLiteral("\"((?:[^\"]|\"\")*)\""));
    for (const QString &zeile : ausgabe->split(u'\n')) {
        QStringList felder;
        for (const QRegularExpressionMatch &treffer : feld.globalMatch(zeile))
            felder.append(treffer.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\"")));
        if (felder.size() < 6 || felder[0] == u"txnidx")
            continue;
        const QString text = programm == u"hledger"
                               ? QStringLiteral("%1 (%2) %3").arg(felder[1], felder[4], felder[5])
                               : QStringLiteral("%1 (%2) %3").arg(felder[0].replace(u'/', u'-'), felder[1], felder[2]);
        if (ergebnis.isEmpty() || ergebnis.last() != text)
            ergebnis.append(text);
    }
    return ergebnis;
}

// Sums of Geld counts that may leave the range of Geld.
__extension__ using GrosseSumme = __int128;
__extension__ using GrosseSummeOhneVorzeichen = unsigned __int128;

// A sum as the journal's amounts are written.
QString vierStellen(GrosseSumme zehntausendstel)
{
    const bool negativ = zehntausendstel < 0;
    GrosseSummeOhneVorzeichen betrag = negativ ? -GrosseSummeOhneVorzeichen(zehntausendstel) : zehntausendstel;
    QString ziffern;
    do {
        ziffern.prepend(QChar(u'0' + int(betrag % 10)));
        betrag /= 10;
    } while (betrag != 0 || ziffern.size() < 5);
    ziffern.insert(ziffern.size() - 4, u'.');
    return (negativ ? QStringLiteral("-") : QString()) + ziffern;
}

// A record of the ledger booked by kind, and where its counter posting goes.
struct ArtFall {
    QByteArray datum;
    qint64 betrag;
    QByteArray beschreibung;
    QString konto;
    QString gegenkonto; // the tag "Konto"
};

const QByteArray ArtEinstellungen("Kassenbuch = ja\n"
                                  "Kontenrahmen = SKR03\n"
                                  "Einnahmen = 8400\n"
                                  "Ausgaben = 4980\n"
                                  "\"Bank\" = 1360 Geldtransit\n"
                                  "\"Privat\" = 1800 Privat\n"
                                  "\"Porto\" = 4910\n");

const QList<ArtFall> &artFaelle()
{
    static const QList<ArtFall> faelle = {
        {"03.01.2024", 12345678, "Honorar Januar", u"Einnahmen:Betrieb"_qs, u"8400"_qs},
        {"04.01.2024", -899950, "Porto und Papier", u"Ausgaben:Betrieb"_qs, u"4910"_qs},
        {"05.01.2024", 3000, "Porto erstattet", u"Einnahmen:Betrieb"_qs, u"4910"_qs},
        {"06.01.2024", -5000000, "Einzahlung Bank", u"Aktiva:Geldtransit"_qs, u"1360"_qs},
        {"07.01.2024", 2000000, "von der BANK geholt", u"Aktiva:Geldtransit"_qs, u"1360"_qs},
        {"08.01.2024", -300000, "Privatentnahme", u"Eigenkapital:Privat"_qs, u"1800"_qs},
        {"09.01.2024", 100000, "privat eingelegt", u"Eigenkapital:Privat"_qs, u"1800"_qs},
        {"10.01.2024", -12345, "Papier", u"Ausgaben:Betrieb"_qs, u"4980"_qs},
        {"11.01.2024", 0, "Notiz", QString(), QString()},
    };
    return faelle;
}

} // namespace

class ExportToolsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void csvVonPythonGelesen_data();
    void csvVonPythonGelesen();
    void csvZeilenzahl();
    void journalSummen_data();
    void journalSummen();
    void journalBuchungenGelesen_data();
    void journalBuchungenGelesen();
    void journalNachArten_data();
    void journalNachArten();

private:
    QTemporaryDir ordner_;
    QJsonArray csvGelesen_;
};

void ExportToolsTest::initTestCase()
{
    QList<Datensatz> saetze;
    for (const CsvFall &fall : csvFaelle())
        saetze.append(satzAusBytes(fall.datum, fall.betrag, fall.beschreibung));
    QVERIFY(kassenbuchSchreiben(ordner_.filePath(u"K.SLV"_qs), saetze));
    Gesammelt csv;
    csvSchreiben(posixDateiSystem(), ordner_.path(), u"K.SLV"_qs, csv.ausgabe());
    const QString datei = ordner_.filePath(u"K.csv"_qs);
    QVERIFY(dateiSchreiben(datei, csv.text));
    csvGelesen_ = alsCsvGelesen(datei);
    QVERIFY2(!csvGelesen_.isEmpty(), "/usr/bin/python3 read no table (tools/install-deps.sh installs it)");
}

void ExportToolsTest::csvVonPythonGelesen_data()
{
    QTest::addColumn<int>("index");
    for (qsizetype i = 0; i < csvFaelle().size(); ++i)
        QTest::newRow(csvFaelle()[i].name) << int(i);
}

// All cases stand in one ledger, one after the other, so that a field that
// spills over into the next one or the next line shows here.
void ExportToolsTest::csvVonPythonGelesen()
{
    QFETCH(int, index);
    QStringList gelesen;
    for (const QJsonValue &feld : csvGelesen_.at(index + 1).toArray())
        gelesen.append(feld.toString());
    QCOMPARE(gelesen, QStringList{QString::number(index + 1)} + csvFaelle()[index].felder);
}

void ExportToolsTest::csvZeilenzahl()
{
    QCOMPARE(csvGelesen_.size(), csvFaelle().size() + 1);
    QCOMPARE(csvGelesen_.at(0).toArray(), QJsonArray({"Nr", "Datum", "Einnahme", "Ausgabe", "Beschreibung"}));
}

void ExportToolsTest::journalSummen_data()
{
    QTest::addColumn<QString>("programm");
    QTest::addColumn<QList<Datensatz>>("saetze");
    QTest::addColumn<bool>("auswertbar");

    // Descriptions that either tool could take for syntax of its own.
    const QList<Datensatz> gemischt = {
        satzAusBytes("03.01.2024", 12345678,
                     "Honorar; Januar | Kunde\r\n[1 St\xfc"
                     "ck]\r\nSumme:: 5+"),
        satzAusBytes("Januar", -899950, "*Papier\r\n; date:2024-13-45\r\n:tag:\r\n[=2024-01-05]"),
        satzAusBytes("05.01.2024", 0, "nur Notiz [5]"),
        satzAusBytes("06.01.2024", -1, "(Geb\xfchr"),
        satzAusBytes("07.01.2024", 5, "!dringend\tmit Tab  ; zwei Blanks"),
        satzAusBytes(QByteArray(10, '\0'), 3333, QByteArray(1000, '\0')),
        satzAusBytes("08.01.2024", -12345, "[2024-01-09]"),
        satzAusBytes("09.01.2024", 250000000, "\x81\x8d\x8f\x90\x9d end comment"),
    };
    const QList<Datensatz> grenzen = {satzAusBytes("01.01.2024", Groesster, "max"),
                                      satzAusBytes("02.01.2024", Kleinster, "min"),
                                      satzAusBytes("03.01.2024", Kleinster, "min")};
    for (const char *programm : {"hledger", "ledger"}) {
        QTest::addRow("%s, gemischt", programm) << QString::fromLatin1(programm) << gemischt << true;
        QTest::addRow("%s, grenzen des bereichs", programm) << QString::fromLatin1(programm) << grenzen << false;
    }
}

// The tool's balances are the exact sums of the records, and rounded as
// the evaluation shows them they are its figures.
void ExportToolsTest::journalSummen()
{
    QFETCH(QString, programm);
    QFETCH(QList<Datensatz>, saetze);
    QFETCH(bool, auswertbar);
    const QString kassenbuch = ordner_.filePath(u"J.SLV"_qs);
    QVERIFY(kassenbuchSchreiben(kassenbuch, saetze));
    Gesammelt journal;
    journalSchreiben(posixDateiSystem(), ordner_.path(), kassenbuch, journal.ausgabe());
    const QString datei = ordner_.filePath(u"J.journal"_qs);
    QVERIFY(dateiSchreiben(datei, journal.text));

    GrosseSumme einnahmen = 0;
    GrosseSumme ausgaben = 0;
    for (const Datensatz &satz : saetze) {
        const qint64 zahl = satz.Betrag.zehntausendstel();
        (zahl > 0 ? einnahmen : ausgaben) += zahl > 0 ? GrosseSumme(zahl) : -GrosseSumme(zahl);
    }
    const QMap<QString, QString> staende = kontostaende(programm, datei);
    QCOMPARE(staende.value(u"Einnahmen"_qs), vierStellen(-einnahmen));
    QCOMPARE(staende.value(u"Ausgaben"_qs), vierStellen(ausgaben));
    QCOMPARE(staende.value(u"Kasse"_qs), vierStellen(einnahmen - ausgaben));
    if (programm == u"hledger") {
        QVERIFY(werkzeugAusgabe(programm, {u"-f"_qs, datei, u"check"_qs, u"--strict"_qs}));
        const QMap<QString, QString> erfolg = erfolgsrechnung(datei);
        QCOMPARE(erfolg.value(u"Einnahmen"_qs), vierStellen(einnahmen));
        QCOMPARE(erfolg.value(u"Ausgaben"_qs), vierStellen(ausgaben));
        QCOMPARE(erfolg.value(u"Net:"_qs), vierStellen(einnahmen - ausgaben));
    }
    if (!auswertbar)
        return; // the evaluation's sums themselves would leave the range of Geld

    Editor editor(posixDateiSystem(), ordner_.path(), festerTag);
    QFile::remove(ordner_.filePath(StandardKassenbuch));
    QVERIFY(QFile::copy(kassenbuch, ordner_.filePath(StandardKassenbuch)));
    editor.start();
    Auswertungsanzeige anzeige;
    const QLocale deutsch(QLocale::German, QLocale::Germany);
    auswerten(editor, anzeige, deutsch);
    editor.herunterfahren();
    QCOMPARE(Betragsformat(-geldAusText(staende.value(u"Einnahmen"_qs)), deutsch), anzeige.Txt_Ein);
    QCOMPARE(Betragsformat(geldAusText(staende.value(u"Ausgaben"_qs)), deutsch), anzeige.TXT_Aus);
    QCOMPARE(Betragsformat(geldAusText(staende.value(u"Kasse"_qs)), deutsch), anzeige.TXT_Saldo);
}

void ExportToolsTest::journalBuchungenGelesen_data()
{
    QTest::addColumn<QString>("programm");
    QTest::newRow("hledger") << u"hledger"_qs;
    QTest::newRow("ledger") << u"ledger"_qs;
}

// Dates, codes and payees as both tools read them: a payee that starts like
// a status or a code, or holds ";" or "|", and comments that look like tags,
// dates or value expressions change nothing.
void ExportToolsTest::journalBuchungenGelesen()
{
    QFETCH(QString, programm);
    const QString kassenbuch = ordner_.filePath(u"B.SLV"_qs);
    QVERIFY(kassenbuchSchreiben(
        kassenbuch, {satzAusBytes("03.01.2024", 1, "*Honorar; Januar | Kunde\r\n[2024-02-02]\r\nSumme:: 5+"),
                     satzAusBytes("kein", -1, "(Geb\xfchr\r\n[=2024-01-05]\r\nPayee: X\ndate:2024-13-45"),
                     satzAusBytes("04.01.2024", 0, "Notiz"), satzAusBytes("05.01.2024", 1, "!  Tab\there"),
                     satzAusBytes("06.01.2024", 1, "")}));
    Gesammelt journal;
    journalSchreiben(posixDateiSystem(), ordner_.path(), kassenbuch, journal.ausgabe());
    const QString datei = ordner_.filePath(u"B.journal"_qs);
    QVERIFY(dateiSchreiben(datei, journal.text));

    const QString ohneEmpfaenger = programm == u"ledger" ? u"<Unspecified payee>"_qs : QString();
    QCOMPARE(buchungen(programm, datei),
             (QStringList{u"2024-01-03 (1) *Honorar, Januar / Kunde"_qs, u"2024-01-03 (2) (Gebühr"_qs,
                          u"2024-01-05 (4) !  Tab here"_qs, u"2024-01-06 (5) "_qs + ohneEmpfaenger}));
}

void ExportToolsTest::journalNachArten_data()
{
    journalBuchungenGelesen_data();
}

// With accounts in the settings both tools read every record on the account
// of its kind, with its counter-account as a tag, in their strict modes;
// hledger's income statement is the business's result alone, as the year's
// sums by kind give it.
void ExportToolsTest::journalNachArten()
{
    QFETCH(QString, programm);
    const QString kassenbuch = ordner_.filePath(u"A.SLV"_qs);
    QList<Datensatz> saetze;
    QMap<QString, GrosseSumme> erwartet;
    QMap<QString, QMap<QString, GrosseSumme>> erwartetJeKonto;
    for (const ArtFall &fall : artFaelle()) {
        saetze.append(satzAusBytes(fall.datum, fall.betrag, fall.beschreibung));
        if (fall.betrag == 0)
            continue;
        // The money's posting is the amount, the counter posting its negation.
        erwartet[u"Aktiva:Zahlungskonto"_qs] += fall.betrag;
        erwartet[fall.konto] -= fall.betrag;
        erwartetJeKonto[fall.gegenkonto][fall.konto] -= fall.betrag;
    }
    QVERIFY(kassenbuchSchreiben(kassenbuch, saetze));
    QVERIFY(dateiSchreiben(kassenbuch + u".einstellungen"_qs, ArtEinstellungen));
    Gesammelt journal;
    journalSchreiben(posixDateiSystem(), ordner_.path(), kassenbuch, journal.ausgabe());
    const QString datei = ordner_.filePath(u"A.journal"_qs);
    QVERIFY(dateiSchreiben(datei, journal.text));

    const auto alsText = [](const QMap<QString, GrosseSumme> &summen) {
        QMap<QString, QString> texte;
        for (auto i = summen.begin(); i != summen.end(); ++i)
            texte.insert(i.key(), vierStellen(i.value()));
        return texte;
    };
    QCOMPARE(kontostaende(programm, datei), alsText(erwartet));
    for (auto konto = erwartetJeKonto.begin(); konto != erwartetJeKonto.end(); ++konto) {
        const QString abfrage = programm == u"hledger" ? QStringLiteral("tag:Konto=^%1$").arg(konto.key())
                                                       : QStringLiteral("%Konto=^%1$").arg(konto.key());
        QCOMPARE(kontostaende(programm, datei, {abfrage}), alsText(konto.value()));
    }
    if (programm != u"hledger")
        return;
    QVERIFY(werkzeugAusgabe(programm, {u"-f"_qs, datei, u"check"_qs, u"--strict"_qs}));
    const Jahresergebnis ergebnis = jahresergebnis(
        Kassenbuchbytes(kassenbuchBytes(saetze)),
        Kontierung(einstellungenAusText(ArtEinstellungen, u"A.SLV.einstellungen"_qs), true), 2024);
    QCOMPARE(erfolgsrechnung(datei),
             (QMap<QString, QString>{{u"Einnahmen:Betrieb"_qs, vierStellen(ergebnis.betrieb.zufluss.zehntausendstel())},
                                     {u"Ausgaben:Betrieb"_qs, vierStellen(ergebnis.betrieb.abfluss.zehntausendstel())},
                                     {u"Net:"_qs, vierStellen(ergebnis.ergebnis().zehntausendstel())}}));
}

QTEST_GUILESS_MAIN(ExportToolsTest)
#include "export_tools_test.moc"
