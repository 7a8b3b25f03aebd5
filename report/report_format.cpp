/*
 * Turns amounts, counts, months and times into the report's German text. Both amount functions
 * first get a plain number text with a decimal comma and then pass it through tausenderGruppiert,
 * which touches only the digits before that comma. The other functions stand alone and keep no
 * state.
 */
#include "report/report_format.h"

#include "evaluation/evaluation.h"
#include "export/export.h"

#include <QLocale>

namespace selvar {

namespace {

constexpr int Gruppe = 3;
const QChar Tausendertrenner = u'.';

} // namespace

QString tausenderGruppiert(const QString &zahl)
{
    qsizetype anfang = 0;
    // Skips a minus sign; a text without digits comes back unchanged.
    while (anfang < zahl.size() && !zahl[anfang].isDigit())
        ++anfang;
    qsizetype ende = anfang;
    while (ende < zahl.size() && zahl[ende].isDigit())
        ++ende;
    QString text = zahl;
    // Works from the right, so that an insertion leaves the positions still to come valid:
    // ‹-1234567,50› has its digits at 1 to 7, gets points at 5 and 2, and stops at -1.
    for (qsizetype stelle = ende - Gruppe; stelle > anfang; stelle -= Gruppe)
        text.insert(stelle, Tausendertrenner);
    return text;
}

QString berichtsSumme(Geld betrag)
{
    return tausenderGruppiert(Betragsformat(betrag, QLocale(QLocale::German, QLocale::Germany)));
}

QString berichtsBetrag(Geld betrag)
{
    return tausenderGruppiert(betragsgroesse(betrag, u',', 2));
}

QString monatsname(int monat)
{
    static const QString namen[] = {
        QStringLiteral("Januar"),    QStringLiteral("Februar"), QStringLiteral("März"),     QStringLiteral("April"),
        QStringLiteral("Mai"),       QStringLiteral("Juni"),    QStringLiteral("Juli"),     QStringLiteral("August"),
        QStringLiteral("September"), QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember"),
    };
    return namen[monat - 1];
}

std::optional<int> berichtsjahr(const QString &text)
{
    // A first digit of 0 is refused, so a result lies between 1000 and 9999.
    if (text.size() != 4 || text[0] == u'0')
        return std::nullopt;
    int jahr = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        jahr = jahr * 10 + (c.unicode() - u'0');
    }
    return jahr;
}

QString erstelltText(const QDateTime &zeitpunkt)
{
    return QStringLiteral("erstellt am %1 um %2")
        .arg(zeitpunkt.toString(QStringLiteral("dd.MM.yyyy")), zeitpunkt.toString(QStringLiteral("HH:mm")));
}

} // namespace selvar
