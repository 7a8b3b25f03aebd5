#pragma once

// The command line. Started without arguments the program shows its
// window; with arguments it does what they ask without a window and without
// a display, and ends:
//
//   selvar --csv KASSENBUCH       the ledger as CSV on standard output
//   selvar --journal KASSENBUCH   the ledger as a journal for hledger and ledger
//   selvar --help | --version
//
// Anything else (an unknown option, a missing or second ledger, both exports
// at once) is refused with a German message on standard error and the exit
// status 1, as is a ledger that cannot be read.

namespace selvar {

int befehlszeileAusfuehren(int argc, char *argv[]);

} // namespace selvar
