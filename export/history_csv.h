#pragma once

// The history of a ledger as CSV, in the CSV export's form (csv_export.h):
// UTF-8, semicolons, RFC 4180 quoting, CR LF, amounts with a decimal comma,
// the texts guarded against formulas. One line per entry of the change log:
//
//   Nr;Zeit;Satz;Art;Datum alt;Datum neu;Betrag alt;Betrag neu;Beschreibung alt;Beschreibung neu
//   1;2026-12-01T09:00:00+01:00;1;Ausgangsstand;;03.01.2024;;1234,50;;Honorar
//   2;2026-12-25T13:04:05+01:00;1;geändert;03.01.2024;03.01.2024;1234,50;-12,00;Honorar;Papier
//
// Zeit is the moment of the change in the given time zone, Satz the record
// number, Art the kind of change. The old and the new bytes of the record
// stand as date, amount (with its sign: an expense is negative, 0 is
// ‹0,00›) and description; where there are none (an append has no old
// bytes, a removal no new ones) the three fields are empty. A day's close
// stands with Art ‹Abschluss›, no record number, the day closed as Datum
// neu, the balance at its end as Betrag alt and the amount counted (where
// the till was counted) as Betrag neu.

#include "export/history.h"

namespace selvar {

inline const QString VerlaufKopf = QStringLiteral("Nr;Zeit;Satz;Art;Datum alt;Datum neu;Betrag alt;Betrag neu;"
                                                  "Beschreibung alt;Beschreibung neu");

// The line of one entry, without its line end.
QString verlaufZeile(const Eintrag &eintrag, const QTimeZone &zone);
// The same in UTF-8 at the end of zeile, its moment from zeit.
void verlaufZeileAnhaengen(QByteArray &zeile, const Eintragsansicht &eintrag, Verlaufszeit &zeit);

// The note on a write cut short at the log's end, which the history leaves out.
QString abgerissenHinweis(const QString &protokoll);

// The header and a line for every entry of the ledger's log. A write cut
// short at the log's end is no break: it never reached the ledger, and a
// note says that it is not listed. Where the chain breaks, the lines of the
// entries before the break are written, then a Fehler names the entry that
// fails. Throws Fehler as Protokolldatei does, before anything is written;
// a read of the log that fails further on throws DateiFehler after the
// lines before it.
void verlaufSchreiben(DateiSystem &system, const QString &ordner, const QString &kassenbuch, const QTimeZone &zone,
                      const Ausgabe &ausgabe, const Hinweise &hinweise = {});

} // namespace selvar
