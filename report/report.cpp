#include "report/report.h"

#include "audit/audit.h"
#include "export/accounts.h"
#include "report/report_pages.h"
#include "report/year_audit.h"
#include "report/year_figures.h"

namespace selvar {

int jahresbuchSchreiben(DateiSystem &system, const QString &ordner, const QString &kassenbuch,
                        const Berichtsauftrag &auftrag, QIODevice &ziel, const Hinweise &hinweise)
{
    // The check gives the ledger's notes and its settings; the figures' own
    // read of it says them no second time.
    const Pruefung pruefung = kassenbuchPruefen(system, ordner, kassenbuch, auftrag.erstellt.timeZone(), hinweise);
    const KassenbuchLeser leser(system, ordner, kassenbuch);
    Jahreszahlen zahlen = jahreszahlenLesen(leser, auftrag.jahr);
    if (pruefung.einstellungen.kontiert())
        zahlen.ergebnis = jahresergebnis(leser, Kontierung(pruefung.einstellungen, pruefung.istKassenbuch),
                                         auftrag.jahr);
    const QString inhaber = auftrag.inhaber.value_or(pruefung.einstellungen.inhaber).trimmed();
    return berichtMalen(zahlen, jahrespruefung(pruefung, auftrag.jahr),
                        Berichtskopf{kassenbuch, auftrag.erstellt, inhaber}, ziel);
}

} // namespace selvar
