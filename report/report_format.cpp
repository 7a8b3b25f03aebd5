/*
 * Makes the finished texts the report prints from amounts, dates, years and the owner's name. Both
 * amount functions format first and then pass the text through tausenderGruppiert, which knows
 * nothing of amounts and so serves plain counts as well.
 */
#include "report/report_format.h"

#include "evaluation/evaluation.h"
#include "export/export.h"

#include <QLocale>
#include <QRegularExpression>

namespace selvar {

namespace {

constexpr int Gruppe = 3;
const QChar Tausendertrenner = u'.';

} // namespace

QString tausenderGruppiert(const QString &zahl)
{
    // Only the first run of digits is grouped; a sign before it and the decimals after it stay
    // untouched.
    qsizetype anfang = 0;
    while (anfang < zahl.size() && !zahl[anfang].isDigit())
        ++anfang;
    qsizetype ende = anfang;
    while (ende < zahl.size() && zahl[ende].isDigit())
        ++ende;
    QString text = zahl;
    // Goes from right to left, so that an inserted point does not shift the places still to come.
    // "123456" gets one at 3 and none at 0, before the first digit.
    for (qsizetype stelle = ende - Gruppe; stelle > anfang; stelle -= Gruppe)
        text.insert(stelle, Tausendertrenner);
    return text;
}

QString berichtsSumme(Geld betrag)
{
    static const QLocale deutsch(QLocale::German, QLocale::Germany);
    return tausenderGruppiert(Betragsformat(betrag, deutsch));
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
    // monat must be 1 to 12; it goes into the array unchecked.
    return namen[monat - 1];
}

std::optional<int> berichtsjahr(const QString &text)
{
    if (text.size() != 4 || text[0] == u'0')
        return std::nullopt;
    int jahr = 0;
    for (const QChar c : text) {
        // Compared with "0" and "9" because QChar::isDigit would also accept the digits of other
        // scripts.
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

QString berichtsTitel(bool istKassenbuch, int jahr)
{
    return (istKassenbuch ? QStringLiteral("Kassenbuch %1") : QStringLiteral("Einnahmen und Ausgaben %1")).arg(jahr);
}

QString laufendName(bool istKassenbuch)
{
    return istKassenbuch ? QStringLiteral("Bestand") : QStringLiteral("Saldo");
}

QString zeitraumText(int jahr)
{
    return QStringLiteral("01.01.%1 – 31.12.%1").arg(jahr);
}

QString inhaberText(const QString &inhaber)
{
    QStringList zeilen;
    // A run of breaks splits once, so "\r\n" leaves no empty line between; lines of blanks alone
    // are dropped.
    for (const QString &zeile : inhaber.split(QRegularExpression(QStringLiteral("[\\r\\n]+"))))
        if (!zeile.trimmed().isEmpty())
            zeilen.append(zeile.trimmed());
    return zeilen.isEmpty() ? QStringLiteral("–") : zeilen.join(QStringLiteral(", "));
}

} // namespace selvar
