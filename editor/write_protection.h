#pragma once

// What the window says of a ledger that is open for reading only: why, in
// words a user understands, and the error of a command that would have to
// write it.

#include "ledger/errors.h"
#include "store/ledger_file.h"

#include <QString>

namespace selvar {

// Why the ledger cannot be edited, as whole sentences; empty for Keiner.
QString schreibschutzGrund(Schreibschutz schutz);

// "+" on the last record of a ledger that is open for reading only: no
// record can be appended.
class NurLesendFehler : public Fehler {
public:
    NurLesendFehler(const QString &datei, Schreibschutz schutz);
};

} // namespace selvar
