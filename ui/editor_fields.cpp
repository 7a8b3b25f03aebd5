#include "ui/editor_fields.h"

#include "editor/editor_state.h"

#include <QKeyEvent>
#include <QMimeData>

namespace selvar {

namespace {

bool istZeilenumbruch(QChar c)
{
    return c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// Line breaks of pasted text as the text box makes them: CR LF, CR and LF
// each become one.
QString einheitlicheUmbrueche(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// A key with Ctrl, Alt or Meta held is a shortcut of the box (select all,
// copy, paste, undo …), not a typed character.
bool istKuerzel(const QKeyEvent *ereignis)
{
    return ereignis->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

} // namespace

void Betragsfeld::keyPressEvent(QKeyEvent *ereignis)
{
    const QString zeichen = ereignis->text();
    if (zeichen.size() != 1 || istKuerzel(ereignis)) {
        QLineEdit::keyPressEvent(ereignis);
        return;
    }
    const int code = zeichen.at(0).unicode();
    const int ersatz = ZifferFilter(text(), code);
    if (ersatz == 0) {
        ereignis->accept();
        return;
    }
    if (ersatz == code) {
        QLineEdit::keyPressEvent(ereignis);
        return;
    }
    QKeyEvent ersetzt(ereignis->type(), ereignis->key(), ereignis->modifiers(),
                      QString(QChar(ersatz)), ereignis->isAutoRepeat(), ereignis->count());
    QLineEdit::keyPressEvent(&ersetzt);
    ereignis->setAccepted(ersetzt.isAccepted());
}

Beschreibungsfeld::Beschreibungsfeld(QWidget *eltern) : QPlainTextEdit(eltern)
{
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

int Beschreibungsfeld::dateiLaenge(QStringView text)
{
    int laenge = int(text.size());
    for (QChar c : text)
        if (istZeilenumbruch(c))
            ++laenge;
    return laenge;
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
    const int belegt = dateiLaenge(document()->toRawText()) - dateiLaenge(textCursor().selectedText());
    int platz = Hoechstlaenge - belegt;
    qsizetype n = 0;
    while (n < text.size()) {
        const int kosten = istZeilenumbruch(text.at(n)) ? 2 : 1;
        if (kosten > platz)
            break;
        platz -= kosten;
        ++n;
    }
    if (n > 0 && n < text.size() && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

void Beschreibungsfeld::keyPressEvent(QKeyEvent *ereignis)
{
    QString eingabe;
    if (ereignis->key() == Qt::Key_Return || ereignis->key() == Qt::Key_Enter)
        eingabe = QStringLiteral("\n");
    else if (!ereignis->text().isEmpty() && !istKuerzel(ereignis)
             && (ereignis->text().at(0).isPrint() || ereignis->text().at(0) == u'\t'))
        eingabe = ereignis->text();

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
    gekuerzt.setText(passenderTeil(einheitlicheUmbrueche(quelle->text())));
    QPlainTextEdit::insertFromMimeData(&gekuerzt);
}

void Beschreibungsfeld::inputMethodEvent(QInputMethodEvent *ereignis)
{
    const QString eingabe = einheitlicheUmbrueche(ereignis->commitString());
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

} // namespace selvar
