/*
 * Turns amounts into German text and reads a typed till count back. Writing works on the integer
 * count of ten-thousandths, so nothing is rounded. Reading first settles which character is the
 * decimal sign, then strips the thousands points and hands plain digits with a decimal point to
 * geldAusText.
 */
#include "editor/german_amounts.h"

#include <QList>

#include <cstdint>

namespace selvar {

namespace {

constexpr int Gruppe = 3;
constexpr int HoechstensDezimalen = 2;

// True for an empty text as well, so callers that need a digit check for emptiness themselves.
bool nurZiffern(QStringView text)
{
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Digits with points between the thousands, or digits alone: the digits;
// an empty text where the points stand elsewhere.
QString ohneTausenderpunkte(QStringView ganz)
{
    const QList<QStringView> gruppen = ganz.split(u'.');
    if (gruppen.size() == 1)
        return nurZiffern(ganz) ? ganz.toString() : QString();
    const QStringView erste = gruppen.first();
    if (erste.isEmpty() || erste.size() > Gruppe || !nurZiffern(erste))
        return {};
    QString ziffern = erste.toString();
    for (qsizetype i = 1; i < gruppen.size(); ++i) {
        // Doubled or trailing points leave an empty group, which the size check refuses.
        if (gruppen[i].size() != Gruppe || !nurZiffern(gruppen[i]))
            return {};
        ziffern += gruppen[i];
    }
    return ziffern;
}

} // namespace

QString betragZiffern(Geld betrag)
{
    const std::int64_t zaehler = betrag.zehntausendstel();
    // Unsigned, so that the lowest count has a magnitude too.
    const std::uint64_t groesse = zaehler < 0 ? 0 - std::uint64_t(zaehler) : std::uint64_t(zaehler);
    const QString ganz = QString::number(groesse / std::uint64_t(Geld::ProEinheit));
    // The sign comes from the count, because a whole part of 0 would lose it: -500 gives "-0,05".
    QString text = zaehler < 0 ? QStringLiteral("-") : QString();
    for (qsizetype i = 0; i < ganz.size(); ++i) {
        // With 1234 the point falls before index 1, where three digits remain; i > 0 keeps 123
        // from starting with one.
        if (i > 0 && (ganz.size() - i) % Gruppe == 0)
            text += u'.';
        text += ganz[i];
    }
    QString bruch = QStringLiteral("%1").arg(groesse % std::uint64_t(Geld::ProEinheit), 4, 10, QLatin1Char('0'));
    while (bruch.size() > HoechstensDezimalen && bruch.endsWith(u'0'))
        bruch.chop(1);
    return text + u',' + bruch;
}

QString betragText(Geld betrag)
{
    // No line break between the figure and its sign.
    return betragZiffern(betrag) + QChar(0x00A0) + u'€';
}

std::optional<Geld> gezaehlterBetrag(QStringView text)
{
    text = text.trimmed();
    QStringView ganz = text;
    QStringView bruch;
    if (const qsizetype komma = text.indexOf(u','); komma >= 0) {
        ganz = text.first(komma);
        bruch = text.sliced(komma + 1);
        if (bruch.isEmpty())
            return std::nullopt;
    } else if (const qsizetype punkt = text.lastIndexOf(u'.'); punkt >= 0 && text.size() - punkt - 1 != Gruppe) {
        // No thousands follow the last point: it is the decimal sign.
        ganz = text.first(punkt);
        bruch = text.sliced(punkt + 1);
        if (ganz.contains(u'.') || bruch.isEmpty())
            return std::nullopt;
    }
    const QString ziffern = ohneTausenderpunkte(ganz);
    // Empty digits mean misplaced points or no whole part, so ",50" is refused.
    if (ziffern.isEmpty() || bruch.size() > HoechstensDezimalen || !nurZiffern(bruch))
        return std::nullopt;
    // The number of digits is not limited before this, so the conversion can overflow.
    try {
        return geldAusText(bruch.isEmpty() ? ziffern : ziffern + u'.' + bruch.toString());
    } catch (const UeberlaufFehler &) {
        return std::nullopt;
    }
}

} // namespace selvar
