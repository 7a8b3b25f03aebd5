#pragma once

// The date of a record: its date field read as a day, the one reading of
// it that the exports, the report and the balances by day share.

#include <QByteArrayView>
#include <QDate>
#include <QStringView>
#include <chrono>
#include <optional>

namespace selvar {

// The day of a record's date field: dd.mm.yyyy with one or two digits for
// day and month and four for a year from 1400 to 9999 (as ledger reads
// dates), only ASCII digits, a day that the calendar has. Blanks, NUL
// bytes (which pad a field as blanks do) and other white space around it
// are dropped; anything else gives nullopt.
std::optional<QDate> satzDatum(QStringView datumFeld);
// The same day from the field's bytes as the file holds them
// (Windows-1252), for a reader that writes it without a QDate.
std::optional<std::chrono::year_month_day> satzTag(QByteArrayView datumFeld);

} // namespace selvar
