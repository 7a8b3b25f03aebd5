/*
 * Types names into the dialog that creates a ledger file, leaves it by its buttons or by keys, and
 * checks the folder on the disk and the editor's state afterwards. A test starts the editor on its
 * standard ledger first and then shows the dialog. What is typed goes straight into the editor's
 * global Dateiname; OK creates the file of that name, while Abbrechen leaves the folder as it was.
 * The ledger in use stays open throughout, and the new file is opened by a later OK in the open
 * dialog, which takes its name from the same Dateiname.
 */
#include "dialog_gestures.h"
#include "tests/support/window_fixture.h"
#include "ui/new_dialog.h"
#include "ui/open_dialog.h"

#include <QLineEdit>
#include <QtTest>
#include <memory>

using namespace selvar;

namespace {

// Callers declare u before the dialog, so the dialog is destroyed first, while the editor and the
// messages handed to it still exist.
std::unique_ptr<Anlegen> zeigen(Dialogprobe &u)
{
    auto dialog = std::make_unique<Anlegen>(u.editor, u.meldungen);
    dialog->show();
    return dialog;
}

// The user replaces the whole name by typing.
void tippen(QDialog &dialog, const QString &name)
{
    auto *text1 = element<QLineEdit>(dialog, "Text1");
    text1->selectAll();
    // keyClicks with an empty text presses no key and would leave the old name standing, so the
    // selected name is deleted with Backspace instead.
    if (name.isEmpty())
        QTest::keyClick(text1, Qt::Key_Backspace);
    else
        QTest::keyClicks(text1, name);
}

// Everything in the dialog's working folder.
QStringList eintraegeImOrdner(const Dialogprobe &u)
{
    // Hidden entries count too, so that a leftover of any ordinary kind shows when the lists
    // before and after are compared.
    return QDir(u.ordner.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

// Each test works on a Dialogprobe of its own, so the files one test creates are not there for the
// next.
class NewDialogTest : public QObject {
    Q_OBJECT
private slots:
    void dateinameFolgtDemText();
    void ok_data();
    void ok();
    void okOhneDatei_data();
    void okOhneDatei();
    void nameOhneEndungWirdUeberDateinameGeoeffnet();
    void tastatur_data();
    void tastatur();
    void aufbau();
};

void NewDialogTest::dateinameFolgtDemText()
{
    Dialogprobe u;
    QVERIFY(u.startenMit(1));
    // A name other than the standard one, so that the reset on showing the dialog can be seen.
    u.editor.global().Dateiname = "anders.SLV";

    auto dialog = zeigen(u);
    QCOMPARE(element<QLineEdit>(*dialog, "Text1")->text(), StandardKassenbuch);
    QCOMPARE(u.editor.global().Dateiname, StandardKassenbuch);

    // Blanks at either end are part of the name and are not trimmed. The second typing selects
    // nothing and so adds to the first: " kas" and "se " make " kasse ".
    tippen(*dialog, " kas");
    QCOMPARE(u.editor.global().Dateiname, " kas");
    QTest::keyClicks(element(*dialog, "Text1"), "se ");
    QCOMPARE(u.editor.global().Dateiname, " kasse ");

    const QStringList vorher = eintraegeImOrdner(u);
    klicken(*dialog, "Befehl2");
    QVERIFY(!dialog->isVisible());
    // Abbrechen does not put the earlier name back; Dateiname keeps what was typed last.
    QCOMPARE(u.editor.global().Dateiname, " kasse ");
    QCOMPARE(eintraegeImOrdner(u), vorher);
}

void NewDialogTest::ok_data()
{
    QTest::addColumn<int>("offeneSaetze"); // records of the ledger in use, SELVAR.SLV
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("vorhanden");
    QTest::addColumn<QByteArray>("vorher");
    QTest::addColumn<QByteArray>("nachher");

    // The bytes of a ledger of two records, expected to come through OK unchanged.
    const QByteArray kassenbuch = kassenbuchBytes(ersteSaetze(2, Dialogprobe::satz));
    // A missing file is created holding one single space, and an existing file of length zero gets
    // the same space.
    QTest::newRow("fehlende Datei") << 2 << "neu.SLV" << false << QByteArray() << QByteArray(" ");
    QTest::newRow("leere Datei") << 2 << "leer.SLV" << true << QByteArray() << QByteArray(" ");
    QTest::newRow("vorhandenes Kassenbuch") << 2 << "alt.SLV" << true << kassenbuch << kassenbuch;
    // One byte is the shortest content there can be. It must survive, so a file is filled only
    // when it is empty, not when it is merely too short for a record.
    QTest::newRow("ein Byte") << 2 << "x.SLV" << true << QByteArray("x") << QByteArray("x");
    // The file to be created is the very one the editor has open. It still gets its space, and the
    // editor's handle must stay open.
    QTest::newRow("das leere Kassenbuch in Gebrauch")
        << 0 << StandardKassenbuch << true << QByteArray() << QByteArray(" ");
}

void NewDialogTest::ok()
{
    QFETCH(int, offeneSaetze);
    QFETCH(QString, name);
    QFETCH(bool, vorhanden);
    QFETCH(QByteArray, vorher);
    QFETCH(QByteArray, nachher);

    Dialogprobe u;
    QVERIFY(u.startenMit(offeneSaetze));
    // The standard ledger is already there through startenMit(), so only another file is laid out
    // by hand.
    if (vorhanden && name != StandardKassenbuch)
        QVERIFY(u.schreibenRoh(vorher, name));
    // Unsaved text in the editor, which has to be there still after OK.
    u.editor.felder().CtlBeschreibung = "in Arbeit";
    const EditorFelder felderVorher = u.editor.felder();
    const Global globalVorher = u.editor.global();
    // The next free file number, noted before the dialog opens its file. If the dialog left that
    // file open, the number would differ afterwards.
    const std::int16_t freiVorher = u.editor.dateien().freieNummer();

    auto dialog = zeigen(u);
    tippen(*dialog, name);
    klicken(*dialog, "Befehl1");

    QVERIFY(!dialog->isVisible());
    QCOMPARE(u.inhalt(name), nachher);
    QVERIFY(u.meldungen.gezeigt.isEmpty());
    QCOMPARE(u.editor.global().Dateiname, name);

    // The main window goes on with its ledger; the dialog's own handle is closed.
    QCOMPARE(u.editor.dateien().freieNummer(), freiVorher);
    QCOMPARE(u.editor.global().DateiNr, globalVorher.DateiNr);
    QVERIFY(u.editor.dateien().istOffen(u.editor.global().DateiNr));
    QCOMPARE(u.editor.global().Anzahl, globalVorher.Anzahl);
    QCOMPARE(u.editor.felder().CtlBeschreibung, felderVorher.CtlBeschreibung);
    // The main window still names the old ledger, although Dateiname already holds the new name.
    QCOMPARE(u.editor.felder().TXT_Datei, StandardKassenbuch);
}

void NewDialogTest::okOhneDatei_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("leerer Name") << ""
                                 << "kein Dateiname";
    // The expected text is the beginning of the reason; the test looks for it inside the message
    // and leaves the rest of the wording open.
    QTest::newRow("fehlendes Verzeichnis") << "fehlt/neu.SLV"
                                           << "„fehlt/neu.SLV“ kann nicht angelegt werden: Datei oder Verzeichnis";
}

void NewDialogTest::okOhneDatei()
{
    QFETCH(QString, name);
    QFETCH(QString, text);

    Dialogprobe u;
    QVERIFY(u.startenMit(2));
    // Noted before OK, so that a half-finished attempt that left a file or folder behind would be
    // noticed.
    const QStringList vorher = eintraegeImOrdner(u);
    const std::int16_t freiVorher = u.editor.dateien().freieNummer();

    auto dialog = zeigen(u);
    tippen(*dialog, name);
    klicken(*dialog, "Befehl1");

    // The dialog closes after a failure as well, and the one warning is all the user gets.
    QVERIFY(!dialog->isVisible());
    QCOMPARE(eintraegeImOrdner(u), vorher);
    QCOMPARE(u.meldungen.gezeigt.size(), 1);
    QCOMPARE(u.meldungen.gezeigt.first().symbol, Meldung::Symbol::Warnung);
    QVERIFY2(u.meldungen.gezeigt.first().text.contains(text), qPrintable(u.meldungen.gezeigt.first().text));
    // The failed attempt must give its file number back and leave the ledger in use open.
    QCOMPARE(u.editor.dateien().freieNummer(), freiVorher);
    QVERIFY(u.editor.dateien().istOffen(u.editor.global().DateiNr));
}

void NewDialogTest::nameOhneEndungWirdUeberDateinameGeoeffnet()
{
    Dialogprobe u;
    QVERIFY(u.startenMit(2));

    auto anlegen = zeigen(u);
    tippen(*anlegen, "kasse.dat");
    klicken(*anlegen, "Befehl1");
    QCOMPARE(u.inhalt("kasse.dat"), QByteArray(" "));
    // Creating the file has not moved the editor, which still stands on record 2 of its own
    // ledger.
    QCOMPARE(u.editor.felder().CtlSatzNr, "2 / 2");

    DateiLaden oeffnen(u.editor, u.meldungen, [] {});
    oeffnen.show();
    // The file list leaves out a name with the ending .dat, so the file cannot be picked there. OK
    // without a choice reaches it nevertheless, because Dateiname still holds the name typed in
    // the other dialog.
    QVERIFY(!eintraege(*element<QListWidget>(oeffnen, "Datei1")).contains("kasse.dat"));
    klicken(oeffnen, "Befehl1");

    QCOMPARE(u.editor.felder().TXT_Datei, "kasse.dat");
    // The single space does not count as a record: the editor stands on a new record 1 of a ledger
    // of 0.
    QCOMPARE(u.editor.felder().CtlSatzNr, "1 / 0");
    QCOMPARE(u.editor.global().Anzahl, 0);
}

void NewDialogTest::tastatur_data()
{
    QTest::addColumn<QString>("steuerelement");
    // Key and modifiers travel through the table as int and are turned back into Qt's types at the
    // key press.
    QTest::addColumn<int>("taste");
    QTest::addColumn<int>("modifikatoren");
    QTest::addColumn<bool>("ok");
    QTest::newRow("Enter im Namen") << "Text1" << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
    // The Enter key of the number pad has its own key code and modifier, so it needs its own row.
    QTest::newRow("Enter des Ziffernblocks im Namen")
        << "Text1" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
    QTest::newRow("Escape im Namen") << "Text1" << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
    QTest::newRow("Enter auf OK") << "Befehl1" << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
    QTest::newRow("Enter auf Abbrechen") << "Befehl2" << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
    QTest::newRow("Escape auf OK") << "Befehl1" << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
}

// Enter in the name is OK, Escape is Abbrechen, and Enter presses the
// button that has the focus.
void NewDialogTest::tastatur()
{
    QFETCH(QString, steuerelement);
    QFETCH(int, taste);
    QFETCH(int, modifikatoren);
    QFETCH(bool, ok);
    Dialogprobe u;
    QVERIFY(u.startenMit(2));
    auto dialog = zeigen(u);
    // The name is typed before the focus moves, so a file would be created for each control if the
    // key meant OK.
    tippen(*dialog, "neu.SLV");
    QWidget *ziel = element(*dialog, steuerelement.toLatin1());
    ziel->setFocus();
    QTest::keyClick(ziel, Qt::Key(taste), Qt::KeyboardModifiers(modifikatoren));

    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(ok ? QDialog::Accepted : QDialog::Rejected));
    // The file tells the two ways apart on the disk: it exists after OK and is missing after
    // Abbrechen.
    QCOMPARE(QFile::exists(u.pfad("neu.SLV")), ok);
}

void NewDialogTest::aufbau()
{
    Dialogprobe u;
    QVERIFY(u.startenMit(0));
    auto dialog = zeigen(u);

    QCOMPARE(dialog->windowTitle(), "Lw:\\Pfad\\Dateiname der anzulegenden Datei");
    QCOMPARE(dialog->size(), QSize(354, 63));
    // Equal limits fix the size of the window.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));

    QWidget *text1 = element(*dialog, "Text1");
    QCOMPARE(dialog->focusWidget(), text1);
    QCOMPARE(tabReihenfolge(text1), (QStringList{"Text1", "Befehl1", "Befehl2"}));
    // Without autoDefault a button does not become the default merely by taking the focus. What
    // Enter does on each control is checked in tastatur().
    for (const char *befehl : {"Befehl1", "Befehl2"})
        QVERIFY(!element<QPushButton>(*dialog, befehl)->autoDefault());
    QVERIFY(!text1->font().bold());
}

// Supplies main() with the application object that widgets need; the moc code of the class above
// has to follow in this same source file.
QTEST_MAIN(NewDialogTest)
#include "new_dialog_test.moc"
