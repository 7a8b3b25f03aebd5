#pragma once

// The pages of the book of a year, painted into an archival PDF: the head
// (title, owner, period, file, when made), the year's entries with the
// running balance, the carry-over ("Übertrag") at every page break and the
// day's closes after their days, where the settings give accounts the
// year's result (business income and expenses, private movements and
// transfers apart), then the months, their chart and how the
// figures add up to the evaluation's, the records without a valid date,
// the auditor's findings of the year ("Prüfung"), and the foot: how far the
// books are closed, the change log's state to check later, and a line to
// sign. Every page carries "Seite N von M". Pages are written out one by
// one as they are finished, so that memory does not grow with their number.

#include "report/year_audit.h"
#include "report/year_figures.h"

#include <QDateTime>
#include <QIODevice>
#include <QString>

namespace selvar {

struct Berichtskopf {
    QString kassenbuch; // the ledger's name as given
    QDateTime erstellt;
    QString inhaber; // empty: none
};

// Writes the PDF to ziel; gives the number of pages.
int berichtMalen(const Jahreszahlen &zahlen, const Jahrespruefung &pruefung, const Berichtskopf &kopf, QIODevice &ziel);

} // namespace selvar
