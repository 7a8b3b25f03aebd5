#pragma once

// Realistic ledgers for the benchmark, drawn from a fixed seed: about half
// income and half expense, descriptions of a median of about 40 characters
// and some up to 1000, 12 % of them with line breaks, 2 % of the amounts
// with four decimals. The same entries can be written as a ledger file and
// as a plain-text journal for other accounting programs.

#include "ledger/ledger_file.h"

#include <QList>
#include <QString>

namespace selvar {

QList<Datensatz> beispielSaetze(int anzahl);

bool ledgerDateiSchreiben(const QString &pfad, const QList<Datensatz> &saetze);

// One transaction per record with an amount: the cash account against
// income or expenses, dated yyyy-mm-dd, the description on one line.
bool journalSchreiben(const QString &pfad, const QList<Datensatz> &saetze);

} // namespace selvar
