// The floor of `selvar --csv LEDGER`: the same bytes (export/csv_export.h)
// from the ledger named as the one argument, in plain C.

#include "floor.h"

static int wieEineFormel(unsigned char erstes)
{
    return erstes == '=' || erstes == '+' || erstes == '-' || erstes == '@' || erstes == '\t' || erstes == '\r';
}

// A text field of a record as its CSV field: the blanks and NULs at its end
// dropped, a NUL within as a blank, an apostrophe before a start that a
// spreadsheet takes for a formula, in quotes (inner ones doubled) where it
// holds a semicolon, a quote or a line break.
static char *textfeld(char *ziel, const unsigned char *feld, int breite)
{
    const int laenge = ohneEndeLeerzeichen(feld, breite);
    int anfuehren = 0;
    for (int i = 0; i < laenge; ++i)
        if (feld[i] == ';' || feld[i] == '"' || feld[i] == '\r' || feld[i] == '\n')
            anfuehren = 1;
    if (anfuehren)
        *ziel++ = '"';
    if (laenge > 0 && wieEineFormel(feld[0]))
        *ziel++ = '\'';
    for (int i = 0; i < laenge; ++i) {
        const unsigned char b = feld[i];
        if (b == '"')
            *ziel++ = '"';
        ziel = utf8(ziel, b == '\0' ? ' ' : b);
    }
    if (anfuehren)
        *ziel++ = '"';
    return ziel;
}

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
        z = textfeld(z, satz, DatumBreite);
        *z++ = ';';
        const int64_t betrag = betragDesSatzes(satz);
        if (betrag > 0)
            z = betragsgroesse(z, betrag, ',', 2);
        *z++ = ';';
        if (betrag < 0)
            z = betragsgroesse(z, betrag, ',', 2);
        *z++ = ';';
        z = textfeld(z, satz + BeschreibungAb, BeschreibungBreite);
        *z++ = '\r';
        *z++ = '\n';
        geschrieben(z);
    }
    ausgabeSchliessen();
    return 0;
}
