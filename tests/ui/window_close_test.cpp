// The close of a day in the main window: "Ab&schluss..." in "Datei" by the
// keyboard alone, the records the close fixed shown read-only with the
// reason on the file label, refused stores that keep what was typed, the
// boxes of a cash book whose cash falls below zero, and the refusals before
// the dialog opens.

#include "editor/write_protection.h"
#include "tests/support/modal_window.h"
#include "tests/support/window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using namespace selvar;

namespace {

const QString Fest = QStringLiteral("festgeschrieben durch den Abschluss vom 05.03.2024");

// Alt+D, S: the close dialog, in which handlung types; false where the
// dialog did not come up.
bool abschlussMitTasten(Fensterprobe &probe, std::function<void(QWidget &dialog)> handlung)
{
    bool offen = false;
    wennModalesFensterOffen([&](QWidget &dialog) {
        offen = dialog.windowTitle() == u"Abschluss" && QTest::qWaitForWindowExposed(&dialog);
        handlung(dialog);
    });
    QTest::keyClick(probe.fenster.get(), Qt::Key_D, Qt::AltModifier);
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
        return false;
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_S);
    return offen;
}

// Types text where the dialog's focus is, then Tab and Enter. The keys go
// to the dialog's own focus: after a menu that a key sent here closed, Qt
// takes its window for the active one again, though the dialog has the
// keyboard (as the real program under Xvfb shows: tools/day_close_checks.py).
void tippenTabEnter(QWidget &dialog, const QString &text)
{
    if (!text.isEmpty())
        QTest::keyClicks(dialog.focusWidget(), text);
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
}

void tippen(QWidget *feld, const QString &text)
{
    feld->setFocus();
    if (auto *zeile = qobject_cast<QLineEdit *>(feld))
        zeile->selectAll();
    else if (auto *text = qobject_cast<QPlainTextEdit *>(feld))
        text->selectAll();
    QTest::keyClicks(feld, text);
}

// "" where the four fields take no typing and stay selectable, as a read-only
// ledger's do, and the file label says why; what deviates otherwise.
QString festgeschrieben(Fensterprobe &probe)
{
    for (const char *name : {"CtlDatum", "CtlEin", "CtlAus"}) {
        auto *feld = probe.kind<QLineEdit>(name);
        if (!feld->isReadOnly() || !feld->isEnabled())
            return QStringLiteral("%1 takes typing or is greyed").arg(name);
        const QString vorher = feld->text();
        tippen(feld, QStringLiteral("7"));
        if (feld->text() != vorher)
            return QStringLiteral("%1 took typing").arg(name);
    }
    auto *beschreibung = probe.kind<QPlainTextEdit>("CtlBeschreibung");
    if (!beschreibung->isReadOnly() || !beschreibung->isEnabled())
        return QStringLiteral("the description takes typing or is greyed");
    auto *datei = probe.kind<QLabel>("TXT_Datei");
    if (!datei->toolTip().contains(Fest) || !datei->accessibleDescription().contains(Fest))
        return QStringLiteral("the file label says ‹%1› ‹%2›").arg(datei->toolTip(), datei->accessibleDescription());
    return {};
}

} // namespace

class FensterAbschlussTest : public QObject {
    Q_OBJECT

private slots:
    void ueberDieTastatur_data();
    void ueberDieTastatur();
    void festgeschriebenerSatz();
    void kassenbuchUnterNull();
    void fehlerhafteEinstellungen();
    void abgewiesenVorDemDialog_data();
    void abgewiesenVorDemDialog();
};

void FensterAbschlussTest::ueberDieTastatur_data()
{
    QTest::addColumn<QString>("getippt");
    QTest::addColumn<bool>("ja");
    QTest::addColumn<QString>("abschluss");  // the close: balance and count; empty: none
    QTest::addColumn<QByteArray>("gebucht"); // the record appended

    QTest::newRow("without a count") << "" << true << "60 -" << QByteArray();
    QTest::newRow("a count without a difference") << "60" << true << "60 60" << QByteArray();
    QTest::newRow("more counted") << "1.060,5" << true << "1060.5 1060.5"
                                  << rohSatz("05.03.2024", 10005000, "Kassendifferenz");
    QTest::newRow("the difference not booked") << "59" << false << "" << QByteArray();
}

// Alt+D, S, the count typed, Tab to "Abschließen", Enter; a difference asks
// first. The keyboard is the window's again afterwards.
void FensterAbschlussTest::ueberDieTastatur()
{
    QFETCH(QString, getippt);
    QFETCH(bool, ja);
    QFETCH(QString, abschluss);
    QFETCH(QByteArray, gebucht);
    Fensterprobe probe(3);
    QVERIFY(probe.zeigen());
    const QByteArray vorher = probe.inhalt();
    probe.meldungen.naechsteAntworten = {ja ? Antwort::Ja : Antwort::Nein};
    bool bleibt = false;
    QVERIFY(abschlussMitTasten(probe, [&](QWidget &dialog) {
        tippenTabEnter(dialog, getippt);
        bleibt = dialog.isVisible();
        if (bleibt)
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Escape);
    }));
    QCOMPARE(bleibt, abschluss.isEmpty());
    QTRY_COMPARE(QApplication::activeWindow(), probe.fenster.get());
    QCOMPARE(probe.inhalt(), vorher + gebucht);
    const Abschlussstand &stand = probe.fenster->editor().dateien().abschluesse(1);
    QCOMPARE(stand.letzter.has_value(), !abschluss.isEmpty());
    if (abschluss.isEmpty()) {
        QVERIFY(!probe.kind<QLineEdit>("CtlEin")->isReadOnly());
        return;
    }
    QCOMPARE(zahlTextGetrimmt(stand.letzter->bestand) + u' '
                 + (stand.letzter->gezaehlt ? zahlTextGetrimmt(*stand.letzter->gezaehlt) : u"-"_qs),
             abschluss);
    QCOMPARE(probe.kind<QLabel>("CtlSatzNr")->text(), gebucht.isEmpty() ? u"3 / 3"_qs : u"3 / 4"_qs);
    QCOMPARE(festgeschrieben(probe), QString());
}

// The record shown is fixed; "+" goes on to a new record, whose store into
// the closed day is refused with what was typed kept.
void FensterAbschlussTest::festgeschriebenerSatz()
{
    Fensterprobe probe(3);
    QVERIFY(probe.zeigen());
    QVERIFY(abschlussMitTasten(probe, [](QWidget &dialog) { tippenTabEnter(dialog, {}); }));
    QCOMPARE(festgeschrieben(probe), QString());

    QTest::mouseClick(probe.kind("CtlPlus"), Qt::LeftButton);
    QCOMPARE(probe.kind<QLabel>("CtlSatzNr")->text(), QStringLiteral("4 / 4"));
    QVERIFY(!probe.kind<QLineEdit>("CtlEin")->isReadOnly());
    QCOMPARE(probe.kind<QLabel>("TXT_Datei")->toolTip(), QString());
    tippen(probe.kind("CtlEin"), QStringLiteral("5"));
    tippen(probe.kind("CtlBeschreibung"), QStringLiteral("zu spaet"));
    QTest::mouseClick(probe.kind("CtlPlus"), Qt::LeftButton);
    QCOMPARE(probe.meldungen.gezeigt.size(), 1);
    QCOMPARE(probe.meldungen.gezeigt.first().titel, QStringLiteral("Fehler"));
    QVERIFY2(probe.meldungen.gezeigt.first().text.contains(u"Der 05.03.2024 ist festgeschrieben"),
             qPrintable(probe.meldungen.gezeigt.first().text));
    QCOMPARE(probe.kind<QLabel>("CtlSatzNr")->text(), QStringLiteral("4 / 4"));
    QCOMPARE(probe.kind<QLineEdit>("CtlDatum")->text(), FesterTagText);
    QCOMPARE(probe.kind<QLineEdit>("CtlEin")->text(), QStringLiteral("5"));
    QCOMPARE(probe.kind<QPlainTextEdit>("CtlBeschreibung")->toPlainText(), QStringLiteral("zu spaet"));
    QCOMPARE(probe.inhalt().size(), 3 * SatzLaenge);

    tippen(probe.kind("CtlDatum"), QStringLiteral("06.03.2024"));
    QTest::mouseClick(probe.kind("CtlMinus"), Qt::LeftButton);
    QCOMPARE(probe.kind<QLabel>("CtlSatzNr")->text(), QStringLiteral("3 / 4"));
    QCOMPARE(gespeicherterSatz(probe.pfad(), 4).Betrag, Geld::ausZehntausendsteln(50000));
    QCOMPARE(festgeschrieben(probe), QString());
}

// A cash book: the box after the store that puts a day below zero, and after
// "Auswertung".
void FensterAbschlussTest::kassenbuchUnterNull()
{
    Fensterprobe probe(ersteSaetze(3, fensterSatz), "Kassenbuch = ja\n");
    QVERIFY(probe.zeigen());
    QTest::mouseClick(probe.kind("CtlPlus"), Qt::LeftButton);
    tippen(probe.kind("CtlAus"), QStringLiteral("100"));
    QTest::mouseClick(probe.kind("CtlPlus"), Qt::LeftButton);
    QCOMPARE(probe.meldungen.gezeigt.size(), 1);
    QCOMPARE(probe.meldungen.gezeigt.first().titel, QStringLiteral("Hinweis"));
    QVERIFY2(
        probe.meldungen.gezeigt.first().text.startsWith(
            u"Mit dieser Speicherung ist der Kassenbestand am Ende des 05.03.2024 unter null gefallen: -40,00\u00A0€."),
        qPrintable(probe.meldungen.gezeigt.first().text));
    QCOMPARE(probe.kind<QLabel>("CtlSatzNr")->text(), QStringLiteral("5 / 5"));

    QTest::mouseClick(probe.kind("CtlStatistik"), Qt::LeftButton);
    QCOMPARE(probe.meldungen.gezeigt.size(), 2);
    QVERIFY2(probe.meldungen.gezeigt.last().text.startsWith(
                 u"Im Kassenbuch steht der Kassenbestand an einem Tag: am 05.03.2024 am Tagesende unter null"),
             qPrintable(probe.meldungen.gezeigt.last().text));
}

// A settings file with a bad line: the box once the window stands, and the
// ledger open all the same.
void FensterAbschlussTest::fehlerhafteEinstellungen()
{
    Fensterprobe probe(ersteSaetze(3, fensterSatz), "Kassenbuch = vielleicht\n");
    QVERIFY(probe.meldungen.gezeigt.isEmpty());
    QVERIFY(probe.zeigen());
    QTRY_COMPARE(probe.meldungen.gezeigt.size(), 1);
    QVERIFY2(probe.meldungen.gezeigt.first().text.contains(u"SELVAR.SLV.einstellungen“ ist Zeile 1 fehlerhaft"),
             qPrintable(probe.meldungen.gezeigt.first().text));
    QCOMPARE(probe.kind<QLabel>("CtlSatzNr")->text(), QStringLiteral("3 / 3"));
    QVERIFY(!probe.fenster->editor().istKassenbuch());
}

void FensterAbschlussTest::abgewiesenVorDemDialog_data()
{
    QTest::addColumn<QString>("fall");
    QTest::addColumn<QString>("meldung");
    QTest::newRow("opened by another window") << "gesperrt"
                                              << "Die Datei „SELVAR.SLV“ ist nur zum Lesen geöffnet.";
    QTest::newRow("a foreign file at the log's name") << "fremdes Protokoll"
                                                      << "kein eigenes Änderungsprotokoll „SELVAR.SLV.protokoll“";
}

void FensterAbschlussTest::abgewiesenVorDemDialog()
{
    QFETCH(QString, fall);
    QFETCH(QString, meldung);
    Fensterprobe probe(3);
    QVERIFY(probe.zeigen());
    std::unique_ptr<Selvar> zweites;
    AntwortendeMeldungen meldungen;
    Selvar *fenster = probe.fenster.get();
    if (fall == u"gesperrt") {
        zweites = std::make_unique<Selvar>(
            Umgebung{posixDateiSystem(), probe.ordner.path(), meldungen, QLocale::c(), festerTag});
        fenster = zweites.get();
        fenster->show();
        QTRY_COMPARE(meldungen.gezeigt.size(), 1); // opened only to be read
        meldungen.gezeigt.clear();
    } else {
        QVERIFY(dateiSchreiben(probe.pfad(StandardKassenbuch + u".protokoll"_qs), "fremd"));
        probe.meldungen.gezeigt.clear();
    }
    AntwortendeMeldungen &gezeigt = fall == u"gesperrt" ? meldungen : probe.meldungen;
    // A dialog that came up after all would be closed again.
    bool dialog = false;
    QTimer::singleShot(500, [&] {
        if (QWidget *offen = QApplication::activeModalWidget()) {
            dialog = true;
            offen->close();
        }
    });
    fenster->findChild<QAction *>(u"MNU_Abschluss"_qs)->trigger();
    QVERIFY(!dialog);
    // After the note that the stores go unlogged, where that is new.
    QVERIFY(!gezeigt.gezeigt.isEmpty());
    QCOMPARE(gezeigt.gezeigt.last().titel, QStringLiteral("Fehler"));
    QVERIFY2(gezeigt.gezeigt.last().text.contains(meldung), qPrintable(gezeigt.gezeigt.last().text));
}

QTEST_MAIN(FensterAbschlussTest)
#include "window_close_test.moc"
