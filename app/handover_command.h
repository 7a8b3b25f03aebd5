#pragma once

// The year handed over: selvar --datev JAHR KASSENBUCH, the tax adviser's
// DATEV booking batch on standard output (export/datev_export.h), and
// selvar --pruefdaten JAHR KASSENBUCH ORDNER, the tax auditor's data in a
// new folder (export/audit_data.h). Both read the ledger's settings first;
// what they leave out is counted on standard error.

#include <QByteArray>
#include <QString>
#include <functional>

namespace selvar {

// Writes the batch of jahr (four digits) of the ledger to ausgabe; a
// relative name means the file in ordner. Throws Fehler with a German
// message for a year that is none, a ledger or settings that cannot be read
// and records DATEV does not take, before anything is written.
void datevAusgeben(const QString &jahr, const QString &kassenbuch, const QString &ordner,
                   const std::function<void(const QByteArray &)> &ausgabe,
                   const std::function<void(const QString &)> &hinweise);

// Writes the auditor's data of jahr of the ledger into the new folder
// zielordner; relative names are in ordner. Throws Fehler as
// pruefdatenSchreiben does, and for a year that is none.
void pruefdatenAusgeben(const QString &jahr, const QString &kassenbuch, const QString &zielordner,
                        const QString &ordner, const std::function<void(const QString &)> &hinweise);

} // namespace selvar
