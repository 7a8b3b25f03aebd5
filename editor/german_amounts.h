#pragma once

// Amounts as a German user reads and types them, for the close dialog and
// the notes on the cash balance: "1.234,50 €".

#include "ledger/values.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace selvar {

// The amount's digits with a point between the thousands and a decimal
// comma, two decimals and the third and fourth where they are not zero, so
// that no amount shows rounded: ‹1.234,50›, ‹-0,05›, ‹12,3456›.
QString betragZiffern(Geld betrag);
// The same with the euro sign after a no-break space: ‹1.234,50 €›.
QString betragText(Geld betrag);

// An amount of money counted in the till, as typed: digits, a decimal
// comma with one or two decimals, points between the thousands
// (‹1.234,50›, ‹1234,50›, ‹1.234›); without a comma a point followed by one
// or two digits is the decimal sign (‹1234.50›). Blanks around it are
// dropped. Nothing else is an amount (a sign, a third decimal, points at
// other places, letters): nullopt, also for an empty text and for an
// amount Geld cannot hold.
std::optional<Geld> gezaehlterBetrag(QStringView text);

} // namespace selvar
