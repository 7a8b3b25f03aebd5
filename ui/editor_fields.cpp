/*
 * Holds text back at the door of the entry fields, so that what enters is fit for the ledger. The
 * amount and description fields catch keys and input method events, work out what may go in, and
 * pass the base class the original event or a substitute with the changed text. The date field has
 * its whole text corrected by a validator instead. In the description angeglichen() must run
 * before passenderTeil(), because it can widen the selection against which the length is measured.
 * Undo and redo cannot be checked beforehand, so schritt() carries them out, measures and reverses
 * them if need be.
 */
#include "ui/editor_fields.h"

#include "editor/announcement.h"
#include "editor/description.h"
#include "editor/entry_rules.h"
#include "ledger/windows1252.h"
#include "store/ledger_file.h"
#include "ui/accessibility.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QToolTip>
#include <QValidator>

namespace selvar {

namespace {

// A text document separates paragraphs with U+2029 and lines within one with U+2028, so "\n" alone
// would miss the breaks in its raw text.
bool istZeilenumbruch(QChar c)
{
    return c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// The text a key inserts into a text box, decided as Qt's text boxes decide
// it: a formatting character always goes in (some systems type it with
// Ctrl+Shift); with Ctrl held alone or with Shift the key is a shortcut and
// inserts nothing; otherwise a printable or private-use text goes in
// whatever else is held (Alt, AltGr, Meta), a tab only into a multi-line box.
QString eingefuegterText(const QKeyEvent &ereignis, bool mehrzeilig)
{
    const QString text = ereignis.text();
    if (text.isEmpty())
        return {};
    const QChar c = text.at(0);
    if (c.category() == QChar::Other_Format)
        return text;
    // The comparison is for the exact set of keys: Ctrl+Alt, as some systems report AltGr, matches
    // neither and goes on to the check of the character.
    const Qt::KeyboardModifiers tasten = ereignis.modifiers();
    if (tasten == Qt::ControlModifier || tasten == (Qt::ControlModifier | Qt::ShiftModifier))
        return {};
    // A character beyond U+FFFF arrives as two halves, and the first is not printable by itself;
    // without this check it would be dropped.
    const bool zeichenpaar = c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate();
    if (c.isPrint() || c.category() == QChar::Other_PrivateUse || zeichenpaar || (mehrzeilig && c == u'\t'))
        return text;
    return {};
}

// Shows at ort (in feld), below its caret, what was done to characters the
// ledger cannot hold, and tells a screen reader.
void zeichenHinweisZeigen(QWidget &feld, QPoint ort, const QList<Zeichenwechsel> &wechsel)
{
    const QString hinweis = zeichenHinweis(wechsel);
    if (hinweis.isEmpty())
        return;
    QToolTip::showText(feld.mapToGlobal(ort), hinweis, &feld);
    ansagen(&feld, hinweis);
}

// Holds a single-line field to what the ledger can hold, whatever changed
// its text: a line edit passes every change through its validator.
class Windows1252Pruefer : public QValidator {
public:
    // A line edit does not own its validator. As a child of the field it is deleted with it, so
    // feld_ stays valid.
    explicit Windows1252Pruefer(QLineEdit &feld) : QValidator(&feld), feld_(feld) {}

    // Corrects the text in place and accepts it in any case, so a change is adjusted and never
    // refused.
    State validate(QString &text, int &stelle) const override
    {
        Windows1252Angleichung angeglichen = fuerWindows1252(text);
        if (angeglichen.text == text)
            return Acceptable;
        // The caret belongs after the converted form of what stood left of it: if two characters
        // there become three, it moves from 2 to 3. This needs the old text, so it comes before
        // the assignment.
        stelle = int(fuerWindows1252(QStringView(text).left(stelle)).text.size());
        text = std::move(angeglichen.text);
        zeichenHinweisZeigen(feld_, feld_.inputMethodQuery(Qt::ImCursorRectangle).toRect().bottomLeft(),
                             angeglichen.wechsel);
        return Acceptable;
    }

private:
    QLineEdit &feld_;
};

} // namespace

Datumsfeld::Datumsfeld(QWidget *eltern) : QLineEdit(eltern)
{
    setValidator(new Windows1252Pruefer(*this));
}

// Gives the filter the whole text and what is left once the selection is replaced: with ".50"
// selected in "12.50" these are "12.50" and "12".
QString Betragsfeld::gefiltert(const QString &eingabe) const
{
    QString bleibt = text();
    if (hasSelectedText())
        bleibt.remove(selectionStart(), selectedText().size());
    return ziffernGefiltert(text(), bleibt, eingabe);
}

void Betragsfeld::keyPressEvent(QKeyEvent *ereignis)
{
    const QString eingabe = eingefuegterText(*ereignis, false);
    const QString erlaubt = gefiltert(eingabe);
    if (erlaubt == eingabe) {
        QLineEdit::keyPressEvent(ereignis);
        return;
    }
    if (erlaubt.isEmpty()) {
        // Accepting the dropped key keeps it from travelling on to the parent widget.
        ereignis->accept();
        return;
    }
    // The key and modifiers stay as they were; the line edit inserts the event's text, which is
    // now the filtered one.
    QKeyEvent ersetzt(ereignis->type(), ereignis->key(), ereignis->modifiers(), erlaubt, ereignis->isAutoRepeat(),
                      ereignis->count());
    QLineEdit::keyPressEvent(&ersetzt);
    // Qt looks at the original event to decide whether the key goes on to the parent, so the
    // outcome is copied back.
    ereignis->setAccepted(ersetzt.isAccepted());
}

void Betragsfeld::inputMethodEvent(QInputMethodEvent *ereignis)
{
    // Text still being composed passes unfiltered; the filter judges what is committed.
    const QString erlaubt = gefiltert(ereignis->commitString());
    if (erlaubt == ereignis->commitString()) {
        QLineEdit::inputMethodEvent(ereignis);
        return;
    }
    QInputMethodEvent ersetzt(ereignis->preeditString(), ereignis->attributes());
    ersetzt.setCommitString(erlaubt, ereignis->replacementStart(), ereignis->replacementLength());
    QLineEdit::inputMethodEvent(&ersetzt);
    ereignis->setAccepted(ersetzt.isAccepted());
}

Beschreibungsfeld::Beschreibungsfeld(QWidget *eltern)
    : QPlainTextEdit(eltern), mass_([](const QString &text) { return Beschreibungstext().dateiLaenge(text); })
{
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Any change of the text ends the placeholder state, one made by undo as well.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { platzhalter_ = false; });
}

void Beschreibungsfeld::platzhalterZeigen(const QString &text)
{
    setPlainText(text);
    // Must come after setPlainText(), whose textChanged signal clears the flag.
    platzhalter_ = true;
}

// Selecting changes no text, so the flag survives when the input is then refused, and the next
// attempt replaces the placeholder again.
void Beschreibungsfeld::platzhalterErsetzen()
{
    if (platzhalter_ && !isReadOnly())
        selectAll();
}

// mass must hold a function: it is called unchecked, and an empty one would throw.
void Beschreibungsfeld::setLaengenmass(Laengenmass mass)
{
    mass_ = std::move(mass);
}

// Takes the raw text because toPlainText() would turn non-breaking spaces into plain ones. One
// character is swapped for one, so cursor positions are valid indexes into the result.
QString Beschreibungsfeld::feldText() const
{
    QString text = document()->toRawText();
    for (QChar &c : text)
        if (istZeilenumbruch(c))
            c = u'\n';
    return text;
}

QString Beschreibungsfeld::angeglichen(const QString &text)
{
    QTextCursor cursor = textCursor();
    if (!text.isEmpty() && QChar::isMark(text.at(0).unicode()) && !cursor.hasSelection() && cursor.position() > 0) {
        const QString davor = feldText().at(cursor.position() - 1);
        Windows1252Angleichung verbunden = fuerWindows1252(davor + text);
        // If the character before the caret is no longer at the start, the accent has merged with
        // it: "e" and U+0301 become "é". The selection then takes in the "e", and the caller must
        // put the returned text in its place.
        if (!verbunden.text.startsWith(davor)) {
            cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
            setTextCursor(cursor);
            // The caret's rectangle is relative to the viewport, while the hint expects a place in
            // the field.
            zeichenHinweisZeigen(*this, viewport()->mapToParent(cursorRect().bottomLeft()), verbunden.wechsel);
            return verbunden.text;
        }
    }
    const Windows1252Angleichung angleichung = fuerWindows1252(text);
    zeichenHinweisZeigen(*this, viewport()->mapToParent(cursorRect().bottomLeft()), angleichung.wechsel);
    return angleichung.text;
}

QString Beschreibungsfeld::passenderTeil(const QString &text) const
{
    const QTextCursor cursor = textCursor();
    const QString jetzt = feldText();
    const QString davor = jetzt.left(cursor.selectionStart());
    const QString danach = jetzt.mid(cursor.selectionEnd());
    const auto passt = [&](qsizetype n) { return mass_(davor + text.left(n) + danach) <= BeschreibungBreite; };
    if (passt(text.size()))
        return text;
    // The text around the selection is too long already, so not even a part can go in.
    if (!passt(0))
        return {};
    // Each further character takes a byte or more: the longest part that
    // fits, found by halving.
    qsizetype passend = 0;
    // passend always fits and zuViel never does. With 10 characters and room for 6 the pair goes
    // from (0, 10) to (5, 10), (5, 7) and (6, 7), which ends the search.
    qsizetype zuViel = text.size();
    while (zuViel - passend > 1) {
        const qsizetype mitte = (passend + zuViel) / 2;
        (passt(mitte) ? passend : zuViel) = mitte;
    }
    // The cut fell inside a surrogate pair; its first half goes too.
    if (passend > 0 && text.at(passend - 1).isHighSurrogate())
        --passend;
    return text.left(passend);
}

void Beschreibungsfeld::keyPressEvent(QKeyEvent *ereignis)
{
    // Caught here because the base class would carry them out without measuring the result.
    if (ereignis->matches(QKeySequence::Undo) || ereignis->matches(QKeySequence::Redo)) {
        schritt(ereignis->matches(QKeySequence::Redo));
        ereignis->accept();
        return;
    }
    const bool umbruch = ereignis->matches(QKeySequence::InsertParagraphSeparator)
                      || ereignis->matches(QKeySequence::InsertLineSeparator);
    // Enter brings a carriage return, which eingefuegterText() would drop as unprintable, so a
    // line break is measured as "\n".
    const QString getippt = umbruch ? QStringLiteral("\n") : eingefuegterText(*ereignis, true);
    if (!getippt.isEmpty())
        platzhalterErsetzen();
    const QString eingabe = getippt.isEmpty() || isReadOnly() ? getippt : angeglichen(getippt);
    // Typed text goes in whole or not at all, unlike pasted text, which is cut to fit.
    if (!getippt.isEmpty() && (eingabe.isEmpty() || passenderTeil(eingabe).size() < eingabe.size())) {
        ereignis->accept();
        return;
    }
    if (eingabe == getippt) {
        QPlainTextEdit::keyPressEvent(ereignis);
        return;
    }
    QKeyEvent ersetzt(ereignis->type(), ereignis->key(), ereignis->modifiers(), eingabe, ereignis->isAutoRepeat(),
                      ereignis->count());
    QPlainTextEdit::keyPressEvent(&ersetzt);
    ereignis->setAccepted(ersetzt.isAccepted());
}

void Beschreibungsfeld::insertFromMimeData(const QMimeData *quelle)
{
    if (!quelle->hasText())
        return;
    // Selected before the text is converted and measured, so that the placeholder takes up no room
    // in the count.
    platzhalterErsetzen();
    QMimeData gekuerzt;
    gekuerzt.setText(passenderTeil(angeglichen(einheitlicheZeilenumbrueche(quelle->text()))));
    QPlainTextEdit::insertFromMimeData(&gekuerzt);
}

void Beschreibungsfeld::inputMethodEvent(QInputMethodEvent *ereignis)
{
    // Composing text already replaces the selection, so the placeholder has to be selected before
    // the commit. An event that carries neither text leaves it alone.
    if (!ereignis->commitString().isEmpty() || !ereignis->preeditString().isEmpty())
        platzhalterErsetzen();
    const QString eingabe = angeglichen(einheitlicheZeilenumbrueche(ereignis->commitString()));
    const QString passend = passenderTeil(eingabe);
    if (passend == ereignis->commitString()) {
        QPlainTextEdit::inputMethodEvent(ereignis);
        return;
    }
    // An accent joined to the character before the caret has widened the
    // selection, which the commit replaces.
    QInputMethodEvent gekuerzt(ereignis->preeditString(), ereignis->attributes());
    gekuerzt.setCommitString(passend, ereignis->replacementStart(), ereignis->replacementLength());
    QPlainTextEdit::inputMethodEvent(&gekuerzt);
    ereignis->setAccepted(gekuerzt.isAccepted());
}

void Beschreibungsfeld::contextMenuEvent(QContextMenuEvent *ereignis)
{
    QMenu *menue = createStandardContextMenu(ereignis->pos());
    // popup() returns at once, so the menu has to delete itself when it closes.
    menue->setAttribute(Qt::WA_DeleteOnClose);
    // Undo and redo of the menu are held to the limit as their keys are.
    for (QAction *eintrag : menue->actions()) {
        const bool rueckgaengig = eintrag->objectName() == u"edit-undo";
        if (!rueckgaengig && eintrag->objectName() != u"edit-redo")
            continue;
        // Without this the menu entry would still run Qt's own step besides schritt().
        disconnect(eintrag, &QAction::triggered, nullptr, nullptr);
        connect(eintrag, &QAction::triggered, this, [this, rueckgaengig] { schritt(!rueckgaengig); });
    }
    menue->popup(ereignis->globalPos());
}

void Beschreibungsfeld::schritt(bool wiederholen)
{
    wiederholen ? redo() : undo();
    // A step that leaves the text over the limit is reversed by its opposite: an undo that ends at
    // 1001 bytes is followed by a redo.
    if (mass_(feldText()) > BeschreibungBreite)
        wiederholen ? undo() : redo();
}

} // namespace selvar
