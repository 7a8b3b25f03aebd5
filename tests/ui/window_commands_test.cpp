// The main window's start-up, shut-down, menu commands and message boxes,
// and how it reports errors.

#include "program/translations.h"
#include "tests/support/modal_window.h"
#include "tests/support/window_fixture.h"
#include "ui/message_box.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace selvar;

namespace {

// The menu command of that name; false where the window has none.
bool befehl(Fensterprobe &probe, const char *name)
{
    // findChild goes by object name and gives null where no action matches. Callers wrap the
    // result in QVERIFY, so a missing command fails the test instead of passing unnoticed.
    QAction *a = probe.fenster->findChild<QAction *>(QLatin1String(name));
    if (a)
        a->trigger();
    return a != nullptr;
}

// The focus has to come first: entering a field selects its old text, so the keys replace it. "30"
// and a typed "5" give "5", not "305".
void tippen(QWidget *feld, const QString &text)
{
    feld->setFocus();
    QTest::keyClicks(feld, text);
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name with _data
// supplies rows. The tests build their own window and ledger, so none depends on what another left
// behind.
class FensterBefehleTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests; if loading fails, Qt Test runs none of them.
    void initTestCase() { QVERIFY(qtUebersetzungLaden(*QCoreApplication::instance())); }

    void startOhneDatei();
    void startMitDreiSaetzen();
    void startAufGenanntemKassenbuch();
    void nachDemOeffnenImDatum();
    void startfehlerWirdGemeldet_data();
    void startfehlerWirdGemeldet();
    void meldungen_data();
    void meldungen();
    void echteJaNeinFrage();
    void programmendeMitNein();
    void programmendeMitJa();
    void schliessenSpeichertNicht();
};

void FensterBefehleTest::startOhneDatei()
{
    Fensterprobe probe;
    QVERIFY(QFile::exists(probe.pfad()));
    // The ledger already exists before the window is shown, but holds no record yet.
    QCOMPARE(QFileInfo(probe.pfad()).size(), 0);
    QVERIFY(probe.zeigen());
    QCOMPARE(QApplication::focusWidget(), probe.kind("CtlDatum"));
    QCOMPARE(probe.kind<QLineEdit>("CtlDatum")->text(), QStringLiteral("05.03.2024"));
    // Record 1 of 0: the position stands one past the stored records, on an entry that is not in
    // the file.
    QCOMPARE(probe.kind<QLabel>("CtlSatzNr")->text(), QStringLiteral("1 / 0"));
    QCOMPARE(probe.kind<QScrollBar>("CtlRoll")->value(), 1);
    // With no records the range ends at 10000; with three it ends at 3, as startMitDreiSaetzen()
    // checks.
    QCOMPARE(probe.kind<QScrollBar>("CtlRoll")->maximum(), 10000);
    QVERIFY(probe.meldungen.gezeigt.isEmpty());
}

// A filled ledger opens on its last record, so fields, label and scroll bar all have to agree on
// 3.
void FensterBefehleTest::startMitDreiSaetzen()
{
    Fensterprobe probe(3);
    const QByteArray vorher = probe.inhalt();
    QVERIFY(probe.zeigen());
    QCOMPARE(probe.kind<QLineEdit>("CtlDatum")->text(), QStringLiteral("03.01.2024"));
    QCOMPARE(probe.kind<QLineEdit>("CtlEin")->text(), QStringLiteral("30"));
    QCOMPARE(probe.kind<QLineEdit>("CtlAus")->text(), QStringLiteral("0.00"));
    QCOMPARE(probe.kind<QPlainTextEdit>("CtlBeschreibung")->toPlainText(), ohneFuellung(fensterSatz(3).Beschreibung));
    QCOMPARE(probe.kind<QLabel>("CtlSatzNr")->text(), QStringLiteral("3 / 3"));
    QCOMPARE(probe.kind<QLabel>("TXT_Datei")->text(), StandardKassenbuch);
    const auto *roll = probe.kind<QScrollBar>("CtlRoll");
    QCOMPARE(roll->value(), 3);
    QCOMPARE(roll->minimum(), 1);
    QCOMPARE(roll->maximum(), 3);
    // The evaluation labels stay empty, and the lists below without entries, until an evaluation
    // is run. The name passed to QVERIFY2 tells which label failed.
    for (const char *name : {"TXT_SatzNr", "Txt_Ein", "TXT_Aus", "TXT_Saldo"})
        QVERIFY2(probe.kind<QLabel>(name)->text().isEmpty(), name);
    QCOMPARE(probe.kind<QComboBox>("KomboEin")->count(), 0);
    QCOMPARE(probe.kind<QComboBox>("KomboAus")->count(), 0);
    // Showing the window and filling its fields must not write a byte to the ledger.
    QCOMPARE(probe.inhalt(), vorher);
}

// Started on a ledger named on the command line, the window shows it and
// leaves SELVAR.SLV alone.
void FensterBefehleTest::startAufGenanntemKassenbuch()
{
    QTemporaryDir ordner;
    QVERIFY(kassenbuchSchreiben(ordner.filePath(u"K.SLV"_qs), ersteSaetze(3, fensterSatz)));
    // Declared before the window, so it is destroyed after it; the window reports into this
    // object.
    AntwortendeMeldungen meldungen;
    Selvar fenster(Umgebung{posixDateiSystem(), ordner.path(), meldungen, QLocale::c(), festerTag, u"K.SLV"_qs});
    QCOMPARE(fenster.findChild<QLabel *>(u"TXT_Datei"_qs)->text(), u"K.SLV"_qs);
    QCOMPARE(fenster.findChild<QLabel *>(u"CtlSatzNr"_qs)->text(), u"3 / 3"_qs);
    QCOMPARE(fenster.findChild<QLineEdit *>(u"CtlDatum"_qs)->text(), fensterSatz(3).Datum);
    QVERIFY(meldungen.gezeigt.isEmpty());
    // The folder may hold nothing but K.SLV. Had the start also created the standard ledger, the
    // list would have two entries.
    QCOMPARE(QDir(ordner.path()).entryList(QDir::Files), QStringList{u"K.SLV"_qs});
}

void FensterBefehleTest::startfehlerWirdGemeldet_data()
{
    QTest::addColumn<QString>("kassenbuch");
    QTest::newRow("SELVAR.SLV") << StandardKassenbuch;
    QTest::newRow("genannt") << u"K.SLV"_qs;
}

// The start ledger is a folder: the start-up fails, the window says why and
// runs on.
void FensterBefehleTest::startfehlerWirdGemeldet()
{
    QFETCH(QString, kassenbuch);
    QTemporaryDir ordner;
    // A folder under the ledger's name makes opening it as a file fail, whatever rights the user
    // running the test has.
    QVERIFY(QDir(ordner.path()).mkdir(kassenbuch));
    AntwortendeMeldungen meldungen;
    {
        Selvar fenster(Umgebung{posixDateiSystem(), ordner.path(), meldungen, QLocale::c(), festerTag, kassenbuch});
        // The box waits until the window stands on the screen.
        QVERIFY(meldungen.gezeigt.isEmpty());
        fenster.show();
        // Keeps processing events until the box has been recorded, as it need not come within
        // show() itself.
        QTRY_COMPARE(meldungen.gezeigt.size(), 1);
        const Meldung &m = meldungen.gezeigt.first();
        QCOMPARE(m.symbol, Meldung::Symbol::Warnung);
        QCOMPARE(m.knoepfe, Meldung::Knoepfe::Ok);
        QVERIFY2(m.text.contains(kassenbuch), qPrintable(m.text));
    }
}

void FensterBefehleTest::meldungen_data()
{
    QTest::addColumn<QString>("befehl");
    QTest::addColumn<QString>("titel");
    QTest::addColumn<QStringList>("zeilen");
    QTest::addColumn<bool>("warnung");
    QTest::addColumn<bool>("jaNein");

    // The lines are compared exactly, so the blanks at their ends belong to the expected text.
    QTest::newRow("Information") << "MNU_Info"
                                 << "Kurzinformation"
                                 << QStringList{"Mit diesem Programm können Eingaben und Ausgaben ",
                                                "eingegeben und ausgewertet werden. Beachten Sie dabei, ",
                                                "daß zu jedem Datensatz nur ein Wert eingebbar ist ",
                                                "(Einnahme ODER Ausgabe). Geben Sie sowohl eine Eingabe ",
                                                "und eine Ausgabe ein, wird der jeweils ältere Wert ",
                                                "automatisch gelöscht. "}
                                 << false << false;
    QTest::newRow("Über") << "MNU_About"
                          << "Über Selvar..."
                          << QStringList{"Selvar 6.0 ", "Einnahmen-/Ausgabenüberschußrechnung",
                                         "Demonstration von Direktzugriffsdateien", "© Selvar-Entwickler"}
                          << false << false;
    QTest::newRow("Programmende") << "MNU_ende"
                                  << "Programm beenden..."
                                  << QStringList{"Wollen Sie das Programm Selvar wirklich beenden?"} << true << true;
}

void FensterBefehleTest::meldungen()
{
    QFETCH(QString, befehl);
    QFETCH(QString, titel);
    QFETCH(QStringList, zeilen);
    QFETCH(bool, warnung);
    QFETCH(bool, jaNein);

    Fensterprobe probe(1);
    // Set before the command is triggered, because the box is answered while the command runs.
    // "Nein" keeps the exit question from closing the window.
    probe.meldungen.naechsteAntworten = {jaNein ? Antwort::Nein : Antwort::Ok};
    // The fetched column befehl hides the helper of the same name, hence the leading colons.
    QVERIFY(::befehl(probe, befehl.toLatin1()));
    QCOMPARE(probe.meldungen.gezeigt.size(), 1);
    const Meldung &m = probe.meldungen.gezeigt.first();
    QCOMPARE(m.titel, titel);
    // Six expected lines mean five line breaks; a break after the last line would add an empty
    // entry and fail.
    QCOMPARE(m.text.split(u'\n'), zeilen);
    QCOMPARE(m.symbol, warnung ? Meldung::Symbol::Warnung : Meldung::Symbol::Information);
    QCOMPARE(m.knoepfe, jaNein ? Meldung::Knoepfe::JaNein : Meldung::Knoepfe::Ok);
}

// The real box of the exit question, answered by a click on "Nein".
void FensterBefehleTest::echteJaNeinFrage()
{
    // The box is there only while zeigen() runs, so what is to be checked is copied out to these
    // variables.
    QStringList knoepfe;
    QString standard;
    QMessageBox::Icon symbol = QMessageBox::NoIcon;
    // Has to be set up before zeigen(), which does not return until the box is answered. The click
    // comes last, since it closes the box.
    wennModalesFensterOffen([&](QWidget &fenster) {
        auto *box = qobject_cast<QMessageBox *>(&fenster);
        // Merely returning here would leave the window unanswered and the test hanging, so it
        // aborts.
        if (!box)
            qFatal("the open window is no message box");
        symbol = box->icon();
        for (QAbstractButton *k : box->buttons())
            knoepfe << k->text().remove(u'&');
        standard = box->defaultButton()->text().remove(u'&');
        box->button(QMessageBox::No)->click();
    });
    Meldungen echte;
    const Antwort antwort = echte.zeigen(nullptr, programmendeFrage());
    QCOMPARE(antwort, Antwort::Nein);
    // Sorted, so that the comparison does not depend on the order in which the box lists its
    // buttons.
    knoepfe.sort();
    QCOMPARE(knoepfe, QStringList({"Ja", "Nein"}));
    QCOMPARE(standard, QStringLiteral("Ja"));
    QCOMPARE(symbol, QMessageBox::Warning);
}

void FensterBefehleTest::programmendeMitNein()
{
    Fensterprobe probe(3);
    QVERIFY(probe.zeigen());
    tippen(probe.kind("CtlEin"), QStringLiteral("5"));
    probe.meldungen.naechsteAntworten = {Antwort::Nein};
    QVERIFY(befehl(probe, "MNU_ende"));
    QVERIFY(probe.fenster->isVisible());
    QVERIFY(probe.fenster->editor().dateien().istOffen(probe.fenster->editor().global().DateiNr));
    // After "Nein" the typed amount is still in the field and the record is unchanged, so the user
    // can go on where he was.
    QCOMPARE(probe.kind<QLineEdit>("CtlEin")->text(), QStringLiteral("5"));
    QCOMPARE(probe.kind<QLabel>("CtlSatzNr")->text(), QStringLiteral("3 / 3"));
}

void FensterBefehleTest::programmendeMitJa()
{
    Fensterprobe probe(3);
    const QByteArray vorher = probe.inhalt();
    QVERIFY(probe.zeigen());
    tippen(probe.kind("CtlEin"), QStringLiteral("7"));
    // Typing here also leaves the income field, and even that must not store the 7.
    tippen(probe.kind("CtlBeschreibung"), QStringLiteral("neu"));
    probe.meldungen.naechsteAntworten = {Antwort::Ja};
    QVERIFY(befehl(probe, "MNU_ende"));
    QVERIFY(!probe.fenster->isVisible());
    QVERIFY(!probe.fenster->editor().dateien().istOffen(probe.fenster->editor().global().DateiNr));
    QCOMPARE(probe.inhalt(), vorher);
    // Only the exit question appears; closing does not ask a second time about the unsaved input.
    QCOMPARE(probe.meldungen.gezeigt.size(), 1);
}

// Closing the window directly asks nothing, unlike the menu command, but drops the input and
// closes the ledger just the same.
void FensterBefehleTest::schliessenSpeichertNicht()
{
    Fensterprobe probe(3);
    const QByteArray vorher = probe.inhalt();
    QVERIFY(probe.zeigen());
    tippen(probe.kind("CtlDatum"), QStringLiteral("x"));
    tippen(probe.kind("CtlAus"), QStringLiteral("9"));
    QVERIFY(probe.fenster->close());
    QVERIFY(!probe.fenster->editor().dateien().istOffen(probe.fenster->editor().global().DateiNr));
    QCOMPARE(probe.inhalt(), vorher);
    QVERIFY(probe.meldungen.gezeigt.isEmpty());
}

// After the open-ledger dialog the focus is in the date field, its text
// selected, as at the start, and a screen reader hears which ledger is open.
void FensterBefehleTest::nachDemOeffnenImDatum()
{
    Fensterprobe probe(3);
    QVERIFY(kassenbuchSchreiben(probe.pfad(u"K.SLV"_qs), ersteSaetze(5, fensterSatz)));
    QVERIFY(probe.zeigen());
    // Moves the focus away from the date field, so that the check at the end cannot pass merely
    // because the focus never left it.
    tippen(probe.kind("CtlAus"), QStringLiteral("7"));
    // Set up before the command, which stays inside the dialog until it is closed.
    wennModalesFensterOffen([](QWidget &dialog) {
        auto *dateien = dialog.findChild<QListWidget *>(u"Datei1"_qs);
        dateien->setFocus();
        QTest::keyClick(dateien, Qt::Key_Return); // the first file, K.SLV
        dialog.findChild<QPushButton *>(u"Befehl1"_qs)->click();
    });
    QVERIFY(befehl(probe, "MNU_Open"));

    // focusWidget() is only meaningful once the main window is active again after the dialog.
    QVERIFY(QTest::qWaitForWindowActive(probe.fenster.get()));
    auto *datum = probe.kind<QLineEdit>("CtlDatum");
    QCOMPARE(QApplication::focusWidget(), datum);
    // Five records against three in the first ledger: the selected date proves that the new
    // ledger's last record is shown.
    QCOMPARE(datum->selectedText(), fensterSatz(5).Datum);
    QTRY_COMPARE(probe.kind("Ansage")->accessibleName(), u"K.SLV, Datensatz 5 von 5"_qs);
    QVERIFY(probe.meldungen.gezeigt.isEmpty());
}

// Supplies main() with the application object that initTestCase() dereferences. The moc file is
// included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(FensterBefehleTest)
#include "window_commands_test.moc"
