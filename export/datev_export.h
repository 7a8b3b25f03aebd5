#pragma once

// A year of a ledger as DATEV's booking batch ("Buchungsstapel"), the file
// a tax adviser's DATEV imports, in the format DATEV publishes (the header
// of version 700, format category 21, format version 13): Windows-1252,
// fields separated by semicolons, lines ended by CR LF, texts in double
// quotes with inner quotes doubled, amounts with a decimal comma.
//
//   "EXTF";700;21;"Buchungsstapel";13;20250110093000125;;"RE";"";"";;;20240101;4;20240101;20241231;"KASSE.SLV";"";1;0;0;"EUR";;"";;;"03";;;"";""
//   Umsatz (ohne Soll/Haben-Kz);Soll/Haben-Kennzeichen;WKZ Umsatz;...
//   1234,50;"S";;;;;1000;8400;;0301;"1";;;"Honorar Januar";;...;0;...
//
// Line 1 is the header: the time the file was made (JJJJMMTTHHMMSSmmm), the
// tax adviser's and the client's number where the settings give them (empty
// otherwise, for the adviser to fill in), the business year from 1 January
// (JJJJ0101), the number of digits of the accounts, the whole year as the
// period, the ledger's file name as the batch's name (at most 30 of the
// letters, digits and signs DATEV takes there), EUR, the chart ("03", "04"
// or empty) and Festschreibung 0: the adviser reviews the bookings before
// fixing them. Line 2 holds DATEV's 125 column headings.
//
// Then one booking a line, of the 125 fields, for each record dated in the
// year with an amount, in the ledger's order: Umsatz the amount's magnitude
// with two decimals, Soll/Haben "S" where the money comes in and "H" where
// it goes out (referring to Konto, the payment account), Gegenkonto from the
// rules (export/accounts.h), Belegdatum TTMM, Belegfeld 1 the record
// number, Buchungstext the description's first line (control characters as
// blanks, at most 60 characters), Festschreibung 0; every other field empty.
// Records without a valid date, of other years and of amount 0 are left out
// and counted.

#include "export/accounts.h"

#include <QDateTime>
#include <QStringList>

namespace selvar {

// DATEV's column headings of the booking line, in their order.
const QStringList &datevSpalten();

// What the header names besides the settings.
struct DatevStapel {
    int jahr = 0;
    QDateTime erzeugt;
    QString kassenbuch; // the ledger's name; its file name names the batch
};

// The records left out.
struct DatevAuslassungen {
    int ohneDatum = 0;
    int andereJahre = 0;
    int ohneBetrag = 0;
};

// The header line, without its line end.
QString datevKopfzeile(const Kontierung &kontierung, const DatevStapel &stapel);

// The file. Throws Fehler before anything is written where the ledger has
// no payment account, or records of the year have an amount with more than
// two decimals or beyond DATEV's ten digits before the comma, or no
// counter-account (no rule matches and Einnahmen or Ausgaben is not set):
// the message names the records, by reason.
DatevAuslassungen datevSchreiben(const Satzquelle &quelle, const Kontierung &kontierung, const DatevStapel &stapel,
                                 const Ausgabe &ausgabe);

} // namespace selvar
