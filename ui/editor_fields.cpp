#include "ui/editor_fields.h"

#include "editor/description.h"
#include "editor/entry_rules.h"
#include "ledger/ledger_file.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace selvar {

namespace {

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
    const Qt::KeyboardModifiers tasten = ereignis.modifiers();
    if (tasten == Qt::ControlModifier || tasten == (Qt::ControlModifier | Qt::ShiftModifier))
        return {};
    const bool zeichenpaar = c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate();
    if (c.isPrint() || c.category() == QChar::Other_PrivateUse || zeichenpaar || (mehrzeilig && c == u'\t'))
        return text;
    return {};
}

} // namespace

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
        ereignis->accept();
        return;
    }
    QKeyEvent ersetzt(ereignis->type(), ereignis->key(), ereignis->modifiers(), erlaubt,
                      ereignis->isAutoRepeat(), ereignis->count());
    QLineEdit::keyPressEvent(&ersetzt);
    ereignis->setAccepted(ersetzt.isAccepted());
}

void Betragsfeld::inputMethodEvent(QInputMethodEvent *ereignis)
{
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
}

void Beschreibungsfeld::setLaengenmass(Laengenmass mass)
{
    mass_ = std::move(mass);
}

QString Beschreibungsfeld::feldText() const
{
    QString text = document()->toRawText();
    for (QChar &c : text)
        if (istZeilenumbruch(c))
            c = u'\n';
    return text;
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
    if (!passt(0))
        return {};
    // Each further character takes a byte or more: the longest part that
    // fits, found by halving.
    qsizetype passend = 0;
    qsizetype zuViel = text.size();
    while (zuViel - passend > 1) {
        const qsizetype mitte = (passend + zuViel) / 2;
        (passt(mitte) ? passend : zuViel) = mitte;
    }
    if (passend > 0 && text.at(passend - 1).isHighSurrogate())
        --passend;
    return text.left(passend);
}

void Beschreibungsfeld::keyPressEvent(QKeyEvent *ereignis)
{
    if (ereignis->matches(QKeySequence::Undo) || ereignis->matches(QKeySequence::Redo)) {
        schritt(ereignis->matches(QKeySequence::Redo));
        ereignis->accept();
        return;
    }
    const bool umbruch = ereignis->matches(QKeySequence::InsertParagraphSeparator)
                         || ereignis->matches(QKeySequence::InsertLineSeparator);
    const QString eingabe = umbruch ? QStringLiteral("\n") : eingefuegterText(*ereignis, true);
    if (!eingabe.isEmpty() && passenderTeil(eingabe).size() < eingabe.size()) {
        ereignis->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(ereignis);
}

void Beschreibungsfeld::insertFromMimeData(const QMimeData *quelle)
{
    if (!quelle->hasText())
        return;
    QMimeData gekuerzt;
    gekuerzt.setText(passenderTeil(einheitlicheZeilenumbrueche(quelle->text())));
    QPlainTextEdit::insertFromMimeData(&gekuerzt);
}

void Beschreibungsfeld::inputMethodEvent(QInputMethodEvent *ereignis)
{
    const QString eingabe = einheitlicheZeilenumbrueche(ereignis->commitString());
    const QString passend = passenderTeil(eingabe);
    if (passend == ereignis->commitString()) {
        QPlainTextEdit::inputMethodEvent(ereignis);
        return;
    }
    QInputMethodEvent gekuerzt(ereignis->preeditString(), ereignis->attributes());
    gekuerzt.setCommitString(passend, ereignis->replacementStart(), ereignis->replacementLength());
    QPlainTextEdit::inputMethodEvent(&gekuerzt);
    ereignis->setAccepted(gekuerzt.isAccepted());
}

void Beschreibungsfeld::contextMenuEvent(QContextMenuEvent *ereignis)
{
    QMenu *menue = createStandardContextMenu(ereignis->pos());
    menue->setAttribute(Qt::WA_DeleteOnClose);
    // Undo and redo of the menu are held to the limit as their keys are.
    for (QAction *eintrag : menue->actions()) {
        const bool rueckgaengig = eintrag->objectName() == u"edit-undo";
        if (!rueckgaengig && eintrag->objectName() != u"edit-redo")
            continue;
        disconnect(eintrag, &QAction::triggered, nullptr, nullptr);
        connect(eintrag, &QAction::triggered, this, [this, rueckgaengig] { schritt(!rueckgaengig); });
    }
    menue->popup(ereignis->globalPos());
}

void Beschreibungsfeld::schritt(bool wiederholen)
{
    wiederholen ? redo() : undo();
    if (mass_(feldText()) > BeschreibungBreite)
        wiederholen ? undo() : redo();
}

} // namespace selvar
