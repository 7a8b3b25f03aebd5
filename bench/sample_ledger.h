#pragma once

// Realistic ledgers for the benchmark, drawn from a fixed seed: about half
// income and half expense, descriptions of a median of about 40 characters
// and some up to 1000, 12 % of them with line breaks, 2 % of the amounts
// with four decimals. The same entries can be written as a ledger file and
// as the journal that the program exports for other accounting programs.

#include "store/ledger_file.h"

#include <QList>
#include <QString>

namespace selvar {

QList<Datensatz> beispielSaetze(int anzahl);

bool kassenbuchSchreiben(const QString &pfad, const QList<Datensatz> &saetze);
// The sample ledger of so many records written by a process of its own:
// the records drawn for it would stay in this process's memory, which a
// child started later inherits and counts as its own peak.
bool kassenbuchImEigenenProzess(const QString &pfad, int anzahl);

// The ledger as the program exports it for other accounting programs.
bool journalDateiSchreiben(const QString &kassenbuch, const QString &journal);

} // namespace selvar
