// Every way text gets into the amount fields and the description: keys with
// and without modifiers, pasting by keys, by the context menu and from the X
// selection, dropping, input methods, undo and redo. Typing obeys the amount
// key filter, other ways do not; the description holds 1000 bytes, as the
// file counts them, on every way.

#include "tests/support/window_fixture.h"
#include "ui/editor_fields.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolTip>

using namespace selvar;

namespace {

// The ways in other than a typed key.
enum class Weg { StrgV, UmschaltEinfg, Kontextmenue, Mittelklick, Ablegen, Eingabemethode };

} // namespace

Q_DECLARE_METATYPE(Weg)

namespace {

// Where a click or a drop puts the caret at the start of the field.
QPoint anfangsPunkt(QWidget *feld)
{
    if (auto *text = qobject_cast<QPlainTextEdit *>(feld))
        return text->cursorRect(QTextCursor(text->document())).center();
    return QPoint(1, feld->height() / 2);
}

// The widget that the mouse acts on.
QWidget *flaeche(QWidget *feld)
{
    if (auto *text = qobject_cast<QPlainTextEdit *>(feld))
        return text->viewport();
    return feld;
}

// The entry of the open context menu that names the key of a command.
QAction *menueEintrag(QKeySequence::StandardKey befehl)
{
    auto *menue = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menue)
        return nullptr;
    const QString tasten = u'\t' + QKeySequence(befehl).toString(QKeySequence::NativeText);
    for (QAction *eintrag : menue->actions())
        if (eintrag->text().endsWith(tasten))
            return eintrag;
    return nullptr;
}

// The command from the field's context menu; false where the menu has no
// entry for it.
bool kontextmenueBefehl(QWidget *feld, QKeySequence::StandardKey befehl)
{
    const QPoint punkt = anfangsPunkt(feld);
    QContextMenuEvent ereignis(QContextMenuEvent::Keyboard, punkt, flaeche(feld)->mapToGlobal(punkt));
    QApplication::sendEvent(feld, &ereignis);
    QAction *eintrag = menueEintrag(befehl);
    if (eintrag)
        eintrag->trigger();
    QApplication::activePopupWidget()->close();
    return eintrag != nullptr;
}

// Text put into the field with the focus, with the caret at its start;
// false where the way is not there (no paste in the context menu).
bool einfuegen(QWidget *feld, Weg weg, const QString &text)
{
    QClipboard *ablage = QGuiApplication::clipboard();
    const QPoint anfang = anfangsPunkt(feld);
    switch (weg) {
    case Weg::StrgV:
        ablage->setText(text);
        QTest::keyClick(feld, Qt::Key_V, Qt::ControlModifier);
        break;
    case Weg::UmschaltEinfg:
        ablage->setText(text);
        QTest::keyClick(feld, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Weg::Kontextmenue: ablage->setText(text); return kontextmenueBefehl(feld, QKeySequence::Paste);
    case Weg::Mittelklick:
        ablage->setText(text, QClipboard::Selection);
        QTest::mouseClick(flaeche(feld), Qt::MiddleButton, {}, anfang);
        break;
    case Weg::Ablegen: {
        QMimeData daten;
        daten.setText(text);
        QDragEnterEvent hinein(anfang, Qt::CopyAction, &daten, Qt::LeftButton, {});
        QApplication::sendEvent(flaeche(feld), &hinein);
        QDragMoveEvent ueber(anfang, Qt::CopyAction, &daten, Qt::LeftButton, {});
        QApplication::sendEvent(flaeche(feld), &ueber);
        QDropEvent ab(anfang, Qt::CopyAction, &daten, Qt::LeftButton, {});
        QApplication::sendEvent(flaeche(feld), &ab);
        break;
    }
    case Weg::Eingabemethode: {
        QInputMethodEvent ereignis;
        ereignis.setCommitString(text);
        QApplication::sendEvent(feld, &ereignis);
        break;
    }
    }
    return true;
}

void wegeZeilen()
{
    QTest::newRow("Strg+V") << Weg::StrgV;
    QTest::newRow("Umschalt+Einfg") << Weg::UmschaltEinfg;
    QTest::newRow("Kontextmenü") << Weg::Kontextmenue;
    QTest::newRow("Mittelklick") << Weg::Mittelklick;
    QTest::newRow("Ablegen") << Weg::Ablegen;
    QTest::newRow("Eingabemethode") << Weg::Eingabemethode;
}

// A key with the text it carries, as the keyboard delivers it.
void taste(QWidget *feld, int code, const QString &text, int modifikatoren)
{
    QTest::sendKeyEvent(QTest::Click, feld, Qt::Key(code), text, Qt::KeyboardModifiers(modifikatoren));
}

// Keys with the text they carry and what the income field shows once one
// is typed after "12". Every one inserts its text into a text box.
void tastenZeilen()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifikatoren");
    QTest::addColumn<QString>("betrag");
    const auto zeile = [](const char *name, int code, const char *text, int modifikatoren, const char *betrag) {
        QTest::newRow(name) << code << QString::fromUtf8(text) << modifikatoren << QString::fromUtf8(betrag);
    };
    const int alt = Qt::AltModifier;
    const int altGr = Qt::GroupSwitchModifier;
    zeile("x", Qt::Key_X, "x", Qt::NoModifier, "12");
    zeile("Alt+x", Qt::Key_X, "x", alt, "12");
    zeile("Alt+Minus", Qt::Key_Minus, "-", alt, "12");
    zeile("Alt+e", Qt::Key_E, "e", alt, "12");
    zeile("Alt+Umschalt+E", Qt::Key_E, "E", alt | Qt::ShiftModifier, "12");
    zeile("Meta+x", Qt::Key_X, "x", Qt::MetaModifier, "12");
    zeile("AltGr+q", Qt::Key_At, "@", altGr, "12");
    zeile("Strg+Alt+q", Qt::Key_At, "@", Qt::ControlModifier | alt, "12");
    zeile("Alt+5", Qt::Key_5, "5", alt, "125");
    zeile("Alt+Komma", Qt::Key_Comma, ",", alt, "12.");
    zeile("AltGr+e", Qt::Key_E, "€", altGr, "12€");
    zeile("Alt auf dem Ziffernblock", Qt::Key_7, "7", alt | Qt::KeypadModifier, "127");
}

// Typing that keeps every code point one key, as a keyboard or a compose
// sequence delivers it: both halves of an emoji come in one key, an accent
// typed after its letter in a key of its own.
void tippenJeZeichen(QWidget *feld, const QString &text)
{
    for (const uint zeichen : text.toUcs4())
        taste(feld, 0, QString::fromUcs4(reinterpret_cast<const char32_t *>(&zeichen), 1), Qt::NoModifier);
}

// Record 1 of the test ledger with another description.
Datensatz mitBeschreibung(const QString &beschreibung)
{
    Datensatz satz = fensterSatz(1);
    satz.Beschreibung = beschreibung;
    return satz;
}

// Record 1 with a description of 1000 characters: "Satz 1" and dots.
Datensatz vollerSatz()
{
    return mitBeschreibung(QStringLiteral("Satz 1").leftJustified(BeschreibungBreite, u'.'));
}

} // namespace

class FensterEinfuegenTest : public QObject {
    Q_OBJECT

private slots:
    void betragTasten_data();
    void betragTasten();
    void betragKuerzel();
    void betragAndereWege_data();
    void betragAndereWege();

    void volleBeschreibungTasten_data();
    void volleBeschreibungTasten();
    void beschreibungsGrenzeBeimTippen();
    void beschreibungsGrenzeAndereWege_data();
    void beschreibungsGrenzeAndereWege();
    void einzelneZeilenumbrueche();
    void rueckgaengigHaeltDieGrenze_data();
    void rueckgaengigHaeltDieGrenze();

    void fremdeZeichen_data();
    void fremdeZeichen();
};

void FensterEinfuegenTest::betragTasten_data()
{
    tastenZeilen();
}

// A key is judged by the text it inserts, whatever modifiers are held.
void FensterEinfuegenTest::betragTasten()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(int, modifikatoren);
    QFETCH(QString, betrag);
    Fensterprobe probe(1);
    QVERIFY(probe.zeigen());
    auto *ein = probe.kind<QLineEdit>("CtlEin");
    ein->setFocus();
    ein->selectAll();
    QTest::keyClicks(ein, QStringLiteral("12"));
    taste(ein, code, text, modifikatoren);
    QCOMPARE(ein->text(), betrag);
    QCOMPARE(probe.fenster->editor().felder().CtlEin, betrag);
}

// Keys that insert nothing keep working: select all, copy, undo, redo.
void FensterEinfuegenTest::betragKuerzel()
{
    Fensterprobe probe(1);
    QVERIFY(probe.zeigen());
    auto *ein = probe.kind<QLineEdit>("CtlEin");
    const QString &editor = probe.fenster->editor().felder().CtlEin;
    ein->setFocus();
    // Ctrl+A carries its control character as a keyboard delivers it.
    taste(ein, Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
    QTest::keyClicks(ein, QStringLiteral("12,5"));
    QCOMPARE(editor, QStringLiteral("12.5"));
    taste(ein, Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
    taste(ein, Qt::Key_C, QString(QChar(3)), Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("12.5"));
    taste(ein, Qt::Key_Z, QString(QChar(26)), Qt::ControlModifier);
    QCOMPARE(ein->text(), QStringLiteral("10"));
    QCOMPARE(editor, ein->text());
    taste(ein, Qt::Key_Z, QString(QChar(26)), Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(ein->text(), QStringLiteral("12.5"));
    QCOMPARE(editor, ein->text());
}

void FensterEinfuegenTest::betragAndereWege_data()
{
    QTest::addColumn<Weg>("weg");
    QTest::addColumn<QString>("nachher");
    const QString ungefiltert = QStringLiteral("x-1,5");
    QTest::newRow("Strg+V") << Weg::StrgV << ungefiltert;
    QTest::newRow("Umschalt+Einfg") << Weg::UmschaltEinfg << ungefiltert;
    QTest::newRow("Kontextmenü") << Weg::Kontextmenue << ungefiltert;
    QTest::newRow("Mittelklick") << Weg::Mittelklick << ungefiltert;
    QTest::newRow("Ablegen") << Weg::Ablegen << ungefiltert;
    // An input method types: its text passes the filter.
    QTest::newRow("Eingabemethode") << Weg::Eingabemethode << "1.5";
}

// Text that is not typed reaches the amount field unfiltered.
void FensterEinfuegenTest::betragAndereWege()
{
    QFETCH(Weg, weg);
    if (weg == Weg::Mittelklick && !QGuiApplication::clipboard()->supportsSelection())
        QSKIP("no X selection on this platform");
    Fensterprobe probe(1);
    QVERIFY(probe.zeigen());
    auto *ein = probe.kind<QLineEdit>("CtlEin");
    ein->setFocus();
    ein->clear();
    QVERIFY(einfuegen(ein, weg, QStringLiteral("x-1,5")));
    QTEST(ein->text(), "nachher");
    QTEST(probe.fenster->editor().felder().CtlEin, "nachher");
}

void FensterEinfuegenTest::volleBeschreibungTasten_data()
{
    tastenZeilen();
    QTest::newRow("Umschalt+Enter") << int(Qt::Key_Return) << QStringLiteral("\r") << int(Qt::ShiftModifier)
                                    << QString();
}

// In a full description no key that inserts text adds anything, whatever
// modifiers are held; the next store keeps every character.
void FensterEinfuegenTest::volleBeschreibungTasten()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(int, modifikatoren);
    Fensterprobe probe({vollerSatz()});
    QVERIFY(probe.zeigen());
    auto *beschreibung = probe.kind<QPlainTextEdit>("CtlBeschreibung");
    beschreibung->setFocus();
    QTextCursor cursor = beschreibung->textCursor();
    cursor.setPosition(2);
    beschreibung->setTextCursor(cursor);
    taste(beschreibung, code, text, modifikatoren);
    QCOMPARE(beschreibung->toPlainText(), vollerSatz().Beschreibung);
    QCOMPARE(probe.fenster->editor().felder().CtlBeschreibung, vollerSatz().Beschreibung);
}

void FensterEinfuegenTest::beschreibungsGrenzeBeimTippen()
{
    Fensterprobe probe({vollerSatz()});
    QVERIFY(probe.zeigen());
    auto *beschreibung = probe.kind<QPlainTextEdit>("CtlBeschreibung");
    const Editor &editor = probe.fenster->editor();
    beschreibung->setFocus();

    // "Sat" replaced by "A" leaves two bytes free: a line break fits, a
    // further character does not, with Alt held or not.
    QTextCursor cursor = beschreibung->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    beschreibung->setTextCursor(cursor);
    QTest::keyClicks(beschreibung, QStringLiteral("A"));
    QTest::keyClick(beschreibung, Qt::Key_Return);
    QTest::keyClicks(beschreibung, QStringLiteral("C"));
    taste(beschreibung, Qt::Key_C, QStringLiteral("c"), Qt::AltModifier);
    QString text = editor.felder().CtlBeschreibung;
    QCOMPARE(text.left(5), QStringLiteral("A\nz 1"));
    QCOMPARE(editor.beschreibungsLaenge(text), 1000);

    // Keys that insert nothing still work in the full field: Ctrl+A selects
    // everything, Ctrl+C copies it, and what is typed then replaces it.
    taste(beschreibung, Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
    taste(beschreibung, Qt::Key_C, QString(QChar(3)), Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    QTest::keyClicks(beschreibung, QStringLiteral("neu"));
    QCOMPARE(editor.felder().CtlBeschreibung, QStringLiteral("neu"));
}

void FensterEinfuegenTest::beschreibungsGrenzeAndereWege_data()
{
    QTest::addColumn<Weg>("weg");
    wegeZeilen();
}

// Four bytes free at the start: of "a", a line break, "bcd" only "a", the
// line break (two bytes) and "b" go in.
void FensterEinfuegenTest::beschreibungsGrenzeAndereWege()
{
    QFETCH(Weg, weg);
    if (weg == Weg::Mittelklick && !QGuiApplication::clipboard()->supportsSelection())
        QSKIP("no X selection on this platform");
    Fensterprobe probe({vollerSatz()});
    QVERIFY(probe.zeigen());
    auto *beschreibung = probe.kind<QPlainTextEdit>("CtlBeschreibung");
    beschreibung->setFocus();
    QTextCursor cursor = beschreibung->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    beschreibung->setTextCursor(cursor);
    QTest::keyClick(beschreibung, Qt::Key_Delete);

    QVERIFY(einfuegen(beschreibung, weg, QStringLiteral("a\r\nbcd")));
    const QString text = probe.fenster->editor().felder().CtlBeschreibung;
    QCOMPARE(text.left(5), QStringLiteral("a\nb 1"));
    QCOMPARE(probe.fenster->editor().beschreibungsLaenge(text), 1000);
}

// A full description from another program with twelve lone line feeds:
// one character deleted makes room for one typed, and the store keeps
// every line feed and the end of the text.
void FensterEinfuegenTest::einzelneZeilenumbrueche()
{
    QString zeilen;
    for (int i = 0; i < 12; ++i)
        zeilen += QString(82, QChar(u'a' + i)) + u'\n';
    zeilen += QStringLiteral("Ende");
    Fensterprobe probe({mitBeschreibung(zeilen)});
    QVERIFY(probe.zeigen());

    auto *beschreibung = probe.kind<QPlainTextEdit>("CtlBeschreibung");
    beschreibung->setFocus(Qt::MouseFocusReason); // the caret at the start
    QTest::keyClicks(beschreibung, QStringLiteral("x"));
    QCOMPARE(beschreibung->toPlainText(), zeilen);
    QTest::keyClick(beschreibung, Qt::Key_Delete);
    QTest::keyClicks(beschreibung, QStringLiteral("Z"));
    QTest::mouseClick(probe.kind("CtlStatistik"), Qt::LeftButton);
    QCOMPARE(gespeicherterSatz(probe.pfad(), 1).Beschreibung, u'Z' + zeilen.mid(1));
}

void FensterEinfuegenTest::rueckgaengigHaeltDieGrenze_data()
{
    QTest::addColumn<bool>("kontextmenue");
    QTest::newRow("Strg+Z") << false;
    QTest::newRow("Kontextmenü") << true;
}

// A lone line feed deleted and brought back by undo is a new line break of
// two bytes: in a full description the undo does not happen.
void FensterEinfuegenTest::rueckgaengigHaeltDieGrenze()
{
    QFETCH(bool, kontextmenue);
    const QString voll = QString(500, u'a') + u'\n' + QString(499, u'b');
    Fensterprobe probe({mitBeschreibung(voll)});
    QVERIFY(probe.zeigen());

    auto *beschreibung = probe.kind<QPlainTextEdit>("CtlBeschreibung");
    beschreibung->setFocus();
    QTextCursor cursor = beschreibung->textCursor();
    cursor.setPosition(500);
    beschreibung->setTextCursor(cursor);
    QTest::keyClick(beschreibung, Qt::Key_Delete);
    QTest::keyClicks(beschreibung, QStringLiteral("x"));
    const QString ohneUmbruch = QString(500, u'a') + QString(499, u'b');
    const QString mitX = QString(500, u'a') + u'x' + QString(499, u'b');
    QCOMPARE(beschreibung->toPlainText(), mitX);

    const auto rueckgaengig = [&] {
        if (kontextmenue)
            return kontextmenueBefehl(beschreibung, QKeySequence::Undo);
        taste(beschreibung, Qt::Key_Z, QString(QChar(26)), Qt::ControlModifier);
        return true;
    };
    QVERIFY(rueckgaengig());
    QCOMPARE(beschreibung->toPlainText(), ohneUmbruch);
    QVERIFY(rueckgaengig());
    QCOMPARE(beschreibung->toPlainText(), ohneUmbruch);
    QCOMPARE(probe.fenster->editor().felder().CtlBeschreibung, ohneUmbruch);
    QTest::mouseClick(probe.kind("CtlStatistik"), Qt::LeftButton);
    QCOMPARE(ohneFuellung(gespeicherterSatz(probe.pfad(), 1).Beschreibung), ohneUmbruch);
}

void FensterEinfuegenTest::fremdeZeichen_data()
{
    QTest::addColumn<QByteArray>("feld");
    QTest::addColumn<int>("weg"); // -1: typed, else a Weg
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes"); // what the file then holds, as far as the text goes
    QTest::addColumn<QString>("hinweis");  // part of the hint; empty: none
    struct Fall {
        const char *name;
        const char *eingabe;
        const char *text;
        QByteArray bytes;
        const char *hinweis;
    };
    const Fall faelle[] = {
        {"Polnisch", "Łódź", "Lódz",
         "L\xF3"
         "dz",
         "für „ź“ steht „z“"},
        {"Tschechisch", "Příliš", "Príliš", "Pr\xEDli\x9A", "für „ř“ steht „r“"},
        {"Türkisch", "Işık", "Isik", "Isik", "für „ı“ steht „i“"},
        {"Euro und Anführung", "„5 €“ …", "„5 €“ …",
         "\x84"
         "5 \x80\x93 \x85",
         ""},
        {"Pfeil", "a→b", "ab", "ab", "„→“ kann in der Kassenbuchdatei nicht gespeichert werden."},
        {"Emoji", "x😀y", "xy", "xy", "„😀“ kann"},
        {"Chinesisch", "日x", "x", "x", "„日“ kann"},
        {"e und Akut", "Cafe\u0301", "Café", "Caf\xE9", ""},
    };
    const QByteArray felder[] = {"CtlDatum", "CtlBeschreibung"};
    for (const QByteArray &feld : felder) {
        for (const Fall &f : faelle)
            for (const int weg : {-1, int(Weg::StrgV)})
                QTest::addRow("%s %s %s", feld.constData(), weg < 0 ? "getippt" : "Strg+V", f.name)
                    << feld << weg << QString::fromUtf8(f.eingabe) << QString::fromUtf8(f.text) << f.bytes
                    << QString::fromUtf8(f.hinweis);
        const std::pair<Weg, const char *> wege[] = {{Weg::UmschaltEinfg, "Umschalt+Einfg"},
                                                     {Weg::Kontextmenue, "Kontextmenü"},
                                                     {Weg::Mittelklick, "Mittelklick"},
                                                     {Weg::Ablegen, "Ablegen"},
                                                     {Weg::Eingabemethode, "Eingabemethode"}};
        for (const auto &[weg, name] : wege)
            QTest::addRow("%s %s", feld.constData(), name)
                << feld << int(weg) << QStringLiteral("Łó→") << QStringLiteral("Ló") << QByteArray("L\xF3")
                << QStringLiteral("„Ł“ und „→“ können");
    }
}

// Characters that Windows-1252 cannot hold never enter the date or the
// description, however they come: a letter becomes its base letter, the
// rest is left out, and a hint at the field says so, also to a screen
// reader. The store then writes exactly what the field shows.
void FensterEinfuegenTest::fremdeZeichen()
{
    QFETCH(QByteArray, feld);
    QFETCH(int, weg);
    QFETCH(QString, eingabe);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, hinweis);
    if (weg == int(Weg::Mittelklick) && !QGuiApplication::clipboard()->supportsSelection())
        QSKIP("no X selection on this platform");
    Fensterprobe probe(1);
    QVERIFY(probe.zeigen());
    QWidget *w = probe.kind(feld.constData());
    const auto gezeigt = [&] {
        if (auto *zeile = qobject_cast<QLineEdit *>(w))
            return zeile->text();
        return static_cast<QPlainTextEdit *>(w)->toPlainText();
    };
    w->setFocus();
    if (auto *zeile = qobject_cast<QLineEdit *>(w))
        zeile->clear();
    else
        static_cast<QPlainTextEdit *>(w)->clear();
    const QString vorher = probe.kind("Ansage")->accessibleName();
    if (weg < 0)
        tippenJeZeichen(w, eingabe);
    else
        QVERIFY(einfuegen(w, Weg(weg), eingabe));

    QCOMPARE(gezeigt(), text);
    // The hint, and what a screen reader is told (the window's notification).
    const QString angesagt = probe.kind("Ansage")->accessibleName();
    if (hinweis.isEmpty()) {
        QCOMPARE(angesagt, vorher);
    } else {
        QVERIFY2(QToolTip::text().contains(hinweis), qPrintable(QToolTip::text()));
        QCOMPARE(angesagt, QToolTip::text());
    }

    QTest::mouseClick(probe.kind("CtlStatistik"), Qt::LeftButton);
    const int ab = feld == "CtlDatum" ? 0 : DatumBreite + 8;
    QCOMPARE(probe.inhalt().mid(ab, bytes.size()), bytes);
    QCOMPARE(probe.inhalt().at(ab + bytes.size()), ' ');
}

QTEST_MAIN(FensterEinfuegenTest)
#include "window_insertion_test.moc"
