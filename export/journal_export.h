#pragma once

// The ledger as a plain-text journal that hledger and ledger read without
// options, also in their strict modes (hledger check --strict, ledger
// --pedantic). The journal starts with journalKopf(), which declares the
// accounts with their types, the commodity and the tags of the comments.
// Each record with an amount is one transaction; its code is the
// record number, its payee the first line of the description, and the rest
// of the description follows as comments:
//
//   2024-01-03 (1) Honorar Januar
//       ; Beschreibung: Kunde Meier
//       Kasse           1234.5000 EUR
//       Einnahmen      -1234.5000 EUR
//
// An expense moves its magnitude from Kasse to Ausgaben. A record of amount
// 0 books nothing and stands as a comment. The balance of Kasse is the
// balance of the evaluation; Einnahmen holds the income sum as a negative
// amount, as income accounts do in double-entry bookkeeping.
//
// Where the ledger's settings give its records accounts (export/accounts.h),
// the money goes through Aktiva:Zahlungskonto, and a record books to the
// account of its kind, its counter-account number as the tag "Konto":
//
//   2024-01-05 (2) Einzahlung Bank
//       Aktiva:Geldtransit       500.0000 EUR  ; Konto: 1360
//       Aktiva:Zahlungskonto    -500.0000 EUR
//
// Einnahmen:Betrieb and Ausgaben:Betrieb (by the amount's sign) for the
// business, Eigenkapital:Privat for private movements either way and
// Aktiva:Geldtransit for money moved between the business's accounts, so
// that an income statement (hledger is) shows the business's result alone.
//
// A record whose date text is not a date (as satzDatum reads it: dd.mm.yyyy,
// one or two digits for day and month, a year from 1400 to 9999, as ledger
// can read) keeps the date of the record before it, and its date text goes
// into a comment.
// Records before the first date take the first date that follows; in a
// ledger without any date they all take 1900-01-01. No record is left out.
//
// The texts are written so that neither program reads more into them:
// control characters become blanks, the payee loses the ";" and "|" that
// would end it (its exact text then follows as a comment), and every
// comment starts with a word of its own ("Beschreibung:", "Datum:"), so that
// no tag, date or value expression of ledger is found in it.

#include "export/accounts.h"
#include "export/export.h"
#include "export/text_buffer.h"

#include <QStringList>
#include <chrono>
#include <optional>

namespace selvar {

// The declarations at the head of every journal: the accounts with their
// types (hledger's income statement and balance sheet find them by these),
// those by kind with nachArten, the commodity and the tags of the comments.
QByteArray journalKopf(bool nachArten = false);

// The lines of a description, split at CR LF, LF and a lone CR, each with
// its control characters as blanks and without trailing blanks; empty lines
// at the end dropped. The journal writes a record's lines so from its bytes.
QStringList journalZeilen(QStringView beschreibung);

// The text of one record from its bytes: a transaction dated datum, or for
// an amount of 0 a comment. datumGeliehen: the record's own date text is not
// a date. With a zuordnung it books by kind.
void journalEintragAnhaengen(Textpuffer &text, SatzNr nummer, const SatzBytes &satz, std::chrono::year_month_day datum,
                             bool datumGeliehen, const std::optional<Zuordnung> &zuordnung = std::nullopt);

// journalKopf() and every record of the source, by kind where the
// kontierung gives the records accounts; gives the number of records with an
// amount whose date text is not a date.
int journalSchreiben(const Satzquelle &quelle, const Ausgabe &ausgabe, const Kontierung &kontierung = {});

// The whole ledger after journalKopf(), with the ledger's settings; gives the number of records
// with an amount whose date text is not a date. Throws DateiFehler as KassenbuchLeser does, and
// Fehler for settings that cannot be read, before anything is written.
int journalSchreiben(DateiSystem &system, const QString &ordner, const QString &kassenbuch, const Ausgabe &ausgabe,
                     const Hinweise &hinweise = {});

} // namespace selvar
