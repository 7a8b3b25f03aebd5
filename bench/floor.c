/*
 * Hands out fixed-length records from a block filled by read() and gathers output text in a second
 * buffer emptied by write(). Both buffers and their positions are static, so a process has one
 * input and one output. kassenbuchOeffnen comes first, since it also fills the table behind utf8
 * and csvTextfeld. Each piece of output then runs from schreibstelle through the writers to
 * geschrieben, and ausgabeSchliessen must end the run, or the text still buffered is lost.
 */
#include "floor.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum {
    SaetzeProBlock = 128,
    PufferLaenge = 1 << 18,
};

static int datei = -1;
static unsigned char block[SaetzeProBlock * SatzLaenge];
static size_t imBlock;   // bytes read into the block
static size_t gelesenAb; // the next record's place in the block
static char puffer[PufferLaenge];
static size_t gefuellt;

// Characters 0x80 to 0x9F of Windows-1252; the rest is Latin-1, and the five
// undefined bytes stand for the control characters of the same number.
static const unsigned short obereZeichen[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
char utf8Bytes[256][3];
unsigned char utf8Laenge[256];

// perror reads errno, so nothing that may change errno can come between the failed call and this
// one.
static void aufgeben(const char *was)
{
    perror(was);
    exit(2);
}

void utf8TabelleAufbauen(void)
{
    for (int b = 0; b < 256; ++b) {
        const unsigned c = b >= 0x80 && b < 0xA0 ? obereZeichen[b - 0x80] : (unsigned)b;
        char *z = utf8Bytes[b];
        if (c < 0x80) {
            z[0] = (char)c;
            utf8Laenge[b] = 1;
        } else if (c < 0x800) {
            z[0] = (char)(0xC0 | c >> 6);
            z[1] = (char)(0x80 | (c & 0x3F));
            utf8Laenge[b] = 2;
        } else {
            // The euro sign, byte 0x80, has the code 0x20AC and becomes E2 82 AC.
            z[0] = (char)(0xE0 | c >> 12);
            z[1] = (char)(0x80 | (c >> 6 & 0x3F));
            z[2] = (char)(0x80 | (c & 0x3F));
            utf8Laenge[b] = 3;
        }
    }
}

void kassenbuchOeffnen(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s LEDGER\n", argv[0]);
        exit(2);
    }
    datei = open(argv[1], O_RDONLY);
    if (datei < 0)
        aufgeben(argv[1]);
    utf8TabelleAufbauen();
}

const unsigned char *naechsterSatz(void)
{
    // The record handed out lies in the block itself, so its pointer holds only until the next
    // call, which may move or overwrite the bytes.
    if (gelesenAb + SatzLaenge > imBlock) {
        // A part of a record left at the end of a block goes to its start.
        const size_t rest = imBlock - gelesenAb;
        memmove(block, block + gelesenAb, rest);
        imBlock = rest;
        gelesenAb = 0;
        // read may return fewer bytes than asked for, so this repeats until one whole record is
        // there.
        while (imBlock < SatzLaenge) {
            const ssize_t n = read(datei, block + imBlock, sizeof block - imBlock);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                aufgeben("read");
            if (n == 0)
                return NULL;
            imBlock += (size_t)n;
        }
    }
    const unsigned char *satz = block + gelesenAb;
    gelesenAb += SatzLaenge;
    return satz;
}

void vonVorn(void)
{
    if (lseek(datei, 0, SEEK_SET) != 0)
        aufgeben("lseek");
    // Forgetting the buffered bytes forces the next call to read from the new file position.
    imBlock = gelesenAb = 0;
}

static void ausgeben(void)
{
    // write may take only a part; ab marks where the rest begins.
    for (size_t ab = 0; ab < gefuellt;) {
        const ssize_t n = write(STDOUT_FILENO, puffer + ab, gefuellt - ab);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            aufgeben("write");
        ab += (size_t)n;
    }
    gefuellt = 0;
}

char *schreibstelle(void)
{
    // The writers check no bounds, so the room is made here, before a record: the buffer is
    // emptied once it holds more than 262144 - 32768 = 229376 bytes.
    if (gefuellt + SatzHoechstens > PufferLaenge)
        ausgeben();
    return puffer + gefuellt;
}

void geschrieben(char *ende)
{
    gefuellt = (size_t)(ende - puffer);
}

void ausgabeSchliessen(void)
{
    ausgeben();
}

char *text(char *ziel, const char *nullterminiert)
{
    const size_t n = strlen(nullterminiert);
    memcpy(ziel, nullterminiert, n);
    return ziel + n;
}

char *ganzzahl(char *ziel, uint64_t zahl)
{
    // The largest uint64_t has 20 digits. They arise lowest first and are copied out backwards;
    // the do loop gives zero its one digit.
    char ziffern[20];
    int n = 0;
    do {
        ziffern[n++] = (char)('0' + zahl % 10);
        zahl /= 10;
    } while (zahl != 0);
    while (n > 0)
        *ziel++ = ziffern[--n];
    return ziel;
}

char *betragsgroesse(char *ziel, int64_t zehntausendstel, char trenner, int mindestStellen)
{
    // Negated as unsigned, because the magnitude of INT64_MIN does not fit into int64_t.
    const uint64_t groesse = zehntausendstel < 0 ? 0 - (uint64_t)zehntausendstel : (uint64_t)zehntausendstel;
    ziel = ganzzahl(ziel, groesse / 10000);
    *ziel++ = trenner;
    unsigned bruch = (unsigned)(groesse % 10000);
    int stellen = 4;
    // With mindestStellen 2, 500 leaves the fraction 0500, cut to 05 and written as 0,05 with a
    // comma; 12345 keeps all four decimals, 1,2345.
    while (stellen > mindestStellen && bruch % 10 == 0) {
        bruch /= 10;
        --stellen;
    }
    for (int i = stellen - 1; i >= 0; --i) {
        ziel[i] = (char)('0' + bruch % 10);
        bruch /= 10;
    }
    return ziel + stellen;
}

int64_t betragDesSatzes(const unsigned char *satz)
{
    uint64_t anzahl = 0;
    // The lowest byte is stored first; putting the value together bytewise works on any byte order
    // and alignment.
    for (int i = 7; i >= 0; --i)
        anzahl = anzahl << 8 | satz[BetragAb + i];
    return (int64_t)anzahl;
}

int ohneEndeLeerzeichen(const unsigned char *feld, int breite)
{
    // Eight at a time while they are all padding: most of a description is.
    uint64_t acht;
    // memcpy because the field may be unaligned. Eight bytes that mix blanks and NULs end this
    // loop and are left to the next one.
    while (breite >= 8 && (memcpy(&acht, feld + breite - 8, 8), acht == 0x2020202020202020 || acht == 0))
        breite -= 8;
    while (breite > 0 && (feld[breite - 1] == ' ' || feld[breite - 1] == '\0'))
        --breite;
    return breite;
}

static int wieEineFormel(unsigned char erstes)
{
    return erstes == '=' || erstes == '+' || erstes == '-' || erstes == '@' || erstes == '\t' || erstes == '\r';
}

char *csvTextfeld(char *ziel, const unsigned char *feld, int breite)
{
    const int laenge = ohneEndeLeerzeichen(feld, breite);
    int anfuehren = 0;
    for (int i = 0; i < laenge; ++i)
        if (feld[i] == ';' || feld[i] == '"' || feld[i] == '\r' || feld[i] == '\n')
            anfuehren = 1;
    if (anfuehren)
        *ziel++ = '"';
    // The apostrophe goes inside the quotes: -5;x becomes "'-5;x".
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
