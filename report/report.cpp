/*
 * Splits the report into reading and painting: berichtMalen gets the gathered figures, the head
 * and ziel, but not system, and its result is returned.
 */
#include "report/report.h"

#include "report/report_pages.h"
#include "report/year_figures.h"

namespace selvar {

int kassenberichtSchreiben(DateiSystem &system, const QString &ordner, const QString &kassenbuch, int jahr,
                           const QDateTime &erstellt, QIODevice &ziel, const Hinweise &hinweise)
{
    const Jahreszahlen zahlen = jahreszahlenLesen(system, ordner, kassenbuch, jahr, hinweise);
    return berichtMalen(zahlen, Berichtskopf{kassenbuch, erstellt}, ziel);
}

} // namespace selvar
