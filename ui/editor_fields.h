#pragma once

// The editor fields that need more than Qt's text boxes give: the amount
// fields with their key filter, the date and the description, which take
// only characters the ledger can hold, and the description's maximum length.
// Both judge a key by the text it inserts, whatever modifiers are held, so
// that Alt+x is typing like x while Ctrl+A, Ctrl+C and the menus' access
// keys insert nothing and keep working.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>

namespace selvar {

// An amount field: every typed character passes ZifferFilter first, which
// lets it through, replaces it (a comma by the point) or drops it; so does
// the text an input method commits. Keys without a character are not
// filtered, nor is text pasted, dropped or brought back by undo.
class Betragsfeld : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *ereignis) override;
    void inputMethodEvent(QInputMethodEvent *ereignis) override;

private:
    // What of text typed at the caret the filter lets in.
    QString gefiltert(const QString &eingabe) const;
};

// The date: what the ledger cannot hold of a text that enters it, however
// it enters (typed, an input method, pasted, dropped, undone), is replaced
// or left out as fuerWindows1252() says (ledger/windows1252.h), and a hint
// at the field says so, also to a screen reader.
class Datumsfeld : public QLineEdit {
    Q_OBJECT
public:
    explicit Datumsfeld(QWidget *eltern = nullptr);
};

// The description: only characters the ledger can hold, as the date; and
// at most 1000 bytes as the ledger file will hold them.
// The limit holds for typing, pasting (keys, context menu, the X selection),
// dropping, input methods, undo and redo: what does not fit is not
// inserted, and a selection is replaced as far as room allows.
class Beschreibungsfeld : public QPlainTextEdit {
    Q_OBJECT
public:
    // The bytes the file would hold if the field showed a text.
    using Laengenmass = std::function<qsizetype(const QString &feldText)>;

    explicit Beschreibungsfeld(QWidget *eltern = nullptr);

    // Without a measure every line break of the text counts as a new one.
    void setLaengenmass(Laengenmass mass);
    // The text of the field with "\n" for every line break.
    QString feldText() const;
    // Shows text that stands for no description yet: the first text put
    // into the field replaces it whole, wherever the caret stands.
    void platzhalterZeigen(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *ereignis) override;
    void insertFromMimeData(const QMimeData *quelle) override;
    void inputMethodEvent(QInputMethodEvent *ereignis) override;
    void contextMenuEvent(QContextMenuEvent *ereignis) override;

private:
    // What of text, to be put in place of the selection, the ledger can
    // hold; shows the hint where that is less. An accent at the start of
    // text that joins the character before the caret into one the ledger
    // holds widens the selection by that character.
    QString angeglichen(const QString &text);
    // The leading part of text that fits in place of the selection.
    QString passenderTeil(const QString &text) const;
    // Undo or redo, taken back again where the text then does not fit: a
    // line break that comes back is a new one and can take a byte more.
    void schritt(bool wiederholen);
    // Before text is put in: the placeholder is selected, to be replaced.
    void platzhalterErsetzen();

    Laengenmass mass_;
    bool platzhalter_ = false;
};

} // namespace selvar
