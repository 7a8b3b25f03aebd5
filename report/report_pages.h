#pragma once

// The pages of the cash report, painted into a PDF: page 1 holds the head,
// the months, the chart and how the figures add up; then the year's records
// and the records without a valid date follow, under a head with the column
// names. Every page carries "Seite N von M". Pages are written out one by
// one as they are finished, so that memory does not grow with their number.

#include "report/year_figures.h"

#include <QDateTime>
#include <QIODevice>
#include <QString>

namespace selvar {

struct Berichtskopf {
    QString kassenbuch; // the ledger's name as given
    QDateTime erstellt;
};

// Writes the PDF to ziel; gives the number of pages.
int berichtMalen(const Jahreszahlen &zahlen, const Berichtskopf &kopf, QIODevice &ziel);

} // namespace selvar
