#pragma once

// The auditor's checks of a ledger (selvar --pruefen), for reading only:
// nothing is created, locked or written, so it runs beside a window that
// has the ledger open and on a ledger that may not be written.
//
// What is found, one finding per line:
//   - from the change log (store/change_log.h), for every ledger:
//       a record first stored later than allowed after its date
//       ("nachträglich erfasst": more than one day in a cash book, more
//       than ten otherwise; the records of the log's starting state and
//       those another program added have no known time of entry);
//       a change another program made to a record that a day's close had
//       fixed, or one that dated a record on a closed day;
//       and, in a cash book, a store that made the balance of a day before
//       the day of the store fall below zero that was not below zero
//       before, as the log's states show it at that moment.
//     A missing, foreign, unreadable or broken log is itself a finding,
//     and then only what the ledger alone shows is checked.
//   - from the ledger: every record without a valid date (as the report
//     counts them), and, in a cash book, every day whose balance at its
//     end is below zero (carried from all earlier records: ledger/
//     day_balances.h) and the lowest of them.
// A ledger is a cash book where its settings file says so or a close of
// its log counted the till. Times of entry are days in the given zone.

#include "export/export.h"
#include "store/day_close.h"
#include "store/settings_file.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTimeZone>
#include <optional>
#include <vector>

namespace selvar {

struct Pruefbefund {
    std::optional<QDate> tag; // the day it concerns, where it has one
    QString text;

    bool operator==(const Pruefbefund &) const = default;
};

// An entry of the change log as a printout names it: its running number
// and its hash, the chain's hash after it (store/change_log.h).
struct Protokollanker {
    std::int64_t nr = 0;
    QByteArray summe;

    bool operator==(const Protokollanker &) const = default;
};

// A day's close and the log's entry that holds it.
struct Abschlusseintrag {
    Tagesabschluss abschluss;
    Protokollanker eintrag;

    bool operator==(const Abschlusseintrag &) const = default;
};

// The check of a hash printed from the log, an anchor (--anker): whether
// an entry has it whose chain holds from the log's header up to it. Then
// the history up to that entry is as it was when the hash was printed.
struct Ankerpruefung {
    QByteArray summe;                    // the hash asked for, 32 bytes
    std::optional<std::int64_t> eintrag; // the entry that has it
};

struct Pruefung {
    QString kassenbuch; // as the user named it
    Einstellungen einstellungen;
    bool istKassenbuch = false;
    SatzNr saetze = 0;
    // The log's entries that were checked; none where only the ledger was.
    std::optional<std::int64_t> eintraege;
    // Where the log was not checked: why (its finding says so as well).
    QString protokollFehler;
    // Of a log checked: its last entry, and every close in the log's order.
    std::optional<Protokollanker> stand;
    std::vector<Abschlusseintrag> abschluesse;
    // Where an anchor was asked for; it is looked for in a broken log too,
    // before the break.
    std::optional<Ankerpruefung> anker;
    // The log's finding first, then those with a day by day, then the rest.
    std::vector<Pruefbefund> befunde;
};

// Checks the ledger and its log, and where anker is given (32 bytes) looks
// for it in the log. Throws Fehler (DateiFehler naming the file) where the
// ledger or its settings cannot be read, or a cash book's balance leaves
// the range of Geld; the ledger's and the settings' notes go to hinweise.
Pruefung kassenbuchPruefen(DateiSystem &system, const QString &ordner, const QString &kassenbuch,
                           const QTimeZone &zone, const Hinweise &hinweise = {},
                           const std::optional<QByteArray> &anker = std::nullopt);

// What --pruefen prints: a line per finding, its day first where it has
// one (‹05.03.2024  …›), then what was checked and the number of findings,
// then what the anchor's check found where there was one; every line ends
// with a line feed.
QString pruefungsText(const Pruefung &pruefung);

// The hash a user gives, as the report and the check print it (groups of
// four hex digits) or without its blanks, in either case: its 32 bytes, or
// nullopt where the text is no hash.
std::optional<QByteArray> ankerLesen(QStringView text);

} // namespace selvar
