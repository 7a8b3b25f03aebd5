#pragma once

// The ledger as CSV for spreadsheets, in UTF-8: a header line, then one line
// per record, fields separated by semicolons and quoted as RFC 4180 says
// where they need it, lines ended by CR LF.
//
//   Nr;Datum;Einnahme;Ausgabe;Beschreibung
//   1;03.01.2024;1234,50;;Honorar Januar
//   2;15.02.2024;;89,99;"Papier; Toner"
//
// An income stands in Einnahme, an expense as its magnitude in Ausgabe, an
// amount of 0 leaves both empty. Amounts have a decimal comma, no grouping
// and two to four decimals, exact. The date text stands as typed and the
// description keeps its line breaks; both lose the blanks that pad them.
//
// A date text or a description that starts with "=", "+", "-", "@", a tab or
// a CR, which a spreadsheet would run as a formula or read as a number, gets
// a leading apostrophe (‹'=SUMME(1;2)›): the spreadsheet then takes it for a
// text, and a reader that imports the column as text keeps the apostrophe. The
// amounts are magnitudes and the number a count, so they never start so.

#include "export/export.h"
#include "export/text_buffer.h"

#include <initializer_list>

namespace selvar {

inline const QString CsvKopf = QStringLiteral("Nr;Datum;Einnahme;Ausgabe;Beschreibung");
inline const QByteArray CsvZeilenende = QByteArrayLiteral("\r\n");

// What a field must not hold unquoted, and what a spreadsheet takes for the
// start of a formula or of a number, for a text and for a record's bytes.
constexpr bool csvAnfuehrungNoetig(char16_t c)
{
    return c == u';' || c == u'"' || c == u'\r' || c == u'\n';
}
constexpr bool wieEineFormel(char16_t erstes)
{
    return erstes == u'=' || erstes == u'+' || erstes == u'-' || erstes == u'@' || erstes == u'\t' || erstes == u'\r';
}

// The fields of a line joined by semicolons, without its line end.
QString csvZeileAus(std::initializer_list<QString> felder);

// The magnitude of an amount as the CSV writes amounts: decimal comma, no
// grouping, two to four decimals.
QString csvBetragsgroesse(Geld betrag);
// The same with a "-" before an expense (0 is ‹0,00›).
QString csvBetragMitVorzeichen(Geld betrag);

// A field as it stands in a line: in double quotes, inner quotes doubled,
// when it holds a semicolon, a quote or a line break; otherwise unchanged.
QString csvFeld(QStringView text);

// A date text or a description as its field: guarded with the apostrophe
// where it starts like a formula, then as csvFeld.
QString csvTextFeld(QStringView text);

// The line of one record from its bytes, with its line end: its texts as
// feldOhneEndeLeerzeichen and csvTextFeld give them, in UTF-8.
void csvZeileAnhaengen(Textpuffer &text, SatzNr nummer, const SatzBytes &satz);

// The header line and the lines of every record of the source.
void csvSchreiben(const Satzquelle &quelle, const Ausgabe &ausgabe);

// The whole ledger. Throws DateiFehler as KassenbuchLeser does.
void csvSchreiben(DateiSystem &system, const QString &ordner, const QString &kassenbuch, const Ausgabe &ausgabe,
                  const Hinweise &hinweise = {});

} // namespace selvar
