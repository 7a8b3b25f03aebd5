#pragma once

// A column of a list entry, written from the rule and apart from the
// program's code, as the oracle of the entries: the text padded with blanks
// so that it is breite characters long without its leading blanks; a
// longer text cut to its first breite characters.

#include <QString>
#include <QStringView>

namespace selvar {

inline QString Spalte(QStringView text, int breite)
{
    qsizetype fuehrend = 0;
    while (fuehrend < text.size() && text[fuehrend] == u' ')
        ++fuehrend;
    const qsizetype ohneFuehrende = text.size() - fuehrend;
    if (ohneFuehrende > breite)
        return text.left(breite).toString();
    return text.toString() + QString(breite - ohneFuehrende, u' ');
}

} // namespace selvar
