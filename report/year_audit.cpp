/*
 * Narrows the auditor's check of a whole ledger to one year: findings and closes are picked by
 * their day, while the day of the last close and the log's state carry over unfiltered.
 */
#include "report/year_audit.h"

#include "audit/audit_text.h"

namespace selvar {

Jahrespruefung jahrespruefung(const Pruefung &pruefung, int jahr)
{
    Jahrespruefung j;
    j.istKassenbuch = pruefung.istKassenbuch;
    for (const Pruefbefund &befund : pruefung.befunde) {
        if (!befund.tag || befund.tag->year() == jahr)
            j.befunde.push_back(befund);
        else
            ++j.andereJahre;
    }
    j.geprueft = pruefungstexte::geprueft(pruefung.kassenbuch, pruefung.istKassenbuch, pruefung.saetze,
                                          pruefung.eintraege);
    for (const Abschlusseintrag &a : pruefung.abschluesse)
        if (a.abschluss.tag.year() == jahr)
            j.abschluesse.push_back(a);
    j.protokollGeprueft = pruefung.protokollFehler.isEmpty();
    // Read from all closes, not from the year's: a report on 2023 names a day in 2024 if the log's
    // last close is for that day.
    if (!pruefung.abschluesse.empty())
        j.festgeschriebenBis = pruefung.abschluesse.back().abschluss.tag;
    j.stand = pruefung.stand;
    j.protokollFehler = pruefung.protokollFehler;
    return j;
}

} // namespace selvar
