#pragma once

// What the book of a year shows of the auditor's check (audit/audit.h):
// the findings that concern the year, the closes of its days, how far the
// books are closed, and the change log's state as an anchor to print.

#include "audit/audit.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace selvar {

struct Jahrespruefung {
    bool istKassenbuch = false;
    // Those dated in the year and those without a day, in the check's order.
    std::vector<Pruefbefund> befunde;
    std::size_t andereJahre = 0; // findings dated in other years
    QString geprueft;            // what was checked, as --pruefen says it
    // The log's closes of days in the year, by day.
    std::vector<Abschlusseintrag> abschluesse;
    // Of a log checked: the day of its last close (none: nothing closed),
    // and its last entry.
    bool protokollGeprueft = false;
    std::optional<QDate> festgeschriebenBis;
    std::optional<Protokollanker> stand;
    QString protokollFehler; // why the log was not checked, where it was not
};

Jahrespruefung jahrespruefung(const Pruefung &pruefung, int jahr);

} // namespace selvar
