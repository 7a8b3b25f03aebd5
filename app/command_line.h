#pragma once

// The command line. Without arguments, or with nothing but a ledger, the
// program shows its window; the exports run without a window and without a
// display, and end:
//
//   selvar [KASSENBUCH]           the window on KASSENBUCH (SELVAR.SLV in the
//                                 working directory without it)
//   selvar --csv KASSENBUCH       the ledger as CSV on standard output
//   selvar --journal KASSENBUCH   the ledger as a journal for hledger and ledger
//   selvar --stand ZEITPUNKT --csv|--journal KASSENBUCH
//                                 the export of the ledger as it stood then,
//                                 from its change log
//   selvar --protokoll KASSENBUCH the history of its changes as CSV, the
//                                 chain of the change log checked
//   selvar --pruefen KASSENBUCH [--anker PRÜFSUMME]
//                                 the auditor's findings; with an anchor,
//                                 whether the log still holds that entry
//   selvar --bericht JAHR KASSENBUCH [--inhaber TEXT]
//                                 the book of the year as a PDF/A
//   selvar --datev JAHR KASSENBUCH     the year as DATEV's booking batch
//   selvar --pruefdaten JAHR KASSENBUCH ORDNER
//                                 the year's data for the tax auditor, in a
//                                 new folder
//   selvar --help | --version
//
// The options are read first; which of them are set decides how many
// ledgers may follow as arguments. Anything else (an unknown option, a
// second ledger, options that do not go together) is refused with a German
// message on standard error and the exit status 1, as is a ledger that an
// export cannot read.

#include "app/standard_streams.h"

#include <QString>
#include <optional>

namespace selvar {

// The exit status of --pruefen: findings, and a ledger that cannot be checked.
constexpr int Befunde = 1;
constexpr int NichtPruefbar = 2;
// With --anker: the log holds no entry of that hash up to which its chain holds.
constexpr int AnkerNichtBestaetigt = 1;

// The report's arguments as the command line read them.
struct Berichtsaufruf {
    QString jahr;
    QString kassenbuch;
    std::optional<QString> inhaber;
};

// What the command line leaves to do: the window on a ledger, the report
// (both in the module that paints, app/gui_module.h), or nothing but ending
// with an exit status.
struct Aufruf {
    std::optional<QString> fensterKassenbuch = std::nullopt;
    std::optional<Berichtsaufruf> bericht = std::nullopt;
    int status = 0;
};

Aufruf befehlszeileAusfuehren(int argc, char *argv[]);

} // namespace selvar
