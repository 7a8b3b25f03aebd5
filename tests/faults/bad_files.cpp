// Bad ledgers and things that are no ledger: opened at start-up, through
// the editor and through the open-ledger dialog.

#include "faults_test.h"

#include "child_process.h"
#include "fault_fixture.h"

#include "ui/answering_messages.h"
#include "ui/main_window.h"
#include "ui/open_dialog.h"

#include <QDir>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace stoerprobe;

namespace {

QByteArray zufallsBytes(qint64 n, quint32 saat)
{
    QRandomGenerator zufall(saat);
    QByteArray bytes(n, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(zufall.bounded(256));
    return bytes;
}

// Records whose bytes the editor must carry through untouched: control
// characters, lone CR and LF, NUL, the five bytes Windows-1252 leaves
// undefined, and amounts at the ends of the range.
QByteArray extremSaetze()
{
    const QByteArray seltsam("\x00\r\x81\x8D\x8F\x90\x9D\n\xFF\x80", 10);
    return rohSatz(seltsam, std::numeric_limits<std::int64_t>::max(), "a\rb\nc\r\nd" + seltsam + zufallsBytes(900, 7))
         + rohSatz("31.12.9999", -std::numeric_limits<std::int64_t>::max(), QByteArray(1000, '\xFF'))
         + rohSatz(QByteArray(10, '\0'), -1, QByteArray(1000, '\0'))
         + rohSatz("\r\n\r\n\r\n\r\n\r\n", 1, QByteArray(500, '\n') + QByteArray(500, '\r'));
}

// Two expenses whose sum leaves the range: the evaluation stops on the
// second.
QByteArray ueberlaufendeAusgaben()
{
    const std::int64_t gross = -9'000'000'000'000'000'000LL;
    return rohSatz("01.01.2024", gross, "eins") + rohSatz("02.01.2024", gross, "zwei")
         + rohSatz("03.01.2024", 10000, "drei");
}

// Puts at pfad something that cannot be opened as a ledger.
bool unoeffenbarAnlegen(const QString &art, const QString &pfad)
{
    if (art == u"Verzeichnis")
        return QDir().mkpath(pfad);
    if (art == u"zu viele Saetze")
        return duennSchreiben(pfad, qint64(32768) * modell::SatzBytes);
    if (art == u"3 GiB")
        return duennSchreiben(pfad, qint64(3) << 30);
    return false;
}

// What the box must say: the file, and for an oversized ledger that it
// holds too many records rather than a bare number range. Empty when it
// says so as a warning; otherwise what it lacks.
QString oeffnenMeldungsMangel(const Meldung &meldung, const QString &art, const QString &name)
{
    if (meldung.symbol != Meldung::Symbol::Warnung)
        return QStringLiteral("no warning: ") + meldung.text;
    if (!meldung.text.contains(name))
        return QStringLiteral("no file name: ") + meldung.text;
    if (art != u"Verzeichnis" && !meldung.text.contains(u"Datensätze"))
        return QStringLiteral("not said as too many records: ") + meldung.text;
    return {};
}

} // namespace

void Stoerfaelle::schlechteDatei_data()
{
    QTest::addColumn<QByteArray>("inhalt");
    QTest::addColumn<qint64>("duennBis"); // >0: a sparse file of zeros of this length
    QTest::addColumn<int>("anzahl");      // -1: too many records

    const qint64 S = modell::SatzBytes;
    QTest::newRow("0 Bytes") << QByteArray() << qint64(0) << 0;
    QTest::newRow("1 Leerzeichen") << QByteArray(" ") << qint64(0) << 0;
    QTest::newRow("1017 Bytes") << zufallsBytes(S - 1, 1) << qint64(0) << 0;
    QTest::newRow("1018 Bytes") << zufallsBytes(S, 2) << qint64(0) << 1;
    QTest::newRow("1019 Bytes") << zufallsBytes(S + 1, 3) << qint64(0) << 1;
    QTest::newRow("2035 Bytes") << zufallsBytes(2 * S - 1, 4) << qint64(0) << 1;
    QTest::newRow("5 x 1018 - 1 Bytes") << zufallsBytes(5 * S - 1, 5) << qint64(0) << 4;
    QTest::newRow("Zufall, 40 Saetze und 7 Bytes") << zufallsBytes(40 * S + 7, 6) << qint64(0) << 40;
    QTest::newRow("Steuerzeichen und Betraege am Rand") << extremSaetze() << qint64(0) << 4;
    QTest::newRow("kleinster Betrag") << rohSatz("01.01.2024", std::numeric_limits<std::int64_t>::min(), "min")
                                      << qint64(0) << 1;
    QTest::newRow("Ausgabensumme laeuft ueber") << ueberlaufendeAusgaben() << qint64(0) << 3;
    QTest::newRow("32 767 Saetze, duenn") << QByteArray() << 32767 * S << 32767;
    QTest::newRow("32 768 Saetze, duenn") << QByteArray() << 32768 * S << -1;
    QTest::newRow("3 GiB, duenn") << QByteArray() << (qint64(3) << 30) << -1;
}

// Opened at start-up and as the open-ledger dialog opens it: counted by the
// rules or refused as too many records; stepping through and evaluating
// write nothing.
void Stoerfaelle::schlechteDatei()
{
    QFETCH(QByteArray, inhalt);
    QFETCH(qint64, duennBis);
    QFETCH(int, anzahl);

    QTemporaryDir verzeichnis;
    const QString pfad = verzeichnis.filePath(StandardKassenbuch);
    QVERIFY(selvar::dateiSchreiben(pfad, inhalt));
    if (duennBis > 0)
        QVERIFY(QFile::resize(pfad, duennBis));
    const QByteArray vorher = abdruck(pfad);

    Editor e(posixDateiSystem(), verzeichnis.path(), festerTag);
    for (const bool beimStart : {true, false}) {
        auto oeffnenWie = [&] { beimStart ? e.start() : oeffnen(e, pfad); };
        if (anzahl < 0) {
            // Refused as a file that holds too many records.
            QVERIFY_THROWS_EXCEPTION(DateiFehler, oeffnenWie());
        } else {
            oeffnenWie();
            QCOMPARE(e.global().Anzahl, SatzNr(anzahl));
            QCOMPARE(e.global().Satz, SatzNr(qMax(anzahl, 1)));
        }
        QCOMPARE(abdruck(pfad), vorher);
    }
    if (anzahl > 0)
        QCOMPARE(durchblaettern(e, SatzNr(anzahl)), QString());
    e.herunterfahren();
    // Neither the ledger nor its folder changed: not a byte, not the
    // modification time, no journal left.
    QCOMPARE(abdruck(pfad), vorher);
    QCOMPARE(QDir(verzeichnis.path()).entryList(QDir::Files | QDir::Hidden), QStringList{StandardKassenbuch});
}

void Stoerfaelle::keinKassenbuch_data()
{
    QTest::addColumn<QString>("art");
    QTest::newRow("Verzeichnis") << "Verzeichnis";
    QTest::newRow("FIFO") << "FIFO";
    QTest::newRow("Verweis auf /dev/null") << "Verweis";
    QTest::newRow("Verweis auf eine Datei unter /proc") << "Verweis auf /proc";
    QTest::newRow("Verweis ins Leere") << "Verweis ins Leere";
    QTest::newRow("Geraetedatei") << "Geraet";
    QTest::newRow("Pfad durch eine Datei") << "durch Datei";
}

// Things named like a ledger that are none: refused with a file error
// before a read could block, and left as they were. Run in a child so that
// a blocking open shows as a timeout rather than a hung test.
void Stoerfaelle::keinKassenbuch()
{
    QFETCH(QString, art);
    QTemporaryDir verzeichnis;
    const QString pfad = verzeichnis.filePath(art == u"durch Datei" ? QStringLiteral("datei/SELVAR.SLV")
                                                                    : StandardKassenbuch);
    const QByteArray p = pfad.toLocal8Bit();
    mode_t typ = S_IFREG;
    if (art == u"Verzeichnis") {
        QVERIFY(QDir().mkdir(pfad));
        typ = S_IFDIR;
    } else if (art == u"FIFO") {
        QCOMPARE(::mkfifo(p.constData(), 0644), 0);
        typ = S_IFIFO;
    } else if (art.startsWith(u"Verweis")) {
        const QByteArray ziel = art == u"Verweis" ? QByteArray("/dev/null")
                              : art == u"Verweis auf /proc"
                                  ? QByteArray("/proc/self/status")
                                  : verzeichnis.filePath(QStringLiteral("fehlt")).toLocal8Bit();
        QCOMPARE(::symlink(ziel.constData(), p.constData()), 0);
        typ = S_IFLNK;
    } else if (art == u"Geraet") {
        if (!istRoot())
            QSKIP("creating a device node needs root");
        QCOMPARE(::mknod(p.constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
        typ = S_IFCHR;
    } else {
        QVERIFY(selvar::dateiSchreiben(verzeichnis.filePath(QStringLiteral("datei")), "kein Verzeichnis"));
    }

    const KindErgebnis kind = imKindAusfuehren(
        [&](Bericht &bericht) {
            Editor e(posixDateiSystem(), verzeichnis.path(), festerTag);
            auto versuchen = [&](const std::function<void()> &oeffnenWie) {
                try {
                    oeffnenWie();
                    bericht.melden("KEIN FEHLER");
                } catch (const DateiFehler &fehler) {
                    bericht.melden("DATEIFEHLER " + fehler.meldung().toUtf8().replace('\n', ' '));
                } catch (const Fehler &fehler) {
                    bericht.melden("ANDERER FEHLER " + fehler.meldung().toUtf8());
                }
            };
            if (art != u"durch Datei")
                versuchen([&] { e.start(); });
            versuchen([&] { oeffnen(e, pfad); });
        },
        {}, 10000);

    QVERIFY2(!kind.zeitUeberschritten, "opening blocked");
    QVERIFY2(kind.beendet && kind.exitStatus == 0, kind.zeilen.join('\n').constData());
    QCOMPARE(kind.zeilen.size(), art == u"durch Datei" ? 1 : 2);
    for (const QByteArray &zeile : kind.zeilen) {
        QVERIFY2(zeile.startsWith("DATEIFEHLER ") && zeile.contains("SELVAR.SLV"), zeile.constData());
        if (art == u"Verweis ins Leere")
            QVERIFY2(zeile.contains("Verknüpfung zeigt, fehlt"), zeile.constData());
    }
    QVERIFY(!QFileInfo::exists(verzeichnis.filePath(QStringLiteral("fehlt"))));

    struct stat st {};
    if (art == u"durch Datei") {
        QCOMPARE(selvar::dateiInhalt(verzeichnis.filePath(QStringLiteral("datei"))), QByteArray("kein Verzeichnis"));
    } else {
        QCOMPARE(::lstat(p.constData(), &st), 0);
        QCOMPARE(st.st_mode & S_IFMT, typ);
    }
}

void Stoerfaelle::fensterStart_data()
{
    QTest::addColumn<QString>("art");
    QTest::newRow("SELVAR.SLV mit 32 768 Saetzen") << "zu viele Saetze";
    QTest::newRow("SELVAR.SLV mit 3 GiB") << "3 GiB";
    QTest::newRow("SELVAR.SLV ist ein Verzeichnis") << "Verzeichnis";
}

// The window starts on a default ledger it cannot open: one clear warning,
// the window keeps running, every later command that needs a ledger says
// that none is open, nothing is written, and another ledger can be opened.
void Stoerfaelle::fensterStart()
{
    QFETCH(QString, art);
    QTemporaryDir verzeichnis;
    const QString standard = verzeichnis.filePath(StandardKassenbuch);
    QVERIFY(unoeffenbarAnlegen(art, standard));
    const QByteArray vorher = abdruck(standard);

    AntwortendeMeldungen meldungen;
    Selvar fenster(Umgebung{posixDateiSystem(), verzeichnis.path(), meldungen, QLocale::c(), festerTag});
    fenster.show();
    QTRY_COMPARE(meldungen.gezeigt.size(), 1);
    QCOMPARE(oeffnenMeldungsMangel(meldungen.gezeigt.first(), art, StandardKassenbuch), QString());

    // Every command that needs a ledger says that none is open and where to
    // get one, and changes nothing.
    fenster.editor().felder().CtlEin = QStringLiteral("5");
    const QString standVorher = stand(fenster.editor());
    const auto pruefeKeinKassenbuch = [&](const char *befehl, const std::function<void()> &ausloesen) {
        const qsizetype gezeigt = meldungen.gezeigt.size();
        ausloesen();
        QVERIFY2(meldungen.gezeigt.size() == gezeigt + 1, befehl);
        QCOMPARE(meldungen.gezeigt.last().text, KeinKassenbuchFehler().meldung());
        QVERIFY(meldungen.gezeigt.last().text.contains(u"„Datei“"));
        QCOMPARE(stand(fenster.editor()), standVorher);
    };
    for (const char *knopf : {"CtlPlus", "CtlEnde", "CtlPos1", "CtlMinus", "CtlMinus10", "CtlPlus10", "CtlStatistik"})
        pruefeKeinKassenbuch(knopf, [&] { fenster.findChild<QPushButton *>(QLatin1String(knopf))->click(); });
    pruefeKeinKassenbuch("CtlRoll", [&] { fenster.findChild<QScrollBar *>(QStringLiteral("CtlRoll"))->setValue(5); });
    QCOMPARE(abdruck(standard), vorher);
    QCOMPARE(QDir(verzeichnis.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{StandardKassenbuch});

    const QString gut = verzeichnis.filePath(QStringLiteral("GUT.SLV"));
    QVERIFY(selvar::dateiSchreiben(gut, modell::verketten(dreiSaetze())));
    fenster.editor().global().Dateiname = gut;
    const qsizetype gezeigt = meldungen.gezeigt.size();
    DateiLaden dialog(
        fenster.editor(), meldungen, [] {}, &fenster);
    dialog.findChild<QPushButton *>(QStringLiteral("Befehl1"))->click();
    QCOMPARE(meldungen.gezeigt.size(), gezeigt);
    QCOMPARE(fenster.editor().global().Anzahl, SatzNr(3));
    QCOMPARE(fenster.editor().global().Satz, SatzNr(3));
    QCOMPARE(abdruck(standard), vorher);
    QCOMPARE(selvar::dateiInhalt(gut), modell::verketten(dreiSaetze()));
}

void Stoerfaelle::dialogOeffnen_data()
{
    fensterStart_data();
}

// The open-ledger dialog's OK on a file it cannot open: a warning naming
// it, and the ledger open before comes back on its last record untouched.
void Stoerfaelle::dialogOeffnen()
{
    QFETCH(QString, art);
    QTemporaryDir verzeichnis;
    const QString bisher = verzeichnis.filePath(QStringLiteral("BISHER.SLV"));
    const QString schlecht = verzeichnis.filePath(QStringLiteral("SCHLECHT.SLV"));
    QVERIFY(selvar::dateiSchreiben(bisher, modell::verketten(dreiSaetze())));
    QVERIFY(unoeffenbarAnlegen(art, schlecht));
    const QByteArray schlechtVorher = abdruck(schlecht);

    Editor e(posixDateiSystem(), verzeichnis.path(), festerTag);
    oeffnen(e, bisher);
    e.minus();
    eintippen(e);
    e.global().Dateiname = schlecht;
    AntwortendeMeldungen meldungen;
    DateiLaden dialog(e, meldungen, [] {});
    dialog.findChild<QPushButton *>(QStringLiteral("Befehl1"))->click();

    QCOMPARE(meldungen.gezeigt.size(), 1);
    QCOMPARE(oeffnenMeldungsMangel(meldungen.gezeigt.first(), art, QStringLiteral("SCHLECHT.SLV")), QString());
    QCOMPARE(e.global().Satz, SatzNr(3));
    QCOMPARE(e.global().Anzahl, SatzNr(3));
    QCOMPARE(e.felder().TXT_Datei, bisher);
    QCOMPARE(selvar::dateiInhalt(bisher), modell::verketten(dreiSaetze()));
    QCOMPARE(abdruck(schlecht), schlechtVorher);
}
