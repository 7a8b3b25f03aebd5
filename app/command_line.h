#pragma once

// The command line. Started without arguments the program shows its
// window; with arguments it does what they ask without a window and without
// a display, and ends:
//
//   selvar --csv KASSENBUCH       the ledger as CSV on standard output
//   selvar --journal KASSENBUCH   the ledger as a journal for hledger and ledger
//   selvar --bericht JAHR KASSENBUCH   the year's cash report as a PDF
//   selvar --help | --version
//
// Anything else (an unknown option, a missing or second ledger, two outputs
// at once, a report year that is not four digits) is refused with a German
// message on standard error and the exit status 1, as is a ledger that
// cannot be read.

#include <QCoreApplication>

namespace selvar {

// Runs under the application that main() made for it: a QGuiApplication
// for the report (berichtsAnwendung), else a QCoreApplication.
int befehlszeileAusfuehren(QCoreApplication &app);

} // namespace selvar
