#include "export/csv_bytes.h"

#include "ledger/windows1252.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace selvar {

namespace {

// The UTF-8 bytes of a Windows-1252 byte, as ausWindows1252 reads it; NUL
// as the blank that a text field shows for it.
struct Utf8Zeichen {
    char bytes[3] = {};
    std::uint8_t laenge = 0;
};

const std::array<Utf8Zeichen, 256> &utf8Zeichen()
{
    static const std::array<Utf8Zeichen, 256> tabelle = [] {
        std::array<Utf8Zeichen, 256> t;
        for (int b = 0; b < 256; ++b) {
            const char byte = b == 0 ? ' ' : char(b);
            const QByteArray utf8 = ausWindows1252(QByteArrayView(&byte, 1)).toUtf8();
            std::copy(utf8.begin(), utf8.end(), t[b].bytes);
            t[b].laenge = std::uint8_t(utf8.size());
        }
        return t;
    }();
    return tabelle;
}

// The field's length without the blanks and NULs that pad it: a
// description is mostly padding, so blanks go 32 bytes at a time first,
// then blanks or NULs 8 at a time.
qsizetype ohnePolster(QByteArrayView feld)
{
    const char *d = feld.data();
    qsizetype ende = feld.size();
    constexpr std::uint64_t Leer = 0x2020202020202020;
    for (std::uint64_t vier[4]; ende >= 32; ende -= 32) {
        std::memcpy(vier, d + ende - 32, 32);
        if (((vier[0] ^ Leer) | (vier[1] ^ Leer) | (vier[2] ^ Leer) | (vier[3] ^ Leer)) != 0)
            break;
    }
    for (std::uint64_t acht = 0; ende >= 8; ende -= 8) {
        std::memcpy(&acht, d + ende - 8, 8);
        if (acht != Leer && acht != 0)
            break;
    }
    while (ende > 0 && (d[ende - 1] == ' ' || d[ende - 1] == '\0'))
        --ende;
    return ende;
}

} // namespace

void csvTextfeldAnhaengen(QByteArray &zeile, QByteArrayView feld)
{
    const qsizetype n = ohnePolster(feld);
    if (n == 0)
        return;
    const char *d = feld.data();
    // csvFeld's and wieEineFormel's characters, all of them ASCII, so that
    // the bytes tell as the text would.
    const bool anfuehren = std::any_of(d, d + n, [](char c) { return c == ';' || c == '"' || c == '\r' || c == '\n'; });
    const bool formel = std::memchr("=+-@\t\r", d[0], 6) != nullptr;
    // Three bytes at most a character, the quotes and the apostrophe, and
    // two for the last character's whole copy.
    const qsizetype vorher = zeile.size();
    zeile.resize(vorher + 3 * n + 5);
    char *z = zeile.data() + vorher;
    if (anfuehren)
        *z++ = '"';
    if (formel)
        *z++ = '\'';
    const std::array<Utf8Zeichen, 256> &tabelle = utf8Zeichen();
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i] == '"') {
            *z++ = '"';
            *z++ = '"';
            continue;
        }
        const Utf8Zeichen &u = tabelle[static_cast<unsigned char>(d[i])];
        std::memcpy(z, u.bytes, sizeof u.bytes);
        z += u.laenge;
    }
    if (anfuehren)
        *z++ = '"';
    zeile.truncate(z - zeile.constData());
}

void csvBetragAnhaengen(QByteArray &zeile, Geld betrag)
{
    const std::int64_t anzahl = betrag.zehntausendstel();
    // The magnitude unsigned, which holds that of the lowest Geld too.
    const std::uint64_t groesse = anzahl < 0 ? 0 - std::uint64_t(anzahl) : std::uint64_t(anzahl);
    char text[32];
    char *z = text;
    if (anzahl < 0)
        *z++ = '-';
    z = std::to_chars(z, text + sizeof text, groesse / Geld::ProEinheit).ptr;
    *z++ = ',';
    const auto bruch = int(groesse % Geld::ProEinheit);
    const char ziffern[4] = {char('0' + bruch / 1000), char('0' + bruch / 100 % 10), char('0' + bruch / 10 % 10),
                             char('0' + bruch % 10)};
    // Two decimals at least, and the third and fourth where they are not 0.
    const int stellen = bruch % 10 != 0 ? 4 : bruch % 100 != 0 ? 3 : 2;
    std::memcpy(z, ziffern, std::size_t(stellen));
    zeile.append(text, z + stellen - text);
}

void zahlAnhaengen(QByteArray &zeile, std::int64_t zahl)
{
    char text[24];
    zeile.append(text, std::to_chars(text, text + sizeof text, zahl).ptr - text);
}

} // namespace selvar
