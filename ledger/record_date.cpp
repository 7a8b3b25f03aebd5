/*
 * Reads the day in a record's date field, held either as UTF-16 text or as Windows-1252 bytes.
 * Both public functions run the one template tagLesen, which trims the field, splits it at its
 * dots and checks the calendar. The two overloads of zeichen first turn either kind of element
 * into a char16_t, so both readings follow the same rules.
 */
#include "ledger/record_date.h"

#include "ledger/windows1252.h"

namespace selvar {

namespace {

constexpr int ErstesJahr = 1400;
constexpr int LetztesJahr = 9999;

char16_t zeichen(QChar c)
{
    return c.unicode();
}

char16_t zeichen(char byte)
{
    return windows1252Zeichen(byte);
}

bool fuellzeichen(char16_t c)
{
    return QChar::isSpace(c) || c == u'\0';
}

// A number of one to maxZiffern digits 0 to 9, or -1.
template <typename Feld>
int zahlOderKeine(Feld text, int maxZiffern)
{
    if (text.isEmpty() || text.size() > maxZiffern)
        return -1;
    int zahl = 0;
    for (const auto z : text) {
        const char16_t c = zeichen(z);
        if (c < u'0' || c > u'9')
            return -1;
        zahl = zahl * 10 + (c - u'0');
    }
    return zahl;
}

// The day of the field, for its characters or its bytes.
template <typename Feld>
std::optional<std::chrono::year_month_day> tagLesen(Feld feld)
{
    while (!feld.isEmpty() && fuellzeichen(zeichen(feld.front())))
        feld = feld.sliced(1);
    while (!feld.isEmpty() && fuellzeichen(zeichen(feld.back())))
        feld.chop(1);
    const qsizetype erster = feld.indexOf('.');
    const qsizetype zweiter = erster < 0 ? -1 : feld.indexOf('.', erster + 1);
    // Exactly two dots are required: 1.2 and 1.2.3.2020 both stop here, before first or sliced
    // could get a negative position.
    if (zweiter < 0 || feld.indexOf('.', zweiter + 1) >= 0)
        return std::nullopt;
    const int tag = zahlOderKeine(feld.first(erster), 2);
    const int monat = zahlOderKeine(feld.sliced(erster + 1, zweiter - erster - 1), 2);
    const Feld jahrText = feld.sliced(zweiter + 1);
    const int jahr = jahrText.size() == 4 ? zahlOderKeine(jahrText, 4) : -1;
    // A part that is no number arrives as -1 and fails these lower bounds before it could be cast
    // to unsigned; a day or month too high is left to ok().
    if (jahr < ErstesJahr || jahr > LetztesJahr || monat < 1 || tag < 1)
        return std::nullopt;
    const std::chrono::year_month_day datum{std::chrono::year(jahr), std::chrono::month(unsigned(monat)),
                                            std::chrono::day(unsigned(tag))};
    // Turns away 31.04.2020 and 29.02.1900, while 29.02.2000 passes.
    if (!datum.ok())
        return std::nullopt;
    return datum;
}

} // namespace

std::optional<QDate> satzDatum(QStringView datumFeld)
{
    const std::optional<std::chrono::year_month_day> tag = tagLesen(datumFeld);
    if (!tag)
        return std::nullopt;
    return QDate(int(tag->year()), int(unsigned(tag->month())), int(unsigned(tag->day())));
}

std::optional<std::chrono::year_month_day> satzTag(QByteArrayView datumFeld)
{
    return tagLesen(datumFeld);
}

} // namespace selvar
