#pragma once

// Value conventions shared by the whole program.
//
// Geld — a signed money amount.
//   Unit:      a 64-bit count of ten-thousandths of the currency unit
//              (the amount times 10 000), so exactly four decimal places.
//   Range:     -922 337 203 685 477.5808 … 922 337 203 685 477.5807.
//   Sign:      positive is income, negative an expense, zero neither.
//   Rounding:  only the conversion from a text rounds: the decimal digits
//              exactly, a fifth and later decimal to the nearest count,
//              halfway to even. No real number comes between.
//   Overflow:  every sum, difference, negation or conversion that leaves the
//              range throws UeberlaufFehler; nothing wraps or saturates.
//
// Record numbers and counts are signed 16-bit integers (SatzNr); every
// conversion into one that leaves -32 768 … 32 767 throws UeberlaufFehler.

#include "ledger/errors.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>

namespace selvar {

class Geld {
public:
    static constexpr std::int64_t ProEinheit = 10000;

    constexpr Geld() = default;
    static constexpr Geld ausZehntausendsteln(std::int64_t anzahl) { return Geld(anzahl); }

    constexpr std::int64_t zehntausendstel() const { return anzahl_; }
    // -1, 0 or 1.
    constexpr int vorzeichen() const { return (anzahl_ > 0) - (anzahl_ < 0); }

    Geld operator+(Geld rechts) const;
    Geld operator-(Geld rechts) const;
    Geld operator-() const;

    constexpr auto operator<=>(const Geld &) const = default;

private:
    constexpr explicit Geld(std::int64_t anzahl) : anzahl_(anzahl) {}
    std::int64_t anzahl_ = 0;
};

using SatzNr = std::int16_t;

// Any integer into a record number or count.
SatzNr satzNr(std::int64_t wert);
// A real number into a record number: nearest whole, halfway to even.
SatzNr satzNrAusReal(double wert);

// Number text: a blank for zero and positive values, "-" for negative ones,
// the digits without grouping, for Geld a "." and the fraction without
// trailing zeros. ‹ 5›, ‹-3›, ‹ 12.5›, ‹ 0.5›.
QString ZahlText(std::int64_t zahl);
QString ZahlText(Geld betrag);
// The same without its leading blank.
QString zahlTextGetrimmt(std::int64_t zahl);
QString zahlTextGetrimmt(Geld betrag);
// The number text of an amount's magnitude, without a sign: ‹12.5› for
// -12.5. Exact for the lowest Geld too, which has no positive counterpart.
QString betragsgroesseText(Geld betrag);

// The value of the leading number of a text: blanks, tabs and line feeds
// skipped anywhere, one optional sign, digits with at most one "."; 0 when
// there are no digits. Never fails.
double TextWert(QStringView text);

// Geld read exactly from the decimal digits of the number TextWert would
// read, rounded to four places halfway to even. An amount shown by
// zahlTextGetrimmt reads back to the same Geld over the whole range.
Geld geldAusText(QStringView text);

// The first n characters of s, or s padded with blanks to n characters.
QString Festtext(QStringView s, int n);
QString leertext(int n);

// A date as dd.mm.yyyy, whatever the locale.
QString HeuteText(QDate heute);

} // namespace selvar
