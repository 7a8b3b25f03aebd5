#pragma once

// The chart of the report: income and expenses of each month as bars, the
// cash balance at each month's end as a line, over an axis of euros.

#include "report/year_figures.h"

#include <QFont>
#include <QPainter>
#include <QRectF>

namespace selvar {

inline const QColor EinnahmenFarbe(0x2e, 0x7d, 0x32);
inline const QColor AusgabenFarbe(0xc6, 0x28, 0x28);
inline const QColor BestandFarbe(0x15, 0x65, 0xc0);

// Paints into flaeche; schrift for the labels.
void diagrammMalen(QPainter &maler, const QRectF &flaeche, const Jahreszahlen &zahlen, const QFont &schrift);

} // namespace selvar
