#pragma once

// What the floors share: plain C, no Qt. Those of the exports (csv_floor.c,
// journal_floor.c) read the ledger named as the one argument with read() a
// block of records at a time and put the text together in a buffer that
// goes to standard output with write() when it is nearly full; the
// history's (plain_history.c) takes the writers of numbers, amounts and
// text fields alone. The ledger's layout is that of ledger/record.h.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

enum {
    SatzLaenge = 1018,
    DatumBreite = 10,
    BetragAb = 10,
    BeschreibungAb = 18,
    BeschreibungBreite = 1000,
    // The most one record adds to the output in either format.
    SatzHoechstens = 32768,
};

// Opens the ledger of the program's argument, or ends the program.
void kassenbuchOeffnen(int argc, char **argv);
// The next record from the start, or NULL after the last whole one.
const unsigned char *naechsterSatz(void);
// The next call of naechsterSatz gives the first record again.
void vonVorn(void);

// Where the next record's text goes: room for SatzHoechstens bytes. The
// caller writes there and hands back the end of what it wrote.
char *schreibstelle(void);
void geschrieben(char *ende);
// The rest of the buffer written out; ends the program where that fails.
void ausgabeSchliessen(void);

// The character of a byte as UTF-8, by a table.
extern char utf8Bytes[256][3];
extern unsigned char utf8Laenge[256];
// Fills the table that utf8 reads; kassenbuchOeffnen does it too.
void utf8TabelleAufbauen(void);
static inline char *utf8(char *ziel, unsigned char byte)
{
    memcpy(ziel, utf8Bytes[byte], 3);
    return ziel + utf8Laenge[byte];
}

char *text(char *ziel, const char *nullterminiert);
char *ganzzahl(char *ziel, uint64_t zahl);
// The magnitude of an amount: the whole units, the separator and at least
// mindestStellen of the four decimals, those after them without the zeros
// at the end.
char *betragsgroesse(char *ziel, int64_t zehntausendstel, char trenner, int mindestStellen);
int64_t betragDesSatzes(const unsigned char *satz);
// The length of a text field without the blanks and NULs at its end.
int ohneEndeLeerzeichen(const unsigned char *feld, int breite);
// A text field of a record as its CSV field: the blanks and NULs at its end
// dropped, a NUL within as a blank, an apostrophe before a start that a
// spreadsheet takes for a formula, in quotes (inner ones doubled) where it
// holds a semicolon, a quote or a line break.
char *csvTextfeld(char *ziel, const unsigned char *feld, int breite);
