/*
 * Sums the income and expense of a ledger file and keeps a compact row for each record whose
 * amount is not zero. The file is read once, front to back, in blocks that reuse one buffer. The
 * sign of an amount picks one of two lists, and each list copies out the text it keeps before the
 * next block overwrites the buffer. A failed read or an overflowing sum ends the process.
 */
#include "bench/plain_reference.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Satz = 1018;
constexpr int Block = 128;

[[noreturn]] void aufgeben(const char *was)
{
    std::perror(was);
    std::exit(1);
}

struct Liste {
    struct Zeile {
        std::int64_t betrag;
        // An offset into texte rather than a pointer, since texte may move its memory as it grows.
        std::uint32_t ab;
        std::int16_t satz;
        std::uint8_t laenge;
    };

    explicit Liste(int breite, std::size_t saetze) : breite(breite) { zeilen.reserve(saetze); }

    void anhaengen(int nummer, std::int64_t betrag, const char *satz)
    {
        // Trailing blanks dropped, eight at a time while they last.
        const char *text = satz + 18;
        int laenge = breite;
        std::uint64_t acht;
        // Eight blanks compare as one integer; memcpy avoids an unaligned read. "Miete" in a width
        // of 50 goes 42, 34, 26, 18, 10 here, then byte by byte to 5.
        while (laenge >= 8 && (std::memcpy(&acht, text + laenge - 8, 8), acht == 0x2020202020202020))
            laenge -= 8;
        while (laenge > 0 && text[laenge - 1] == ' ')
            --laenge;
        zeilen.push_back({betrag, std::uint32_t(texte.size()), std::int16_t(nummer), std::uint8_t(laenge)});
        texte.insert(texte.end(), text, text + laenge);
    }

    int breite;
    std::vector<Zeile> zeilen;
    std::vector<char> texte;
};

} // namespace

Referenzergebnis referenzAuswerten(const char *pfad)
{
    const int fd = ::open(pfad, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0)
        aufgeben(pfad);
    // The division drops an incomplete record at the end.
    const int anzahl = int(st.st_size / Satz);
    Liste ein(100, std::size_t(anzahl));
    Liste aus(50, std::size_t(anzahl));
    std::vector<char> block(std::size_t(Block) * Satz);
    Referenzergebnis ergebnis;
    for (int erster = 0; erster < anzahl; erster += Block) {
        const int saetze = std::min(Block, anzahl - erster);
        const std::size_t laenge = std::size_t(saetze) * Satz;
        for (std::size_t gelesen = 0; gelesen < laenge;) {
            const ssize_t n = ::pread(fd, block.data() + gelesen, laenge - gelesen,
                                      off_t(erster) * Satz + off_t(gelesen));
            // pread may deliver less than asked, so the loop goes on from there; 0 means the file
            // ended early.
            if (n <= 0)
                aufgeben("pread");
            gelesen += std::size_t(n);
        }
        for (int i = 0; i < saetze; ++i) {
            const char *satz = block.data() + std::size_t(i) * Satz;
            std::int64_t betrag; // little-endian, as the host
            std::memcpy(&betrag, satz + 10, sizeof betrag);
            if (betrag > 0) {
                if (__builtin_add_overflow(ergebnis.einnahmen, betrag, &ergebnis.einnahmen))
                    aufgeben("income sum");
                ein.anhaengen(erster + i + 1, betrag, satz);
            } else if (betrag < 0) {
                std::int64_t groesse;
                // The smallest 64-bit value has no positive counterpart, so even the negation is
                // checked.
                if (__builtin_sub_overflow(std::int64_t(0), betrag, &groesse)
                    || __builtin_add_overflow(ergebnis.ausgaben, groesse, &ergebnis.ausgaben))
                    aufgeben("expense sum");
                aus.anhaengen(erster + i + 1, groesse, satz);
            }
        }
    }
    ::close(fd);
    ergebnis.eintraegeEin = ein.zeilen.size();
    ergebnis.eintraegeAus = aus.zeilen.size();
    return ergebnis;
}
