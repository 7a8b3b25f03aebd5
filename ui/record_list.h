#pragma once

// The two drop-down lists of the evaluation, which can hold one entry per
// record of the largest ledger: filled by handing over the run's rows, which
// become text only as far as the list shows them, and opened without
// measuring every entry.

#include "evaluation/list_entries.h"

class QComboBox;

namespace selvar {

void listeEinrichten(QComboBox &liste);
// Shows eintraege with nothing chosen; a list that holds them already is left alone.
void listeFuellen(QComboBox &liste, const Listeneintraege &eintraege);
// Empties the list and lets go of its rows.
void listeLeeren(QComboBox &liste);

} // namespace selvar
