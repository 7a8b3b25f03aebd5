// The book of a year rendered to PDF and read back by poppler's pdftotext,
// pdfinfo and pdffonts, as a reader of the printed pages would see it: each
// kind of ledger with known balances, the carry-over at every page break,
// the closes and the change log's state, and the archival form.

#include "audit/audit_text.h"
#include "report/report.h"
#include "report/report_format.h"
#include "store/change_log.h"
#include "store/file_system.h"
#include "tests/support/ledger_files.h"
#include "tests/support/records.h"

#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <ctime>

using namespace selvar;

namespace {

const QDateTime Erstellt(QDate(2024, 3, 5), QTime(14, 7));
const QString Kassenbuch = QStringLiteral("K.SLV");

// Carried from 2023 at -50, below zero at the end of 20.12.2023 and of
// 05.01.2024 (within that day too), a record without a valid date and one
// of a later year.
QList<Datensatz> kleinesKassenbuch()
{
    return {
        datensatz(u"15.12.2023"_qs, 1000000, u"Vorjahr"_qs),
        datensatz(u"20.12.2023"_qs, -1500000, u"Vorjahr Einkauf"_qs),
        datensatz(u"03.01.2024"_qs, 800000, u"Einlage"_qs),
        datensatz(u"5.1.2024"_qs, -500000, u"Ware\r\nfür den Laden"_qs),
        datensatz(u"05.01.2024"_qs, 100000, u"Verkauf"_qs),
        datensatz(u"06.01.2024"_qs, 200000, u"Verkauf"_qs),
        datensatz(u"31.02.2024"_qs, 50000, u"Falsches Datum"_qs),
        datensatz(u"02.02.2025"_qs, 70000, u"Folgejahr"_qs),
        datensatz(u"10.05.2024"_qs, 0, u"Anfang einer langen Zeile"_qs + QString(20, u' ') + QString(300, u'x')),
    };
}

// What a poppler tool prints, or an empty text where it failed.
QString werkzeug(const QString &programm, const QStringList &argumente)
{
    QProcess prozess;
    prozess.start(programm, argumente);
    if (!prozess.waitForFinished(30000) || prozess.exitStatus() != QProcess::NormalExit || prozess.exitCode() != 0)
        return QString();
    return QString::fromUtf8(prozess.readAllStandardOutput());
}

// The text of the pages from erste to letzte, each run of blanks as one.
QString seitenText(const QString &pdf, int erste = 1, int letzte = 0)
{
    QStringList argumente{u"-layout"_qs, u"-f"_qs, QString::number(erste)};
    if (letzte > 0)
        argumente << u"-l"_qs << QString::number(letzte);
    QString text = werkzeug(u"pdftotext"_qs, argumente << pdf << u"-"_qs);
    text.replace(QRegularExpression(u"[ \\t]+"_qs), u" "_qs);
    text.replace(u"\n "_qs, u"\n"_qs);
    return text;
}

QStringList zeilen(const QString &text)
{
    return text.split(u'\n', Qt::SkipEmptyParts);
}

// Empty where the texts stand in this order, each within a line or over a
// line's end (a note wrapped), else the first that does not.
QString inDieserFolge(const QString &text, const QStringList &erwartet)
{
    const QString fliesstext = zeilen(text).join(u'\n');
    qsizetype ab = 0;
    for (const QString &was : erwartet) {
        QString muster = QRegularExpression::escape(was);
        muster.replace(u"\\ "_qs, u"[ \n]"_qs);
        const QRegularExpressionMatch treffer =
            QRegularExpression(u"(^|\n)"_qs + muster + u"($|\n)"_qs).match(fliesstext, ab > 0 ? ab - 1 : 0);
        if (!treffer.hasMatch())
            return was;
        ab = treffer.capturedEnd();
    }
    return QString();
}

// A field of pdfinfo's output ("Title:   Kassenbuch 2024").
QString info(const QString &ausgabe, const QString &feld)
{
    const QRegularExpressionMatch treffer =
        QRegularExpression(u"^"_qs + feld + u":\\s+(.*)$"_qs, QRegularExpression::MultilineOption).match(ausgabe);
    return treffer.hasMatch() ? treffer.captured(1) : QString();
}

// The text of an element of the XMP, the first of that name.
QString xmp(const QString &metadaten, const QString &element)
{
    QXmlStreamReader leser(metadaten);
    while (!leser.atEnd()) {
        if (leser.readNext() == QXmlStreamReader::StartElement && leser.qualifiedName() == element)
            return leser.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }
    return QString();
}

int seitenzahl(const QString &pdf)
{
    return info(werkzeug(u"pdfinfo"_qs, {pdf}), u"Pages"_qs).toInt();
}

// Empty where every page carries its number and the count, else what deviates.
QString seitennummern(const QString &pdf, int seiten)
{
    if (seitenzahl(pdf) != seiten)
        return QStringLiteral("pdfinfo: %1 Seiten statt %2").arg(seitenzahl(pdf)).arg(seiten);
    for (int seite = 1; seite <= seiten; ++seite) {
        const QString erwartet = QStringLiteral("Seite %1 von %2").arg(seite).arg(seiten);
        if (!seitenText(pdf, seite, seite).contains(erwartet))
            return erwartet + QStringLiteral(" fehlt");
    }
    return QString();
}

// Empty where pdffonts lists fonts and every one is embedded.
QString schriftenEingebettet(const QString &pdf)
{
    const QStringList liste = werkzeug(u"pdffonts"_qs, {pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    if (liste.isEmpty())
        return u"keine Schrift"_qs;
    for (const QString &zeile : liste) {
        const QStringList spalten = zeile.split(u' ', Qt::SkipEmptyParts);
        // name type… encoding emb sub uni object ID
        if (spalten.size() < 6 || spalten[spalten.size() - 5] != u"yes")
            return u"nicht eingebettet: "_qs + zeile;
    }
    return QString();
}

// A line of an entry: its number first, then its date.
const QRegularExpression Buchungszeile(u"^(\\d+) \\d\\d\\.\\d\\d\\.\\d{4} .* (-?[0-9.]+,\\d\\d €)( ▼)?$"_qs);

QString summe(std::int64_t cent)
{
    return berichtsSumme(Geld::ausZehntausendsteln(cent * 100));
}

} // namespace

class PdfTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void buchDerArt_data();
    void buchDerArt();
    void ergebnisDesJahres_data();
    void ergebnisDesJahres();
    void uebertragAnJedemSeitenwechsel();
    void abschluesseUndStand();
    void archivierbar();
    void jahrOhneSaetze();
    void nichtZuLesenSchreibtNichts();

private:
    // The book of jahr of the ledger written to bericht.pdf; its page count.
    int bericht(int jahr, const std::optional<QString> &inhaber = std::nullopt);
    QString pfad(const QString &name = Kassenbuch) const { return ordner_->filePath(name); }
    QString pdf() const { return pfad(u"bericht.pdf"_qs); }
    // Stores records and closes days through the file table, at noon of the
    // day am; satz 0 closes the day datum. The hash of the log's last entry
    // afterwards, from its closing mark.
    struct Schritt {
        const char *am;
        int satz;
        const char *datum;
        std::int64_t cent;                    // the amount, or the close's balance
        std::optional<std::int64_t> zaehlung; // a close's count
    };
    QByteArray sitzung(const std::vector<Schritt> &schritte);

    std::unique_ptr<QTemporaryDir> ordner_;
};

void PdfTest::initTestCase()
{
    for (const QString &programm : {u"pdftotext"_qs, u"pdfinfo"_qs, u"pdffonts"_qs})
        if (QStandardPaths::findExecutable(programm).isEmpty())
            QSKIP("poppler-utils fehlen (tools/install-deps.sh installiert sie)");
    // A zone with an offset, which the PDF's moments carry.
    qputenv("TZ", "Europe/Berlin");
    tzset();
}

void PdfTest::init()
{
    ordner_ = std::make_unique<QTemporaryDir>();
    QVERIFY(ordner_->isValid());
}

int PdfTest::bericht(int jahr, const std::optional<QString> &inhaber)
{
    QFile ziel(pdf());
    if (!ziel.open(QIODevice::WriteOnly))
        return -1;
    return jahresbuchSchreiben(posixDateiSystem(), ordner_->path(), Kassenbuch,
                               Berichtsauftrag{jahr, Erstellt, inhaber}, ziel);
}

QByteArray PdfTest::sitzung(const std::vector<Schritt> &schritte)
{
    const auto mittag = [](const char *am) {
        return QDateTime(QDate::fromString(QString::fromLatin1(am), u"dd.MM.yyyy"_qs), QTime(12, 0)).toMSecsSinceEpoch();
    };
    std::int64_t jetzt = mittag(schritte.front().am);
    Dateien dateien(posixDateiSystem(), ordner_->path(), [&] { return jetzt; });
    dateien.oeffnen(pfad(), 1, SatzLaenge);
    for (const Schritt &s : schritte) {
        jetzt = mittag(s.am);
        const Geld betrag = Geld::ausZehntausendsteln(s.cent * 100);
        if (s.satz == 0)
            dateien.tagAbschliessen(1, QDate::fromString(QString::fromLatin1(s.datum), u"dd.MM.yyyy"_qs), betrag,
                                    s.zaehlung ? std::optional(Geld::ausZehntausendsteln(*s.zaehlung * 100))
                                               : std::nullopt);
        else
            dateien.datensatzSchreiben(1, s.satz, datensatz(QString::fromLatin1(s.datum), s.cent * 100, u"Beleg"_qs));
    }
    dateien.alleSchliessen();
    const QByteArray log = dateiInhalt(protokollPfad(pfad()));
    return log.mid(log.lastIndexOf("SLVENDE2") + 8, EintragSummeLaenge);
}

void PdfTest::buchDerArt_data()
{
    QTest::addColumn<QByteArray>("einstellungen");
    QTest::addColumn<std::optional<QString>>("inhaber"); // as given on the command line
    QTest::addColumn<QStringList>("erwartet");           // lines, in this order
    QTest::addColumn<QStringList>("nicht");              // texts that stand nowhere

    const QStringList buchungen = {
        u"Nr. Datum Text Einnahme Ausgabe %1"_qs,    u"Übertrag aus dem Vorjahr -50,00 €"_qs,
        u"3 03.01.2024 Einlage 80,00 30,00 €"_qs,    u"4 05.01.2024 Ware … 50,00 -20,00 €%2"_qs,
        u"5 05.01.2024 Verkauf 10,00 -10,00 €%2"_qs, u"6 06.01.2024 Verkauf 20,00 10,00 €"_qs};
    const auto mit = [&](const QString &laufend, const QString &zeichen) {
        QStringList z;
        for (const QString &zeile : buchungen)
            z.append(zeile.contains(u"%2"_qs)   ? zeile.arg(zeichen)
                     : zeile.contains(u"%1"_qs) ? zeile.arg(laufend)
                                                : zeile);
        return z;
    };
    const QStringList danach = {
        u"Summe 2024 110,00 € 50,00 € 10,00 €"_qs,        u"Januar 110,00 € 50,00 € 60,00 € 10,00 €"_qs,
        u"Jahr 2024 110,00 € 50,00 € 60,00 € 10,00 €"_qs, u"Alle Sätze 9 222,00 € 200,00 € 22,00 €"_qs,
        u"7 „31.02.2024“ Falsches Datum 5,00"_qs,         u"Prüfung"_qs,
    };
    const QStringList fuss = {
        u"Festschreibung nicht festzustellen: das Änderungsprotokoll ist nicht geprüft."_qs,
        u"Kein Stand des Änderungsprotokolls: Zu „K.SLV“ gibt es kein Änderungsprotokoll: „K.SLV.protokoll“ fehlt."_qs,
        u"Ort, Datum Unterschrift"_qs,
    };
    const QStringList kopf = {u"Zeitraum: 01.01.2024 – 31.12.2024"_qs, u"Datei: K.SLV"_qs,
                              u"erstellt am 05.03.2024 um 14:07"_qs};

    QTest::newRow("an income and expense record, no owner")
        << QByteArray() << std::optional<QString>()
        << QStringList{u"Einnahmen und Ausgaben 2024"_qs, u"Inhaber: –"_qs} + kopf + mit(u"Saldo"_qs, QString())
               + danach
               + QStringList{u"ohne gültiges Datum: Datensatz 7 („31.02.2024“)"_qs,
                             u"Geprüft: „K.SLV“ als Aufzeichnung der Einnahmen und Ausgaben, 9 Datensätze, ohne sein "
                             u"Änderungsprotokoll. 2 Befunde zum Jahr 2024."_qs}
               + fuss
        << QStringList{u"▼"_qs,         u"Kassenminus"_qs, u"Kassenbestand"_qs, u"Vorjahr Einkauf"_qs,
                       u"Folgejahr"_qs, u"Ergebnis"_qs};
    const QStringList kassenbuch =
        mit(u"Bestand"_qs, u" ▼"_qs) + danach
        + QStringList{u"05.01.2024 Kassenminus: Kassenbestand am Tagesende -10,00 €"_qs,
                      u"ohne gültiges Datum: Datensatz 7 („31.02.2024“)"_qs,
                      u"Geprüft: „K.SLV“ als Kassenbuch, 9 Datensätze, ohne sein Änderungsprotokoll. 3 Befunde zum "
                      u"Jahr 2024. 2 weitere betreffen andere Jahre; alle zeigt „selvar --pruefen K.SLV“."_qs}
        + fuss;
    const QByteArray einstellungen = "Kassenbuch = ja\nInhaber = Erika Muster, Weg 1, 12345 Ort\n";
    QTest::newRow("a cash book by its settings, their owner")
        << einstellungen << std::optional<QString>()
        << QStringList{u"Kassenbuch 2024"_qs, u"Inhaber: Erika Muster, Weg 1, 12345 Ort"_qs} + kopf + kassenbuch
        << QStringList{u"20.12.2023 Kassenminus"_qs, u"Einnahmen und Ausgaben"_qs};
    QTest::newRow("the owner given over the settings'")
        << einstellungen << std::optional(u" Jörg Anders\nMarkt 2\r\n12345 Ort "_qs)
        << QStringList{u"Kassenbuch 2024"_qs, u"Inhaber: Jörg Anders, Markt 2, 12345 Ort"_qs} + kopf + kassenbuch
        << QStringList{u"Erika Muster"_qs};
}

void PdfTest::buchDerArt()
{
    QFETCH(QByteArray, einstellungen);
    QFETCH(std::optional<QString>, inhaber);
    QFETCH(QStringList, erwartet);
    QFETCH(QStringList, nicht);
    QVERIFY(kassenbuchSchreiben(pfad(), kleinesKassenbuch()));
    if (!einstellungen.isEmpty())
        QVERIFY(dateiSchreiben(pfad(Kassenbuch + u".einstellungen"_qs), einstellungen));
    const int seiten = bericht(2024, inhaber);
    const QString text = seitenText(pdf());
    QCOMPARE(inDieserFolge(text, erwartet), QString());
    for (const QString &was : nicht)
        QVERIFY2(!text.contains(was), qPrintable(was));
    // A line too long for its column is cut where the "…" shows it.
    QVERIFY(QRegularExpression(u"\n9 10.05.2024 Anfang einer langen Zeile x+… 10,00 €"_qs).match(text).hasMatch());
    QCOMPARE(seitennummern(pdf(), seiten), QString());
}

void PdfTest::ergebnisDesJahres_data()
{
    QTest::addColumn<QByteArray>("einstellungen");
    QTest::addColumn<QStringList>("erwartet"); // lines, in this order, after the entries' sum

    const QString summe2024 = u"Summe 2024 1.400,50 € 540,00 € 960,50 €"_qs;
    const QString kopf = u"Einnahmen Ausgaben Saldo"_qs;
    const QString alle = u"Alle Buchungen 2024 1.400,50 € 540,00 € 860,50 €"_qs;
    QTest::newRow("rules: private movements and transfers apart")
        << QByteArray("Kassenbuch = ja\nEinnahmen = 8400\nAusgaben = 4980\n\"Bank\" = 1360 Geldtransit\n"
                      "\"privat\" = 1800 Privat\n")
        << QStringList{summe2024,
                       u"Ergebnis des Jahres"_qs,
                       kopf,
                       u"Betrieb 250,50 € 40,00 € 210,50 €"_qs,
                       u"Privat (Einlagen und Entnahmen) 1.000,00 € 200,00 € 800,00 €"_qs,
                       u"Geldtransit (zwischen eigenen Konten) 150,00 € 300,00 € -150,00 €"_qs,
                       alle,
                       u"Ergebnis 2024 210,50 €"_qs,
                       u"Monate"_qs};
    QTest::newRow("a chart alone: every movement the business's")
        << QByteArray("Kontenrahmen = SKR04\n")
        << QStringList{summe2024,
                       u"Ergebnis des Jahres"_qs,
                       u"Betrieb 1.400,50 € 540,00 € 860,50 €"_qs,
                       u"Privat (Einlagen und Entnahmen) 0,00 € 0,00 € 0,00 €"_qs,
                       u"Geldtransit (zwischen eigenen Konten) 0,00 € 0,00 € 0,00 €"_qs,
                       alle,
                       u"Ergebnis 2024 860,50 €"_qs};
    QTest::newRow("settings without accounts: no result")
        << QByteArray("Kassenbuch = ja\nInhaber = Erika Muster\n") << QStringList{};
}

// Where the settings give accounts, the year's result beside the running
// figures: the business's income and expenses and their difference, private
// movements and transfers apart, all of them together the entries' sum;
// records of other years and without a valid date in none of them.
void PdfTest::ergebnisDesJahres()
{
    QFETCH(QByteArray, einstellungen);
    QFETCH(QStringList, erwartet);
    QVERIFY(kassenbuchSchreiben(pfad(), {datensatz(u"31.12.2023"_qs, 1000000, u"Umsatz Vorjahr"_qs),
                                         datensatz(u"02.01.2024"_qs, -3000000, u"Einzahlung Bank"_qs),
                                         datensatz(u"02.01.2024"_qs, 10000000, u"Privateinlage"_qs),
                                         datensatz(u"03.01.2024"_qs, 2505000, u"Verkauf"_qs),
                                         datensatz(u"04.01.2024"_qs, -400000, u"Porto"_qs),
                                         datensatz(u"05.01.2024"_qs, -2000000, u"Privatentnahme"_qs),
                                         datensatz(u"06.01.2024"_qs, 1500000, u"Bank an Kasse"_qs),
                                         datensatz(u"31.02.2024"_qs, 50000, u"Privat, ohne Datum"_qs),
                                         datensatz(u"01.01.2025"_qs, 700000, u"Bank, Folgejahr"_qs)}));
    QVERIFY(dateiSchreiben(pfad(Kassenbuch + u".einstellungen"_qs), einstellungen));
    bericht(2024);
    const QString text = seitenText(pdf());
    if (erwartet.isEmpty())
        QVERIFY2(!text.contains(u"Ergebnis"_qs), qPrintable(text));
    else
        QCOMPARE(inDieserFolge(text, erwartet), QString());
}

// Enough entries for several pages: every entry once, in date order, with
// the balance after it; every page the entries go on from ends with the
// carry-over of the line above it, and the next page begins with it.
void PdfTest::uebertragAnJedemSeitenwechsel()
{
    QList<Datensatz> saetze{datensatz(u"31.12.2023"_qs, 1000000, u"Vorjahr"_qs)};
    struct Erwartet {
        int nr;
        QString bestand;
    };
    std::vector<Erwartet> folge;
    std::int64_t bestand = 10000, einnahmen = 0, ausgaben = 0;
    std::vector<std::array<std::int64_t, 3>> nachher; // income, expenses and balance after each entry
    for (int i = 1; i <= 300; ++i) {
        const std::int64_t cent = (i % 3 == 0 ? -1 : 1) * (i * 137 % 5000 + 1);
        // Two entries a day.
        const QDate tag = QDate(2024, 1, 1).addDays((i - 1) / 2);
        saetze.append(datensatz(tag.toString(u"dd.MM.yyyy"_qs), cent * 100, QStringLiteral("Eintrag %1").arg(i)));
    }
    for (int tag = 0; tag < 150; ++tag) {
        for (const int i : {2 * tag + 1, 2 * tag + 2}) {
            const std::int64_t cent = saetze[i].Betrag.zehntausendstel() / 100;
            bestand += cent;
            (cent > 0 ? einnahmen : ausgaben) += std::abs(cent);
            folge.push_back({i + 1, summe(bestand)});
            nachher.push_back({einnahmen, ausgaben, bestand});
        }
    }
    QVERIFY(kassenbuchSchreiben(pfad(), saetze));
    const int seiten = bericht(2024);
    QVERIFY(seiten > 4);
    QCOMPARE(seitennummern(pdf(), seiten), QString());
    QVERIFY(zeilen(seitenText(pdf(), 1, 1)).contains(u"Übertrag aus dem Vorjahr 100,00 €"_qs));

    std::size_t k = 0;
    QString uebertrag; // the one the last page ended with
    for (int seite = 1; seite <= seiten && k < folge.size(); ++seite) {
        const QStringList text = zeilen(seitenText(pdf(), seite, seite));
        // Below the column names, the carry-over the page before ended with.
        if (!uebertrag.isEmpty())
            QCOMPARE(text.value(text.indexOf(u"Nr. Datum Text Einnahme Ausgabe Saldo"_qs) + 1), uebertrag);
        qsizetype letzteBuchung = -1;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QRegularExpressionMatch treffer = Buchungszeile.match(text[i]);
            if (!treffer.hasMatch())
                continue;
            QVERIFY2(k < folge.size(), qPrintable(text[i]));
            QCOMPARE(treffer.captured(1).toInt(), folge[k].nr);
            QCOMPARE(treffer.captured(2), folge[k].bestand);
            ++k;
            letzteBuchung = i;
        }
        QVERIFY(letzteBuchung >= 0);
        // The line below the page's last entry.
        const QString darunter = text.value(letzteBuchung + 1);
        if (k == folge.size()) {
            QVERIFY2(darunter.startsWith(u"Summe 2024 "_qs), qPrintable(darunter));
            break;
        }
        const auto &[e, a, b] = nachher[k - 1];
        uebertrag = QStringLiteral("Übertrag %1 %2 %3").arg(summe(e), summe(a), summe(b));
        QCOMPARE(darunter, uebertrag);
    }
    QCOMPARE(k, folge.size());
}

// A cash book by its counted close: each close after its day, with what
// was counted and its entry's hash; the foot says how far the books are
// closed and the log's last entry, as the log holds them.
void PdfTest::abschluesseUndStand()
{
    QVERIFY(kassenbuchSchreiben(pfad(), {}));
    const QByteArray ersterAbschluss = sitzung(
        {{"01.03.2024", 1, "01.03.2024", 10000, {}}, {"01.03.2024", 0, "01.03.2024", 10000, 9950}});
    const QByteArray letzter = sitzung({{"03.03.2024", 2, "02.03.2024", -3000, {}},
                                        {"03.03.2024", 3, "04.03.2024", 500, {}},
                                        {"03.03.2024", 0, "02.03.2024", 7000, {}}});
    bericht(2024);
    const QStringList erwartet = {
        u"Kassenbuch 2024"_qs,
        u"1 01.03.2024 Beleg 100,00 100,00 €"_qs,
        u"01.03.2024 Tagesabschluss: gezählt 99,50 €, Differenz -0,50 € 100,00 €"_qs,
        u"Eintrag 2, Prüfsumme "_qs + pruefungstexte::summeText(ersterAbschluss),
        u"2 02.03.2024 Beleg 30,00 70,00 €"_qs,
        u"02.03.2024 Tagesabschluss, nicht gezählt 70,00 €"_qs,
        u"Eintrag 5, Prüfsumme "_qs + pruefungstexte::summeText(letzter),
        u"3 04.03.2024 Beleg 5,00 75,00 €"_qs,
        u"Festgeschrieben bis 02.03.2024"_qs,
        u"Stand des Änderungsprotokolls beim Druck: Eintrag 5, Prüfsumme"_qs,
        pruefungstexte::summeText(letzter),
    };
    QCOMPARE(inDieserFolge(seitenText(pdf()), erwartet), QString());
}

// PDF/A-1b: the identification and the document's metadata as XMP, the
// same as the information dictionary says, an output intent, every font
// embedded.
void PdfTest::archivierbar()
{
    QVERIFY(kassenbuchSchreiben(pfad(), kleinesKassenbuch()));
    bericht(2024, u"Erika Muster & Söhne <GmbH>"_qs);
    const QString metadaten = werkzeug(u"pdfinfo"_qs, {u"-meta"_qs, pdf()});
    QXmlStreamReader wohlgeformt(metadaten);
    while (!wohlgeformt.atEnd())
        wohlgeformt.readNext();
    QVERIFY2(!wohlgeformt.hasError(), qPrintable(wohlgeformt.errorString()));
    QCOMPARE(xmp(metadaten, u"pdfaid:part"_qs), u"1"_qs);
    QCOMPARE(xmp(metadaten, u"pdfaid:conformance"_qs), u"B"_qs);
    QCOMPARE(xmp(metadaten, u"dc:creator"_qs), u"Erika Muster & Söhne <GmbH>"_qs);

    const QString angaben = werkzeug(u"pdfinfo"_qs, {u"-isodates"_qs, pdf()});
    QCOMPARE(info(angaben, u"Title"_qs), u"Einnahmen und Ausgaben 2024"_qs);
    QCOMPARE(xmp(metadaten, u"dc:title"_qs), info(angaben, u"Title"_qs));
    QCOMPARE(xmp(metadaten, u"xmp:CreatorTool"_qs), info(angaben, u"Creator"_qs));
    QCOMPARE(xmp(metadaten, u"pdf:Producer"_qs), info(angaben, u"Producer"_qs));
    // The moment as the information dictionary has it: D:JJJJMMTTHHMMSS+HH'MM'.
    const QByteArray bytes = dateiInhalt(pdf());
    const QRegularExpressionMatch moment =
        QRegularExpression(
            u"/CreationDate \\(D:(\\d{4})(\\d\\d)(\\d\\d)(\\d\\d)(\\d\\d)(\\d\\d)([+-]\\d\\d)'(\\d\\d)'\\)"_qs)
            .match(QString::fromLatin1(bytes));
    QVERIFY(moment.hasMatch());
    QCOMPARE(xmp(metadaten, u"xmp:CreateDate"_qs),
             QStringLiteral("%1-%2-%3T%4:%5:%6%7:%8")
                 .arg(moment.captured(1), moment.captured(2), moment.captured(3), moment.captured(4),
                      moment.captured(5), moment.captured(6), moment.captured(7), moment.captured(8)));
    QVERIFY(moment.captured(7) == u"+01" || moment.captured(7) == u"+02");
    QCOMPARE(info(angaben, u"PDF version"_qs), u"1.4"_qs);
    QVERIFY(info(angaben, u"Page size"_qs).startsWith(u"595 x 842 pts (A4)"_qs));
    QVERIFY(bytes.contains("/OutputIntents ["));
    QVERIFY(bytes.contains("/S/GTS_PDFA1"));
    QCOMPARE(schriftenEingebettet(pdf()), QString());
}

void PdfTest::jahrOhneSaetze()
{
    QVERIFY(kassenbuchSchreiben(pfad(), kleinesKassenbuch()));
    const int seiten = bericht(2030);
    // All dated records are earlier.
    QCOMPARE(inDieserFolge(seitenText(pdf()),
                           {u"Übertrag aus dem Vorjahr 17,00 €"_qs, u"Im Jahr 2030 gibt es keine Buchungen."_qs,
                            u"Summe 2030 0,00 € 0,00 € 17,00 €"_qs, u"Jahr 2030 0,00 € 0,00 € 0,00 € 17,00 €"_qs,
                            u"7 „31.02.2024“ Falsches Datum 5,00"_qs}),
             QString());
    QCOMPARE(seitennummern(pdf(), seiten), QString());
}

void PdfTest::nichtZuLesenSchreibtNichts()
{
    QBuffer ziel;
    ziel.open(QIODevice::WriteOnly);
    try {
        jahresbuchSchreiben(posixDateiSystem(), ordner_->path(), u"FEHLT.SLV"_qs, Berichtsauftrag{2024, Erstellt, {}},
                            ziel);
        QFAIL("kein Fehler");
    } catch (const DateiFehler &fehler) {
        QVERIFY(nenntDatei(fehler, u"FEHLT.SLV"_qs));
    }
    QCOMPARE(ziel.size(), 0);
    QCOMPARE(QDir(ordner_->path()).entryList(QDir::Files), QStringList());
}

QTEST_MAIN(PdfTest)
#include "pdf_test.moc"
