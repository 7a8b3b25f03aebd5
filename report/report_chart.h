#pragma once

// The chart of the report: income and expenses of each month as bars, the
// running balance at each month's end as a line, over an axis of euros.

#include "report/year_figures.h"

#include <QFont>
#include <QPainter>
#include <QRectF>

namespace selvar {

// Paints into flaeche; schrift for the labels, linie names the line in the
// legend.
void diagrammMalen(QPainter &maler, const QRectF &flaeche, const Jahreszahlen &zahlen, const QFont &schrift,
                   const QString &linie);

} // namespace selvar
