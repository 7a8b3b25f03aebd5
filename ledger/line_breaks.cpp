/*
 * Rewrites each line break of a text to a single LF in one forward pass.
 */
#include "ledger/line_breaks.h"

namespace selvar {

QString einheitlicheZeilenumbrueche(const QString &text)
{
    // Most texts hold no CR; they are shared, not copied.
    if (!text.contains(u'\r'))
        return text;
    // No step writes more characters than it reads, so the text's own length is room enough.
    QString ergebnis(text.size(), Qt::Uninitialized);
    QChar *ziel = ergebnis.data();
    const QChar *quelle = text.constData();
    const qsizetype laenge = text.size();
    qsizetype n = 0;
    for (qsizetype i = 0; i < laenge; ++i) {
        if (quelle[i] == u'\r') {
            ziel[n++] = u'\n';
            if (i + 1 < laenge && quelle[i + 1] == u'\n')
                ++i;
        } else {
            ziel[n++] = quelle[i];
        }
    }
    ergebnis.truncate(n);
    return ergebnis;
}

} // namespace selvar
