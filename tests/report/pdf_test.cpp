// The report rendered to PDF and read back by poppler's pdftotext, pdfinfo
// and pdffonts, as a reader of the printed pages would see it.

#include "report/report.h"
#include "store/file_system.h"
#include "tests/support/ledger_files.h"
#include "tests/support/records.h"

#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace selvar;

namespace {

const QDateTime Erstellt(QDate(2024, 3, 5), QTime(14, 7));

QList<Datensatz> kleinesKassenbuch()
{
    return {
        datensatz(u"15.12.2023"_qs, 1000000, u"Vorjahr"_qs),
        datensatz(u"03.01.2024"_qs, 12345000, u"Honorar Januar\r\nKunde Meier"_qs),
        datensatz(u"1.2.2024"_qs, -899900, u"Papier"_qs),
        datensatz(u"31.02.2024"_qs, 30000, u"Falsches Datum"_qs),
        datensatz(u""_qs, -50000, u"Leeres Datum"_qs),
        datensatz(u"1.1.24"_qs, 0, u"Kurzes Jahr"_qs),
        datensatz(u"05.03.2025"_qs, 77770000, u"Anderes Jahr"_qs),
        datensatz(u"10.03.2024"_qs, 123456, u"Zinsen"_qs),
        datensatz(u"31.12.2024"_qs, -10000050, u"Miete Dezember"_qs),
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
    return text;
}

int seitenzahl(const QString &pdf)
{
    const QRegularExpressionMatch treffer = QRegularExpression(u"^Pages:\\s+(\\d+)$"_qs,
                                                               QRegularExpression::MultilineOption)
                                                .match(werkzeug(u"pdfinfo"_qs, {pdf}));
    return treffer.hasMatch() ? treffer.captured(1).toInt() : -1;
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
    const QStringList zeilen = werkzeug(u"pdffonts"_qs, {pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    if (zeilen.isEmpty())
        return u"keine Schrift"_qs;
    for (const QString &zeile : zeilen) {
        const QStringList spalten = zeile.split(u' ', Qt::SkipEmptyParts);
        // name type… encoding emb sub uni object ID
        if (spalten.size() < 6 || spalten[spalten.size() - 5] != u"yes")
            return u"nicht eingebettet: "_qs + zeile;
    }
    return QString();
}

} // namespace

class PdfTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void monateSummenUndSaetze();
    void seitenUndNummern();
    void jahrOhneSaetze();
    void nichtZuLesenSchreibtNichts();

private:
    // The report of jahr of the ledger written to bericht.pdf; its page count.
    int bericht(const QList<Datensatz> &saetze, int jahr);
    QString pdf() const { return ordner_->filePath(u"bericht.pdf"_qs); }

    std::unique_ptr<QTemporaryDir> ordner_;
};

void PdfTest::initTestCase()
{
    for (const QString &programm : {u"pdftotext"_qs, u"pdfinfo"_qs, u"pdffonts"_qs})
        if (QStandardPaths::findExecutable(programm).isEmpty())
            QSKIP("poppler-utils fehlen (tools/install-deps.sh installiert sie)");
}

void PdfTest::init()
{
    ordner_ = std::make_unique<QTemporaryDir>();
    QVERIFY(ordner_->isValid());
}

int PdfTest::bericht(const QList<Datensatz> &saetze, int jahr)
{
    if (!kassenbuchSchreiben(ordner_->filePath(u"K.SLV"_qs), saetze))
        return -1;
    QFile ziel(pdf());
    if (!ziel.open(QIODevice::WriteOnly))
        return -1;
    return kassenberichtSchreiben(posixDateiSystem(), ordner_->path(), u"K.SLV"_qs, jahr, Erstellt, ziel);
}

void PdfTest::monateSummenUndSaetze()
{
    const int seiten = bericht(kleinesKassenbuch(), 2024);
    const QString text = seitenText(pdf());

    QStringList erwartet = {
        u"Kassenbericht 2024\n"_qs,
        u"Kassenbuch: K.SLV\n"_qs,
        u"erstellt am 05.03.2024 um 14:07\n"_qs,
        u"Bestand am 1. Januar 100,00 €\n"_qs,
        u"Januar 1.234,50 € 0,00 € 1.234,50 € 1.334,50 €\n"_qs,
        u"Februar 0,00 € 89,99 € -89,99 € 1.244,51 €\n"_qs,
        u"März 12,35 € 0,00 € 12,35 € 1.256,86 €\n"_qs,
    };
    for (const char *monat : {"April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November"})
        erwartet.append(QString::fromUtf8(monat) + u" 0,00 € 0,00 € 0,00 € 1.256,86 €\n"_qs);
    erwartet += {
        // 1000.005 rounds half away from zero.
        u"Dezember 0,00 € 1.000,01 € -1.000,01 € 256,85 €\n"_qs,
        u"Jahr 2024 1.246,85 € 1.090,00 € 156,85 € 256,85 €\n"_qs,
        // How the year adds up to the evaluation of the whole ledger.
        u"Frühere Jahre 1 100,00 € 0,00 € 100,00 €\n"_qs,
        u"Jahr 2024 5 1.246,85 € 1.090,00 € 156,85 €\n"_qs,
        u"Spätere Jahre 1 7.777,00 € 0,00 € 7.777,00 €\n"_qs,
        u"Ohne gültiges Datum 3 3,00 € 5,00 € -2,00 €\n"_qs,
        u"Ganzes Kassenbuch 10 9.126,85 € 1.095,00 € 8.031,85 €\n"_qs,
        // The year's records by date, amounts exact.
        u"2 03.01.2024 1.234,50 Honorar Januar …\n"_qs,
        u"3 01.02.2024 89,99 Papier\n"_qs,
        u"8 10.03.2024 12,3456 Zinsen\n"_qs,
        // A line too long for its column is cut where the "…" shows it.
        u"10 10.05.2024 Anfang einer langen Zeile xxxx"_qs,
        u"9 31.12.2024 1.000,005 Miete Dezember\n"_qs,
        u"Summe 1.246,85 € 1.090,00 €\n"_qs,
        // The records without a valid date, their text as it stands.
        u"Sätze ohne gültiges Datum\n"_qs,
        u"4 „31.02.2024“ 3,00 Falsches Datum\n"_qs,
        u"5 „“ 5,00 Leeres Datum\n"_qs,
        u"6 „1.1.24“ Kurzes Jahr\n"_qs,
        u"Summe 3,00 € 5,00 €\n"_qs,
        u"3 Sätze, Saldo -2,00 €.\n"_qs,
    };
    for (const QString &zeile : erwartet)
        QVERIFY2(text.contains(zeile), qPrintable(zeile));
    QVERIFY(QRegularExpression(u"Anfang einer langen Zeile x+…\n"_qs).match(text).hasMatch());
    QVERIFY(!text.contains(QString(300, u'x')));
    QVERIFY(!text.contains(u"Anderes Jahr"_qs));
    QVERIFY(!text.contains(u"Vorjahr"_qs));
    // The months first, the records after them, the records without a date last.
    QVERIFY(text.indexOf(u"Dezember 0,00"_qs) < text.indexOf(u"Honorar Januar"_qs));
    QVERIFY(text.indexOf(u"Miete Dezember"_qs) < text.indexOf(u"Falsches Datum"_qs));

    QCOMPARE(seitennummern(pdf(), seiten), QString());
    QCOMPARE(schriftenEingebettet(pdf()), QString());
    QVERIFY(werkzeug(u"pdfinfo"_qs, {pdf()}).contains(QRegularExpression(u"Page size: +595 x 842 pts \\(A4\\)"_qs)));
}

void PdfTest::seitenUndNummern()
{
    // Enough records for several pages; every one stands once, in date order.
    QList<Datensatz> saetze;
    for (int i = 1; i <= 250; ++i)
        saetze.append(datensatz(QDate(2024, 1, 1).addDays(i).toString(u"dd.MM.yyyy"_qs), i * 10000,
                                QStringLiteral("Eintrag %1").arg(i, 3, 10, QLatin1Char('0'))));
    saetze.append(datensatz(u"kein Datum"_qs, 10000, u"Am Ende"_qs));
    const int seiten = bericht(saetze, 2024);
    QVERIFY(seiten > 4);
    QCOMPARE(seitennummern(pdf(), seiten), QString());

    const QString text = seitenText(pdf());
    qsizetype zuletzt = 0;
    for (int i = 1; i <= 250; ++i) {
        const QString eintrag = QStringLiteral("Eintrag %1\n").arg(i, 3, 10, QLatin1Char('0'));
        QCOMPARE(text.count(eintrag), 1);
        QVERIFY(text.indexOf(eintrag) > zuletzt);
        zuletzt = text.indexOf(eintrag);
    }
    QVERIFY(seitenText(pdf(), seiten, seiten).contains(u"251 „kein Datum“ 1,00 Am Ende"_qs));
    // The column names head every page of records ("Datum", or "Datumstext"
    // for the records without a valid date).
    for (int seite = 2; seite <= seiten; ++seite)
        QVERIFY2(seitenText(pdf(), seite, seite).contains(u"Nr. Datum"_qs), qPrintable(QString::number(seite)));
}

void PdfTest::jahrOhneSaetze()
{
    const int seiten = bericht(kleinesKassenbuch(), 2030);
    const QString text = seitenText(pdf());
    QVERIFY(text.contains(u"Im Jahr 2030 gibt es keine Sätze.\n"_qs));
    QVERIFY(text.contains(u"Bestand am 1. Januar 8.033,85 €\n"_qs)); // all dated records are earlier
    QVERIFY(text.contains(u"Jahr 2030 0,00 € 0,00 € 0,00 € 8.033,85 €\n"_qs));
    QVERIFY(text.contains(u"4 „31.02.2024“ 3,00 Falsches Datum\n"_qs));
    QCOMPARE(seitennummern(pdf(), seiten), QString());
}

void PdfTest::nichtZuLesenSchreibtNichts()
{
    QBuffer ziel;
    ziel.open(QIODevice::WriteOnly);
    try {
        kassenberichtSchreiben(posixDateiSystem(), ordner_->path(), u"FEHLT.SLV"_qs, 2024, Erstellt, ziel);
        QFAIL("kein Fehler");
    } catch (const DateiFehler &fehler) {
        QVERIFY(nenntDatei(fehler, u"FEHLT.SLV"_qs));
    }
    QCOMPARE(ziel.size(), 0);
    QCOMPARE(QDir(ordner_->path()).entryList(QDir::Files), QStringList());
}

QTEST_MAIN(PdfTest)
#include "pdf_test.moc"
