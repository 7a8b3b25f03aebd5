#pragma once

// The texts of the book of a year, German whatever the user's locale: its
// title and the words that differ between a cash book and an income and
// expense record, sums with digit grouping, two decimals and the euro sign,
// a record's own amount exactly, the months, the year given on the command
// line, the owner and the moment the report was made.

#include "ledger/values.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace selvar {

// A sum: rounded to cents as the evaluation rounds them (half away from
// zero on the exact count), grouped: 1234.505 gives ‹1.234,51 €›.
QString berichtsSumme(Geld betrag);

// A record's amount as its magnitude, exact, with two to four decimals and
// grouped, without a sign: -1234.5678 gives ‹1.234,5678›.
QString berichtsBetrag(Geld betrag);

// The digits before the decimal comma of a number text grouped by three
// with points: ‹-1234567,50 €› gives ‹-1.234.567,50 €›.
QString tausenderGruppiert(const QString &zahl);

// "Januar" … "Dezember" for 1 to 12.
QString monatsname(int monat);

// The year of the command line: four digits, the first not 0, or nullopt.
std::optional<int> berichtsjahr(const QString &text);

// "erstellt am 05.03.2024 um 14:07".
QString erstelltText(const QDateTime &zeitpunkt);

// "Kassenbuch 2024" or "Einnahmen und Ausgaben 2024".
QString berichtsTitel(bool istKassenbuch, int jahr);
// The running balance: "Bestand" (the cash) or "Saldo" (the result so far).
QString laufendName(bool istKassenbuch);
// "01.01.2024 – 31.12.2024".
QString zeitraumText(int jahr);
// The owner as the head names it: one line, its line breaks as ", ", blanks
// around trimmed; "–" where there is none.
QString inhaberText(const QString &inhaber);

} // namespace selvar
