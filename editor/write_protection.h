#pragma once

// What the window says of a ledger that is open for reading only and of a
// record a close fixed: why, in words a user understands, and the error of
// a command that would have to write the ledger.

#include "editor/fields.h"
#include "ledger/errors.h"
#include "store/ledger_file.h"

#include <QString>

namespace selvar {

// Why the ledger cannot be edited, as whole sentences; empty for Keiner.
QString schreibschutzGrund(Schreibschutz schutz);

// The fields of the record shown take no typing: the ledger takes no
// write, or a close fixed the record.
bool nurLesbar(const EditorFelder &felder);
// Why, as whole sentences: the ledger's protection, then the close that
// fixed the record ("festgeschrieben durch den Abschluss vom 05.03.2024");
// empty where the fields take typing.
QString feldschutzGrund(const EditorFelder &felder);

// "+" on the last record of a ledger that is open for reading only: no
// record can be appended.
class NurLesendFehler : public Fehler {
public:
    NurLesendFehler(const QString &datei, Schreibschutz schutz);
};

} // namespace selvar
