// The close dialog on Qt's offscreen platform: its controls, names and
// order, the balance and the difference as the user chooses and types, the
// count by notes and coins, and its buttons and keys, which run the editor's
// close or leave.

#include "dialog_gestures.h"
#include "tests/support/window_fixture.h"
#include "ui/close_dialog.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>
#include <memory>

using namespace selvar;

namespace {

// Records 1 to 4 of January, the balance on 5 March 10.
std::unique_ptr<Abschlussdialog> zeigen(Dialogprobe &u)
{
    // The editor begins the close first, and what it returns goes into the dialog's constructor. A
    // test must therefore have its settings file written and the editor started before it calls
    // this.
    auto dialog = std::make_unique<Abschlussdialog>(u.editor, u.meldungen, u.editor.abschlussBeginnen());
    dialog->show();
    return dialog;
}

// The text a label shows at this moment. A wrong name ends the whole run through qFatal in
// element(), so callers need no null check.
QString text(QDialog &dialog, const char *name)
{
    return element<QLabel>(dialog, name)->text();
}

// The last close as the log on the disk holds it, as ‹day balance count›.
QString abschluss(const Dialogprobe &u)
{
    // A second Dateien object reads the file independently of the editor, so the result is what
    // was really written and not what the editor remembers. It opens for reading only and cannot
    // alter the ledger under test.
    Dateien leser(posixDateiSystem(), u.ordner.path());
    leser.oeffnen(u.pfad(), 1, SatzLaenge, Zugang::NurLesen);
    const std::optional<Tagesabschluss> &a = leser.abschluesse(1).letzter;
    // Without a close the result is an empty string, which the tests compare with QString() or "".
    // Qt treats a null and an empty QString as equal.
    if (!a)
        return {};
    // A close without a count ends in "-", so it differs from a count of zero: a balance of 10 not
    // counted reads "05.03.2024 10 -", and one counted as 10 reads "05.03.2024 10 10".
    return HeuteText(a->tag) + u' ' + zahlTextGetrimmt(a->bestand) + u' '
         + (a->gezaehlt ? zahlTextGetrimmt(*a->gezaehlt) : QStringLiteral("-"));
}

} // namespace

// Qt Test runs the private slots and feeds each one the rows of the slot of the same name with
// _data, where there is one. Each test builds its own Dialogprobe, so no ledger, message or
// setting passes from one to the next.
class CloseDialogTest : public QObject {
    Q_OBJECT
private slots:
    void aufbau_data();
    void aufbau();
    void betraegeBeimTippen();
    void zaehlhilfe();
    void abschliessen_data();
    void abschliessen();
    void abgewiesenBleibtOffen();
    void verlassen_data();
    void verlassen();
};

void CloseDialogTest::aufbau_data()
{
    // Decides whether the settings file is written. The hint is the one text on the dialog that
    // the rows expect to differ.
    QTest::addColumn<bool>("kassenbuch");
    QTest::addColumn<QString>("hinweis");
    QTest::newRow("income and expense record")
        << false << "Leer lassen, wenn die Kasse nicht gezählt wird; eine Zählung macht die Datei zum Kassenbuch.";
    QTest::newRow("cash book") << true << "Die Datei ist ein Kassenbuch: Der gezählte Bestand ist anzugeben.";
}

void CloseDialogTest::aufbau()
{
    QFETCH(bool, kassenbuch);
    QFETCH(QString, hinweis);
    Dialogprobe u;
    // The settings file is named after the ledger with ".einstellungen" added. It has to be there
    // before the editor starts and begins the close.
    if (kassenbuch)
        QVERIFY(dateiSchreiben(u.pfad() + u".einstellungen"_qs, "Kassenbuch = ja\n"));
    QVERIFY(u.startenMit(4));
    auto dialog = zeigen(u);

    QCOMPARE(dialog->windowTitle(), "Abschluss");
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
    auto *tag = element<QDateEdit>(*dialog, "Tag");
    QCOMPARE(tag->date(), festerTag());
    // The fixed day of the tests stands for today, so the result does not depend on the clock of
    // the machine.
    QCOMPARE(tag->maximumDate(), festerTag());
    QCOMPARE(tag->minimumDate(), FruehesterAbschlusstag);
    QCOMPARE(tag->displayFormat(), "dd.MM.yyyy");
    // Records 1 to 4 hold 1 + 2 + 3 + 4 = 10. The space before the euro sign is a no-break space,
    // and an ordinary one would fail the comparison.
    QCOMPARE(text(*dialog, "Sollbestand"), "10,00\u00A0€");
    QCOMPARE(element(*dialog, "Sollbestand")->accessibleName(), "Sollbestand: 10,00\u00A0€");
    // The count starts empty and not as 0,00, because an empty field means that nothing was
    // counted. For the same reason there is no difference yet.
    QCOMPARE(element<QLineEdit>(*dialog, "Gezaehlt")->text(), QString());
    QCOMPARE(text(*dialog, "Differenz"), QString());
    QCOMPARE(text(*dialog, "Hinweis"), hinweis);

    // The count goes first; Tab from there leads to "Abschließen", which
    // Enter presses.
    QWidget *gezaehlt = element(*dialog, "Gezaehlt");
    QCOMPARE(dialog->focusWidget(), gezaehlt);
    // The expected order is built in a loop over StueckelungsAnzahl. The walk starts at the day
    // and goes once round the focus chain, so it proves the order but not where the focus begins,
    // which is checked separately above.
    QStringList reihenfolge{"Tag"};
    for (int i = 1; i <= StueckelungsAnzahl; ++i)
        reihenfolge << QStringLiteral("Stueck%1").arg(i);
    reihenfolge << "Gezaehlt"
                << "Befehl1"
                << "Befehl2";
    QCOMPARE(tabReihenfolge(tag), reihenfolge);
    QCOMPARE(element<QPushButton>(*dialog, "Befehl1")->text(), "Abschließen");
    QCOMPARE(element<QPushButton>(*dialog, "Befehl2")->text(), "Abbrechen");
    // Being the default button is what lets Enter in the count field press it; abschliessen()
    // relies on this.
    QVERIFY(element<QPushButton>(*dialog, "Befehl1")->isDefault());

    // What a screen reader calls the fields.
    QCOMPARE(tag->accessibleName(), "Tag");
    QCOMPARE(gezaehlt->accessibleName(), "Gezählter Bestand");
    // The pieces are numbered from the largest value down: 1 is the 500 € note, 6 the 10 € note, 8
    // the 2 € coin and 15 the 1 cent coin. The spoken name has to change from notes to coins along
    // the way.
    QCOMPARE(element(*dialog, "Stueck1")->accessibleName(), "Anzahl der Scheine zu 500 €");
    QCOMPARE(element(*dialog, "Stueck8")->accessibleName(), "Anzahl der Münzen zu 2 €");
    QCOMPARE(element(*dialog, "Stueck15")->accessibleName(), "Anzahl der Münzen zu 1 Cent");
    QCOMPARE(element<QLabel>(*dialog, "Bezeichnung3")->buddy(), gezaehlt);
    QVERIFY(element(*dialog, "Bezeichnung3")->font().bold());
    // The caption is bold, but its font must not spread to the field it labels.
    QVERIFY(!gezaehlt->font().bold());
}

// The balance follows the day chosen, the difference what is typed.
void CloseDialogTest::betraegeBeimTippen()
{
    Dialogprobe u;
    QVERIFY(u.startenMit(4));
    auto dialog = zeigen(u);
    auto *gezaehlt = element<QLineEdit>(*dialog, "Gezaehlt");
    // The keys add up in the field, which reads in turn 1 / 12 / 12, / 12,5 / 12,5x. Against the
    // balance of 10 that gives -9, +2, no amount, +2,50 and again no amount. A comma without
    // digits after it is not yet an amount.
    for (const auto &[getippt, differenz] : {std::pair{"1", "-9,00\u00A0€"},
                                             {"2", "+2,00\u00A0€"},
                                             {",", "kein Betrag"},
                                             {"5", "+2,50\u00A0€"},
                                             {"x", "kein Betrag"}}) {
        QTest::keyClicks(gezaehlt, QString::fromUtf8(getippt));
        QCOMPARE(text(*dialog, "Differenz"), QString::fromUtf8(differenz));
    }
    QCOMPARE(element(*dialog, "Differenz")->accessibleName(), "Differenz: kein Betrag");

    auto *tag = element<QDateEdit>(*dialog, "Tag");
    // Up to 2 January there are records 1 and 2, so the balance is 1 + 2 = 3. It follows the day
    // even while the count still holds the unreadable 12,5x.
    tag->setDate(QDate(2024, 1, 2));
    QCOMPARE(text(*dialog, "Sollbestand"), "3,00\u00A0€");
    // Backspace takes away the x and leaves 12,5. The difference is now measured against the new
    // day's balance: 12,50 - 3,00 = 9,50.
    QTest::keyClick(gezaehlt, Qt::Key_Backspace);
    QCOMPARE(text(*dialog, "Differenz"), "+9,50\u00A0€");
    // No later day than today.
    tag->setDate(festerTag().addDays(1));
    QCOMPARE(tag->date(), festerTag());
}

// The count by notes and coins fills the field, which can still be typed over.
void CloseDialogTest::zaehlhilfe()
{
    Dialogprobe u;
    QVERIFY(u.startenMit(4));
    auto dialog = zeigen(u);
    auto *gezaehlt = element<QLineEdit>(*dialog, "Gezaehlt");
    auto *zehner = element<QSpinBox>(*dialog, "Stueck6"); // 10 €
    auto *cent = element<QSpinBox>(*dialog, "Stueck14");  // 2 Cent
    zehner->setFocus();
    // The arrow key adds one 10 € note, so the sum is 10,00 and equals the balance. A difference
    // of zero carries no sign.
    QTest::keyClick(zehner, Qt::Key_Up);
    QCOMPARE(gezaehlt->text(), "10,00");
    QCOMPARE(text(*dialog, "Differenz"), "0,00\u00A0€");
    // Pieces are counted in digits: a comma does not stand between them.
    cent->selectAll();
    // The old number is selected first so that typing replaces it. The comma is refused and leaves
    // 12 coins of 2 cents, 0,24 in all, on top of the 10 € note.
    QTest::keyClicks(cent, "1,2");
    QCOMPARE(cent->text(), "12");
    QCOMPARE(gezaehlt->text(), "10,24");
    QCOMPARE(text(*dialog, "Differenz"), "+0,24\u00A0€");
    gezaehlt->selectAll();
    // The point is read as a thousands separator: 1.000 is one thousand, and less the balance of
    // 10 that leaves 990.
    QTest::keyClicks(gezaehlt, "1.000");
    QCOMPARE(text(*dialog, "Differenz"), "+990,00\u00A0€");
}

void CloseDialogTest::abschliessen_data()
{
    QTest::addColumn<QString>("getippt");
    // One answer for each question the row expects. An empty list therefore also states that no
    // message may appear.
    QTest::addColumn<QList<Antwort>>("antworten");
    QTest::addColumn<bool>("geschlossen");  // the dialog
    QTest::addColumn<QString>("abschluss"); // in the log
    QTest::addColumn<int>("saetze");
    QTest::newRow("no count") << "" << QList<Antwort>{} << true << "05.03.2024 10 -" << 4;
    QTest::newRow("a count without a difference") << "10,00" << QList<Antwort>{} << true << "05.03.2024 10 10" << 4;
    // 9,50 counted against 10,00 is a difference of -0,50. Ja books it as a fifth record, and the
    // balance in the log becomes the counted 9.5.
    QTest::newRow("a difference booked") << "9,5" << QList<Antwort>{Antwort::Ja} << true << "05.03.2024 9.5 9.5" << 5;
    // Nein calls off the whole close: the dialog stays open, the log stays empty and the ledger
    // keeps its four records.
    QTest::newRow("a difference not booked") << "9,5" << QList<Antwort>{Antwort::Nein} << false << "" << 4;
}

// Typed, then Enter in the field: "Abschließen".
void CloseDialogTest::abschliessen()
{
    QFETCH(QString, getippt);
    QFETCH(QList<Antwort>, antworten);
    QFETCH(bool, geschlossen);
    QFETCH(QString, abschluss);
    QFETCH(int, saetze);
    Dialogprobe u;
    QVERIFY(u.startenMit(4));
    auto dialog = zeigen(u);
    // The answers must be in place before Enter, because the question is put and answered while
    // the key press is being handled.
    u.meldungen.naechsteAntworten = antworten;
    QWidget *gezaehlt = element(*dialog, "Gezaehlt");
    QTest::keyClicks(gezaehlt, getippt);
    QTest::keyClick(gezaehlt, Qt::Key_Return);

    QCOMPARE(u.meldungen.gezeigt.size(), antworten.size());
    if (!antworten.isEmpty()) {
        const Meldung &frage = u.meldungen.gezeigt.first();
        QCOMPARE(frage.titel, "Abschluss");
        QCOMPARE(frage.knoepfe, Meldung::Knoepfe::JaNein);
        QVERIFY2(frage.text.contains(u"eine Differenz von -0,50\u00A0€"), qPrintable(frage.text));
    }
    QCOMPARE(dialog->isVisible(), !geschlossen);
    // A dialog that has not been finished also reports Rejected, the initial value. For the row
    // that stays open this means that it was not accepted, not that it was cancelled.
    QCOMPARE(dialog->result(), geschlossen ? int(QDialog::Accepted) : int(QDialog::Rejected));
    // The fetched variable abschluss hides the helper of the same name, so the helper is called
    // with a leading ::.
    QCOMPARE(::abschluss(u), abschluss);
    QCOMPARE(u.groesse(), saetze * SatzLaenge);
    // The booked record carries the day of the close and -5000 ten-thousandths, which is -0,50.
    if (saetze == 5)
        QCOMPARE(u.gespeichert(5), datensatz(FesterTagText, -5000, "Kassendifferenz"));
}

// A refused close says why; the dialog stays with what was typed.
void CloseDialogTest::abgewiesenBleibtOffen()
{
    Dialogprobe u;
    // As a cash book the ledger demands a count, so pressing "Abschließen" with the field empty
    // has to be refused.
    QVERIFY(dateiSchreiben(u.pfad() + u".einstellungen"_qs, "Kassenbuch = ja\n"));
    QVERIFY(u.startenMit(4));
    auto dialog = zeigen(u);
    klicken(*dialog, "Befehl1");
    QCOMPARE(u.meldungen.gezeigt.size(), 1);
    QCOMPARE(u.meldungen.gezeigt.first().titel, "Fehler");
    QVERIFY(u.meldungen.gezeigt.first().text.contains(u"Für ein Kassenbuch ist der gezählte Bestand"));
    QVERIFY(dialog->isVisible());

    auto *gezaehlt = element<QLineEdit>(*dialog, "Gezaehlt");
    // Three places after the comma make no amount. The text must be quoted in the message as typed
    // and still stand in the field afterwards, so that the user can correct it.
    QTest::keyClicks(gezaehlt, "10,001");
    klicken(*dialog, "Befehl1");
    QCOMPARE(u.meldungen.gezeigt.size(), 2);
    QVERIFY(u.meldungen.gezeigt.last().text.contains(u"„10,001“ ist kein Betrag"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(gezaehlt->text(), "10,001");
    // Neither of the two attempts may have reached the log.
    QCOMPARE(abschluss(u), QString());
}

void CloseDialogTest::verlassen_data()
{
    QTest::addColumn<QString>("weg");
    QTest::newRow("Abbrechen") << "Abbrechen";
    QTest::newRow("Enter on Abbrechen") << "Enter";
    QTest::newRow("Escape") << "Escape";
}

// Leaving writes nothing.
void CloseDialogTest::verlassen()
{
    QFETCH(QString, weg);
    Dialogprobe u;
    QVERIFY(u.startenMit(4));
    auto dialog = zeigen(u);
    // A count of 9 differs from the balance by -1, over which a close would put its question. The
    // empty message list below thus shows that no close was begun.
    QTest::keyClicks(element(*dialog, "Gezaehlt"), "9");
    auto *abbrechen = element<QPushButton>(*dialog, "Befehl2");
    if (weg == u"Abbrechen") {
        klicken(*dialog, "Befehl2");
    } else if (weg == u"Enter") {
        // "Abschließen" is the default button, yet Enter has to press the button with the focus,
        // which here is the one that leaves.
        abbrechen->setFocus();
        QTest::keyClick(abbrechen, Qt::Key_Return);
    } else {
        QTest::keyClick(element(*dialog, "Gezaehlt"), Qt::Key_Escape);
    }
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(u.meldungen.gezeigt.isEmpty());
    QCOMPARE(abschluss(u), QString());
    QCOMPARE(u.groesse(), 4 * SatzLaenge);
}

// Makes a main() with the application object that widgets need. The class stands in a .cpp file
// with Q_OBJECT, so its generated moc code has to be included after it.
QTEST_MAIN(CloseDialogTest)
#include "close_dialog_test.moc"
