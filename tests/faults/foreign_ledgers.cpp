// Ledgers that are not this program's alone: files it may only read, a
// ledger another program holds, and a ledger replaced or deleted while open.

#include "faults_test.h"

#include "child_process.h"
#include "fault_fixture.h"
#include "ui/answering_messages.h"

#include "ui/main_window.h"

#include <QDir>
#include <QLabel>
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
// be written, takes its stores, but without a log, which is said once.
void nurLesbarPruefen(const QString &verzeichnis)
{
    const QString standard = QDir(verzeichnis).filePath(StandardKassenbuch);
    const QByteArray vorher = abdruck(standard);
    {
        AntwortendeMeldungen meldungen;
        Selvar fenster(Umgebung{posixDateiSystem(), verzeichnis, meldungen, QLocale::c(), festerTag});
        fenster.show();
        QCoreApplication::processEvents();
        QVERIFY2(meldungen.gezeigt.isEmpty(), qPrintable(meldungen.gezeigt.value(0).text));
        QCOMPARE(dateiAnzeige(fenster), StandardKassenbuch + SchreibgeschuetztZusatz);
        Editor &e = fenster.editor();
        QCOMPARE(durchblaettern(e, 3), QString());
        eintippen(e);
        const QString standVorher = stand(e);
        knopf(fenster, "CtlMinus")->click();
        QCOMPARE(meldungen.gezeigt.size(), 1);
        QVERIFY2(meldungen.gezeigt.first().text.contains(StandardKassenbuch)
                     && meldungen.gezeigt.first().text.contains(u"schreibgeschützt"),
                 qPrintable(meldungen.gezeigt.first().text));
        QCOMPARE(stand(e), standVorher);
    }
    QCOMPARE(abdruck(standard), vorher);
    QVERIFY(!QFileInfo::exists(protokollPfad(standard)));

    Editor e(posixDateiSystem(), verzeichnis, festerTag);
    const Dateien &dateien = e.dateien();
    oeffnen(e, Schreibbar);
    QVERIFY(!dateien.nurLesend(e.global().DateiNr));
    eintippen(e);
    e.minus();
    const QStringList hinweise = e.hinweiseAbholen();
    QCOMPARE(hinweise.size(), 1);
    QVERIFY2(hinweise.first().contains(u"Protokoll") && hinweise.first().contains(Schreibbar),
             qPrintable(hinweise.first()));
    eintippen(e);
    e.pos1();
    QVERIFY(e.hinweiseAbholen().isEmpty());
    e.herunterfahren();
    QCOMPARE(selvar::dateiInhalt(QDir(verzeichnis).filePath(Schreibbar)),
             modell::verketten({dreiSaetze()[0], Eingetippt, Eingetippt}));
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
    const QByteArray ausgabe = alsNobodyPruefen(setpriv, kopie, verzeichnis.path(), QStringLiteral("SELVAR_NUR_LESBAR"),
                                                QStringLiteral("nurLesbar"));
    QVERIFY2(ausgabe.isEmpty(), ausgabe.constData());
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
    const QString standard = verzeichnis.filePath(StandardKassenbuch);
    QVERIFY(selvar::dateiSchreiben(standard, modell::verketten(dreiSaetze())));
    Editor erster(posixDateiSystem(), verzeichnis.path(), festerTag);
    erster.start();
    eintippen(erster);
    erster.minus();
    const QByteArray gespeichert = selvar::dateiInhalt(standard);
    {
        AntwortendeMeldungen meldungen;
        Selvar fenster(Umgebung{posixDateiSystem(), verzeichnis.path(), meldungen, QLocale::c(), festerTag});
        fenster.show();
        QTRY_COMPARE(meldungen.gezeigt.size(), 1);
        QVERIFY2(meldungen.gezeigt.first().text.contains(u"anderen Programm"),
                 qPrintable(meldungen.gezeigt.first().text));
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
    QCOMPARE(selvar::dateiInhalt(standard), gespeichert);
    erster.felder().CtlEin = QStringLiteral("12");
    erster.pos1();
    QCOMPARE(gespeicherterSatz(standard, 2).Betrag, Geld::ausZehntausendsteln(120000));
}

// The lock goes with the program that holds it: while another process
// holds the ledger it opens here for reading only, and once that process
// has been killed it opens for editing again; no stale lock is left.
void Stoerfaelle::gesperrtVonAnderemProzess()
{
    QTemporaryDir verzeichnis;
    const QString pfad = verzeichnis.filePath(QStringLiteral("KASSE.SLV"));
    QVERIFY(selvar::dateiSchreiben(pfad, modell::verketten(dreiSaetze())));

    bool nurLesend = false;
    QStringList hinweise;
    QString meldung;
    const KindErgebnis kind = imKindAusfuehren(
        [&](Bericht &bericht) {
            Editor e(posixDateiSystem(), verzeichnis.path(), festerTag);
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
            Editor e(posixDateiSystem(), verzeichnis.path(), festerTag);
            oeffnen(e, pfad);
            nurLesend = e.dateien().nurLesend(e.global().DateiNr);
            hinweise = e.hinweiseAbholen();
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
    QVERIFY(nurLesend);
    QCOMPARE(hinweise.size(), 1);
    QVERIFY2(hinweise.first().contains(u"anderen Programm"), qPrintable(hinweise.first()));
    QVERIFY2(meldung.contains(u"schreibgeschützt, solange ein anderes Programm"), qPrintable(meldung));
    QCOMPARE(selvar::dateiInhalt(pfad), modell::verketten({dreiSaetze()[0], dreiSaetze()[1], Eingetippt}));

    Dateien dateien(posixDateiSystem(), verzeichnis.path());
    dateien.oeffnen(pfad, 1, SatzLaenge);
    QVERIFY(!dateien.nurLesend(1));
}

void Stoerfaelle::ersetztOderGeloescht_data()
{
    QTest::addColumn<QString>("was");
    QTest::newRow("durch eine Kopie ersetzt") << "ersetzt";
    QTest::newRow("geloescht") << "geloescht";
}

// The ledger at the path is no longer the file that was opened: moving past
// records still works, but an edited record is refused with a message that
// names the file and says why, and the editor keeps it.
void Stoerfaelle::ersetztOderGeloescht()
{
    QFETCH(QString, was);
    QTemporaryDir verzeichnis;
    const QString standard = verzeichnis.filePath(StandardKassenbuch);
    const QByteArray drei = modell::verketten(dreiSaetze());
    QVERIFY(selvar::dateiSchreiben(standard, drei));
    Editor e(posixDateiSystem(), verzeichnis.path(), festerTag);
    e.start();
    e.minus();

    if (was == u"ersetzt") {
        const QString kopie = verzeichnis.filePath(QStringLiteral("kopie"));
        QVERIFY(QFile::copy(standard, kopie));
        QCOMPARE(std::rename(kopie.toLocal8Bit().constData(), standard.toLocal8Bit().constData()), 0);
    } else {
        QVERIFY(QFile::remove(standard));
    }
    e.pos1();
    e.ende();
    eintippen(e);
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
    QCOMPARE(selvar::dateiInhalt(standard), was == u"ersetzt" ? drei : QByteArray());
}

// A relative name means the file in the editor's folder, whatever the
// process's working directory is, also when it changes after the open: a
// child that moves to another folder, which holds a ledger of the same
// name, stores into the editor's folder and leaves the other one alone.
void Stoerfaelle::arbeitsverzeichnisGewechselt()
{
    QTemporaryDir verzeichnis;
    QTemporaryDir anderes;
    QVERIFY(selvar::dateiSchreiben(verzeichnis.filePath(StandardKassenbuch), modell::verketten(dreiSaetze())));
    QVERIFY(selvar::dateiSchreiben(anderes.filePath(StandardKassenbuch), "ein anderes Kassenbuch"));

    const KindErgebnis kind = imKindAusfuehren(
        [&](Bericht &bericht) {
            Editor e(posixDateiSystem(), verzeichnis.path(), festerTag);
            e.start();
            e.minus();
            bericht.melden(QDir::setCurrent(anderes.path()) ? "GEWECHSELT" : "NICHT GEWECHSELT");
            e.pos1();
            e.ende();
            eintippen(e);
            e.minus();
            bericht.melden("GESPEICHERT");
        },
        {}, 20000);
    QVERIFY2(kind.beendet && kind.exitStatus == 0, kind.zeilen.join('\n').constData());
    QCOMPARE(kind.zeilen, (QList<QByteArray>{"GEWECHSELT", "GESPEICHERT"}));
    QCOMPARE(selvar::dateiInhalt(verzeichnis.filePath(StandardKassenbuch)),
             modell::verketten({dreiSaetze()[0], dreiSaetze()[1], Eingetippt}));
    QCOMPARE(selvar::dateiInhalt(anderes.filePath(StandardKassenbuch)), QByteArray("ein anderes Kassenbuch"));
}
