// Ledgers that are not this program's alone: files it may only read, a
// ledger another program holds, and a ledger replaced or deleted while open.

#include "test_faults.h"

#include "child_process.h"
#include "fault_fixture.h"
#include "tests/support/answering_messages.h"
#include "tests/support/ledger_files.h"

#include "ui/main_window.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <unistd.h>

using namespace stoerprobe;

namespace {

const QString Schreibbar = QStringLiteral("SCHREIBBAR.SLV");

QPushButton *knopf(Selvar &fenster, const char *name)
{
    return fenster.findChild<QPushButton *>(QLatin1String(name));
}

QString dateiAnzeige(Selvar &fenster)
{
    return fenster.findChild<QLabel *>(QStringLiteral("TXT_Datei"))->text();
}

// In a folder that may not be written: SELVAR.SLV, which may only be read,
// opens for viewing without a box; browsing and the evaluation work, an
// edited record is refused as read-only and stays in the editor, and the
// file keeps its bytes and its modification time. SCHREIBBAR.SLV, which may
// be written, takes its stores, but without a journal, which is said once.
void nurLesbarPruefen(const QString &verzeichnis)
{
    const ImVerzeichnis hier(verzeichnis);
    const QByteArray vorher = abdruck(StandardKassenbuch);
    {
        AntwortendeMeldungen meldungen;
        Selvar fenster(Umgebung{posixDateiSystem(), meldungen, QLocale::c(), uhr()});
        QVERIFY2(meldungen.gezeigt.isEmpty(), qPrintable(meldungen.gezeigt.value(0).text));
        QCOMPARE(dateiAnzeige(fenster), StandardKassenbuch + SchreibgeschuetztZusatz);
        Editor &e = fenster.editor();
        durchblaettern(e, 3);
        if (QTest::currentTestFailed())
            return;
        eintippen(e);
        const QString standVorher = stand(e);
        knopf(fenster, "CtlMinus")->click();
        QCOMPARE(meldungen.gezeigt.size(), 1);
        QVERIFY2(meldungen.gezeigt.first().text.contains(StandardKassenbuch)
                     && meldungen.gezeigt.first().text.contains(u"schreibgeschützt"),
                 qPrintable(meldungen.gezeigt.first().text));
        QCOMPARE(stand(e), standVorher);
    }
    QCOMPARE(abdruck(StandardKassenbuch), vorher);
    QVERIFY(!QFileInfo::exists(journalPfad(StandardKassenbuch)));

    Dateien dateien;
    Editor e(dateien, uhr());
    oeffnen(e, Schreibbar);
    QVERIFY(!dateien.nurLesend(e.global().DateiNr));
    eintippen(e);
    e.minus();
    const QStringList hinweise = dateien.hinweiseAbholen();
    QCOMPARE(hinweise.size(), 1);
    QVERIFY2(hinweise.first().contains(u"Journal") && hinweise.first().contains(Schreibbar),
             qPrintable(hinweise.first()));
    eintippen(e);
    e.pos1();
    QVERIFY(dateien.hinweiseAbholen().isEmpty());
    e.herunterfahren();
    QCOMPARE(selvar::dateiInhalt(Schreibbar), modell::verketten({dreiSaetze()[0], Eingetippt, Eingetippt}));
}

} // namespace

void Stoerfaelle::ohneSchreibrecht()
{
    QTemporaryDir verzeichnis;
    const QString pfad = verzeichnis.filePath(StandardKassenbuch);
    const QString schreibbar = verzeichnis.filePath(Schreibbar);
    QVERIFY(selvar::dateiSchreiben(pfad, modell::verketten(dreiSaetze())));
    QVERIFY(selvar::dateiSchreiben(schreibbar, modell::verketten(dreiSaetze())));
    QCOMPARE(::chmod(pfad.toLocal8Bit().constData(), 0444), 0);
    QCOMPARE(::chmod(schreibbar.toLocal8Bit().constData(), 0666), 0);
    // A copy of this program in the folder: the build folder need not be
    // reachable for nobody.
    const QString kopie = verzeichnis.filePath(QStringLiteral("pruefer"));
    if (istRoot()) {
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), kopie));
        QCOMPARE(::chmod(kopie.toLocal8Bit().constData(), 0555), 0);
    }
    const QByteArray ordner = verzeichnis.path().toLocal8Bit();
    QCOMPARE(::chmod(ordner.constData(), 0555), 0);
    const auto aufraeumen = qScopeGuard([&] { ::chmod(ordner.constData(), 0755); });

    if (!istRoot()) {
        nurLesbarPruefen(verzeichnis.path());
        return;
    }
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        QSKIP("setpriv is missing; cannot drop root to check the mode bits");
    QProcess lauf;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(QStringLiteral("SELVAR_NUR_LESBAR"), verzeichnis.path());
    lauf.setProcessEnvironment(umgebung);
    lauf.setWorkingDirectory(verzeichnis.path());
    lauf.setProcessChannelMode(QProcess::MergedChannels);
    lauf.start(setpriv, {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                         QStringLiteral("--clear-groups"), kopie, QStringLiteral("nurLesbar")});
    QVERIFY(lauf.waitForFinished(30000));
    const QByteArray ausgabe = lauf.readAll();
    QVERIFY2(lauf.exitStatus() == QProcess::NormalExit && lauf.exitCode() == 0, ausgabe.constData());
    QVERIFY2(ausgabe.contains("PASS   : Stoerfaelle::nurLesbar()"), ausgabe.constData());
}

void Stoerfaelle::nurLesbar()
{
    const QString verzeichnis = qEnvironmentVariable("SELVAR_NUR_LESBAR");
    if (verzeichnis.isEmpty())
        QSKIP("runs as the unprivileged user started by ohneSchreibrecht");
    nurLesbarPruefen(verzeichnis);
}

// One program edits a ledger at a time. The window started on a ledger
// that another holds (here in the same process, which flock treats alike)
// says so once, shows it read-only, browses and evaluates it and refuses an
// edited record; what the first program stores stays.
void Stoerfaelle::gesperrt()
{
    QTemporaryDir verzeichnis;
    const ImVerzeichnis hier(verzeichnis.path());
    QVERIFY(selvar::dateiSchreiben(StandardKassenbuch, modell::verketten(dreiSaetze())));
    Dateien erste;
    Editor erster(erste, uhr());
    erster.start();
    eintippen(erster);
    erster.minus();
    const QByteArray gespeichert = selvar::dateiInhalt(StandardKassenbuch);
    {
        AntwortendeMeldungen meldungen;
        Selvar fenster(Umgebung{posixDateiSystem(), meldungen, QLocale::c(), uhr()});
        QCOMPARE(meldungen.gezeigt.size(), 1);
        QVERIFY2(meldungen.gezeigt.first().text.contains(u"anderen Programm"), qPrintable(meldungen.gezeigt.first().text));
        QCOMPARE(dateiAnzeige(fenster), StandardKassenbuch + SchreibgeschuetztZusatz);
        for (const char *name : {"CtlPos1", "CtlStatistik", "CtlEnde", "CtlMinus"})
            knopf(fenster, name)->click();
        QCOMPARE(meldungen.gezeigt.size(), 1);
        QCOMPARE(fenster.editor().global().Satz, SatzNr(2));

        fenster.editor().felder().CtlEin = QStringLiteral("77");
        const QString standVorher = stand(fenster.editor());
        knopf(fenster, "CtlMinus")->click();
        QCOMPARE(meldungen.gezeigt.size(), 2);
        QVERIFY2(meldungen.gezeigt.last().text.contains(u"schreibgeschützt, solange ein anderes Programm"),
                 qPrintable(meldungen.gezeigt.last().text));
        QCOMPARE(stand(fenster.editor()), standVorher);
    }
    QCOMPARE(selvar::dateiInhalt(StandardKassenbuch), gespeichert);
    erster.felder().CtlEin = QStringLiteral("12");
    erster.pos1();
    QCOMPARE(gespeicherterSatz(StandardKassenbuch, 2).Betrag, Geld::ausZehntausendsteln(120000));
}

// The lock goes with the program that holds it: while another process
// holds the ledger it opens here for reading only, and once that process
// has been killed it opens for editing again; no stale lock is left.
void Stoerfaelle::gesperrtVonAnderemProzess()
{
    QTemporaryDir verzeichnis;
    const QString pfad = verzeichnis.filePath(QStringLiteral("KASSE.SLV"));
    QVERIFY(selvar::dateiSchreiben(pfad, modell::verketten(dreiSaetze())));

    Schreibschutz waehrenddessen = Schreibschutz::Keiner;
    QString meldung;
    const KindErgebnis kind = imKindAusfuehren(
        [&](Bericht &bericht) {
            Dateien dateien;
            Editor e(dateien, uhr());
            oeffnen(e, pfad);
            eintippen(e);
            e.minus();
            bericht.melden("OFFEN");
            for (;;)
                ::pause();
        },
        [&](const QList<QByteArray> &zeilen) {
            if (zeilen.last() != "OFFEN")
                return false;
            Dateien dateien;
            Editor e(dateien, uhr());
            oeffnen(e, pfad);
            waehrenddessen = dateien.schreibschutz(e.global().DateiNr);
            e.felder().CtlEin = QStringLiteral("77");
            try {
                e.minus();
            } catch (const DateiFehler &fehler) {
                meldung = fehler.meldung();
            }
            return true;
        },
        20000);
    QVERIFY2(kind.getoetet, kind.zeilen.join('\n').constData());
    QCOMPARE(waehrenddessen, Schreibschutz::Gesperrt);
    QVERIFY2(meldung.contains(u"schreibgeschützt"), qPrintable(meldung));
    QCOMPARE(selvar::dateiInhalt(pfad), modell::verketten({dreiSaetze()[0], dreiSaetze()[1], Eingetippt}));

    Dateien dateien;
    dateien.oeffnen(pfad, 1, SatzLaenge);
    QCOMPARE(dateien.schreibschutz(1), Schreibschutz::Keiner);
}

void Stoerfaelle::ersetztOderGeloescht_data()
{
    QTest::addColumn<QString>("was");
    QTest::newRow("durch eine Kopie ersetzt") << "ersetzt";
    QTest::newRow("geloescht") << "geloescht";
    QTest::newRow("Arbeitsverzeichnis gewechselt") << "gewechselt";
}

// The ledger at the path is no longer the file that was opened: moving past
// records still works, but an edited record is refused with a message that
// names the file and says why, and the editor keeps it. Another working
// directory changes nothing: a relative name means the file it meant at
// the open.
void Stoerfaelle::ersetztOderGeloescht()
{
    QFETCH(QString, was);
    QTemporaryDir verzeichnis;
    QTemporaryDir anderes;
    std::optional<ImVerzeichnis> hier(std::in_place, verzeichnis.path());
    const QByteArray drei = modell::verketten(dreiSaetze());
    QVERIFY(selvar::dateiSchreiben(StandardKassenbuch, drei));
    Dateien dateien;
    Editor e(dateien, uhr());
    e.start();
    e.minus();

    if (was == u"ersetzt") {
        QVERIFY(QFile::copy(StandardKassenbuch, QStringLiteral("kopie")));
        QCOMPARE(std::rename("kopie", "SELVAR.SLV"), 0);
    } else if (was == u"geloescht") {
        QVERIFY(QFile::remove(StandardKassenbuch));
    } else {
        hier.emplace(anderes.path());
        QVERIFY(selvar::dateiSchreiben(StandardKassenbuch, "ein anderes Kassenbuch"));
    }
    e.pos1();
    e.ende();
    eintippen(e);
    if (was == u"gewechselt") {
        e.minus();
        QCOMPARE(selvar::dateiInhalt(verzeichnis.filePath(StandardKassenbuch)),
                 modell::verketten({dreiSaetze()[0], dreiSaetze()[1], Eingetippt}));
        QCOMPARE(selvar::dateiInhalt(StandardKassenbuch), QByteArray("ein anderes Kassenbuch"));
        return;
    }
    const QString standVorher = stand(e);
    try {
        e.minus();
        QFAIL("a record was stored into a file no longer at its path");
    } catch (const DateiFehler &fehler) {
        QVERIFY2(fehler.meldung().contains(StandardKassenbuch)
                     && fehler.meldung().contains(u"gelöscht oder durch eine andere Datei ersetzt"),
                 qPrintable(fehler.meldung()));
    }
    QCOMPARE(stand(e), standVorher);
    QCOMPARE(selvar::dateiInhalt(StandardKassenbuch), was == u"ersetzt" ? drei : QByteArray());
}
