// The floor of `selvar --journal LEDGER` for a ledger without settings (no
// accounts by kind): the same bytes (export/journal_export.h) from the
// ledger named as the one argument, in plain C.

#include "floor.h"

#include <string.h>

static const char Kopf[] = "; Kassenbuch von Selvar\n"
                           "account Kasse\n    ; type: Asset\n"
                           "account Einnahmen\n    ; type: Revenue\n"
                           "account Ausgaben\n    ; type: Expense\n"
                           "commodity EUR\n"
                           "tag Beschreibung\n"
                           "tag Datum\n\n";

typedef struct {
    int jahr, monat, tag;
} Tag;

static int fuellzeichen(unsigned char b)
{
    return b == ' ' || b == '\0' || (b >= '\t' && b <= '\r') || b == 0xA0;
}

// Control characters of Windows-1252, which the journal writes as blanks.
static int steuerzeichen(unsigned char b)
{
    return b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// A number of one to hoechstens digits, or -1.
static int zahl(const unsigned char *t, int n, int hoechstens)
{
    if (n < 1 || n > hoechstens)
        return -1;
    int wert = 0;
    for (int i = 0; i < n; ++i) {
        if (t[i] < '0' || t[i] > '9')
            return -1;
        wert = wert * 10 + (t[i] - '0');
    }
    return wert;
}

static int tageImMonat(int jahr, int monat)
{
    static const int tage[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int schaltjahr = (jahr % 4 == 0 && jahr % 100 != 0) || jahr % 400 == 0;
    return tage[monat - 1] + (monat == 2 && schaltjahr);
}

// The day of a date field as satzDatum reads it (ledger/record_date.h).
static int datumLesen(const unsigned char *feld, Tag *tag)
{
    int anfang = 0, ende = DatumBreite;
    while (anfang < ende && fuellzeichen(feld[anfang]))
        ++anfang;
    while (ende > anfang && fuellzeichen(feld[ende - 1]))
        --ende;
    int punkte[2], n = 0;
    for (int i = anfang; i < ende; ++i) {
        if (feld[i] == '.') {
            if (n == 2)
                return 0;
            punkte[n++] = i;
        }
    }
    if (n != 2)
        return 0;
    const int t = zahl(feld + anfang, punkte[0] - anfang, 2);
    const int m = zahl(feld + punkte[0] + 1, punkte[1] - punkte[0] - 1, 2);
    const int j = ende - punkte[1] - 1 == 4 ? zahl(feld + punkte[1] + 1, 4, 4) : -1;
    if (j < 1400 || m < 1 || m > 12 || t < 1 || t > tageImMonat(j, m))
        return 0;
    tag->jahr = j;
    tag->monat = m;
    tag->tag = t;
    return 1;
}

static char *ziffern(char *ziel, int zahl, int stellen)
{
    for (int i = stellen - 1; i >= 0; --i) {
        ziel[i] = (char)('0' + zahl % 10);
        zahl /= 10;
    }
    return ziel + stellen;
}

// The bytes of a text with its control characters as blanks.
static char *ohneSteuerzeichen(char *ziel, const unsigned char *t, int n)
{
    for (int i = 0; i < n; ++i)
        ziel = utf8(ziel, steuerzeichen(t[i]) ? ' ' : t[i]);
    return ziel;
}

// ‹anfang wort:› and the text after a blank, where there is one.
static char *kommentar(char *ziel, const char *anfang, const char *wort, const unsigned char *t, int n)
{
    ziel = text(text(ziel, anfang), wort);
    *ziel++ = ':';
    if (n > 0) {
        *ziel++ = ' ';
        ziel = ohneSteuerzeichen(ziel, t, n);
    }
    *ziel++ = '\n';
    return ziel;
}

static char *buchung(char *ziel, const char *konto, int64_t betrag, int negativ)
{
    ziel = text(ziel, "    ");
    const int n = (int)strlen(konto);
    memcpy(ziel, konto, (size_t)n);
    memset(ziel + n, ' ', (size_t)(10 - n + 2));
    ziel += 12;
    char zahlText[24];
    char *ende = zahlText;
    if (negativ)
        *ende++ = '-';
    ende = betragsgroesse(ende, betrag, '.', 4);
    const int breite = (int)(ende - zahlText);
    memset(ziel, ' ', (size_t)(21 - breite));
    ziel += 21 - breite;
    memcpy(ziel, zahlText, (size_t)breite);
    return text(ziel + breite, " EUR\n");
}

int main(int argc, char **argv)
{
    kassenbuchOeffnen(argc, argv);
    // Records before the first date take the first date that follows.
    Tag datum = {1900, 1, 1};
    for (const unsigned char *satz; (satz = naechsterSatz()) != NULL;)
        if (datumLesen(satz, &datum))
            break;
    vonVorn();

    geschrieben(text(schreibstelle(), Kopf));
    unsigned nummer = 0;
    static int anfaenge[BeschreibungBreite + 1], enden[BeschreibungBreite + 1];
    for (const unsigned char *satz; (satz = naechsterSatz()) != NULL;) {
        ++nummer;
        const int eigenes = datumLesen(satz, &datum);
        const int datumLaenge = ohneEndeLeerzeichen(satz, DatumBreite);

        // The description's lines: split at CR LF, LF and a lone CR, each
        // without the blanks and control characters at its end, the empty
        // ones at the end left out.
        const unsigned char *b = satz + BeschreibungAb;
        const int laenge = ohneEndeLeerzeichen(b, BeschreibungBreite);
        int zeilen = 0, volle = 0;
        for (int anfang = 0, i = 0; i <= laenge; ++i) {
            if (i < laenge && b[i] != '\r' && b[i] != '\n')
                continue;
            int ende = i;
            while (ende > anfang && (b[ende - 1] == ' ' || steuerzeichen(b[ende - 1])))
                --ende;
            anfaenge[zeilen] = anfang;
            enden[zeilen++] = ende;
            if (ende > anfang)
                volle = zeilen;
            if (i + 1 < laenge && b[i] == '\r' && b[i + 1] == '\n')
                ++i;
            anfang = i + 1;
        }
        zeilen = volle;

        char *z = schreibstelle();
        const int64_t betrag = betragDesSatzes(satz);
        if (betrag == 0) {
            z = text(z, "; Satz ");
            z = ganzzahl(z, nummer);
            z = text(z, " ohne Betrag\n");
            z = kommentar(z, ";   ", "Datum", satz, datumLaenge);
            for (int i = 0; i < zeilen; ++i)
                z = kommentar(z, ";   ", "Beschreibung", b + anfaenge[i], enden[i] - anfaenge[i]);
            *z++ = '\n';
            geschrieben(z);
            continue;
        }

        z = ziffern(z, datum.jahr, 4);
        *z++ = '-';
        z = ziffern(z, datum.monat, 2);
        *z++ = '-';
        z = ziffern(z, datum.tag, 2);
        z = text(z, " (");
        z = ganzzahl(z, nummer);
        *z++ = ')';
        // The payee: the first line without its leading blanks, ";" and "|"
        // as "," and "/"; where it lost them, the line follows as a comment.
        int geaendert = 0;
        if (zeilen > 0) {
            int i = anfaenge[0];
            while (i < enden[0] && (b[i] == ' ' || steuerzeichen(b[i])))
                ++i;
            if (i < enden[0])
                *z++ = ' ';
            for (; i < enden[0]; ++i) {
                const unsigned char c = steuerzeichen(b[i]) ? ' ' : b[i];
                geaendert |= c == ';' || c == '|';
                z = utf8(z, c == ';' ? ',' : c == '|' ? '/' : c);
            }
        }
        *z++ = '\n';
        if (!eigenes)
            z = kommentar(z, "    ; ", "Datum", satz, datumLaenge);
        for (int i = geaendert ? 0 : 1; i < zeilen; ++i)
            z = kommentar(z, "    ; ", "Beschreibung", b + anfaenge[i], enden[i] - anfaenge[i]);
        if (betrag > 0) {
            z = buchung(z, "Kasse", betrag, 0);
            z = buchung(z, "Einnahmen", betrag, 1);
        } else {
            z = buchung(z, "Ausgaben", betrag, 0);
            z = buchung(z, "Kasse", betrag, 1);
        }
        *z++ = '\n';
        geschrieben(z);
    }
    ausgabeSchliessen();
    return 0;
}
