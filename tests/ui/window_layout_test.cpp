// The main window as it is built: controls, places, captions, fonts,
// colours, the focus order and the menus.

#include "evaluation/evaluation.h"
#include "tests/support/window_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>

using namespace selvar;

namespace {

// Tries the widget kinds one after another and returns the text of the first that fits. A kind
// without a branch, such as QScrollBar or QComboBox, gives an empty string, so the rows of
// CtlRoll, KomboEin and KomboAus expect "". zugriffstasten() also uses it to compare a field
// before and after a key.
QString beschriftung(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    if (auto *g = qobject_cast<const QGroupBox *>(w))
        return g->title();
    if (auto *t = qobject_cast<const QPlainTextEdit *>(w))
        return t->toPlainText();
    return {};
}

// The object names in the order Tab visits them. tabFolge() walks the list as a ring, so the first
// entry must be the widget that has the focus when the window opens.
const char *const Tabfolge[] = {"CtlDatum",  "CtlEin",       "CtlAus",   "CtlBeschreibung", "CtlPlus",
                                "CtlPlus10", "CtlPos1",      "CtlMinus", "CtlMinus10",      "CtlEnde",
                                "CtlRoll",   "CtlStatistik", "KomboEin", "KomboAus"};

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name. Each test builds its own Fensterprobe, so no window state passes from
// one to the next.
class FensterAufbauTest : public QObject {
    Q_OBJECT

private slots:
    void steuerelemente_data();
    void steuerelemente();
    void fenster();
    void schriftenUndFarben();
    void beschriftungenGanz();
    void breitesteZahlenGanz_data();
    void breitesteZahlenGanz();
    void zuBreiteZahlImTooltip();
    void tabFolge_data();
    void tabFolge();
    void menues();
    void zugriffstasten_data();
    void zugriffstasten();
};

// The row name does double duty: steuerelemente() reads it back as the current data tag and looks
// the widget up by it. It must therefore be the exact object name, upper and lower case included.
void FensterAufbauTest::steuerelemente_data()
{
    QTest::addColumn<QString>("eltern");
    QTest::addColumn<QString>("klasse");
    // Left, top, width and height, relative to the parent named in the row and not to the window.
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("text");

    const auto zeile = [](const char *name, const char *eltern, const char *klasse, QRect t, const QString &text) {
        QTest::newRow(name) << QString::fromLatin1(eltern) << QString::fromLatin1(klasse) << t << text;
    };
    zeile("Rahmen2", "Selvar", "QGroupBox", {75, 60, 8610, 990}, "Listenaufstellung Einnahmen/Ausgaben");
    zeile("Rahmen1", "Selvar", "QGroupBox", {105, 1080, 4575, 3330}, "Datensatzeditor:");
    zeile("CtlRoll", "Selvar", "QScrollBar", {4680, 1200, 270, 3240}, "");
    zeile("Rahmen4", "Selvar", "QGroupBox", {5040, 1080, 3630, 3330}, "Statistik");
    zeile("Bezeichnung6", "Rahmen2", "QLabel", {60, 315, 120, 195}, "+");
    zeile("KomboEin", "Rahmen2", "QComboBox", {240, 255, 8295, 315}, "");
    zeile("Label1", "Rahmen2", "QLabel", {60, 660, 120, 195}, "-");
    zeile("KomboAus", "Rahmen2", "QComboBox", {225, 600, 8295, 315}, "");
    zeile("Bezeichnung1", "Rahmen1", "QLabel", {120, 480, 1695, 255}, "Datensatznummer.:");
    zeile("CtlSatzNr", "Rahmen1", "QLabel", {1845, 405, 1695, 300}, "1 / 0");
    zeile("Bezeichnung2", "Rahmen1", "QLabel", {120, 840, 1695, 255}, "Datum.................:");
    // A fixed day: the row holds only if the window takes its date from the fixture and not from
    // the system clock.
    zeile("CtlDatum", "Rahmen1", "QLineEdit", {1800, 750, 1125, 285}, "05.03.2024");
    zeile("Bezeichnung3", "Rahmen1", "QLabel", {120, 1200, 1695, 255}, "Einnahme............:");
    zeile("CtlEin", "Rahmen1", "QLineEdit", {1800, 1080, 1845, 285}, "0.00");
    zeile("Bezeichnung4", "Rahmen1", "QLabel", {120, 1545, 1695, 255}, "Ausgabe.............:");
    zeile("CtlAus", "Rahmen1", "QLineEdit", {1800, 1440, 1845, 285}, "0.00");
    zeile("Bezeichnung5", "Rahmen1", "QLabel", {120, 1920, 1695, 255}, "Beschreibung......:");
    zeile("CtlBeschreibung", "Rahmen1", "QPlainTextEdit", {1800, 1800, 2640, 1455}, "keine");
    zeile("Rahmen3", "Rahmen1", "QGroupBox", {45, 2190, 1695, 1095}, "");
    zeile("CtlPlus", "Rahmen3", "QPushButton", {75, 255, 375, 285}, "+");
    zeile("CtlPlus10", "Rahmen3", "QPushButton", {510, 255, 495, 285}, "+10");
    zeile("CtlPos1", "Rahmen3", "QPushButton", {1050, 255, 585, 285}, "Pos1");
    zeile("CtlMinus", "Rahmen3", "QPushButton", {75, 600, 375, 285}, "-");
    zeile("CtlMinus10", "Rahmen3", "QPushButton", {510, 600, 495, 285}, "-10");
    zeile("CtlEnde", "Rahmen3", "QPushButton", {1050, 600, 585, 285}, "Ende");
    zeile("Bezeichnung15", "Rahmen4", "QLabel", {150, 420, 2055, 240}, "aktuelle Datei...........:");
    zeile("TXT_Datei", "Rahmen4", "QLabel", {120, 645, 3375, 225}, "SELVAR.SLV");
    zeile("Bezeichnung7", "Rahmen4", "QLabel", {105, 1305, 2055, 255}, "Anzahl Datensätze....:");
    // The result labels start out empty; zuBreiteZahlImTooltip() shows a sum arriving in Txt_Ein
    // after a click on CtlStatistik.
    zeile("TXT_SatzNr", "Rahmen4", "QLabel", {2085, 1305, 1500, 195}, "");
    zeile("Bezeichnung8", "Rahmen4", "QLabel", {105, 1545, 1965, 225}, "Summe Einnahme......:");
    zeile("Txt_Ein", "Rahmen4", "QLabel", {2085, 1560, 1500, 195}, "");
    zeile("Bezeichnung9", "Rahmen4", "QLabel", {105, 1770, 1965, 225}, "Summe Ausgaben......:");
    zeile("TXT_Aus", "Rahmen4", "QLabel", {2085, 1755, 1500, 225}, "");
    zeile("Bezeichnung10", "Rahmen4", "QLabel", {120, 2145, 1980, 195}, "Saldo/Haben............:");
    zeile("TXT_Saldo", "Rahmen4", "QLabel", {2115, 2160, 1470, 225}, "");
    zeile("CtlStatistik", "Rahmen4", "QPushButton", {930, 2760, 2010, 390}, "Auswertung");
}

// On an empty ledger, as the window is first shown.
void FensterAufbauTest::steuerelemente()
{
    QFETCH(QString, eltern);
    QFETCH(QString, klasse);
    QFETCH(QRect, twips);
    QFETCH(QString, text);

    Fensterprobe probe;
    QWidget *w = probe.kind(QTest::currentDataTag());
    // Ends the row here when no widget has that name, before the pointer is used below.
    QVERIFY(w);
    // inherits() also accepts subclasses, so a control may be a specialised class derived from the
    // one in the table.
    QVERIFY(w->inherits(klasse.toLatin1()));
    QCOMPARE(w->parentWidget()->objectName(), eltern);
    // At 96 dpi a pixel is 15 twips (1440 / 96). Rahmen2 with {75, 60, 8610, 990} must thus lie at
    // 5, 4 and measure 574 by 66 pixels. Each of the four numbers is rounded by itself.
    QCOMPARE(w->geometry(), QRect(qRound(twips.x() / 15.0), qRound(twips.y() / 15.0), qRound(twips.width() / 15.0),
                                  qRound(twips.height() / 15.0)));
    QCOMPARE(beschriftung(w), text);
}

void FensterAufbauTest::fenster()
{
    Fensterprobe probe;
    Selvar &f = *probe.fenster;
    QCOMPARE(f.windowTitle(), QStringLiteral("Selvar - Einnahmen-/ Ausgabenüberschußrechnung 6.0 © Selvar-Entwickler"));
    QCOMPARE(f.centralWidget()->size(), QSize(584, 299));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: the content begins
    // directly below the menu bar, with neither gap nor overlap.
    QCOMPARE(f.centralWidget()->geometry().top(), f.menuBar()->geometry().bottom() + 1);
    // Equal limits mean that the user cannot resize the window.
    QCOMPARE(f.minimumSize(), f.maximumSize());
    QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!f.windowIcon().isNull());
    // Centred on its screen.
    const QPoint mitte = f.screen()->availableGeometry().center();
    // One pixel of play, because QRect::center() works in whole pixels and an even width or height
    // has no middle pixel.
    QVERIFY(qAbs(f.geometry().center().x() - mitte.x()) <= 1);
    QVERIFY(qAbs(f.geometry().center().y() - mitte.y()) <= 1);
}

void FensterAufbauTest::schriftenUndFarben()
{
    Fensterprobe probe;
    const auto schrift = [&](const char *name) { return probe.kind(name)->font(); };
    for (const char *name : {"Rahmen1", "Bezeichnung1", "Bezeichnung7", "Label1"}) {
        QVERIFY2(schrift(name).bold(), name);
        QCOMPARE(schrift(name).pointSizeF(), 8.25);
        // families() gives the family asked for, not the one found, so this also holds on a system
        // without that font. beschriftungenGanz() looks at the font really used.
        QCOMPARE(schrift(name).families().first(), QStringLiteral("MS Sans Serif"));
    }
    for (const char *name :
         {"CtlDatum", "CtlEin", "CtlBeschreibung", "CtlPlus", "CtlStatistik", "KomboEin", "TXT_Datei", "TXT_Saldo"}) {
        QVERIFY2(!schrift(name).bold(), name);
        QCOMPARE(schrift(name).pointSizeF(), 8.25);
    }
    QVERIFY(schrift("CtlSatzNr").bold());
    QCOMPARE(schrift("CtlSatzNr").pointSizeF(), 12.0);

    // Reads the colour from the widget's own palette for its current state; nothing is drawn for
    // it.
    const auto farbe = [&](const char *name, QPalette::ColorRole rolle) {
        return probe.kind(name)->palette().color(rolle);
    };
    QCOMPARE(farbe("CtlEin", QPalette::Text), QColor(0, 0, 255));
    QCOMPARE(farbe("CtlEin", QPalette::Base), QColor(255, 255, 255));
    QCOMPARE(farbe("CtlAus", QPalette::Text), QColor(255, 0, 0));
    QCOMPARE(farbe("TXT_Saldo", QPalette::WindowText), QColor(128, 0, 0));
    QCOMPARE(farbe("KomboAus", QPalette::Base), QColor(255, 255, 255));

    // Only the horizontal bit is tested, so the labels are free in their vertical alignment.
    for (const char *name : {"TXT_SatzNr", "Txt_Ein", "TXT_Aus", "TXT_Saldo"})
        QVERIFY2(probe.kind<QLabel>(name)->alignment() & Qt::AlignRight, name);
    QVERIFY(probe.kind<QLabel>("TXT_Datei")->alignment() & Qt::AlignLeft);
    QVERIFY(!probe.kind<QComboBox>("KomboEin")->isEditable());
}

namespace {

// Whether the label shows the text whole at 96 dpi, in its own font, which
// is the substitute font where "MS Sans Serif" is missing.
bool zeigtGanz(const QLabel *label, const QString &text)
{
    const QFontMetrics masse(label->font());
    // The resolution is part of the condition: fonts are set in points and grow with the dpi,
    // while the labels have fixed pixel sizes. contentsRect() leaves out frame and margins, so
    // only the room for the text counts.
    return label->logicalDpiX() == 96 && masse.horizontalAdvance(text) <= label->contentsRect().width()
        && masse.height() <= label->contentsRect().height();
}

} // namespace

// Every caption of the window shows whole.
void FensterAufbauTest::beschriftungenGanz()
{
    Fensterprobe probe(1);
    // QFontInfo names the font the system really chose. With some other substitute the widths
    // measured below would say nothing about the layout.
    QVERIFY(QStringList({"Liberation Sans", "MS Sans Serif"})
                .contains(QFontInfo(probe.kind("Bezeichnung1")->font()).family()));
    // findChildren() searches all levels, so the labels inside the nested group boxes are
    // included. An empty label still has to be high enough for its font.
    for (const QLabel *label : probe.fenster->findChildren<QLabel *>())
        QVERIFY2(zeigtGanz(label, label->text()), qPrintable(label->objectName()));
}

void FensterAufbauTest::breitesteZahlenGanz_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::newRow("Position") << "CtlSatzNr"
                              << "32767 / 32767";
    // 32767 is the largest signed 16-bit number.
    QTest::newRow("Anzahl") << "TXT_SatzNr" << ZahlText(32767);
    // Ten integer digits and a sign; the digits of the font are all alike wide.
    const Geld summe = Geld::ausZehntausendsteln(-99999999999900);
    // summe is -99999999999900 ten-thousandths, that is -9999999999.99. Two locales times three
    // labels give six rows; the locale in the row name keeps them apart.
    for (const QLocale &locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English)})
        for (const char *label : {"Txt_Ein", "TXT_Aus", "TXT_Saldo"})
            QTest::addRow("%s %s", label, qPrintable(locale.name())) << label << Betragsformat(summe, locale);
}

void FensterAufbauTest::breitesteZahlenGanz()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    Fensterprobe probe;
    // The text is only measured against the label and never set, so no ledger with such sums is
    // needed.
    QVERIFY(zeigtGanz(probe.kind<QLabel>(label.toLatin1()), text));
}

// Beyond ten digits a sum can be wider than its label: its tooltip holds it.
void FensterAufbauTest::zuBreiteZahlImTooltip()
{
    // The amount is in whole euros here, as the expected text shows. In ten-thousandths it is 9 *
    // 10^18, still below the 64-bit limit of about 9.22 * 10^18.
    Fensterprobe probe({januarSatz(1, 900000000000000)});
    QVERIFY(probe.zeigen());
    QTest::mouseClick(probe.kind("CtlStatistik"), Qt::LeftButton);
    auto *einnahmen = probe.kind<QLabel>("Txt_Ein");
    QCOMPARE(einnahmen->text(), QStringLiteral("900000000000000,00 €"));
    // The tooltip repeats the whole text, while the two labels below, whose numbers are short,
    // must have none.
    QCOMPARE(einnahmen->toolTip(), einnahmen->text());
    QCOMPARE(probe.kind<QLabel>("TXT_Aus")->toolTip(), QString());
    QCOMPARE(probe.kind<QLabel>("TXT_SatzNr")->toolTip(), QString());
}

void FensterAufbauTest::tabFolge_data()
{
    QTest::addColumn<bool>("rueckwaerts");
    QTest::newRow("Tab") << false;
    QTest::newRow("Umschalt+Tab") << true;
}

// The whole ring, from CtlDatum round to CtlDatum again.
void FensterAufbauTest::tabFolge()
{
    QFETCH(bool, rueckwaerts);
    Fensterprobe probe(3);
    QVERIFY(probe.zeigen());
    // The steps below count from index 0 of Tabfolge, so the start has to be certain first.
    QCOMPARE(QApplication::focusWidget(), probe.kind("CtlDatum"));

    const int n = int(std::size(Tabfolge));
    for (int schritt = 1; schritt <= n; ++schritt) {
        // The key goes to whichever widget has the focus now, so a control that kept Tab for
        // itself, as a text editor can, would stop the walk. Shift+Tab reaches Qt as Key_Backtab.
        QTest::keyClick(QApplication::focusWidget(), rueckwaerts ? Qt::Key_Backtab : Qt::Key_Tab,
                        rueckwaerts ? Qt::ShiftModifier : Qt::NoModifier);
        // With n = 14, step 1 expects index 1 (CtlEin) forwards and 13 (KomboAus) backwards; step
        // 14 gives 0, CtlDatum, both ways.
        const int erwartet = rueckwaerts ? (n - schritt) % n : schritt % n;
        QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(Tabfolge[erwartet]));
    }
}

void FensterAufbauTest::menues()
{
    Fensterprobe probe;
    const QList<QAction *> leiste = probe.fenster->menuBar()->actions();
    // Checked before leiste[0] and leiste[1] are used.
    QCOMPARE(leiste.size(), 2);

    // Turns a menu into "name=text" lines, with "-" as the text of a separator. An entry with a
    // shortcut adds a line of its own, so the comparison also fails if a shortcut turns up.
    const auto eintraege = [](QAction *menue) {
        QStringList liste;
        for (QAction *a : menue->menu()->actions()) {
            liste << a->objectName() + u'=' + (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (!a->shortcut().isEmpty())
                liste << QStringLiteral("Kurzbefehl bei ") + a->objectName();
        }
        return liste;
    };
    QCOMPARE(leiste[0]->text(), QStringLiteral("&Datei"));
    QCOMPARE(leiste[0]->menu()->objectName(), QStringLiteral("MNU_File"));
    QCOMPARE(eintraege(leiste[0]),
             QStringList({"MNU_Create=&Anlegen", "MNU_Open=Ö&ffnen", "MNU_Abschluss=Ab&schluss...", "MNU_Leer=-",
                          "MNU_ende=&Programmende"}));
    QCOMPARE(leiste[1]->text(), QStringLiteral("&Hilfe"));
    QCOMPARE(leiste[1]->menu()->objectName(), QStringLiteral("MNU_Help"));
    QCOMPARE(eintraege(leiste[1]), QStringList({"MNU_Info=&Information", "MNU_About=Über..."}));
}

void FensterAufbauTest::zugriffstasten_data()
{
    QTest::addColumn<int>("taste");
    QTest::addColumn<QString>("feld");
    // D and H are the letters marked by & in "&Datei" and "&Hilfe".
    QTest::newRow("Alt+D") << int(Qt::Key_D) << "CtlDatum";
    QTest::newRow("Alt+H") << int(Qt::Key_H) << "CtlDatum";
    // The fields that judge keys by their text leave the access keys alone.
    QTest::newRow("Alt+D in der Einnahme") << int(Qt::Key_D) << "CtlEin";
    QTest::newRow("Alt+H in der Beschreibung") << int(Qt::Key_H) << "CtlBeschreibung";
}

void FensterAufbauTest::zugriffstasten()
{
    QFETCH(int, taste);
    QFETCH(QString, feld);
    Fensterprobe probe;
    QVERIFY(probe.zeigen());
    QMenu *menue = probe.kind<QMenu>(taste == Qt::Key_D ? "MNU_File" : "MNU_Help");
    // Makes sure that it is the key that opens the menu later.
    QVERIFY(!menue->isVisible());
    QWidget *mitFokus = probe.kind(feld.toLatin1());
    mitFokus->setFocus();
    const QString vorher = beschriftung(mitFokus);
    // The event carries the letter as text, for instance "d" for Key_D, besides the Alt modifier.
    // A field that went by the text alone would take it as typing, which the next comparison would
    // show.
    QTest::sendKeyEvent(QTest::Click, mitFokus, Qt::Key(taste), QString(QChar(taste).toLower()), Qt::AltModifier);
    QCOMPARE(beschriftung(mitFokus), vorher);
    // Waits with the event loop running, as the menu need not be open when the key event returns.
    QTRY_VERIFY(menue->isVisible());
    menue->close();
}

// Supplies main() with a QApplication, which widgets need. The .moc include belongs to it because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(FensterAufbauTest)
#include "window_layout_test.moc"
