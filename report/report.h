#pragma once

// The book of one year of a ledger as an archival PDF (PDF/A-1b, A4
// portrait, German, fonts embedded): "Kassenbuch JJJJ" for a cash book,
// "Einnahmen und Ausgaben JJJJ" for an income and expense record
// (audit/audit.h tells which), with the owner, the year's entries and their
// running balance, where the settings give accounts the year's result by
// kind (export/accounts.h), the months, the auditor's findings of the year
// and the change log's state (report/report_pages.h). Painting needs a
// QGuiApplication; the offscreen platform serves, so no display is needed.

#include "export/export.h"
#include "store/file_system.h"

#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <optional>

namespace selvar {

struct Berichtsauftrag {
    int jahr = 0;
    // The moment the book is made, in the zone the check takes days of
    // entry in.
    QDateTime erstellt;
    // The owner as given for the head; without it the settings file's
    // ("Inhaber = …").
    std::optional<QString> inhaber;
};

// Reads the ledger, its settings and its log for reading only, as the
// exports and the check do (their notes go to hinweise), and writes the book
// to ziel, page by page. Everything is read before the first byte is
// written: a ledger or settings that cannot be read (DateiFehler naming the
// file) or a sum that leaves the range of Geld (UeberlaufFehler) leave ziel
// untouched. A log that is missing or broken is a finding of the book's
// check, no error. Gives the number of pages.
int jahresbuchSchreiben(DateiSystem &system, const QString &ordner, const QString &kassenbuch,
                        const Berichtsauftrag &auftrag, QIODevice &ziel, const Hinweise &hinweise = {});

} // namespace selvar
