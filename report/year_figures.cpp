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
    const QString datumText = feldOhneEndeLeerzeichen(satz.Datum);
    const std::optional<QDate> datum = satzDatum(satz.Datum);
    if (datum && datum->year() < zahlen_.jahr) {
        zahlen_.frueher.hinzu(satz.Betrag);
        return;
    }
    if (datum && datum->year() > zahlen_.jahr) {
        zahlen_.spaeter.hinzu(satz.Betrag);
        return;
    }

    const QStringList zeilen = journalZeilen(feldOhneEndeLeerzeichen(satz.Beschreibung));
    Berichtssatz zeile{nummer,
                       datum.value_or(QDate()),
                       datum ? QString() : datumText,
                       satz.Betrag,
                       zeilen.isEmpty() ? QString() : zeilen.first(),
                       zeilen.size() > 1,
                       Geld(),
                       false};
    if (datum) {
        zahlen_.monate[std::size_t(datum->month() - 1)].summen.hinzu(satz.Betrag);
        zahlen_.jahresSumme.hinzu(satz.Betrag);
        zahlen_.saetze.push_back(std::move(zeile));
    } else {
        zahlen_.ohneDatumSumme.hinzu(satz.Betrag);
        zahlen_.ohneDatum.push_back(std::move(zeile));
    }
}

Jahreszahlen JahresSammler::abschliessen()
{
    // Record numbers are unique: an in-place sort by date and number needs
    // no second copy of the rows, as a stable sort would.
    std::sort(zahlen_.saetze.begin(), zahlen_.saetze.end(), [](const Berichtssatz &a, const Berichtssatz &b) {
        return std::pair(a.datum, a.nummer) < std::pair(b.datum, b.nummer);
    });
    Geld bestand = zahlen_.vortrag();
    for (Monatszahlen &monat : zahlen_.monate) {
        bestand = bestand + monat.summen.saldo();
        monat.bestand = bestand;
    }
    bestand = zahlen_.vortrag();
    for (Berichtssatz &satz : zahlen_.saetze) {
        bestand = bestand + satz.betrag;
        satz.bestand = bestand;
    }
    // Each record of a day learns from the day's last one how the day ends.
    bool imMinus = false;
    for (auto satz = zahlen_.saetze.rbegin(); satz != zahlen_.saetze.rend(); ++satz) {
        if (satz == zahlen_.saetze.rbegin() || std::prev(satz)->datum != satz->datum)
            imMinus = satz->bestand < Geld();
        satz->tagImMinus = imMinus;
    }
    for (const Summen *teil : {&zahlen_.frueher, &zahlen_.jahresSumme, &zahlen_.spaeter, &zahlen_.ohneDatumSumme}) {
        zahlen_.gesamt.einnahmen = zahlen_.gesamt.einnahmen + teil->einnahmen;
        zahlen_.gesamt.ausgaben = zahlen_.gesamt.ausgaben + teil->ausgaben;
        zahlen_.gesamt.saetze += teil->saetze;
    }
    return std::move(zahlen_);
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
