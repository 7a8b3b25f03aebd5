#pragma once

// The two editor fields that need more than Qt's text boxes give: the amount
// fields with their key filter and the description with its maximum length.

#include <QLineEdit>
#include <QPlainTextEdit>

namespace selvar {

// An amount field: every typed character passes ZifferFilter first, which
// lets it through, replaces it (a comma by the point) or drops it.
// Shortcuts and keys without a character are not filtered; pasted text is not.
class Betragsfeld : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *ereignis) override;
};

// The description: at most 1000 characters as the ledger file counts them,
// where a line break takes two (CR LF). The limit holds for typing, pasting,
// dropping and input methods; what does not fit is not inserted, and a
// selection is replaced as far as room allows.
class Beschreibungsfeld : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int Hoechstlaenge = 1000;

    explicit Beschreibungsfeld(QWidget *eltern = nullptr);

    static int dateiLaenge(QStringView text);
    // The text of the field with "\n" for every line break.
    QString feldText() const;

protected:
    void keyPressEvent(QKeyEvent *ereignis) override;
    void insertFromMimeData(const QMimeData *quelle) override;
    void inputMethodEvent(QInputMethodEvent *ereignis) override;

private:
    // The leading part of text that fits in place of the selection.
    QString passenderTeil(const QString &text) const;
};

} // namespace selvar
