// The floor of `selvar --csv LEDGER`: the same bytes (export/csv_export.h)
// from the ledger named as the one argument, in plain C.

#include "floor.h"

int main(int argc, char **argv)
{
    kassenbuchOeffnen(argc, argv);
    char *z = schreibstelle();
    geschrieben(text(z, "Nr;Datum;Einnahme;Ausgabe;Beschreibung\r\n"));
    unsigned nummer = 0;
    for (const unsigned char *satz; (satz = naechsterSatz()) != NULL;) {
        z = schreibstelle();
        z = ganzzahl(z, ++nummer);
        *z++ = ';';
        z = csvTextfeld(z, satz, DatumBreite);
        *z++ = ';';
        const int64_t betrag = betragDesSatzes(satz);
        if (betrag > 0)
            z = betragsgroesse(z, betrag, ',', 2);
        *z++ = ';';
        if (betrag < 0)
            z = betragsgroesse(z, betrag, ',', 2);
        *z++ = ';';
        z = csvTextfeld(z, satz + BeschreibungAb, BeschreibungBreite);
        *z++ = '\r';
        *z++ = '\n';
        geschrieben(z);
    }
    ausgabeSchliessen();
    return 0;
}
