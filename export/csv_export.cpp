/*
 * Builds CSV lines in two ways that must give the same text. The QString functions compose single
 * fields and lines; the ledger export writes each record's bytes straight into a Textpuffer
 * through csv_bytes. Both share the quoting and formula tests of the header, so a change to one
 * way needs the same change in the other.
 */
#include "export/csv_export.h"

#include "export/csv_bytes.h"

#include "ledger/windows1252.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace selvar {

namespace {

const QString Trenner = QStringLiteral(";");

bool brauchtAnfuehrungszeichen(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return csvAnfuehrungNoetig(c.unicode()); });
}

// Room for the longest line: five digits of the number, both text fields, four semicolons and CR
// LF. One amount is enough, since a record fills Einnahme or Ausgabe, never both.
constexpr qsizetype ZeileHoechstens = 5 + csvTextfeldHoechstens(DatumBreite) + BetragsgroesseHoechstens
                                    + csvTextfeldHoechstens(BeschreibungBreite) + 4 + 2;

} // namespace

QString csvZeileAus(std::initializer_list<QString> felder)
{
    QString zeile;
    for (const QString &feld : felder) {
        // Compares addresses, not values, so an empty or repeated field still gets its semicolon.
        if (&feld != felder.begin())
            zeile += Trenner;
        zeile += feld;
    }
    return zeile;
}

QString csvBetragsgroesse(Geld betrag)
{
    return betragsgroesse(betrag, u',', 2);
}

QString csvBetragMitVorzeichen(Geld betrag)
{
    return (betrag.vorzeichen() < 0 ? QStringLiteral("-") : QString()) + csvBetragsgroesse(betrag);
}

QString csvFeld(QStringView text)
{
    if (!brauchtAnfuehrungszeichen(text))
        return text.toString();
    QString feld = text.toString();
    // Doubled before the outer quotes are added, which must stay single.
    feld.replace(u'"', QStringLiteral("\"\""));
    return u'"' + feld + u'"';
}

QString csvTextFeld(QStringView text)
{
    // The apostrophe goes in before the quoting and so lands inside the quotes: =A;B becomes
    // "'=A;B".
    return csvFeld(!text.isEmpty() && wieEineFormel(text.front().unicode()) ? u'\'' + text.toString()
                                                                            : text.toString());
}

void csvZeileAnhaengen(Textpuffer &text, SatzNr nummer, const SatzBytes &satz)
{
    char *z = ganzzahlSchreiben(text.platz(ZeileHoechstens), std::uint64_t(nummer));
    *z++ = ';';
    z = csvTextfeldSchreiben(z, satz.data(), DatumBreite);
    *z++ = ';';
    const Geld betrag = satzBetrag(satz);
    // Strict comparisons here and below: -89,99 gives ";;89,99;", and 0 gives ";;;".
    if (betrag.vorzeichen() > 0)
        z = betragsgroesseSchreiben(z, betrag, ',', 2);
    *z++ = ';';
    if (betrag.vorzeichen() < 0)
        z = betragsgroesseSchreiben(z, betrag, ',', 2);
    *z++ = ';';
    z = csvTextfeldSchreiben(z, satz.data() + BeschreibungAb, BeschreibungBreite);
    text.geschrieben(bytesSchreiben(z, "\r\n"));
}

void csvSchreiben(const Satzquelle &quelle, const Ausgabe &ausgabe)
{
    gepuffertSchreiben(ausgabe, [&](Textpuffer &text) {
        text.anhaengen(CsvKopf.toUtf8() + CsvZeilenende);
        quelle.satzbytesDurchlaufen([&](SatzNr nummer, const SatzBytes &satz) {
            csvZeileAnhaengen(text, nummer, satz);
            return true;
        });
    });
}

void csvSchreiben(DateiSystem &system, const QString &ordner, const QString &kassenbuch, const Ausgabe &ausgabe,
                  const Hinweise &hinweise)
{
    // Opened first: a ledger that cannot be read leaves not even the header.
    csvSchreiben(KassenbuchLeser(system, ordner, kassenbuch, hinweise), ausgabe);
}

} // namespace selvar
