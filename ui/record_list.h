#pragma once

// The two drop-down lists of the evaluation, which can hold one entry per
// record of the largest ledger: filled in one batch and opened without
// measuring every entry.

#include <QStringList>

class QComboBox;

namespace selvar {

void listeEinrichten(QComboBox &liste);
// Shows eintraege with nothing chosen; a list that holds them already is left alone.
void listeFuellen(QComboBox &liste, const QStringList &eintraege);

} // namespace selvar
