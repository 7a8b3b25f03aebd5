#pragma once

// A description as its field shows it and as the ledger file holds it. The
// field shows every line break as "\n". The file holds the line breaks this
// program writes as CR LF; a description from another program can also hold
// a lone LF or a lone CR. An edit changes the bytes of no line break outside
// the part of the text it replaces, and a line break it inserts is CR LF.
// The blanks at the end of a stored description, which fill it up to its
// width, are neither shown nor counted: the field takes typing up to what
// the file can hold, and the store fills them in again. The field asks how
// many bytes a text of it will take, so that its limit counts what the file
// will hold.

#include "ledger/line_breaks.h"

#include <QString>

namespace selvar {

class Beschreibungstext {
public:
    // A description as the file holds it, one character for each byte; the
    // blanks at its end are left off.
    explicit Beschreibungstext(const QString &gespeichert = {});

    // The text as the field shows it.
    const QString &feldText() const { return feld_; }
    // The text as the file is to hold it, before it is filled up to its
    // width with blanks.
    const QString &dateiText() const { return datei_; }

    // The field shows text after an edit of it.
    void bearbeitet(const QString &text);
    // The length of dateiText() in bytes if the field showed text after an
    // edit; nothing changes.
    qsizetype dateiLaenge(const QString &text) const;

private:
    QString dateiTextNach(const QString &text) const;
    // The position in the file's text of a position in the field's.
    qsizetype dateiStelle(qsizetype feldStelle) const;

    QString feld_;
    QString datei_;
};

} // namespace selvar
