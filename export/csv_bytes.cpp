#include "export/csv_bytes.h"

#include "export/csv_export.h"
#include "export/export.h"
#include "export/text_buffer.h"
#include "ledger/windows1252.h"

#include <array>
#include <cstring>

namespace selvar {

namespace {

// What becomes of each byte of a record's text in its field: most stand
// as they are, and some of those ask for the quotes; a quote is doubled
// (and asks for them); the rest is more than one byte of UTF-8, or NUL.
enum class Feldbyte : std::uint8_t { Gleich, GleichInAnfuehrung, Anfuehrungszeichen, Utf8 };

constexpr std::array<Feldbyte, 256> Feldbytes = [] {
    std::array<Feldbyte, 256> arten{};
    for (std::size_t b = 0; b < arten.size(); ++b)
        arten[b] = b == '"'                         ? Feldbyte::Anfuehrungszeichen
                 : csvAnfuehrungNoetig(char16_t(b)) ? Feldbyte::GleichInAnfuehrung
                 : b > 0 && b < 0x80                ? Feldbyte::Gleich
                                                    : Feldbyte::Utf8;
    return arten;
}();

} // namespace

// A record's text field from its bytes, as csvTextFeld writes its text, in
// one pass: the quotes are put around it afterwards where it needs them.
char *csvTextfeldSchreiben(char *ziel, const char *feld, qsizetype breite)
{
    const qsizetype laenge = laengeOhneEndeLeerzeichen(feld, breite);
    char *const anfang = ziel;
    if (laenge > 0 && wieEineFormel(char16_t(feld[0])))
        *ziel++ = '\'';
    bool anfuehren = false;
    for (qsizetype i = 0; i < laenge; ++i) {
        const char b = feld[i];
        switch (Feldbytes[static_cast<unsigned char>(b)]) {
        case Feldbyte::GleichInAnfuehrung: anfuehren = true; [[fallthrough]];
        case Feldbyte::Gleich: *ziel++ = b; break;
        case Feldbyte::Anfuehrungszeichen:
            anfuehren = true;
            *ziel++ = '"';
            *ziel++ = '"';
            break;
        // A NUL, which no typed text holds, stands as a blank.
        case Feldbyte::Utf8: ziel = utf8Schreiben(ziel, b == '\0' ? ' ' : b); break;
        }
    }
    if (!anfuehren)
        return ziel;
    std::memmove(anfang + 1, anfang, std::size_t(ziel - anfang));
    *anfang = '"';
    ziel[1] = '"';
    return ziel + 2;
}

void csvTextfeldAnhaengen(QByteArray &zeile, QByteArrayView feld)
{
    const qsizetype vorher = zeile.size();
    zeile.resize(vorher + csvTextfeldHoechstens(feld.size()));
    char *const anfang = zeile.data() + vorher;
    zeile.truncate(vorher + (csvTextfeldSchreiben(anfang, feld.data(), feld.size()) - anfang));
}

void csvBetragAnhaengen(QByteArray &zeile, Geld betrag)
{
    char text[1 + BetragsgroesseHoechstens];
    char *z = text;
    if (betrag.vorzeichen() < 0)
        *z++ = '-';
    zeile.append(text, betragsgroesseSchreiben(z, betrag, ',', 2) - text);
}

void zahlAnhaengen(QByteArray &zeile, std::uint64_t zahl)
{
    char text[20];
    zeile.append(text, ganzzahlSchreiben(text, zahl) - text);
}

} // namespace selvar
