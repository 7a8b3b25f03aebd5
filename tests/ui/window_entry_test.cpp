// What the user does in the main window's fields and controls reaches the
// editor, and what the editor sets is shown: key filter, one amount per
// record before a click, focus keys, date fill, the menu bar, the scroll bar
// and the evaluation display.

#include "tests/support/window_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace selvar;

namespace {
enum class MenueWeg;
}
Q_DECLARE_METATYPE(MenueWeg)

namespace {

// Typed characters, also those that QTest::keyClicks takes for no key.
void zeichenTippen(QWidget *w, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

QLineEdit *feld(Fensterprobe &probe, const char *name)
{
    return probe.kind<QLineEdit>(name);
}

// The ways to the menu bar: Alt alone, F10 (which some desktops send there
// and Qt leaves to the field), a click on a menu, an access key; the focus
// then goes back where it was.
enum class MenueWeg { Alt, F10, Klick, Zugriffstaste };

// Empty when the way there and back went as a user sees it, with the focus
// back in the field it left; otherwise where it went wrong.
QString zurMenueleisteUndZurueck(Fensterprobe &probe, MenueWeg weg)
{
    QMenuBar *leiste = probe.fenster->menuBar();
    QWidget *feld = QApplication::focusWidget();
    const auto menueOffen = [] { return QApplication::activePopupWidget() != nullptr; };
    switch (weg) {
    case MenueWeg::Alt:
        QTest::keyClick(feld, Qt::Key_Alt, Qt::AltModifier);
        if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == leiste; }))
            return QStringLiteral("Alt did not bring the keyboard to the menu bar");
        QTest::keyClick(leiste, Qt::Key_Escape);
        break;
    case MenueWeg::F10:
        QTest::keyClick(feld, Qt::Key_F10);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
    case MenueWeg::Klick:
        QTest::mouseClick(leiste, Qt::LeftButton, {}, leiste->actionGeometry(leiste->actions().first()).center());
        if (!QTest::qWaitFor(menueOffen))
            return QStringLiteral("the click opened no menu");
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        break;
    case MenueWeg::Zugriffstaste:
        QTest::keyClick(feld, Qt::Key_H, Qt::AltModifier);
        if (!QTest::qWaitFor(menueOffen))
            return QStringLiteral("Alt+H opened no menu");
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        break;
    }
    if (!QTest::qWaitFor([&] { return !menueOffen(); }))
        return QStringLiteral("the menu stayed open");
    // The offscreen platform leaves the window inactive once a menu that
    // the mouse opened is closed; a desktop gives it back its focus.
    if (!probe.fenster->isActiveWindow()) {
        probe.fenster->activateWindow();
        if (!QTest::qWaitForWindowActive(probe.fenster.get()))
            return QStringLiteral("the window did not become active again");
    }
    // Escape in a menu leaves the keyboard on the menu bar; a second one
    // goes back.
    if (QApplication::focusWidget() == leiste)
        QTest::keyClick(leiste, Qt::Key_Escape);
    if (QApplication::focusWidget() != feld)
        return QStringLiteral("the focus is in %1, not in %2")
            .arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("nothing"),
                 feld->objectName());
    return {};
}

} // namespace

class FensterEingabeTest : public QObject {
    Q_OBJECT

private slots:
    void ziffernfilter_data();
    void ziffernfilter();
    void einBetragVorDemKlick();
    void fokusTasten_data();
    void fokusTasten();
    void enterInDerBeschreibung();
    void datumBeimBetreten();
    void menueleisteVerlaesstKeinFeld_data();
    void menueleisteVerlaesstKeinFeld();
    void vonDerMenueleisteZumKnopf();
    void rollbalken();
    void auswertungUndListenwahl();
    void listeneintragEinzeilig();
};

void FensterEingabeTest::ziffernfilter_data()
{
    QTest::addColumn<QString>("vorher");
    QTest::addColumn<bool>("allesMarkiert");
    QTest::addColumn<QString>("getippt");
    QTest::addColumn<QString>("nachher");

    QTest::newRow("Komma wird Punkt") << "" << false << "12,5,3"
                                      << "12.53";
    QTest::newRow("Punkt über markiertem Punkt") << "1.5" << true << "."
                                                 << "1.5";
    QTest::newRow("Ziffer über Markierung") << "1.5" << true << "7"
                                            << "7";
    QTest::newRow("Zeichen ohne Zahl") << "" << false << "-+e/a"
                                       << "";
    QTest::newRow("Blank, Tilde, Umlaut") << "" << false << " ~ä"
                                          << " ~ä";
}

void FensterEingabeTest::ziffernfilter()
{
    QFETCH(QString, vorher);
    QFETCH(bool, allesMarkiert);
    QFETCH(QString, getippt);
    QFETCH(QString, nachher);

    Fensterprobe probe(1);
    QVERIFY(probe.zeigen());
    QLineEdit *ein = feld(probe, "CtlEin");
    ein->setFocus();
    ein->selectAll();
    QTest::keyClick(ein, Qt::Key_Backspace);
    QTest::keyClicks(ein, vorher);
    if (allesMarkiert)
        ein->selectAll();
    zeichenTippen(ein, getippt);
    QCOMPARE(ein->text(), nachher);
    QCOMPARE(probe.fenster->editor().felder().CtlEin, nachher);
    QTest::keyClick(ein, Qt::Key_End);
    QTest::keyClick(ein, Qt::Key_Backspace);
    QCOMPARE(probe.fenster->editor().felder().CtlEin, nachher.chopped(qMin<qsizetype>(1, nachher.size())));
}

// The expense typed last wins: the income field is reset by leaving the
// expense field, before "+" moves on and stores the record.
void FensterEingabeTest::einBetragVorDemKlick()
{
    Fensterprobe probe(2);
    QVERIFY(probe.zeigen());
    QCOMPARE(feld(probe, "CtlEin")->text(), QStringLiteral("20"));
    QLineEdit *aus = feld(probe, "CtlAus");
    aus->setFocus();
    aus->selectAll();
    QTest::keyClicks(aus, QStringLiteral("7,5"));
    QTest::mouseClick(probe.kind("CtlPlus"), Qt::LeftButton);

    QCOMPARE(probe.kind<QLabel>("CtlSatzNr")->text(), QStringLiteral("3 / 3"));
    QCOMPARE(feld(probe, "CtlEin")->text(), QStringLiteral("0.00"));
    QCOMPARE(feld(probe, "CtlAus")->text(), QStringLiteral("0.00"));
    QCOMPARE(feld(probe, "CtlDatum")->text(), QStringLiteral("05.03.2024"));
    QCOMPARE(gespeicherterSatz(probe.pfad(), 2).Betrag, Geld::ausZehntausendsteln(-75000));
}

void FensterEingabeTest::fokusTasten_data()
{
    QTest::addColumn<QString>("von");
    QTest::addColumn<int>("taste");
    QTest::addColumn<int>("modifikatoren");
    QTest::addColumn<QString>("nach");

    const int ohne = Qt::NoModifier;
    QTest::newRow("Datum Enter") << "CtlDatum" << int(Qt::Key_Return) << ohne << "CtlEin";
    QTest::newRow("Datum Enter des Ziffernblocks")
        << "CtlDatum" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "CtlEin";
    QTest::newRow("Datum Hoch") << "CtlDatum" << int(Qt::Key_Up) << ohne << "CtlBeschreibung";
    QTest::newRow("Ein Umschalt+Enter") << "CtlEin" << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "CtlAus";
    QTest::newRow("Ein Hoch") << "CtlEin" << int(Qt::Key_Up) << ohne << "CtlDatum";
    QTest::newRow("Aus Strg+Runter") << "CtlAus" << int(Qt::Key_Down) << int(Qt::ControlModifier) << "CtlBeschreibung";
    QTest::newRow("Aus Enter") << "CtlAus" << int(Qt::Key_Return) << ohne << "CtlBeschreibung";
    QTest::newRow("Beschreibung Runter") << "CtlBeschreibung" << int(Qt::Key_Down) << ohne << "CtlDatum";
    QTest::newRow("Beschreibung Hoch") << "CtlBeschreibung" << int(Qt::Key_Up) << ohne << "CtlAus";
}

void FensterEingabeTest::fokusTasten()
{
    QFETCH(QString, von);
    QFETCH(int, taste);
    QFETCH(int, modifikatoren);
    QFETCH(QString, nach);

    Fensterprobe probe(3);
    QVERIFY(probe.zeigen());
    QWidget *start = probe.kind(von.toLatin1());
    start->setFocus();
    QTest::keyClick(start, Qt::Key(taste), Qt::KeyboardModifiers(modifikatoren));
    QCOMPARE(QApplication::focusWidget()->objectName(), nach);
}

void FensterEingabeTest::enterInDerBeschreibung()
{
    Fensterprobe probe(3);
    QVERIFY(probe.zeigen());
    auto *beschreibung = probe.kind<QPlainTextEdit>("CtlBeschreibung");
    beschreibung->setFocus();
    beschreibung->selectAll();
    QTest::keyClicks(beschreibung, QStringLiteral("a"));
    QTest::keyClick(beschreibung, Qt::Key_Return);
    QTest::keyClicks(beschreibung, QStringLiteral("b"));
    QCOMPARE(QApplication::focusWidget(), beschreibung);
    QCOMPARE(probe.fenster->editor().felder().CtlBeschreibung, QStringLiteral("a\nb"));
}

// On a ledger opened empty, every entry into the date field puts today's
// date there; Down leaves the income field by the one-amount rule.
void FensterEingabeTest::datumBeimBetreten()
{
    Fensterprobe probe;
    QVERIFY(probe.zeigen());
    QLineEdit *datum = feld(probe, "CtlDatum");
    QCOMPARE(datum->text(), QStringLiteral("05.03.2024"));
    datum->selectAll();
    QTest::keyClicks(datum, QStringLiteral("01.01.2024"));
    QCOMPARE(probe.fenster->editor().felder().CtlDatum, QStringLiteral("01.01.2024"));
    for (int i = 0; i < 14; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), datum);
    QCOMPARE(datum->text(), QStringLiteral("05.03.2024"));
}

void FensterEingabeTest::menueleisteVerlaesstKeinFeld_data()
{
    QTest::addColumn<MenueWeg>("weg");
    QTest::newRow("Alt") << MenueWeg::Alt;
    QTest::newRow("F10") << MenueWeg::F10;
    QTest::newRow("Klick auf ein Menü") << MenueWeg::Klick;
    QTest::newRow("Alt+H") << MenueWeg::Zugriffstaste;
}

// To the menu bar and back into the same field is no leaving and no
// entering: the other amount stays, and so does a date typed on a ledger
// opened empty.
void FensterEingabeTest::menueleisteVerlaesstKeinFeld()
{
    QFETCH(MenueWeg, weg);
    Fensterprobe probe;
    QVERIFY(probe.zeigen());
    QLineEdit *datum = feld(probe, "CtlDatum");
    datum->selectAll();
    QTest::keyClicks(datum, QStringLiteral("01.01.2024"));
    QCOMPARE(zurMenueleisteUndZurueck(probe, weg), QString());
    QCOMPARE(datum->text(), QStringLiteral("01.01.2024"));

    QLineEdit *ein = feld(probe, "CtlEin");
    QLineEdit *aus = feld(probe, "CtlAus");
    ein->setFocus();
    ein->selectAll();
    QTest::keyClicks(ein, QStringLiteral("5"));
    aus->setFocus();
    aus->selectAll();
    QTest::keyClicks(aus, QStringLiteral("3"));
    QCOMPARE(zurMenueleisteUndZurueck(probe, weg), QString());
    QCOMPARE(ein->text(), QStringLiteral("5"));
    QCOMPARE(aus->text(), QStringLiteral("3"));
    QCOMPARE(probe.fenster->editor().felder().CtlEin, QStringLiteral("5"));
    QVERIFY(probe.meldungen.gezeigt.isEmpty());
}

// From the menu bar a click goes on to another control: that leaves the
// field the focus was in before, and the expense typed last wins.
void FensterEingabeTest::vonDerMenueleisteZumKnopf()
{
    Fensterprobe probe(2);
    QVERIFY(probe.zeigen());
    QLineEdit *aus = feld(probe, "CtlAus");
    aus->setFocus();
    aus->selectAll();
    QTest::keyClicks(aus, QStringLiteral("3"));
    QTest::keyClick(aus, Qt::Key_Alt, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), probe.fenster->menuBar());
    QTest::mouseClick(probe.kind("CtlPlus"), Qt::LeftButton);
    QCOMPARE(probe.kind<QLabel>("CtlSatzNr")->text(), QStringLiteral("3 / 3"));
    QCOMPARE(gespeicherterSatz(probe.pfad(), 2).Betrag, Geld::ausZehntausendsteln(-30000));
}

// A click in the trough moves at once; the program's own setting of the
// position does not start a second move.
void FensterEingabeTest::rollbalken()
{
    Fensterprobe probe(5);
    QVERIFY(probe.zeigen());
    auto *roll = probe.kind<QScrollBar>("CtlRoll");
    QCOMPARE(roll->value(), 5);
    roll->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(probe.kind<QLabel>("CtlSatzNr")->text(), QStringLiteral("4 / 5"));
    QCOMPARE(feld(probe, "CtlDatum")->text(), fensterSatz(4).Datum);
    QTest::mouseClick(probe.kind("CtlPos1"), Qt::LeftButton);
    QCOMPARE(roll->value(), 1);
    QCOMPARE(probe.kind<QLabel>("CtlSatzNr")->text(), QStringLiteral("1 / 5"));
    QVERIFY(probe.meldungen.gezeigt.isEmpty());
}

void FensterEingabeTest::auswertungUndListenwahl()
{
    Fensterprobe probe(3);
    QVERIFY(probe.zeigen());
    QTest::mouseClick(probe.kind("CtlStatistik"), Qt::LeftButton);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(probe.kind<QLabel>("TXT_SatzNr")->text(), QStringLiteral(" 3"));
    QCOMPARE(probe.kind<QLabel>("Txt_Ein")->text(), QStringLiteral("60,00 €"));
    QCOMPARE(probe.kind<QLabel>("TXT_Saldo")->text(), QStringLiteral("60,00 €"));
    QCOMPARE(probe.kind("TXT_Saldo")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    auto *kombo = probe.kind<QComboBox>("KomboEin");
    QCOMPARE(kombo->count(), 3);
    QCOMPARE(probe.kind<QComboBox>("KomboAus")->count(), 0);

    kombo->setFocus();
    kombo->setCurrentIndex(0);
    emit kombo->activated(0);
    QCOMPARE(probe.kind<QLabel>("CtlSatzNr")->text(), QStringLiteral("1 / 3"));
    QCOMPARE(feld(probe, "CtlEin")->text(), QStringLiteral("10"));
    QCOMPARE(probe.kind<QScrollBar>("CtlRoll")->value(), 3);

    // The next run clears the lists and fills them anew: the same entries,
    // nothing chosen.
    QTest::mouseClick(probe.kind("CtlStatistik"), Qt::LeftButton);
    QCOMPARE(kombo->count(), 3);
    QCOMPARE(kombo->currentIndex(), -1);
    QCOMPARE(kombo->itemText(0), probe.fenster->auswertung().KomboEin.at(0));
}

// A description with a line break keeps it in the entry, but the list
// shows the entry on one line, so that its uniform rows are not cut.
void FensterEingabeTest::listeneintragEinzeilig()
{
    Fensterprobe probe(2);
    QVERIFY(probe.zeigen());
    auto *beschreibung = probe.kind<QPlainTextEdit>("CtlBeschreibung");
    beschreibung->setFocus();
    beschreibung->selectAll();
    QTest::keyClicks(beschreibung, QStringLiteral("oben"));
    QTest::keyClick(beschreibung, Qt::Key_Return);
    QTest::keyClicks(beschreibung, QStringLiteral("unten"));
    QTest::mouseClick(probe.kind("CtlStatistik"), Qt::LeftButton);

    QVERIFY(probe.fenster->auswertung().KomboEin.at(1).contains(QStringLiteral("oben\r\nunten")));
    auto *kombo = probe.kind<QComboBox>("KomboEin");
    QVERIFY(kombo->itemText(1).contains(QStringLiteral("oben unten")));
    emit kombo->activated(0);
    QCOMPARE(probe.kind<QLabel>("CtlSatzNr")->text(), QStringLiteral("1 / 2"));
}

QTEST_MAIN(FensterEingabeTest)
#include "window_entry_test.moc"
