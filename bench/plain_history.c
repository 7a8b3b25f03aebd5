/* The floor of `selvar --protokoll KASSENBUCH`, in plain C: the change log
 * KASSENBUCH.protokoll read from its start to its end with read(2), its
 * chain checked as the program's reader checks it (store/change_log.h), and
 * the same CSV written to standard output (export/history_csv.h):
 *
 *   - the log's header, byte for byte;
 *   - every entry: its three lengths, its SHA-256 (libcrypto's EVP, as the
 *     program hashes) over the previous hash and its bytes, its running
 *     number, its kind and the zeros after it, the count of entries of its
 *     write that follow, its record number, what its kind allows of its old
 *     and new bytes, and the ledger's state replayed from the first entry
 *     on: the old bytes must be the state's at the record, a change of
 *     length only at the state's last record, the length after as the
 *     entry says;
 *   - a write's lines only once its last entry is read;
 *   - a whole closing mark, with the chain's hash at its place, and one
 *     with the checkpoint (its place, the next number, the state's length
 *     and hash, its own hash), then the zeros kept ahead.
 *
 * That is what the logs of bench/history_bench.cpp hold (the starting state
 * as one write of an entry per record, then stores of whole records, a
 * closing mark with the checkpoint at the end, as a closed ledger's log
 * ends). Anything else, which the program judges too (write headers, days
 * closed, marks torn by a crash, writes cut short, an identity or a close
 * in the checkpoint, times outside the years 1000 to 9999), this
 * program does not handle: it says so on standard error and exits with 2,
 * as it does where the chain breaks. Times are local as the C library
 * gives them (TZ).
 *
 *   plain_history KASSENBUCH > verlauf.csv
 */

/* For tm_gmtoff and localtime_r. */
#define _DEFAULT_SOURCE

#include "floor.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum {
    KopfLaenge = 64,
    EintragKopf = 48,
    SummeLaenge = 32,
    MarkeLaenge = 40,
    SchlussstandLaenge = 216,
    Sektor = 512,
    GroessterSatz = 32767,
    GroessterEintrag = EintragKopf + 2 * SatzLaenge + SummeLaenge,
    /* Two descriptions of three bytes a character, and the rest. */
    GroessteZeile = 8192,
    Lesepuffer = 1 << 20,
    Ausgabeschwelle = 1 << 18,
};

static const char *const Arten[] = {
    "Ausgangsstand", "angefügt", "geändert", "außerhalb angefügt", "außerhalb geändert", "außerhalb entfernt",
};

static void aufgeben(const char *was, long long nr)
{
    fprintf(stderr, "plain_history: %s (entry %lld)\n", was, nr);
    exit(2);
}

static void *speicher(void *alt, size_t laenge)
{
    void *neu = realloc(alt, laenge);
    if (!neu)
        aufgeben("out of memory", 0);
    return neu;
}

static uint32_t u32(const unsigned char *d)
{
    return (uint32_t)d[0] | (uint32_t)d[1] << 8 | (uint32_t)d[2] << 16 | (uint32_t)d[3] << 24;
}

static int64_t i64(const unsigned char *d)
{
    return (int64_t)((uint64_t)u32(d) | (uint64_t)u32(d + 4) << 32);
}

/* The log's bytes, read ahead into one buffer: d[ab] up to d[bis] are there. */
static int fd;
static unsigned char lese[Lesepuffer];
static size_t ab, bis;
static int dateiEnde;
/* Bytes read from the file so far: lese[ab] is byte gelesen - (bis - ab). */
static uint64_t gelesen;

/* At least n bytes from d[ab] on, fewer only at the file's end: how many. */
static size_t bereit(size_t n)
{
    if (bis - ab < n && !dateiEnde) {
        memmove(lese, lese + ab, bis - ab);
        bis -= ab;
        ab = 0;
        while (bis < n && !dateiEnde) {
            const ssize_t r = read(fd, lese + bis, sizeof lese - bis);
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                aufgeben(strerror(errno), 0);
            dateiEnde = r == 0;
            bis += (size_t)r;
            gelesen += (uint64_t)r;
        }
    }
    return bis - ab < n ? bis - ab : n;
}

/* The CSV, written where it passes the threshold, up to the end of the
 * last write ended; a line is put together at z. */
static char *aus, *z;
static size_t ausLaenge, ausPlatz, ausFertig;

/* Room for the longest line at the end of the CSV, where z then points. */
static void zeileBeginnen(void)
{
    if (ausLaenge + GroessteZeile > ausPlatz) {
        ausPlatz = 2 * (ausLaenge + GroessteZeile);
        aus = speicher(aus, ausPlatz);
    }
    z = aus + ausLaenge;
}

static void zeileBeenden(void)
{
    ausLaenge = (size_t)(z - aus);
}

static void schreiben(size_t bis_)
{
    for (size_t geschrieben = 0; geschrieben < bis_;) {
        const ssize_t r = write(STDOUT_FILENO, aus + geschrieben, bis_ - geschrieben);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            aufgeben(strerror(errno), 0);
        geschrieben += (size_t)r;
    }
    memmove(aus, aus + bis_, ausLaenge - bis_);
    ausLaenge -= bis_;
    ausFertig -= bis_;
}

static void zweiZiffern(int wert)
{
    *z++ = (char)('0' + wert / 10);
    *z++ = (char)('0' + wert % 10);
}

/* The moment in the local zone, ISO 8601 with the zone's offset. */
static void zeit(int64_t ms, long long nr)
{
    const time_t sekunden = (time_t)(ms / 1000 - (ms % 1000 < 0));
    struct tm t;
    if (!localtime_r(&sekunden, &t) || t.tm_year + 1900 < 1000 || t.tm_year + 1900 > 9999)
        aufgeben("a time this program does not handle", nr);
    const long minuten = labs(t.tm_gmtoff) / 60;
    z = ganzzahl(z, (uint64_t)t.tm_year + 1900);
    *z++ = '-';
    zweiZiffern(t.tm_mon + 1);
    *z++ = '-';
    zweiZiffern(t.tm_mday);
    *z++ = 'T';
    zweiZiffern(t.tm_hour);
    *z++ = ':';
    zweiZiffern(t.tm_min);
    *z++ = ':';
    zweiZiffern(t.tm_sec);
    *z++ = t.tm_gmtoff < 0 ? '-' : '+';
    zweiZiffern((int)(minuten / 60));
    *z++ = ':';
    zweiZiffern((int)(minuten % 60));
}

/* An amount: its sign, the whole units, a comma, two to four decimals. */
static void betrag(int64_t zehntausendstel)
{
    if (zehntausendstel < 0)
        *z++ = '-';
    z = betragsgroesse(z, zehntausendstel, ',', 2);
}

/* Date, amount and description of a record's bytes, or of the part of one. */
struct Felder {
    const unsigned char *d;
    size_t n;
};

static void datum(struct Felder f)
{
    z = csvTextfeld(z, f.d, f.n < DatumBreite ? (int)f.n : DatumBreite);
}

static void satzBetrag(struct Felder f)
{
    if (f.n >= BeschreibungAb)
        betrag(i64(f.d + DatumBreite));
}

static void beschreibung(struct Felder f)
{
    if (f.n > BeschreibungAb)
        z = csvTextfeld(z, f.d + BeschreibungAb, (int)(f.n - BeschreibungAb));
}

static void zeile(long long nr, int64_t ms, int32_t satz, int art, struct Felder alt, struct Felder neu)
{
    zeileBeginnen();
    z = ganzzahl(z, (uint64_t)nr);
    *z++ = ';';
    zeit(ms, nr);
    *z++ = ';';
    z = ganzzahl(z, (uint64_t)satz);
    *z++ = ';';
    z = text(z, Arten[art]);
    *z++ = ';';
    datum(alt);
    *z++ = ';';
    datum(neu);
    *z++ = ';';
    satzBetrag(alt);
    *z++ = ';';
    satzBetrag(neu);
    *z++ = ';';
    beschreibung(alt);
    *z++ = ';';
    beschreibung(neu);
    z = text(z, "\r\n");
    zeileBeenden();
}

int main(int argc, char **argv)
{
    utf8TabelleAufbauen();
    if (argc != 2) {
        fputs("usage: plain_history KASSENBUCH\n", stderr);
        return 2;
    }
    char *pfad = speicher(NULL, strlen(argv[1]) + sizeof ".protokoll");
    strcpy(pfad, argv[1]);
    strcat(pfad, ".protokoll");
    if ((fd = open(pfad, O_RDONLY | O_CLOEXEC)) < 0)
        aufgeben(strerror(errno), 0);
    /* SHA-256 alone needs none of the system's OpenSSL configuration. */
    OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, NULL);
    EVP_MD *sha256 = EVP_MD_fetch(NULL, "SHA256", NULL);
    EVP_MD_CTX *kontext = EVP_MD_CTX_new();
    if (!sha256 || !kontext)
        aufgeben("no SHA-256", 0);

    /* The header: the mark, version 1, zeros, the hash of those 32 bytes. */
    unsigned char summe[SummeLaenge], soll[KopfLaenge] = "SLVPROT1\1";
    unsigned int summenLaenge = 0;
    EVP_Digest(soll, 32, soll + 32, &summenLaenge, sha256, NULL);
    if (bereit(KopfLaenge) < KopfLaenge || memcmp(lese + ab, soll, KopfLaenge) != 0)
        aufgeben("the header is not a log's", 0);
    memcpy(summe, lese + ab + 32, SummeLaenge);
    ab += KopfLaenge;
    static const char Kopfzeile[] = "Nr;Zeit;Satz;Art;Datum alt;Datum neu;Betrag alt;Betrag neu;Beschreibung alt;"
                                    "Beschreibung neu\r\n";
    zeileBeginnen();
    z = text(z, Kopfzeile);
    zeileBeenden();
    ausFertig = ausLaenge;

    /* The ledger as the entries so far leave it. */
    size_t standLaenge = 0, standPlatz = 64 * SatzLaenge;
    unsigned char *stand = speicher(NULL, standPlatz);
    long long nr = 1;
    int32_t folgen = -1; /* of the last entry of the write being read; -1 where none is */
    for (;;) {
        const size_t da = bereit(GroessterEintrag);
        if (da == 0)
            break;
        const unsigned char *d = lese + ab;
        if (folgen < 0 && d[0] == 0) {
            /* The closing mark with the checkpoint, where the rest of the
             * sector was too short for it, then the zeros kept ahead. */
            size_t n = 0;
            while (n < da && d[n] == 0)
                ++n;
            if (n < da && n < Sektor && da - n >= SchlussstandLaenge && memcmp(d + n, "SLVENDE2", 8) == 0) {
                ab += n;
                continue;
            }
            if (n < da)
                aufgeben("bytes this program does not handle", nr);
            ab += n;
            continue;
        }
        if (folgen < 0 && da >= SchlussstandLaenge && memcmp(d, "SLVENDE2", 8) == 0) {
            unsigned char eigene[SummeLaenge];
            EVP_Digest(stand, standLaenge, eigene, &summenLaenge, sha256, NULL);
            unsigned char marke[SummeLaenge];
            EVP_Digest(d, 176, marke, &summenLaenge, sha256, NULL);
            if (memcmp(d + 8, summe, SummeLaenge) != 0 || (uint64_t)i64(d + 40) != gelesen - (bis - ab)
                || i64(d + 48) != nr || (uint64_t)i64(d + 56) != standLaenge || memcmp(d + 64, eigene, SummeLaenge) != 0
                || memcmp(d + 176, marke, SummeLaenge) != 0 || memcmp(d + 208, "SLVMARKE", 8) != 0)
                aufgeben("a closing mark of another chain", nr);
            ab += SchlussstandLaenge;
            continue;
        }
        if (folgen < 0 && da >= MarkeLaenge && memcmp(d, "SLVENDE1", 8) == 0) {
            if (memcmp(d + 8, summe, SummeLaenge) != 0)
                aufgeben("a closing mark of another chain", nr);
            ab += MarkeLaenge;
            continue;
        }
        if (da < EintragKopf)
            aufgeben("bytes this program does not handle", nr);
        const uint32_t laenge = u32(d), altAnzahl = u32(d + 40), neuAnzahl = u32(d + 44);
        if (altAnzahl > SatzLaenge || neuAnzahl > SatzLaenge
            || laenge != EintragKopf + altAnzahl + neuAnzahl + SummeLaenge || laenge > da)
            aufgeben("bytes this program does not handle", nr);
        unsigned char eigene[SummeLaenge];
        if (EVP_DigestInit_ex2(kontext, sha256, NULL) != 1 || EVP_DigestUpdate(kontext, summe, SummeLaenge) != 1
            || EVP_DigestUpdate(kontext, d, laenge - SummeLaenge) != 1
            || EVP_DigestFinal_ex(kontext, eigene, &summenLaenge) != 1)
            aufgeben("no SHA-256", nr);
        if (memcmp(eigene, d + laenge - SummeLaenge, SummeLaenge) != 0)
            aufgeben("the chain breaks", nr);

        const int64_t eintragNr = i64(d + 4), ms = i64(d + 12), nachher = i64(d + 32);
        const int32_t satz = (int32_t)u32(d + 20), eigeneFolgen = (int32_t)u32(d + 28);
        const int art = d[24];
        const struct Felder alt = {d + EintragKopf, altAnzahl}, neu = {d + EintragKopf + altAnzahl, neuAnzahl};
        const size_t stelle = (size_t)(satz - 1) * SatzLaenge;
        if (eintragNr != nr || art > 5 || d[25] || d[26] || d[27] || satz < 1 || satz > GroessterSatz
            || (folgen >= 0 ? eigeneFolgen != folgen - 1 : eigeneFolgen < 0))
            aufgeben("the chain breaks, or holds what this program does not handle", nr);
        const int passt = art == 0 ? altAnzahl == 0 && neuAnzahl > 0 && stelle == standLaenge
                        : art <= 2 ? neuAnzahl == SatzLaenge
                        : art <= 4 ? neuAnzahl > 0
                                   : neuAnzahl == 0 && altAnzahl > 0;
        if (!passt)
            aufgeben("the chain breaks", nr);
        /* The old bytes are the state's; a change of length only at its end. */
        size_t neueLaenge = standLaenge;
        if (stelle > standLaenge) {
            if (altAnzahl != 0)
                aufgeben("the chain breaks", nr);
        } else if (stelle + altAnzahl > standLaenge || memcmp(stand + stelle, alt.d, altAnzahl) != 0
                   || (altAnzahl != neuAnzahl && stelle + altAnzahl != standLaenge)) {
            aufgeben("the chain breaks", nr);
        }
        if (stelle + altAnzahl >= standLaenge)
            neueLaenge = stelle + neuAnzahl;
        if ((int64_t)neueLaenge != nachher)
            aufgeben("the chain breaks", nr);
        if (neueLaenge > standPlatz)
            stand = speicher(stand, standPlatz = 2 * neueLaenge);
        if (stelle > standLaenge)
            memset(stand + standLaenge, 0, stelle - standLaenge);
        memcpy(stand + stelle, neu.d, neuAnzahl);
        standLaenge = neueLaenge;

        zeile(nr, ms, satz, art, alt, neu);
        memcpy(summe, eigene, SummeLaenge);
        ab += laenge;
        ++nr;
        folgen = eigeneFolgen == 0 ? -1 : eigeneFolgen;
        if (folgen < 0)
            ausFertig = ausLaenge;
        if (ausFertig >= Ausgabeschwelle)
            schreiben(ausFertig);
    }
    if (folgen >= 0)
        aufgeben("a write cut short, which this program does not handle", nr);
    schreiben(ausLaenge);
    free(stand);
    free(aus);
    free(pfad);
    EVP_MD_CTX_free(kontext);
    EVP_MD_free(sha256);
    close(fd);
    return 0;
}
