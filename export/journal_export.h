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

#include "export/export.h"

#include <QDate>
#include <QStringList>

namespace selvar {

// The declarations at the head of every journal: the accounts with their
// types (hledger's income statement and balance sheet find them by these),
// the commodity and the tags of the comments.
QString journalKopf();

// The lines of a description, split at CR LF, LF and a lone CR, each with
// its control characters as blanks and without trailing blanks; empty lines
// at the end dropped.
QStringList journalZeilen(QStringView beschreibung);

// The payee for a transaction header from the first line of a description.
QString journalEmpfaenger(QStringView ersteZeile);

// The text of one record: a transaction dated datum, or for an amount of 0
// a comment. datumGeliehen: the record's own date text is not a date.
QString journalEintrag(SatzNr nummer, const Datensatz &satz, QDate datum, bool datumGeliehen);

// journalKopf() and every record of the source; gives the number of
// records with an amount whose date text is not a date.
int journalSchreiben(const Satzquelle &quelle, const Ausgabe &ausgabe);

// The whole ledger after journalKopf(); gives the number of records with an amount whose date
// text is not a date. Throws DateiFehler as KassenbuchLeser does.
int journalSchreiben(DateiSystem &system, const QString &ordner, const QString &kassenbuch, const Ausgabe &ausgabe,
                     const Hinweise &hinweise = {});

} // namespace selvar
