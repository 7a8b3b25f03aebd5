/*
 * Works the dialog that opens another ledger with mouse and keys and compares its lists, the
 * editor's fields and the files on the disk. A double-click or Enter in the file list puts the
 * full path into the editor's Dateiname and onto a label, but opens nothing yet. OK then opens
 * whatever Dateiname holds, even if it was set outside the dialog, and Abbrechen leaves the ledger
 * in use as it is. Files a test wants to choose have to lie in the folder before the dialog is
 * shown. When a ledger cannot be opened, the standard ledger the editor began with is open again
 * afterwards.
 */
#include "dialog_gestures.h"
#include "tests/support/window_fixture.h"
#include "ui/open_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QStorageInfo>
#include <QtTest>
#include <memory>
#include <unistd.h>

using namespace selvar;

namespace {

std::unique_ptr<DateiLaden> zeigen(Dialogprobe &u)
{
    // The dialog calls this function when it wants the evaluation cleared. Counting the calls lets
    // the tests tell an OK, which makes one call, from Abbrechen, which makes none.
    auto dialog = std::make_unique<DateiLaden>(u.editor, u.meldungen, [&u] { ++u.auswertungGeleert; });
    dialog->show();
    return dialog;
}

// The label with the path of the chosen file, empty as long as nothing has been chosen in this
// showing.
QString bezeichnung2Text(QDialog &dialog)
{
    return element<QLabel>(dialog, "Bezeichnung2")->text();
}

} // namespace

// Apart from dateiPfad(), which checks a plain function, each test has its own Dialogprobe with a
// folder and an editor of its own.
class OpenDialogTest : public QObject {
    Q_OBJECT
private slots:
    void dateiPfad_data();
    void dateiPfad();
    void doppelklickImUnterverzeichnis();
    void enterWieDoppelklick();
    void ersteDateiMarkiert();
    void tastatur_data();
    void tastatur();
    void laufwerkWechsel();
    void okOhneDoppelklickOeffnetDasKassenbuchNeu();
    void okMitLeeremDateinamen();
    void oeffnetGewaehltesKassenbuch_data();
    void oeffnetGewaehltesKassenbuch();
    void nichtZuOeffnen_data();
    void nichtZuOeffnen();
    void abbrechenNachDoppelklick();
    void plusUeberDemRollbereichDesVorigenKassenbuchs();
    void aufbau();
};

void OpenDialogTest::dateiPfad_data()
{
    QTest::addColumn<QString>("verzeichnis");
    QTest::addColumn<QString>("pfad");
    QTest::newRow("Unterverzeichnis") << "/home/buch"
                                      << "/home/buch/kasse.slv";
    // The root already ends in a slash, so joining must not add a second one.
    QTest::newRow("Wurzel") << "/"
                            << "/kasse.slv";
}

void OpenDialogTest::dateiPfad()
{
    QFETCH(QString, verzeichnis);
    QFETCH(QString, pfad);
    // The test slot has the same name as the function it checks and hides it, hence the namespace
    // in front.
    QCOMPARE(selvar::dateiPfad(verzeichnis, "kasse.slv"), pfad);
}

void OpenDialogTest::doppelklickImUnterverzeichnis()
{
    Dialogprobe u;
    // Makes Buch and Archiv in one go, so that the folder opened below has a subfolder to show.
    QVERIFY(QDir(u.ordner.path()).mkpath("Buch/Archiv"));
    // Endings in small and in capital letters and one foreign ending: the list has to show the
    // first two kinds, sorted without regard to case, and leave out notiz.txt.
    QVERIFY(u.schreiben(ersteSaetze(2, Dialogprobe::satz), "Buch/kasse.slv"));
    QVERIFY(u.schreiben(ersteSaetze(1, Dialogprobe::satz), "Buch/ALT.SLV"));
    QVERIFY(u.schreiben(ersteSaetze(1, Dialogprobe::satz), "Buch/notiz.txt"));
    QVERIFY(u.startenMit(1));
    auto dialog = zeigen(u);
    auto *verzeichnisse = element<QListWidget>(*dialog, "Verzeichnis1");
    auto *dateien = element<QListWidget>(*dialog, "Datei1");

    // All lists start on the editor's working folder.
    QVERIFY(eintraege(*verzeichnisse).contains("Buch"));
    QCOMPARE(eintraege(*dateien), QStringList{"SELVAR.SLV"});

    QVERIFY(doppelklicken(*verzeichnisse, "Buch"));
    // The path from the root down, then the subfolders one step further in.
    const QStringList oben = QStringList{"/"} + u.ordner.path().split(u'/', Qt::SkipEmptyParts);
    // If the working folder were /tmp/abc, the list would read /, tmp, abc, Buch, Archiv. Siblings
    // of the folders on the path do not appear.
    QCOMPARE(eintraege(*verzeichnisse), oben + QStringList({"Buch", "Archiv"}));
    QCOMPARE(verzeichnisse->currentItem()->text(), QStringLiteral("Buch"));
    // This role holds how many steps in an entry stands, counted from 0 at the root. In the
    // example of /tmp/abc, Archiv is entry 4 and stands 4 steps in.
    QCOMPARE(verzeichnisse->item(oben.size() + 1)->data(Qt::UserRole + 1).toInt(), int(oben.size()) + 1);
    QCOMPARE(eintraege(*dateien), (QStringList{"ALT.SLV", "kasse.slv"}));

    // A single click only marks the file. Dateiname and the label must stay as they were, or a
    // stray click followed by OK would open another ledger.
    QTest::mouseClick(dateien->viewport(), Qt::LeftButton, {}, dateien->visualItemRect(dateien->item(1)).center());
    QCOMPARE(u.editor.global().Dateiname, StandardKassenbuch);
    QCOMPARE(bezeichnung2Text(*dialog), QString());

    QVERIFY(doppelklicken(*dateien, "kasse.slv"));
    const QString erwartet = u.ordner.path() + "/Buch/kasse.slv";
    QCOMPARE(u.editor.global().Dateiname, erwartet);
    QCOMPARE(bezeichnung2Text(*dialog), erwartet);

    // Back up to the working folder by its entry in the path. The file list changes with the
    // folder, but the file chosen before stays chosen.
    QVERIFY(doppelklicken(*verzeichnisse, oben.last()));
    QCOMPARE(eintraege(*dateien), QStringList{"SELVAR.SLV"});
    QCOMPARE(u.editor.global().Dateiname, erwartet);
}

// A keyboard user chooses a folder and a file with the arrow keys and Enter.
void OpenDialogTest::enterWieDoppelklick()
{
    Dialogprobe u;
    QVERIFY(QDir(u.ordner.path()).mkpath("Buch"));
    QVERIFY(u.schreiben(ersteSaetze(2, Dialogprobe::satz), "Buch/kasse.slv"));
    QVERIFY(u.startenMit(1));
    auto dialog = zeigen(u);
    auto *verzeichnisse = element<QListWidget>(*dialog, "Verzeichnis1");
    auto *dateien = element<QListWidget>(*dialog, "Datei1");

    verzeichnisse->setFocus();
    // The working folder is the current entry at first and its subfolder stands right below it, so
    // one step down reaches Buch.
    QTest::keyClick(verzeichnisse, Qt::Key_Down);
    QCOMPARE(verzeichnisse->currentItem()->text(), QStringLiteral("Buch"));
    QTest::keyClick(verzeichnisse, Qt::Key_Return);
    QCOMPARE(eintraege(*dateien), QStringList{"kasse.slv"});

    dateien->setFocus();
    // Sets the row outright, so this test does not depend on which entry the list marks by itself;
    // that is checked in ersteDateiMarkiert().
    dateien->setCurrentRow(0);
    QTest::keyClick(dateien, Qt::Key_Enter);
    QCOMPARE(u.editor.global().Dateiname, u.ordner.path() + "/Buch/kasse.slv");
    QCOMPARE(bezeichnung2Text(*dialog), u.ordner.path() + "/Buch/kasse.slv");
    // Enter in a list chooses an entry and must not at the same time act as OK and close the
    // dialog.
    QVERIFY(dialog->isVisible());
}

// The file list marks its first entry as the current one, so that Down goes
// to the second (what a screen reader hears of it is checked over AT-SPI);
// nothing is chosen by that.
void OpenDialogTest::ersteDateiMarkiert()
{
    Dialogprobe u;
    QVERIFY(QDir(u.ordner.path()).mkpath("Buch"));
    QVERIFY(u.schreiben(ersteSaetze(1, Dialogprobe::satz), "Buch/A.SLV"));
    QVERIFY(u.schreiben(ersteSaetze(2, Dialogprobe::satz), "Buch/B.SLV"));
    QVERIFY(u.startenMit(1));
    auto dialog = zeigen(u);
    auto *dateien = element<QListWidget>(*dialog, "Datei1");
    // The text of the entry that is both current and selected. If the two ever part, the result is
    // empty and the comparison fails.
    const auto markiert = [dateien] {
        const QListWidgetItem *eintrag = dateien->currentItem();
        return eintrag && eintrag->isSelected() ? eintrag->text() : QString();
    };
    QCOMPARE(markiert(), StandardKassenbuch);

    QVERIFY(doppelklicken(*element<QListWidget>(*dialog, "Verzeichnis1"), "Buch"));
    QCOMPARE(markiert(), u"A.SLV"_qs);
    // The mark moved to A.SLV with the change of folder, but the chosen name did not.
    QCOMPARE(u.editor.global().Dateiname, StandardKassenbuch);
    // Focus as by the Tab key. Since A.SLV is already current, the first Down must land on B.SLV
    // and not on the first entry.
    dateien->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dateien, Qt::Key_Down);
    QCOMPARE(markiert(), u"B.SLV"_qs);
    QTest::keyClick(dateien, Qt::Key_Return);
    QCOMPARE(u.editor.global().Dateiname, u.ordner.path() + "/Buch/B.SLV");
}

void OpenDialogTest::tastatur_data()
{
    QTest::addColumn<QString>("steuerelement");
    QTest::addColumn<int>("taste");
    QTest::addColumn<bool>("ok");
    QTest::newRow("Enter auf OK") << "Befehl1" << int(Qt::Key_Return) << true;
    QTest::newRow("Enter des Ziffernblocks auf OK") << "Befehl1" << int(Qt::Key_Enter) << true;
    QTest::newRow("Enter auf Abbrechen") << "Befehl2" << int(Qt::Key_Return) << false;
    // Escape is tried in a list, which must pass the key on to the dialog.
    QTest::newRow("Escape in der Dateiliste") << "Datei1" << int(Qt::Key_Escape) << false;
}

// Enter presses the button that has the focus; Escape is Abbrechen.
void OpenDialogTest::tastatur()
{
    QFETCH(QString, steuerelement);
    QFETCH(int, taste);
    QFETCH(bool, ok);
    Dialogprobe u;
    // Five records here against three in the ledger in use, so the position shown tells which of
    // the two is open: 5 / 5 after OK, 3 / 3 after Abbrechen.
    QVERIFY(u.schreiben(ersteSaetze(5, Dialogprobe::satz), "kasse.SLV"));
    QVERIFY(u.startenMit(3));
    auto dialog = zeigen(u);
    QVERIFY(doppelklicken(*element<QListWidget>(*dialog, "Datei1"), "kasse.SLV"));
    QWidget *ziel = element(*dialog, steuerelement.toLatin1());
    ziel->setFocus();
    QTest::keyClick(ziel, Qt::Key(taste));

    QVERIFY(!dialog->isVisible());
    QCOMPARE(u.auswertungGeleert, ok ? 1 : 0);
    QCOMPARE(u.editor.felder().CtlSatzNr, ok ? "5 / 5" : "3 / 3");
}

void OpenDialogTest::laufwerkWechsel()
{
    Dialogprobe u;
    QVERIFY(u.startenMit(0));
    auto dialog = zeigen(u);
    auto *laufwerke = element<QComboBox>(*dialog, "Laufwerk1");
    auto *verzeichnisse = element<QListWidget>(*dialog, "Verzeichnis1");
    const QStringList amAnfang = eintraege(*verzeichnisse);

    QVERIFY(laufwerke->findText("/") >= 0);
    // The drive shown at first is the mount point that the temporary folder lies on, which depends
    // on the machine and need not be the root.
    QCOMPARE(laufwerke->currentText(), QStorageInfo(u.ordner.path()).rootPath());

    // A drive that is not ready shows in the list; the other lists stay.
    laufwerke->addItem("/nicht/bereit");
    // An entry added by hand stands for a drive without a readable folder, as no real one can be
    // counted on.
    laufwerke->setCurrentText("/nicht/bereit");
    QCOMPARE(eintraege(*verzeichnisse), amAnfang);
    QCOMPARE(eintraege(*element<QListWidget>(*dialog, "Datei1")), QStringList{"SELVAR.SLV"});

    // Coming from the drive that is not ready, this is a real change of entry even where the
    // temporary folder itself lies on the root.
    laufwerke->setCurrentText("/");
    // The expected folders are read from the machine in the order the dialog has to use, by name
    // without regard to case. Hidden folders are left out.
    QStringList wurzelVerzeichnisse = QDir("/").entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                          QDir::Name | QDir::IgnoreCase);
    QCOMPARE(eintraege(*verzeichnisse), QStringList{"/"} + wurzelVerzeichnisse);
}

void OpenDialogTest::okOhneDoppelklickOeffnetDasKassenbuchNeu()
{
    Dialogprobe u;
    QVERIFY(u.startenMit(3));
    const QByteArray vorher = u.inhalt();
    // Edits to record 3 that have not been stored. OK reopens the same ledger and must drop them:
    // the income is 3 again and not 99.
    u.editor.felder().CtlEin = "99";
    u.editor.felder().CtlBeschreibung = "nicht gespeichert";

    auto dialog = zeigen(u);
    klicken(*dialog, "Befehl1");

    QVERIFY(!dialog->isVisible());
    QCOMPARE(u.auswertungGeleert, 1);
    QCOMPARE(u.editor.felder().TXT_Datei, StandardKassenbuch);
    QCOMPARE(u.editor.felder().CtlSatzNr, "3 / 3");
    QCOMPARE(u.editor.felder().CtlEin, "3");
    QCOMPARE(u.editor.felder().CtlBeschreibung, ohneFuellung(Dialogprobe::satz(3).Beschreibung));
    // The file is byte for byte the same, so the edits were dropped and not written on the way
    // out.
    QCOMPARE(u.inhalt(), vorher);
    QVERIFY(u.meldungen.gezeigt.isEmpty());
}

void OpenDialogTest::okMitLeeremDateinamen()
{
    Dialogprobe u;
    // A second ledger in a subfolder lets the editor leave SELVAR.SLV, which can then be deleted.
    QVERIFY(QDir(u.ordner.path()).mkdir("Buch"));
    QVERIFY(u.schreiben(ersteSaetze(2, Dialogprobe::satz), "Buch/kasse.SLV"));
    QVERIFY(u.startenMit(0));
    // A relative name, which is found from the working folder and shown by the editor just as it
    // was given.
    u.editor.global().Dateiname = "Buch/kasse.SLV";
    // The dialog is a temporary here: it lives until the click has been handled and is gone at the
    // end of the statement.
    klicken(*zeigen(u), "Befehl1");
    QCOMPARE(u.editor.felder().TXT_Datei, "Buch/kasse.SLV");
    // With the standard ledger deleted, finding it again at the end proves that OK created it
    // anew.
    QVERIFY(QFile::remove(u.pfad()));

    // An empty Dateiname makes OK fall back on the standard ledger, which is new and therefore
    // stands at 1 / 0.
    u.editor.global().Dateiname.clear();
    klicken(*zeigen(u), "Befehl1");

    QCOMPARE(u.editor.global().Dateiname, StandardKassenbuch);
    QCOMPARE(u.editor.felder().TXT_Datei, StandardKassenbuch);
    QCOMPARE(u.editor.felder().CtlSatzNr, "1 / 0");
    QVERIFY(QFile::exists(u.pfad()));
}

void OpenDialogTest::oeffnetGewaehltesKassenbuch_data()
{
    QTest::addColumn<QByteArray>("vorhanden"); // bytes before the records
    QTest::addColumn<int>("saetze");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("datum");
    QTest::addColumn<QString>("ein");
    QTest::addColumn<QString>("beschreibung");
    const QString leer;
    // A file of no bytes and one of a single space both count as a ledger without records. The
    // editor then offers record 1 with today's fixed date and amounts of 0.00.
    QTest::newRow("leere Datei") << QByteArray() << 0 << "1 / 0"
                                 << "05.03.2024"
                                 << "0.00" << leer;
    QTest::newRow("ein Leerzeichen") << QByteArray(" ") << 0 << "1 / 0"
                                     << "05.03.2024"
                                     << "0.00" << leer;
    // A ledger with records opens on its last one. Record 12 is dated 12 January and holds the
    // income 12, so date, amount and position all point to the same record.
    QTest::newRow("12 Sätze") << QByteArray() << 12 << "12 / 12"
                              << "12.01.2024"
                              << "12" << ohneFuellung(Dialogprobe::satz(12).Beschreibung);
}

void OpenDialogTest::oeffnetGewaehltesKassenbuch()
{
    QFETCH(QByteArray, vorhanden);
    QFETCH(int, saetze);
    QFETCH(QString, position);
    QFETCH(QString, datum);
    QFETCH(QString, ein);
    QFETCH(QString, beschreibung);

    Dialogprobe u;
    QVERIFY(u.schreiben(ersteSaetze(saetze, Dialogprobe::satz), "kasse.SLV"));
    // The row with raw bytes has no records, so nothing worth keeping is lost by this second
    // write.
    if (!vorhanden.isEmpty())
        QVERIFY(u.schreibenRoh(vorhanden, "kasse.SLV"));
    QVERIFY(u.startenMit(3));
    // Text left over from the old ledger, which must not show up in the one opened.
    u.editor.felder().CtlBeschreibung = "nicht gespeichert";

    auto dialog = zeigen(u);
    QVERIFY(doppelklicken(*element<QListWidget>(*dialog, "Datei1"), "kasse.SLV"));
    klicken(*dialog, "Befehl1");

    const EditorFelder &felder = u.editor.felder();
    // A file chosen in the list is known by its full path, unlike the standard ledger with its
    // bare name.
    QCOMPARE(felder.TXT_Datei, u.ordner.path() + "/kasse.SLV");
    QCOMPARE(felder.CtlSatzNr, position);
    QCOMPARE(felder.CtlDatum, datum);
    QCOMPARE(felder.CtlEin, ein);
    QCOMPARE(felder.CtlAus, "0.00");
    QCOMPARE(felder.CtlBeschreibung, beschreibung);
    QCOMPARE(u.editor.global().Anzahl, saetze);
    QCOMPARE(u.auswertungGeleert, 1);
    // The ledger left behind still has its three records: the change neither added one nor cut the
    // file short.
    QCOMPARE(u.inhalt().size(), 3 * SatzLaenge);
}

void OpenDialogTest::nichtZuOeffnen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("grund");
    QTest::newRow("Verzeichnis") << "ordner.SLV"
                                 << "es ist ein Verzeichnis";
    QTest::newRow("Pfad durch eine Datei") << "datei.SLV/kasse.SLV"
                                           << "ein Teil des Pfades ist kein Verzeichnis";
    QTest::newRow("ohne Schreibrecht") << "gesperrt.SLV"
                                       << "Zugriff verweigert";
    // The file has 32768 records, one more than the 32767 with which a ledger still opens in
    // plusUeberDemRollbereichDesVorigenKassenbuchs().
    QTest::newRow("zu viele Sätze") << "riesig.SLV"
                                    << "zu viele Datensätze";
}

void OpenDialogTest::nichtZuOeffnen()
{
    QFETCH(QString, name);
    QFETCH(QString, grund);
    // Root is not held back by file permissions, so under that user the refusal this row waits for
    // would not come.
    if (name == "gesperrt.SLV" && geteuid() == 0)
        QSKIP("root may write any file");

    Dialogprobe u;
    QVERIFY(QDir(u.ordner.path()).mkdir("ordner.SLV"));
    // An ordinary file, which one row uses as if it were a folder in the middle of a path.
    QVERIFY(u.schreiben(ersteSaetze(1, Dialogprobe::satz), "datei.SLV"));
    QVERIFY(u.schreiben(ersteSaetze(1, Dialogprobe::satz), "gesperrt.SLV"));
    // Reading stays allowed and writing does not, so the refusal shows that a ledger is opened for
    // writing as well.
    QVERIFY(QFile::setPermissions(u.pfad("gesperrt.SLV"), QFile::ReadOwner));
    QVERIFY(u.schreibenLeer(32768, "riesig.SLV"));
    QVERIFY(u.startenMit(3));
    u.editor.felder().CtlBeschreibung = "nicht gespeichert";
    // The name is set directly, since a path that leads through a file cannot be picked from the
    // lists.
    u.editor.global().Dateiname = name;

    auto dialog = zeigen(u);
    klicken(*dialog, "Befehl1");

    QVERIFY(!dialog->isVisible());
    // One warning for the failure and no further message for going back to the old ledger.
    QCOMPARE(u.meldungen.gezeigt.size(), 1);
    const Meldung &warnung = u.meldungen.gezeigt.first();
    QCOMPARE(warnung.symbol, Meldung::Symbol::Warnung);
    QVERIFY2(warnung.text.contains("„" + name + "“"), qPrintable(warnung.text));
    QVERIFY2(warnung.text.contains(grund), qPrintable(warnung.text));

    // The ledger in use is open again, as after an OK on it.
    QCOMPARE(u.editor.global().Dateiname, StandardKassenbuch);
    QCOMPARE(u.editor.felder().TXT_Datei, StandardKassenbuch);
    // Going back reads the last record from the disk again, so the unsaved text is gone, as the
    // next comparison shows.
    QCOMPARE(u.editor.felder().CtlSatzNr, "3 / 3");
    QCOMPARE(u.editor.felder().CtlBeschreibung, ohneFuellung(Dialogprobe::satz(3).Beschreibung));
    QVERIFY(u.editor.dateien().istOffen(u.editor.global().DateiNr));
    // Writes record 3 over itself to prove that the reopened ledger can be written. The size stays
    // at three records because nothing is appended.
    u.editor.SatzSchreiben(3);
    QCOMPARE(u.inhalt().size(), 3 * SatzLaenge);
}

void OpenDialogTest::abbrechenNachDoppelklick()
{
    Dialogprobe u;
    QVERIFY(u.schreiben(ersteSaetze(5, Dialogprobe::satz), "kasse.SLV"));
    QVERIFY(u.startenMit(3));
    u.editor.felder().CtlBeschreibung = "nicht gespeichert";
    // Copies and not references, so that they keep the state from before the dialog.
    const EditorFelder felderVorher = u.editor.felder();
    const Global globalVorher = u.editor.global();

    auto dialog = zeigen(u);
    QVERIFY(doppelklicken(*element<QListWidget>(*dialog, "Datei1"), "kasse.SLV"));
    klicken(*dialog, "Befehl2");

    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    const QString gewaehlt = u.ordner.path() + "/kasse.SLV";
    // Abbrechen does not undo the choice: Dateiname keeps the chosen path while the editor's
    // fields, file number and buffer stay with the old ledger.
    QCOMPARE(u.editor.global().Dateiname, gewaehlt);
    QCOMPARE(u.editor.felder().CtlBeschreibung, felderVorher.CtlBeschreibung);
    QCOMPARE(u.editor.felder().CtlSatzNr, felderVorher.CtlSatzNr);
    QCOMPARE(u.editor.felder().TXT_Datei, StandardKassenbuch);
    QCOMPARE(u.editor.global().DateiNr, globalVorher.DateiNr);
    QCOMPARE(u.editor.global().Puffer, globalVorher.Puffer);
    QCOMPARE(u.auswertungGeleert, 0);

    // The next showing starts afresh, yet its OK opens the file picked before.
    auto naechster = zeigen(u);
    // The label is empty again although Dateiname still holds a path, so the label does not tell
    // what OK is going to open.
    QCOMPARE(bezeichnung2Text(*naechster), QString());
    klicken(*naechster, "Befehl1");
    QCOMPARE(u.editor.felder().TXT_Datei, gewaehlt);
    QCOMPARE(u.editor.felder().CtlSatzNr, "5 / 5");
}

// The dialog leaves the scroll bar alone, so after a ledger of 32 767
// records its maximum cannot grow by one: "+" on the last record of the
// ledger opened then fails before it changes anything, and the next move
// stores that record where it belongs.
void OpenDialogTest::plusUeberDemRollbereichDesVorigenKassenbuchs()
{
    Dialogprobe u;
    // 32767 is the largest value of a signed 16-bit number. Starting on a ledger of that many
    // records brings the scroll bar's maximum up to it.
    QVERIFY(u.schreibenLeer(32767));
    u.editor.start();
    QCOMPARE(u.editor.felder().CtlRoll.maximum, 32767);
    QVERIFY(u.schreiben(ersteSaetze(5, Dialogprobe::satz), "kasse.SLV"));
    auto dialog = zeigen(u);
    QVERIFY(doppelklicken(*element<QListWidget>(*dialog, "Datei1"), "kasse.SLV"));
    klicken(*dialog, "Befehl1");
    // The editor is now on a ledger of five records, while the scroll bar keeps the maximum of the
    // one before.
    QCOMPARE(u.editor.felder().CtlSatzNr, "5 / 5");

    // An unsaved change to record 5, by which the test can see when the record is stored.
    u.editor.felder().CtlEin = "7";
    const EditorFelder felder = u.editor.felder();
    const QByteArray datei = u.inhalt("kasse.SLV");
    // A new record would need a maximum of 32768. The exception has to come before the record
    // number, the count, the fields or the file change, and the comparisons below check each of
    // these against the copies taken above.
    QVERIFY_THROWS_EXCEPTION(UeberlaufFehler, u.editor.plus());
    QCOMPARE(u.editor.global().Satz, 5);
    QCOMPARE(u.editor.global().Anzahl, 5);
    QCOMPARE(u.editor.felder().CtlDatum, felder.CtlDatum);
    QCOMPARE(u.editor.felder().CtlEin, felder.CtlEin);
    QCOMPARE(u.editor.felder().CtlBeschreibung, felder.CtlBeschreibung);
    QCOMPARE(u.editor.felder().CtlSatzNr, felder.CtlSatzNr);
    QVERIFY(u.editor.felder().CtlRoll == felder.CtlRoll);
    QCOMPARE(u.inhalt("kasse.SLV"), datei);

    // Moving back stores record 5 first and then shows record 4. The size of five records shows
    // that it was written in its own place and not behind the end.
    u.editor.minus();
    QCOMPARE(u.editor.felder().CtlSatzNr, "4 / 5");
    QCOMPARE(u.inhalt("kasse.SLV").size(), 5 * SatzLaenge);
    // Amounts are held in ten-thousandths, so the 7 typed is compared as 7 times ProEinheit.
    QCOMPARE(u.gespeichert(5, "kasse.SLV").Betrag, Geld::ausZehntausendsteln(7 * Geld::ProEinheit));
}

void OpenDialogTest::aufbau()
{
    Dialogprobe u;
    QVERIFY(u.startenMit(0));
    auto dialog = zeigen(u);

    QCOMPARE(dialog->windowTitle(), "Datei öffnen...");
    QCOMPARE(dialog->size(), QSize(309, 207));
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));

    // Tab order from the drive list, which has the focus first.
    QWidget *erstes = element(*dialog, "Laufwerk1");
    QCOMPARE(dialog->focusWidget(), erstes);
    // The walk starts at the drive list and goes once round the focus chain, so the list also
    // shows that no other named control takes Tab.
    QCOMPARE(tabReihenfolge(erstes), (QStringList{"Laufwerk1", "Verzeichnis1", "Datei1", "Befehl1", "Befehl2"}));

    for (const char *befehl : {"Befehl1", "Befehl2"}) {
        // No button is the default, so Enter in one of the lists is left to the list, where it
        // chooses the entry.
        QVERIFY(!element<QPushButton>(*dialog, befehl)->isDefault());
        QVERIFY(!element<QPushButton>(*dialog, befehl)->autoDefault());
    }
    // One caption is bold, while the label with the path and the file list must not take over that
    // font.
    QVERIFY(element(*dialog, "Bezeichnung1")->font().bold());
    QVERIFY(!element(*dialog, "Bezeichnung2")->font().bold());
    QVERIFY(!element(*dialog, "Datei1")->font().bold());
}

// Supplies main() with the application object that widgets need. The moc code included next must
// come after the class it belongs to.
QTEST_MAIN(OpenDialogTest)
#include "open_dialog_test.moc"
