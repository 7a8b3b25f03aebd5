#pragma once

// A year of a ledger as the tax auditor's data ("Datenüberlassung"), after
// the description standard that the GDPdU set and the GoBD keep, written
// into a new folder:
//
//   index.xml           the tables described after the standard's DTD
//                       gdpdu-01-09-2004.dtd, which its DOCTYPE names; no
//                       copy lies beside it, since its publisher reserves
//                       its rights (the auditor's software brings it)
//   buchungen.csv       the records dated in the year: Nr;Datum;Betrag;Art;
//                       Gegenkonto;Beschreibung;Erstmals gespeichert;Änderungen
//   aenderungen.csv     the change log's entries that concern the year (the
//                       record dated in it before or after the change, a
//                       close of one of its days), as --protokoll gives them
//                       (export/history_csv.h)
//   abschluesse.csv     the closes of the year's days: Nr;Zeit;Tag;Sätze;
//                       Bestand;Gezählt
//   pruefsummen.sha256  the SHA-256 of each of these files, as "sha256sum -c"
//                       checks them, and in comment lines the state of the
//                       change log at the export: its entries and the hash
//                       its chain ends in
//
// The tables are CSV as the exports write it (export/csv_export.h): UTF-8,
// semicolons, CR LF, a header line (which the description skips), texts
// quoted where they need it and guarded against formulas, amounts with a
// decimal comma and no grouping, dates as TT.MM.JJJJ, moments as ISO 8601
// with the offset of the given time zone. index.xml gives every column a
// type: Numeric (amounts with two decimals, four where an amount of the
// table has more), Date or AlphaNumeric (the date texts of the history,
// which are as typed, and the moments).
//
// "Erstmals gespeichert" is the moment of the log's entry that made the
// record as it is now (for a record the ledger held when its log began, the
// log's starting state), "Änderungen" the number of its changes since; both
// stay empty without a log. Art and Gegenkonto come from the ledger's
// settings (export/accounts.h).

#include "export/accounts.h"

#include <QDateTime>
#include <QTimeZone>

namespace selvar {

inline const QString PruefdatenIndex = QStringLiteral("index.xml");
inline const QString PruefdatenBuchungen = QStringLiteral("buchungen.csv");
inline const QString PruefdatenAenderungen = QStringLiteral("aenderungen.csv");
inline const QString PruefdatenAbschluesse = QStringLiteral("abschluesse.csv");
inline const QString PruefdatenSummen = QStringLiteral("pruefsummen.sha256");
inline const QString GdpduDtd = QStringLiteral("gdpdu-01-09-2004.dtd");

// What the package holds, and what it left out.
struct Pruefdaten {
    int saetze = 0;           // the year's records
    int ohneDatum = 0;        // records without a valid date, left out
    int andereJahre = 0;      // records of other years, left out
    bool mitProtokoll = true; // false: the ledger has no change log
};

// Writes the package of jahr of the ledger kassenbuch (a relative name means
// the file in ordner, as zielordner does) into the new folder zielordner.
// Throws before anything is made: Fehler where zielordner exists, the
// ledger's settings cannot be read, its log is no log of Selvar's or
// breaks its chain; DateiFehler where the ledger or the log cannot be read.
// A write that fails throws DateiFehler after the folder and what was
// written into it are removed again. The ledger's and the log's notes go to
// hinweise.
Pruefdaten pruefdatenSchreiben(DateiSystem &system, const QString &ordner, const QString &kassenbuch, int jahr,
                               const QString &zielordner, const QTimeZone &zone, const QDateTime &jetzt,
                               const Hinweise &hinweise);

} // namespace selvar
