/*
 * Turns a ledger's records into the figures of one year in two phases. While records come in, each
 * is assigned by its date to the earlier years, the later years, the year itself or the undated;
 * only the last two groups keep rows, whose texts share one byte array. Closing then sorts the
 * year's rows and runs the balances forward from the earlier years' saldo. It moves the figures
 * out, so a collector serves a single pass.
 */
#include "report/year_figures.h"

#include "export/export.h"
#include "export/journal_export.h"
#include "ledger/record_date.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace selvar {

void Summen::hinzu(Geld betrag)
{
    // Zero changes neither sum but still counts as a record; -5 raises the expenses by 5.
    if (betrag.vorzeichen() > 0)
        einnahmen = einnahmen + betrag;
    else if (betrag.vorzeichen() < 0)
        ausgaben = ausgaben - betrag;
    ++saetze;
}

JahresSammler::JahresSammler(int jahr)
{
    zahlen_.jahr = jahr;
}

void JahresSammler::aufnehmen(SatzNr nummer, const Datensatz &satz)
{
    const std::optional<QDate> datum = satzDatum(satz.Datum);
    if (datum && datum->year() < zahlen_.jahr) {
        zahlen_.frueher.hinzu(satz.Betrag);
        return;
    }
    if (datum && datum->year() > zahlen_.jahr) {
        zahlen_.spaeter.hinzu(satz.Betrag);
        return;
    }

    Berichtssatz zeile;
    zeile.nummer = nummer;
    zeile.datum = datum.value_or(QDate());
    zeile.betrag = satz.Betrag;
    // Must be taken before anything is appended: the date text, if there is one, comes first and
    // the first line follows it, which is the order ersteZeile relies on.
    zeile.text = std::uint32_t(zahlen_.texte.size());
    if (!datum) {
        const QByteArray datumText = feldOhneEndeLeerzeichen(satz.Datum).toUtf8();
        zeile.datumLaenge = std::uint16_t(datumText.size());
        zahlen_.texte += datumText;
    }
    // The first line as journalZeilen gives it, and whether a line that is
    // not blank follows, without splitting the whole field into its lines.
    QStringView beschreibung(satz.Beschreibung);
    while (!beschreibung.isEmpty() && (beschreibung.back() == u' ' || beschreibung.back() == u'\0'))
        beschreibung.chop(1);
    // Without a line break this is the whole length, so the search for further lines below covers
    // nothing.
    const qsizetype umbruch = std::find_if(beschreibung.begin(), beschreibung.end(),
                                           [](QChar c) { return c == u'\r' || c == u'\n'; })
                            - beschreibung.begin();
    const QStringList ersteZeile = journalZeilen(beschreibung.first(umbruch));
    const QByteArray zeilenText = ersteZeile.isEmpty() ? QByteArray() : ersteZeile.front().toUtf8();
    zeile.zeilenLaenge = std::uint16_t(zeilenText.size());
    zahlen_.texte += zeilenText;
    // Control characters count as blanks, as journalZeilen makes them.
    zeile.mehrZeilen = std::any_of(beschreibung.begin() + umbruch, beschreibung.end(),
                                   [](QChar c) { return c != u' ' && c.category() != QChar::Other_Control; });
    if (datum) {
        zahlen_.monate[std::size_t(datum->month() - 1)].summen.hinzu(satz.Betrag);
        zahlen_.jahresSumme.hinzu(satz.Betrag);
        zahlen_.saetze.push_back(zeile);
    } else {
        zahlen_.ohneDatumSumme.hinzu(satz.Betrag);
        zahlen_.ohneDatum.push_back(zeile);
    }
}

Jahreszahlen JahresSammler::abschliessen()
{
    // Record numbers are unique: an in-place sort by date and number needs
    // no second copy of the rows, as a stable sort would.
    std::sort(zahlen_.saetze.begin(), zahlen_.saetze.end(), [](const Berichtssatz &a, const Berichtssatz &b) {
        return std::pair(a.datum, a.nummer) < std::pair(b.datum, b.nummer);
    });
    // With a carry-over of 100, January at +20 and February at -50, the months end at 120 and 70;
    // a month without records repeats the balance before it.
    Geld bestand = zahlen_.vortrag();
    for (Monatszahlen &monat : zahlen_.monate) {
        bestand = bestand + monat.summen.saldo();
        monat.bestand = bestand;
    }
    // Starts again from the carry-over, now record by record, which needs the sorted order.
    bestand = zahlen_.vortrag();
    for (Berichtssatz &satz : zahlen_.saetze) {
        bestand = bestand + satz.betrag;
        satz.bestand = bestand;
    }
    // Each record of a day learns from the day's last one how the day ends.
    bool imMinus = false;
    // Backwards, so that a day's last record is met first: balances of -5 and then 10 on one day
    // mark neither row.
    for (auto satz = zahlen_.saetze.rbegin(); satz != zahlen_.saetze.rend(); ++satz) {
        if (satz == zahlen_.saetze.rbegin() || std::prev(satz)->datum != satz->datum)
            imMinus = satz->bestand < Geld();
        satz->tagImMinus = imMinus;
    }
    // Undated records count here although they enter no balance, so gesamt covers the whole
    // ledger.
    for (const Summen *teil : {&zahlen_.frueher, &zahlen_.jahresSumme, &zahlen_.spaeter, &zahlen_.ohneDatumSumme}) {
        zahlen_.gesamt.einnahmen = zahlen_.gesamt.einnahmen + teil->einnahmen;
        zahlen_.gesamt.ausgaben = zahlen_.gesamt.ausgaben + teil->ausgaben;
        zahlen_.gesamt.saetze += teil->saetze;
    }
    return std::move(zahlen_);
}

QString Jahreszahlen::ersteZeile(const Berichtssatz &satz) const
{
    return QString::fromUtf8(texte.constData() + satz.text + satz.datumLaenge, satz.zeilenLaenge);
}

QString Jahreszahlen::datumText(const Berichtssatz &satz) const
{
    return QString::fromUtf8(texte.constData() + satz.text, satz.datumLaenge);
}

Jahreszahlen jahreszahlenLesen(const Satzquelle &quelle, int jahr)
{
    JahresSammler sammler(jahr);
    quelle.durchlaufen([&](SatzNr nummer, const Datensatz &satz) {
        sammler.aufnehmen(nummer, satz);
        return true;
    });
    return sammler.abschliessen();
}

} // namespace selvar
