#include "ledger/record_date.h"

#include <QList>

namespace selvar {

namespace {

constexpr int ErstesJahr = 1400;
constexpr int LetztesJahr = 9999;

bool fuellzeichen(QChar c)
{
    return c.isSpace() || c == u'\0';
}

QStringView ohneFuellung(QStringView feld)
{
    while (!feld.isEmpty() && fuellzeichen(feld.front()))
        feld = feld.sliced(1);
    while (!feld.isEmpty() && fuellzeichen(feld.back()))
        feld.chop(1);
    return feld;
}

// A number of one to maxZiffern digits 0 to 9, or -1.
int zahlOderKeine(QStringView text, int maxZiffern)
{
    if (text.isEmpty() || text.size() > maxZiffern)
        return -1;
    int zahl = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return -1;
        zahl = zahl * 10 + (c.unicode() - u'0');
    }
    return zahl;
}

} // namespace

std::optional<QDate> satzDatum(QStringView datumFeld)
{
    const QList<QStringView> teile = ohneFuellung(datumFeld).split(u'.');
    if (teile.size() != 3)
        return std::nullopt;
    const int tag = zahlOderKeine(teile[0], 2);
    const int monat = zahlOderKeine(teile[1], 2);
    const int jahr = teile[2].size() == 4 ? zahlOderKeine(teile[2], 4) : -1;
    if (jahr < ErstesJahr || jahr > LetztesJahr)
        return std::nullopt;
    const QDate datum(jahr, monat, tag);
    if (!datum.isValid())
        return std::nullopt;
    return datum;
}

} // namespace selvar
