// What the user does in the main window's fields and controls reaches the
// editor, and what the editor sets is shown: key filter, one amount per
// record before a click, focus keys, the text selected on entering a field,
// date fill, the menu bar, the scroll bar, Enter on a button and the
// evaluation display.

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
    void tippenNachDemBetreten_data();
    void tippenNachDemBetreten();
    void platzhalterWirdErsetzt_data();
    void platzhalterWirdErsetzt();
    void datumBeimBetreten();
    void menueleisteVerlaesstKeinFeld_data();
    void menueleisteVerlaesstKeinFeld();
    void vonDerMenueleisteZumKnopf();
    void rollbalken();
    void enterDruecktKnopf_data();
    void enterDruecktKnopf();
    void angehaengtOhneEingabe_data();
    void angehaengtOhneEingabe();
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

void FensterEingabeTest::tippenNachDemBetreten_data()
{
    QTest::addColumn<int>("feld"); // Feld
    QTest::addColumn<QString>("von");
    QTest::addColumn<int>("taste"); // 0: none, the start; -1: the scroll bar moves; -2: a click
    QTest::addColumn<int>("modifikatoren");

    const char *const felder[] = {"CtlDatum", "CtlEin", "CtlAus", "CtlBeschreibung"};
    // The controls before and after each field in the tab order.
    const char *const davor[] = {"KomboAus", "CtlDatum", "CtlEin", "CtlAus"};
    const char *const danach[] = {"CtlEin", "CtlAus", "CtlBeschreibung", "CtlPlus"};
    const auto zeile = [&](int i, const char *weg, const char *von, int taste, int modifikatoren = Qt::NoModifier) {
        QTest::addRow("%s nach %s", felder[i], weg) << i << QString::fromLatin1(von) << taste << modifikatoren;
    };
    for (int i = 0; i < 4; ++i) {
        zeile(i, "Tab", davor[i], Qt::Key_Tab);
        zeile(i, "Umschalt+Tab", danach[i], Qt::Key_Backtab, Qt::ShiftModifier);
        zeile(i, "Runter", felder[(i + 3) % 4], Qt::Key_Down);
        zeile(i, "Hoch", felder[(i + 1) % 4], Qt::Key_Up);
        if (i > 0)
            zeile(i, "Enter", felder[i - 1], Qt::Key_Return);
        zeile(i, "Rollen", felder[i], -1);
    }
    zeile(0, "dem Start", "", 0);
    zeile(1, "einem Klick", "", -2);
}

// However the keyboard or the program gives a field the focus, what is typed
// replaces its text, and the store holds just that; a click places the
// caret where it lands. The scroll bar moves the record while the focus
// stays in the field.
void FensterEingabeTest::tippenNachDemBetreten()
{
    QFETCH(int, feld);
    QFETCH(QString, von);
    QFETCH(int, taste);
    QFETCH(int, modifikatoren);
    Fensterprobe probe(3);
    QVERIFY(probe.zeigen());
    const char *const namen[] = {"CtlDatum", "CtlEin", "CtlAus", "CtlBeschreibung"};
    QWidget *ziel = probe.kind(namen[feld]);
    int satz = 3;
    if (taste > 0) {
        QWidget *start = probe.kind(von.toLatin1());
        start->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(start, Qt::Key(taste), Qt::KeyboardModifiers(modifikatoren));
    } else if (taste == -1) {
        ziel->setFocus(Qt::MouseFocusReason);
        probe.kind<QScrollBar>("CtlRoll")->triggerAction(QAbstractSlider::SliderSingleStepSub);
        satz = 2;
    } else if (taste == -2) {
        QTest::mouseClick(ziel, Qt::LeftButton, {}, QPoint(ziel->width() - 4, ziel->height() / 2));
    }
    QCOMPARE(QApplication::focusWidget(), ziel);

    const QString getippt[] = {u"01.11.2024"_qs, u"250"_qs, u"250"_qs, u"Honorar"_qs};
    QTest::keyClicks(ziel, getippt[feld]);
    QTest::mouseClick(probe.kind("CtlStatistik"), Qt::LeftButton);

    QByteArray datum = QStringLiteral("%1.01.2024").arg(satz, 2, 10, QLatin1Char('0')).toLatin1();
    std::int64_t betrag = satz * 10 * Geld::ProEinheit;
    QByteArray beschreibung = QByteArray("Satz ") + QByteArray::number(satz);
    switch (Feld(feld)) {
    case Feld::Datum: datum = "01.11.2024"; break;
    case Feld::Ein: betrag = (taste == -2 ? 30250 : 250) * Geld::ProEinheit; break; // "30" and "250" after a click
    case Feld::Aus: betrag = -250 * Geld::ProEinheit; break;
    case Feld::Beschreibung: beschreibung = "Honorar"; break;
    }
    QCOMPARE(probe.inhalt().mid((satz - 1) * SatzLaenge, SatzLaenge), rohSatz(datum, betrag, beschreibung));
}

void FensterEingabeTest::platzhalterWirdErsetzt_data()
{
    QTest::addColumn<bool>("klick");
    QTest::newRow("Enter") << false;
    QTest::newRow("Klick hinter den Text") << true;
}

// On a ledger opened empty the description shows "keine"; what is typed
// replaces it, also where a click put the caret behind it.
void FensterEingabeTest::platzhalterWirdErsetzt()
{
    QFETCH(bool, klick);
    Fensterprobe probe;
    QVERIFY(probe.zeigen());
    auto *beschreibung = probe.kind<QPlainTextEdit>("CtlBeschreibung");
    QCOMPARE(beschreibung->toPlainText(), AnfangsBeschreibung);
    if (klick) {
        QTest::mouseClick(beschreibung->viewport(), Qt::LeftButton, {},
                          QPoint(beschreibung->viewport()->width() - 4, 6));
    } else {
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QCOMPARE(QApplication::focusWidget(), beschreibung);
    QTest::keyClicks(beschreibung, QStringLiteral("Honorar Meier"));
    QCOMPARE(beschreibung->toPlainText(), QStringLiteral("Honorar Meier"));
    QTest::mouseClick(probe.kind("CtlStatistik"), Qt::LeftButton);
    QCOMPARE(probe.inhalt(), rohSatz(FesterTagText.toLatin1(), 0, "Honorar Meier"));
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

void FensterEingabeTest::enterDruecktKnopf_data()
{
    QTest::addColumn<QString>("knopf");
    QTest::addColumn<int>("taste");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("anzahl"); // what "Auswertung" shows
    QTest::newRow("-") << "CtlMinus" << int(Qt::Key_Return) << "2 / 3"
                       << "";
    QTest::newRow("- mit Enter des Ziffernblocks") << "CtlMinus" << int(Qt::Key_Enter) << "2 / 3"
                                                   << "";
    QTest::newRow("Pos1") << "CtlPos1" << int(Qt::Key_Return) << "1 / 3"
                          << "";
    QTest::newRow("+") << "CtlPlus" << int(Qt::Key_Return) << "4 / 4"
                       << "";
    QTest::newRow("Auswertung") << "CtlStatistik" << int(Qt::Key_Return) << "3 / 3"
                                << " 3";
}

// Enter on the button that has the focus presses it; the focus stays there.
void FensterEingabeTest::enterDruecktKnopf()
{
    QFETCH(QString, knopf);
    QFETCH(int, taste);
    Fensterprobe probe(3);
    QVERIFY(probe.zeigen());
    QWidget *k = probe.kind(knopf.toLatin1());
    k->setFocus(Qt::TabFocusReason);
    QTest::keyClick(k, Qt::Key(taste), taste == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QTEST(probe.kind<QLabel>("CtlSatzNr")->text(), "position");
    QTEST(probe.kind<QLabel>("TXT_SatzNr")->text(), "anzahl");
    QCOMPARE(QApplication::focusWidget(), k);
}

void FensterEingabeTest::angehaengtOhneEingabe_data()
{
    QTest::addColumn<QString>("weg");
    QTest::addColumn<QString>("position");
    QTest::newRow("Pos1") << "CtlPos1"
                          << "1 / 3";
    QTest::newRow("-") << "CtlMinus"
                       << "3 / 3";
    QTest::newRow("Rollbalken") << "CtlRoll"
                                << "2 / 3";
    QTest::newRow("Auswertung") << "CtlStatistik"
                                << "3 / 3";
    QTest::newRow("Liste") << "KomboEin"
                           << "1 / 3";
}

// A record appended with "+" and left without typing is not stored, by any
// way of leaving it; the evaluation counts the records the ledger holds.
void FensterEingabeTest::angehaengtOhneEingabe()
{
    QFETCH(QString, weg);
    Fensterprobe probe(3);
    QVERIFY(probe.zeigen());
    const QByteArray vorher = probe.inhalt();
    auto *liste = probe.kind<QComboBox>("KomboEin");
    if (weg == u"KomboEin")
        QTest::mouseClick(probe.kind("CtlStatistik"), Qt::LeftButton);
    QTest::mouseClick(probe.kind("CtlPlus"), Qt::LeftButton);
    QCOMPARE(probe.kind<QLabel>("CtlSatzNr")->text(), QStringLiteral("4 / 4"));

    if (weg == u"CtlRoll") {
        probe.kind<QScrollBar>("CtlRoll")->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (weg == u"KomboEin") {
        liste->setFocus();
        liste->setCurrentIndex(0);
        emit liste->activated(0);
    } else {
        QTest::mouseClick(probe.kind(weg.toLatin1()), Qt::LeftButton);
    }
    QTEST(probe.kind<QLabel>("CtlSatzNr")->text(), "position");
    QCOMPARE(probe.inhalt(), vorher);
    QTest::mouseClick(probe.kind("CtlStatistik"), Qt::LeftButton);
    QCOMPARE(probe.kind<QLabel>("TXT_SatzNr")->text(), QStringLiteral(" 3"));
    QCOMPARE(probe.kind<QScrollBar>("CtlRoll")->maximum(), 3);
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
