// What the user sees and hears at the edges of the main window: the open
// list scrolls and shows it, a closed list ignores the wheel, the boxes of
// the start-up stand over the shown window and give the keyboard back, as
// the dialogs do once they are closed, a read-only ledger takes no typing
// and says why, the record scroll bar shows its focus, the lists keep their
// names, and moves, jumps and the evaluation are announced.

#include "editor/write_protection.h"
#include "tests/support/failing_file_system.h"
#include "tests/support/modal_window.h"
#include "tests/support/window_fixture.h"
#include "ui/message_box.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

using namespace selvar;

namespace {

// One notch of the mouse wheel over the middle of w.
void radDrehen(QWidget *w, int schritte)
{
    const QPointF mitte = QRectF(w->rect()).center();
    QWheelEvent rad(mitte, w->mapToGlobal(mitte), QPoint(), QPoint(0, -120 * schritte), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &rad);
}

// The main window on a ledger of anzahl records, all income, evaluated.
bool auswerten(Fensterprobe &probe)
{
    if (!probe.zeigen())
        return false;
    QTest::mouseClick(probe.kind("CtlStatistik"), Qt::LeftButton);
    return true;
}

// Alt+D opens "Datei" at once, and the menu is closed again.
bool dateiMenueMitAltD(QWidget &fenster)
{
    QTest::keyClick(&fenster, Qt::Key_D, Qt::AltModifier);
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
        return false;
    QWidget *menue = QApplication::activePopupWidget();
    menue->close();
    return menue->objectName() == u"MNU_File";
}

QString zugaenglicherName(QWidget *w)
{
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
}

} // namespace

class FensterRaenderTest : public QObject {
    Q_OBJECT

private slots:
    void offeneListeRollt();
    void geschlosseneListeOhneRad();
    void startmeldungUeberDemFenster();
    void tastaturNachDialog_data();
    void tastaturNachDialog();
    void schreibgeschuetztesKassenbuch();
    void rollbalkenZeigtDenFokus();
    void listenBehaltenIhreNamen();
    void ansagen();
};

// More entries than the open list shows: it has a vertical scroll bar, and
// the wheel scrolls it without picking anything.
void FensterRaenderTest::offeneListeRollt()
{
    Fensterprobe probe(30);
    QVERIFY(auswerten(probe));
    auto *liste = probe.kind<QComboBox>("KomboEin");
    QCOMPARE(liste->count(), 30);
    liste->showPopup();
    QAbstractItemView *ansicht = liste->view();
    QTRY_VERIFY(ansicht->isVisible());
    QVERIFY(ansicht->verticalScrollBar()->isVisible());
    QVERIFY(ansicht->verticalScrollBar()->maximum() > 0);
    radDrehen(ansicht->viewport(), 3);
    QVERIFY(ansicht->verticalScrollBar()->value() > 0);
    QCOMPARE(probe.fenster->editor().global().Satz, SatzNr(30));
    liste->hidePopup();
}

// Each notch over a closed list would pick an entry, store and move.
void FensterRaenderTest::geschlosseneListeOhneRad()
{
    Fensterprobe probe(5);
    QVERIFY(auswerten(probe));
    auto *liste = probe.kind<QComboBox>("KomboEin");
    liste->setFocus();
    radDrehen(liste, 1);
    radDrehen(liste, -2);
    QCOMPARE(liste->currentIndex(), -1);
    QCOMPARE(probe.fenster->editor().global().Satz, SatzNr(5));
    QCOMPARE(probe.kind<QLabel>("CtlSatzNr")->text(), QStringLiteral("5 / 5"));
}

// A start that fails: the box waits for the window, stands over it as its
// child, and once it is answered the keyboard is the window's again.
void FensterRaenderTest::startmeldungUeberDemFenster()
{
    QTemporaryDir ordner;
    QVERIFY(QDir(ordner.path()).mkdir(StandardKassenbuch));
    Meldungen echte;
    Selvar fenster(Umgebung{posixDateiSystem(), ordner.path(), echte, QLocale::c(), festerTag});
    bool ueberDemFenster = false;
    bool innen = false;
    QPoint abstand;
    wennModalesFensterOffen([&](QWidget &box) {
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        ueberDemFenster = box.parentWidget() == &fenster && fenster.isVisible();
        abstand = box.geometry().center() - fenster.geometry().center();
        innen = fenster.geometry().contains(box.geometry());
        qobject_cast<QMessageBox *>(&box)->button(QMessageBox::Ok)->click();
    });
    fenster.show();
    fenster.activateWindow();
    QTRY_VERIFY(ueberDemFenster);
    // Centred as Qt centres a box with its frame: it leaves room for a title
    // bar of up to 40 pixels and a border of up to 10, even where there is none
    // (and a pixel of rounding each way).
    QVERIFY(innen);
    QVERIFY2(qAbs(abstand.x()) <= 11 && qAbs(abstand.y()) <= 41,
             qPrintable(QStringLiteral("%1, %2").arg(abstand.x()).arg(abstand.y())));
    QTRY_COMPARE(QApplication::activeWindow(), &fenster);

    QVERIFY(dateiMenueMitAltD(fenster));
}

void FensterRaenderTest::tastaturNachDialog_data()
{
    QTest::addColumn<QString>("menuepunkt");
    QTest::addColumn<QString>("knopf");
    QTest::newRow("Anlegen, OK") << "MNU_Create"
                                 << "Befehl1";
    QTest::newRow("Anlegen, Abbrechen") << "MNU_Create"
                                        << "Befehl2";
    QTest::newRow("Öffnen, OK") << "MNU_Open"
                                << "Befehl1";
    QTest::newRow("Öffnen, Abbrechen") << "MNU_Open"
                                       << "Befehl2";
}

// However a dialog is left, the keyboard is the window's again: Alt+D opens
// "Datei" at once. Without a window manager no one else gives it back.
void FensterRaenderTest::tastaturNachDialog()
{
    QFETCH(QString, menuepunkt);
    QFETCH(QString, knopf);
    Fensterprobe probe(3);
    QVERIFY(probe.zeigen());
    bool geklickt = false;
    wennModalesFensterOffen([&](QWidget &dialog) {
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.findChild<QPushButton *>(knopf)->click();
        geklickt = true;
    });
    probe.fenster->findChild<QAction *>(menuepunkt)->trigger();
    QVERIFY(geklickt);
    QTRY_COMPARE(QApplication::activeWindow(), probe.fenster.get());
    QVERIFY(dateiMenueMitAltD(*probe.fenster));
}

// A ledger that may not be written: the fields can be read and selected but
// take no typing, "+" on the last record says why, and the file label's
// tooltip and description give the reason; title and captions stay.
void FensterRaenderTest::schreibgeschuetztesKassenbuch()
{
    QTemporaryDir ordner;
    QVERIFY(kassenbuchSchreiben(QDir(ordner.path()).filePath(StandardKassenbuch), ersteSaetze(3, fensterSatz)));
    StoerendesDateiSystem system;
    system.setzen(StoerendesDateiSystem::Stoerung::KeinSchreibrecht, StoerendesDateiSystem::Ziel::Kassenbuch);
    AntwortendeMeldungen meldungen;
    Selvar fenster(Umgebung{system, ordner.path(), meldungen, QLocale::c(), festerTag});
    fenster.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fenster));
    const auto kind = [&](const char *name) { return fenster.findChild<QWidget *>(QLatin1String(name)); };

    for (const char *name : {"CtlDatum", "CtlEin", "CtlAus"}) {
        auto *feld = static_cast<QLineEdit *>(kind(name));
        QVERIFY2(feld->isReadOnly() && feld->isEnabled(), name);
        const QString vorher = feld->text();
        feld->setFocus();
        QTest::keyClicks(feld, QStringLiteral("7"));
        QCOMPARE(feld->text(), vorher);
    }
    auto *beschreibung = static_cast<QPlainTextEdit *>(kind("CtlBeschreibung"));
    QVERIFY(beschreibung->isReadOnly() && beschreibung->isEnabled());
    QTest::keyClicks(beschreibung, QStringLiteral("x"));
    QCOMPARE(beschreibung->toPlainText(), ohneFuellung(fensterSatz(3).Beschreibung));

    auto *datei = static_cast<QLabel *>(kind("TXT_Datei"));
    const QString grund = schreibschutzGrund(Schreibschutz::OhneSchreibrecht);
    QCOMPARE(datei->text(), StandardKassenbuch + SchreibgeschuetztZusatz);
    QVERIFY2(datei->toolTip().contains(grund), qPrintable(datei->toolTip()));
    QCOMPARE(datei->accessibleDescription(), grund);
    QVERIFY(fenster.windowTitle().startsWith(QStringLiteral("Selvar - Einnahmen-/ Ausgabenüberschußrechnung 6.0")));

    QTest::mouseClick(kind("CtlPlus"), Qt::LeftButton);
    QCOMPARE(meldungen.gezeigt.size(), 1);
    QVERIFY2(meldungen.gezeigt.first().text.contains(grund), qPrintable(meldungen.gezeigt.first().text));
    QCOMPARE(static_cast<QLabel *>(kind("CtlSatzNr"))->text(), QStringLiteral("3 / 3"));

    // Browsing still works.
    QTest::mouseClick(kind("CtlMinus"), Qt::LeftButton);
    QCOMPARE(static_cast<QLabel *>(kind("CtlSatzNr"))->text(), QStringLiteral("2 / 3"));
    QCOMPARE(meldungen.gezeigt.size(), 1);
}

// After ten Tabs the focus is on the scroll bar, and it shows.
void FensterRaenderTest::rollbalkenZeigtDenFokus()
{
    Fensterprobe probe(3);
    QVERIFY(probe.zeigen());
    QWidget *roll = probe.kind("CtlRoll");
    const QImage ohne = roll->grab().toImage();
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), roll);
    QVERIFY(ohne != roll->grab().toImage());
}

// Qt would name a list by its chosen entry; it keeps its name, and the entry
// is its value.
void FensterRaenderTest::listenBehaltenIhreNamen()
{
    Fensterprobe probe(QList<Datensatz>{januarSatz(1, 10), januarSatz(2, -20), januarSatz(3, 30)});
    QVERIFY(auswerten(probe));
    auto *ein = probe.kind<QComboBox>("KomboEin");
    auto *aus = probe.kind<QComboBox>("KomboAus");
    QCOMPARE(zugaenglicherName(ein), QStringLiteral("Einnahmen"));
    ein->setCurrentIndex(0);
    emit ein->activated(0);
    aus->setCurrentIndex(0);
    emit aus->activated(0);
    QCOMPARE(zugaenglicherName(ein), QStringLiteral("Einnahmen"));
    QCOMPARE(zugaenglicherName(aus), QStringLiteral("Ausgaben"));
    QCOMPARE(QAccessible::queryAccessibleInterface(aus)->text(QAccessible::Value), aus->currentText());
    QCOMPARE(QAccessible::queryAccessibleInterface(ein)->role(), QAccessible::ComboBox);
    QCOMPARE(QAccessible::queryAccessibleInterface(ein)->child(0)->object(), ein->view());
}

// A screen reader is told which ledger the start opened, once the window
// is active, where a move went, what an evaluation found and that "+"
// appended a record: the window's notification appears anew with these
// words.
void FensterRaenderTest::ansagen()
{
    Fensterprobe probe(3);
    QWidget *ansage = probe.kind("Ansage");
    QVERIFY(ansage);
    QAccessibleInterface *schnittstelle = QAccessible::queryAccessibleInterface(ansage);
    QCOMPARE(schnittstelle->role(), QAccessible::Notification);
    QCOMPARE(schnittstelle->text(QAccessible::Name), QString());
    QVERIFY(probe.zeigen());
    QTRY_COMPARE(schnittstelle->text(QAccessible::Name), QStringLiteral("SELVAR.SLV, Datensatz 3 von 3"));

    QWidget *minus = probe.kind("CtlMinus");
    minus->setFocus();
    QTest::keyClick(minus, Qt::Key_Space);
    QCOMPARE(schnittstelle->text(QAccessible::Name), QStringLiteral("Datensatz 2 von 3"));
    QVERIFY(ansage->isVisible());
    QCOMPARE(QApplication::focusWidget(), minus);

    QTest::mouseClick(probe.kind("CtlStatistik"), Qt::LeftButton);
    QCOMPARE(schnittstelle->text(QAccessible::Name),
             QStringLiteral("Anzahl Datensätze 3, Summe Einnahme 60,00 €, Summe Ausgaben 0,00 €, Saldo 60,00 €"));
    QTest::mouseClick(probe.kind("CtlEnde"), Qt::LeftButton);
    QTest::mouseClick(probe.kind("CtlPlus"), Qt::LeftButton);
    QCOMPARE(schnittstelle->text(QAccessible::Name), QStringLiteral("neuer Datensatz 4 von 4"));
}

QTEST_MAIN(FensterRaenderTest)
#include "window_edges_test.moc"
