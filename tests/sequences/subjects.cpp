/*
 * Plays Aktion values on the real program in two ways and reads the outcome back as a Beobachtung.
 * EditorPruefling calls Editor directly, so it has to announce focus changes itself and keeps the
 * current field in fokus_. FensterPruefling works through widgets, key events and modal dialogs
 * and lets Qt move the focus, which needs an active window. Both turn list entries back into
 * record numbers; the focus is reported by the window variant alone.
 */
#include "subjects.h"

#include "tests/support/editor_fixture.h"
#include "tests/support/ledger_model.h"
#include "tests/support/modal_window.h"
#include "ui/main_window.h"
#include "ui/new_dialog.h"
#include "ui/open_dialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace selvar;
using modell::Fokus;
using modell::Knopf;

namespace {

int satzNummer(const QString &eintrag)
{
    return eintrag.left(NummerZeichen).trimmed().toInt();
}

QList<int> satzNummern(const Listeneintraege &eintraege)
{
    QList<int> nummern;
    for (qsizetype i = 0; i < eintraege.size(); ++i)
        nummern.append(satzNummer(eintraege.at(i)));
    return nummern;
}

void knopfDruecken(Editor &e, Knopf k)
{
    switch (k) {
    case Knopf::Pos1: e.pos1(); break;
    case Knopf::Minus: e.minus(); break;
    case Knopf::Minus10: e.minus10(); break;
    case Knopf::Plus: e.plus(); break;
    case Knopf::Plus10: e.plus10(); break;
    case Knopf::Ende: e.ende(); break;
    }
}

const char *knopfName(Knopf k)
{
    // Indexed by the enum value, so the order has to follow Knopf: Plus is 3 and gives CtlPlus.
    static const char *const namen[] = {"CtlPos1", "CtlMinus", "CtlMinus10", "CtlPlus", "CtlPlus10", "CtlEnde"};
    return namen[int(k)];
}

// The model names the four fields in the editor's order.
std::optional<Feld> editorFeld(Fokus f)
{
    // An empty value tells fokusWechsel that none of the four fields is meant. The cast below
    // depends on both enums keeping the same order, as does the way back in bedienen.
    if (f == Fokus::Anderes)
        return std::nullopt;
    return static_cast<Feld>(f);
}

const char *feldName(Fokus f)
{
    // Holds no name for Fokus::Anderes, whose value 4 would index past the end; callers must pass
    // one of the four fields.
    static const char *const namen[] = {"CtlDatum", "CtlEin", "CtlAus", "CtlBeschreibung"};
    return namen[int(f)];
}

// Select all and type, as a user replaces a field's text. Ctrl+A carries
// the control character as its text, as a real keyboard delivers it.
void ueberschreiben(QWidget *feld, const QString &tasten)
{
    QTest::sendKeyEvent(QTest::Click, feld, Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
    if (tasten.isEmpty())
        QTest::keyClick(feld, Qt::Key_Backspace);
    for (QChar c : tasten) {
        if (c == u'\n') {
            QTest::keyClick(feld, Qt::Key_Return);
            continue;
        }
        // The widget inserts the event's text, so a character outside ASCII gets through with an
        // unknown key code.
        const Qt::Key taste = c.unicode() < 128 ? QTest::asciiToKey(char(c.unicode())) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, feld, taste, QString(c), Qt::NoModifier);
    }
}

} // namespace

EditorPruefling::EditorPruefling(DateiSystem &system, const QString &ordner) : editor_(system, ordner, festerTag)
{
    // Load of the window: the start-up, then the date field has the focus.
    try {
        // If the start-up throws, the focus change is skipped and the message shows up in
        // beobachten.
        editor_.start();
        editor_.fokusWechsel(std::nullopt, Feld::Datum);
    } catch (const Fehler &f) {
        fehler_.append(f.meldung());
    }
}

void EditorPruefling::fokusNach(Fokus neu)
{
    // fokus_ changes last, so a Fehler thrown by fokusWechsel leaves it on the old field.
    editor_.fokusWechsel(editorFeld(fokus_), editorFeld(neu));
    fokus_ = neu;
}

void EditorPruefling::ausfuehren(const Aktion &aktion, int ziel)
{
    try {
        bedienen(aktion, ziel);
    } catch (const Fehler &f) {
        fehler_.append(f.meldung());
    }
}

void EditorPruefling::bedienen(const Aktion &a, int ziel)
{
    EditorFelder &f = editor_.felder();
    switch (a.art) {
    case Aktion::Art::Knopf:
        fokusNach(Fokus::Anderes);
        knopfDruecken(editor_, a.knopf);
        break;
    case Aktion::Art::Tippen: {
        fokusNach(a.feld);
        if (a.feld == Fokus::Datum) {
            f.CtlDatum = a.text;
        } else if (a.feld == Fokus::Beschreibung) {
            f.CtlBeschreibung = a.text;
        } else {
            QString &text = a.feld == Fokus::Ein ? f.CtlEin : f.CtlAus;
            QString neu = text;
            bool markiert = !a.text.isEmpty();
            if (a.text.isEmpty())
                neu.clear();
            for (QChar c : a.text) {
                // neu still holds the old text until a key is accepted, so the filter judges a
                // first point against the selected text. A result of 0 drops the key; the first
                // accepted one replaces the text, later ones are appended.
                const int code = ZifferFilter(neu, c.unicode());
                if (code == 0)
                    continue;
                neu = markiert ? QString(QChar(code)) : neu + QChar(code);
                markiert = false;
            }
            text = neu;
        }
        break;
    }
    case Aktion::Art::FokusTaste:
        // Only drawn while one of the four fields has the focus.
        if (const auto nach = fokusZiel(*editorFeld(fokus_), virtuellerTastenCode(a.taste)))
            fokusNach(Fokus(int(*nach)));
        break;
    case Aktion::Art::Rollen:
        fokusNach(Fokus::Anderes);
        // ziel is the position after scrolling, which the caller has to work out because there is
        // no scroll bar widget here.
        editor_.rollGeaendert(ziel);
        break;
    case Aktion::Art::Auswerten:
        fokusNach(Fokus::Anderes);
        auswerten(editor_, anzeige_, QLocale::c());
        break;
    case Aktion::Art::ListenWahl:
        fokusNach(Fokus::Anderes);
        ListenWahl(editor_, (a.einnahmen ? anzeige_.KomboEin : anzeige_.KomboAus).at(a.index));
        break;
    case Aktion::Art::Anlegen: {
        // The dialog is never shown: its children exist once it is constructed, and click runs the
        // button's handler before it returns. fokus_ stays as it was.
        Anlegen dialog(editor_, meldungen_);
        dialog.findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(a.text);
        dialog.findChild<QPushButton *>(QLatin1String(a.ok ? "Befehl1" : "Befehl2"))->click();
        break;
    }
    case Aktion::Art::Oeffnen: {
        DateiLaden dialog(editor_, meldungen_, [this] { anzeige_.leeren(); });
        dialog.findChild<QPushButton *>(QStringLiteral("Befehl1"))->click();
        fokusNach(Fokus::Datum);
        break;
    }
    }
}

Beobachtung EditorPruefling::beobachten() const
{
    const EditorFelder &f = editor_.felder();
    Beobachtung b;
    b.satz = editor_.global().Satz;
    b.anzahl = editor_.global().Anzahl;
    b.datum = f.CtlDatum;
    b.ein = f.CtlEin;
    b.aus = f.CtlAus;
    b.beschreibung = f.CtlBeschreibung;
    b.listeEin = satzNummern(anzeige_.KomboEin);
    b.listeAus = satzNummern(anzeige_.KomboAus);
    for (const Meldung &m : meldungen_.gezeigt)
        b.meldungen.append(m.text);
    // Thrown errors come after all shown messages, so the list is not in order of time. Neither
    // source is emptied here, so messages of earlier actions stay in it.
    b.meldungen += fehler_;
    b.roll = {f.CtlRoll.minimum, f.CtlRoll.maximum, f.CtlRoll.wert, f.CtlRoll.kleinerSchritt, f.CtlRoll.grosserSchritt};
    return b;
}

FensterPruefling::FensterPruefling(DateiSystem &system, const QString &ordner)
    : fenster_(std::make_unique<Selvar>(Umgebung{system, ordner, meldungen_, QLocale::c(), festerTag}))
{
    fenster_->show();
    // Without an active window QApplication::focusWidget gives null, and key actions would have no
    // target.
    aktiv_ = QTest::qWaitForWindowActive(fenster_.get());
}

// Defined here because unique_ptr needs the complete type Selvar to delete the window.
FensterPruefling::~FensterPruefling() = default;

bool FensterPruefling::bereit() const
{
    return aktiv_;
}

template <typename W>
W *FensterPruefling::kind(const char *name) const
{
    W *w = fenster_->findChild<W *>(QLatin1String(name));
    // qFatal ends the program, so callers use the pointer unchecked. A control of another type
    // than W counts as missing as well.
    if (!w)
        qFatal("control %s missing", name);
    return w;
}

// A menu command whose modal dialog imDialog answers once it is up; the
// main window is active again afterwards.
void FensterPruefling::menue(const char *befehl, const std::function<void(QWidget &dialog)> &imDialog)
{
    // Has to be set up before trigger, which does not return while the modal dialog is open;
    // imDialog must therefore close it.
    wennModalesFensterOffen(imDialog);
    kind<QAction>(befehl)->trigger();
    fenster_->activateWindow();
    aktiv_ = QTest::qWaitForWindowActive(fenster_.get());
}

void FensterPruefling::ausfuehren(const Aktion &a, int)
{
    switch (a.art) {
    case Aktion::Art::Knopf: {
        auto *k = kind<QPushButton>(knopfName(a.knopf));
        // click does not move the focus as a real mouse click would, so it is set first; otherwise
        // the field being edited would not notice that it is left.
        k->setFocus(Qt::MouseFocusReason);
        k->click();
        break;
    }
    case Aktion::Art::Tippen: {
        QWidget *feld = kind(feldName(a.feld));
        feld->setFocus(Qt::MouseFocusReason);
        ueberschreiben(feld, a.text);
        break;
    }
    // Goes to whichever widget has the focus, so an earlier action must have put it in a field.
    case Aktion::Art::FokusTaste: QTest::keyClick(QApplication::focusWidget(), Qt::Key(a.taste)); break;
    case Aktion::Art::Rollen: {
        auto *roll = kind<QScrollBar>("CtlRoll");
        roll->setFocus(Qt::MouseFocusReason);
        // An explicit value is set directly; for a step or page action the bar works out its own
        // target, so the second parameter is not needed.
        if (a.rollAktion == QAbstractSlider::SliderNoAction)
            roll->setValue(a.wert);
        else
            roll->triggerAction(a.rollAktion);
        break;
    }
    case Aktion::Art::Auswerten: {
        auto *k = kind<QPushButton>("CtlStatistik");
        k->setFocus(Qt::MouseFocusReason);
        k->click();
        break;
    }
    case Aktion::Art::ListenWahl: {
        auto *liste = kind<QComboBox>(a.einnahmen ? "KomboEin" : "KomboAus");
        liste->setFocus(Qt::MouseFocusReason);
        liste->setCurrentIndex(a.index);
        // setCurrentIndex does not emit activated, which a user's choice does even for the entry
        // already current.
        emit liste->activated(a.index);
        break;
    }
    case Aktion::Art::Anlegen:
        menue("MNU_Create", [a](QWidget &dialog) {
            auto *text1 = dialog.findChild<QLineEdit *>(QStringLiteral("Text1"));
            text1->setFocus(Qt::MouseFocusReason);
            ueberschreiben(text1, a.text);
            dialog.findChild<QPushButton *>(QLatin1String(a.ok ? "Befehl1" : "Befehl2"))->click();
        });
        break;
    case Aktion::Art::Oeffnen:
        menue("MNU_Open", [](QWidget &dialog) { dialog.findChild<QPushButton *>(QStringLiteral("Befehl1"))->click(); });
        break;
    }
}

Beobachtung FensterPruefling::beobachten() const
{
    Beobachtung b;
    b.satz = fenster_->editor().global().Satz;
    b.anzahl = fenster_->editor().global().Anzahl;
    b.datum = kind<QLineEdit>("CtlDatum")->text();
    b.ein = kind<QLineEdit>("CtlEin")->text();
    b.aus = kind<QLineEdit>("CtlAus")->text();
    b.beschreibung = kind<QPlainTextEdit>("CtlBeschreibung")->toPlainText();
    for (const char *name : {"KomboEin", "KomboAus"}) {
        const auto *liste = kind<QComboBox>(name);
        QList<int> nummern;
        for (int i = 0; i < liste->count(); ++i)
            nummern.append(satzNummer(liste->itemText(i)));
        (name == QLatin1String("KomboEin") ? b.listeEin : b.listeAus) = nummern;
    }
    for (const Meldung &m : meldungen_.gezeigt)
        b.meldungen.append(m.text);
    // Stays when the focus is on a button, the scroll bar or nowhere.
    b.fokus = Fokus::Anderes;
    for (Fokus f : {Fokus::Datum, Fokus::Ein, Fokus::Aus, Fokus::Beschreibung})
        if (QApplication::focusWidget() == kind(feldName(f)))
            b.fokus = f;
    const auto *roll = kind<QScrollBar>("CtlRoll");
    b.roll = {roll->minimum(), roll->maximum(), roll->value(), roll->singleStep(), roll->pageStep()};
    return b;
}
