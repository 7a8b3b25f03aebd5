/*
 * Builds German announcement and hint texts from plain values and keeps no state. The two longer
 * announcements wrap positionsAnsage, so a change to its wording reaches all three, while
 * zeichenHinweis quotes and lists the changed characters through the local helpers.
 */
#include "editor/announcement.h"

namespace selvar {

QString positionsAnsage(SatzNr satz, SatzNr anzahl)
{
    return QStringLiteral("Datensatz %1 von %2").arg(satz).arg(anzahl);
}

QString kassenbuchAnsage(const QString &datei, SatzNr satz, SatzNr anzahl)
{
    // The name is joined with +, not through arg, so a "%1" in a file name stays as it is.
    return datei + QStringLiteral(", ") + positionsAnsage(satz, anzahl);
}

QString anhangsAnsage(SatzNr satz, SatzNr anzahl)
{
    return QStringLiteral("neuer ") + positionsAnsage(satz, anzahl);
}

namespace {

// So many characters are named at most; a longer paste ends with "…".
constexpr qsizetype GenannteZeichen = 5;

QString inAnfuehrung(const QString &text)
{
    return u'„' + text + u'“';
}

// ‹a›, ‹a und b›, ‹a, b und c›.
QString aufzaehlen(const QStringList &teile)
{
    // For an empty list value(0) gives an empty string, where last() needs an element.
    if (teile.size() <= 1)
        return teile.value(0);
    return teile.mid(0, teile.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" und ") + teile.last();
}

} // namespace

QString zeichenHinweis(const QList<Zeichenwechsel> &wechsel)
{
    if (wechsel.isEmpty())
        return {};
    QStringList zeichen;
    QStringList ersatz;
    for (const Zeichenwechsel &w : wechsel.mid(0, GenannteZeichen)) {
        zeichen.append(inAnfuehrung(w.von));
        if (!w.nach.isEmpty())
            ersatz.append(QStringLiteral("für %1 steht %2").arg(inAnfuehrung(w.von), inAnfuehrung(w.nach)));
    }
    // With six changes five are named, the fifth followed by " …"; the verb below goes by the full
    // count.
    if (wechsel.size() > GenannteZeichen)
        zeichen.last() += QStringLiteral(" …");
    QString text = QStringLiteral("%1 %2 in der Kassenbuchdatei nicht gespeichert werden")
                       .arg(aufzaehlen(zeichen),
                            wechsel.size() == 1 ? QStringLiteral("kann") : QStringLiteral("können"));
    if (!ersatz.isEmpty())
        text += QStringLiteral("; ") + aufzaehlen(ersatz);
    return text + u'.';
}

} // namespace selvar
