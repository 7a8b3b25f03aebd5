#pragma once

// The line breaks of a text from the ledger file. The file holds the line
// breaks this program writes as CR LF; a text from another program can also
// hold a lone LF or a lone CR.

#include <QString>

namespace selvar {

// A text with one "\n" for each of its line breaks, as a text box splits
// lines: CR LF, a lone CR and a lone LF each count as one.
QString einheitlicheZeilenumbrueche(const QString &text);

} // namespace selvar
