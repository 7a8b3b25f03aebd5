#pragma once

// The report as an archival PDF, PDF/A-1b: Qt's writer in that mode embeds
// the fonts, writes an sRGB output intent and drops transparency; the
// document's metadata go in as XMP of our own, which names the author as
// well (the ledger's owner), and must say what the information dictionary
// Qt writes beside it says: the title, the creating program, the producer
// and the moment, to the second. Qt 6.4 writes no tagged PDF.

#include <QByteArray>
#include <QDateTime>
#include <QPdfWriter>
#include <QString>

namespace selvar {

// The XMP packet of a PDF/A-1b document; autor empty: none.
QByteArray pdfaMetadaten(const QString &titel, const QString &autor, const QDateTime &erstellt);

// Sets the writer to PDF/A-1b with those metadata at this moment. To be
// called right before the painter begins, which is when Qt takes its own
// moment for the information dictionary.
void archivierbarMachen(QPdfWriter &schreiber, const QString &titel, const QString &autor);

} // namespace selvar
