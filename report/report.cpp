#include "report/report.h"

#include "audit/audit.h"
#include "report/report_pages.h"
#include "report/year_audit.h"
#include "report/year_figures.h"

namespace selvar {

int jahresbuchSchreiben(DateiSystem &system, const QString &ordner, const QString &kassenbuch,
                        const Berichtsauftrag &auftrag, QIODevice &ziel, const Hinweise &hinweise)
{
    // The check gives the ledger's notes; the figures' own read of it says
    // them no second time.
    const Pruefung pruefung = kassenbuchPruefen(system, ordner, kassenbuch, auftrag.erstellt.timeZone(), hinweise);
    const Jahreszahlen zahlen = jahreszahlenLesen(system, ordner, kassenbuch, auftrag.jahr);
    const QString inhaber = auftrag.inhaber.value_or(pruefung.einstellungen.inhaber).trimmed();
    return berichtMalen(zahlen, jahrespruefung(pruefung, auftrag.jahr),
                        Berichtskopf{kassenbuch, auftrag.erstellt, inhaber}, ziel);
}

} // namespace selvar
