/*
 * Does the exact arithmetic and the text conversions behind Geld and SatzNr. Sums of amounts stay
 * in 64-bit integers, where a detected overflow becomes an exception, and text output splits the
 * unsigned magnitude into whole part and fraction. TextWert and geldAusText share zahlLesen, which
 * collects a number's digits as strings; the first turns them into a double, the second builds the
 * count digit by digit, so no binary fraction touches an amount.
 */
#include "ledger/values.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace selvar {

namespace {

[[noreturn]] void betragUeberlauf()
{
    throw UeberlaufFehler(QStringLiteral("Betrag außerhalb des Wertebereichs"));
}

[[noreturn]] void satzNrUeberlauf()
{
    throw UeberlaufFehler(QStringLiteral("Satznummer außerhalb von -32768 bis 32767"));
}

// Nearest whole number, halfway to even, whatever rounding mode the process
// has set. x - floor(x) is exact for every finite double.
double ganzzahligGerade(double x)
{
    const double unten = std::floor(x);
    const double rest = x - unten;
    if (rest < 0.5)
        return unten;
    if (rest > 0.5)
        return unten + 1.0;
    // Exactly halfway: 2.5 stays at 2 and 3.5 goes to 4. For -2.5 the floor is -3 with a rest of
    // 0.5, and as -3 is odd the result is -2.
    return std::fmod(unten, 2.0) == 0.0 ? unten : unten + 1.0;
}

std::uint64_t betragOhneVorzeichen(std::int64_t zahl)
{
    // Unsigned negation, so that the lowest value has a magnitude too.
    return zahl < 0 ? 0 - static_cast<std::uint64_t>(zahl) : static_cast<std::uint64_t>(zahl);
}

QString vorzeichen(std::int64_t zahl, bool getrimmt)
{
    if (zahl < 0)
        return QStringLiteral("-");
    return getrimmt ? QString() : QStringLiteral(" ");
}

QString zahlText(std::int64_t zahl, bool getrimmt)
{
    return vorzeichen(zahl, getrimmt) + QString::number(betragOhneVorzeichen(zahl));
}

QString geldText(Geld betrag, bool getrimmt)
{
    const std::int64_t anzahl = betrag.zehntausendstel();
    const std::uint64_t betragAnzahl = betragOhneVorzeichen(anzahl);
    // The sign comes from the count, since the whole part of -0.5 is 0 and could not carry it.
    QString text = vorzeichen(anzahl, getrimmt) + QString::number(betragAnzahl / Geld::ProEinheit);
    const auto bruch = static_cast<int>(betragAnzahl % Geld::ProEinheit);
    if (bruch != 0) {
        // Padding to four digits keeps each digit in its place: a rest of 500 becomes 0500, then
        // 05, so the text ends in .05. The loop stops because bruch is not zero.
        QString ziffern = QStringLiteral("%1").arg(bruch, 4, 10, QLatin1Char('0'));
        while (ziffern.endsWith(QLatin1Char('0')))
            ziffern.chop(1);
        text += QLatin1Char('.') + ziffern;
    }
    return text;
}

// The leading number of a text as TextWert reads it, kept as its digits.
struct ZahlTeile {
    bool negativ = false;
    std::string ganz;  // digits before the point
    std::string bruch; // digits after the point

    // False for an empty text, a lone sign or a lone point.
    bool hatZiffern() const { return !ganz.empty() || !bruch.empty(); }
};

bool istLeerraum(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

ZahlTeile zahlLesen(QStringView text)
{
    ZahlTeile teile;
    bool vorzeichenErlaubt = true;
    bool imBruch = false;
    for (const QChar zeichen : text) {
        const char16_t c = zeichen.unicode();
        if (istLeerraum(c))
            continue;
        // A sign counts only before the first digit or point; a later one ends the number. So 5-3
        // reads as 5, while 1 234.5 reads as 1234.5.
        if (vorzeichenErlaubt && (c == u'+' || c == u'-')) {
            teile.negativ = c == u'-';
            vorzeichenErlaubt = false;
        } else if (c >= u'0' && c <= u'9') {
            (imBruch ? teile.bruch : teile.ganz).push_back(static_cast<char>(c));
            vorzeichenErlaubt = false;
        } else if (c == u'.' && !imBruch) {
            imBruch = true;
            vorzeichenErlaubt = false;
        } else {
            break;
        }
    }
    return teile;
}

bool hatAndereZiffernAlsNull(const std::string &ziffern)
{
    return ziffern.find_first_not_of('0') != std::string::npos;
}

} // namespace

Geld Geld::operator+(Geld rechts) const
{
    std::int64_t summe;
    if (__builtin_add_overflow(anzahl_, rechts.anzahl_, &summe))
        betragUeberlauf();
    return Geld(summe);
}

Geld Geld::operator-(Geld rechts) const
{
    std::int64_t differenz;
    if (__builtin_sub_overflow(anzahl_, rechts.anzahl_, &differenz))
        betragUeberlauf();
    return Geld(differenz);
}

Geld Geld::operator-() const
{
    // Subtracting from zero reuses the overflow check: the lowest count has no positive
    // counterpart and throws.
    return Geld() - *this;
}

SatzNr satzNr(std::int64_t wert)
{
    if (wert < std::numeric_limits<SatzNr>::min() || wert > std::numeric_limits<SatzNr>::max())
        satzNrUeberlauf();
    return static_cast<SatzNr>(wert);
}

SatzNr satzNrAusReal(double wert)
{
    // A NaN would pass the range check below, since both comparisons are false for it.
    if (!std::isfinite(wert))
        satzNrUeberlauf();
    // The range is checked after rounding: 32767.4 gives 32767, while 32767.5 rounds to 32768 and
    // throws.
    const double ganz = ganzzahligGerade(wert);
    if (ganz < std::numeric_limits<SatzNr>::min() || ganz > std::numeric_limits<SatzNr>::max())
        satzNrUeberlauf();
    return static_cast<SatzNr>(ganz);
}

QString ZahlText(std::int64_t zahl)
{
    return zahlText(zahl, false);
}
QString ZahlText(Geld betrag)
{
    return geldText(betrag, false);
}
QString zahlTextGetrimmt(std::int64_t zahl)
{
    return zahlText(zahl, true);
}
QString zahlTextGetrimmt(Geld betrag)
{
    return geldText(betrag, true);
}

QString betragsgroesseText(Geld betrag)
{
    // The "-" dropped rather than the amount negated.
    QString text = zahlTextGetrimmt(betrag);
    if (text.startsWith(u'-'))
        text.remove(0, 1);
    return text;
}

double TextWert(QStringView text)
{
    const ZahlTeile teile = zahlLesen(text);
    if (!teile.hatZiffern())
        return 0.0;
    // from_chars is correctly rounded and ignores the locale; the appended 0
    // keeps the text valid when nothing follows the point.
    const std::string ziffern = (teile.ganz.empty() ? std::string("0") : teile.ganz) + '.' + teile.bruch + '0';
    double wert = 0.0;
    const auto [ende, fehler] = std::from_chars(ziffern.data(), ziffern.data() + ziffern.size(), wert,
                                                std::chars_format::fixed);
    // from_chars leaves wert unset here. A non-zero digit before the point means the number is too
    // large; without one it is too close to zero.
    if (fehler == std::errc::result_out_of_range)
        wert = hatAndereZiffernAlsNull(teile.ganz) ? std::numeric_limits<double>::infinity() : 0.0;
    return teile.negativ ? -wert : wert;
}

Geld geldAusText(QStringView text)
{
    const ZahlTeile teile = zahlLesen(text);
    std::uint64_t anzahl = 0;
    // Moves the count up one decimal place and adds a digit; either step can leave 64 bits.
    auto zifferAnhaengen = [&anzahl](char ziffer) {
        if (__builtin_mul_overflow(anzahl, std::uint64_t{10}, &anzahl)
            || __builtin_add_overflow(anzahl, static_cast<std::uint64_t>(ziffer - '0'), &anzahl))
            betragUeberlauf();
    };
    for (const char ziffer : teile.ganz)
        zifferAnhaengen(ziffer);
    // Taking exactly four decimals, missing ones as 0, scales the amount by 10 000: 12.5 gives the
    // digits 12 and 5000, a count of 125000.
    for (std::size_t i = 0; i < 4; ++i)
        zifferAnhaengen(i < teile.bruch.size() ? teile.bruch[i] : '0');

    // The fifth and later decimals round the count, halfway to even.
    if (teile.bruch.size() > 4) {
        const char fuenfte = teile.bruch[4];
        // After a 5 the remaining digits decide. 0.000051 is more than half and gives 1; 0.00005
        // is exactly half and stays at the even 0; 0.00015 is half above the odd 1 and gives 2.
        const bool mehrAlsHalb = fuenfte > '5' || (fuenfte == '5' && hatAndereZiffernAlsNull(teile.bruch.substr(5)));
        const bool genauHalb = fuenfte == '5' && !mehrAlsHalb;
        if (mehrAlsHalb || (genauHalb && anzahl % 2 != 0)) {
            if (__builtin_add_overflow(anzahl, std::uint64_t{1}, &anzahl))
                betragUeberlauf();
        }
    }

    // The negative range reaches one count further than the positive one.
    const std::uint64_t hoechsterBetrag = teile.negativ
                                            ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1
                                            : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (anzahl > hoechsterBetrag)
        betragUeberlauf();
    // Unsigned negation and the conversion back are exact, the lowest value included.
    const std::uint64_t zweierkomplement = teile.negativ ? 0 - anzahl : anzahl;
    return Geld::ausZehntausendsteln(static_cast<std::int64_t>(zweierkomplement));
}

QString Festtext(QStringView s, int n)
{
    // The last argument makes leftJustified cut a longer text, so the width is n either way.
    return s.toString().leftJustified(n, QLatin1Char(' '), true);
}

QString leertext(int n)
{
    return QString(n, QLatin1Char(' '));
}

QString HeuteText(QDate heute)
{
    const QLatin1Char null('0');
    return QStringLiteral("%1.%2.%3")
        .arg(heute.day(), 2, 10, null)
        .arg(heute.month(), 2, 10, null)
        .arg(heute.year(), 4, 10, null);
}

} // namespace selvar
