#pragma once

// The cash report of one year of a ledger as a PDF (A4 portrait, German,
// fonts embedded): the head, the twelve months with the running cash
// balance and the year's totals, a chart of them, how the year's figures
// add up to the evaluation's, the year's records by date, and the records
// without a valid date. Painting needs a QGuiApplication; the offscreen
// platform serves, so no display is needed.

#include "export/export.h"
#include "store/file_system.h"

#include <QDateTime>
#include <QIODevice>
#include <QString>

namespace selvar {

// Reads the ledger for reading only, as the exports do (its notes go to
// hinweise), and writes the
// report of jahr to ziel, page by page. The ledger is read whole before the
// first byte is written: a ledger that cannot be read (DateiFehler naming
// it) or a sum that leaves the range of Geld (UeberlaufFehler) leaves ziel
// untouched. erstellt: the moment the report is made, in local time.
// Gives the number of pages.
int kassenberichtSchreiben(DateiSystem &system, const QString &ordner, const QString &kassenbuch, int jahr,
                           const QDateTime &erstellt, QIODevice &ziel, const Hinweise &hinweise = {});

} // namespace selvar
