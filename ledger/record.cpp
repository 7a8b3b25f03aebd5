/*
 * Converts between a Datensatz and the fixed byte layout of the file, field by field. Decoding
 * takes its amount from satzBetrag, so that the reading of the count stands in one place.
 */
#include "ledger/record.h"

#include "ledger/windows1252.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace selvar {

namespace {

constexpr int BetragBreite = BeschreibungAb - BetragAb;
// Ties the offsets to the record length: changing one field's width alone stops the build.
static_assert(BeschreibungAb + BeschreibungBreite == SatzLaenge);

// The text as bytes, cut or blank-padded to the field's width.
void textKodieren(const QString &text, char *ziel, int breite)
{
    const QByteArray bytes = nachWindows1252(text);
    const auto n = std::min<qsizetype>(bytes.size(), breite);
    std::memcpy(ziel, bytes.constData(), n);
    std::memset(ziel + n, ' ', breite - n);
}

} // namespace

SatzBytes satzKodieren(const Datensatz &satz)
{
    SatzBytes bytes;
    textKodieren(satz.Datum, bytes.data(), DatumBreite);
    // Little-endian by shifts, whatever the host's byte order.
    const auto anzahl = static_cast<std::uint64_t>(satz.Betrag.zehntausendstel());
    // A count of -1 fills all eight bytes with 0xFF, and the signed read in satzBetrag restores
    // it.
    for (int i = 0; i < BetragBreite; ++i)
        bytes[BetragAb + i] = static_cast<char>((anzahl >> (8 * i)) & 0xFF);
    textKodieren(satz.Beschreibung, bytes.data() + BeschreibungAb, BeschreibungBreite);
    return bytes;
}

Datensatz satzDekodieren(const SatzBytes &bytes)
{
    return Datensatz{
        ausWindows1252(QByteArrayView(bytes.data(), DatumBreite)),
        satzBetrag(bytes),
        ausWindows1252(QByteArrayView(bytes.data() + BeschreibungAb, BeschreibungBreite)),
    };
}

Geld satzBetrag(const SatzBytes &bytes)
{
    // The field starts at offset 10, no multiple of 8; qFromLittleEndian can read from an
    // unaligned address.
    return Geld::ausZehntausendsteln(qFromLittleEndian<std::int64_t>(bytes.data() + BetragAb));
}

SatzNr satzAnzahlAusLaenge(std::int64_t laengeInBytes)
{
    return satzNr(laengeInBytes / SatzLaenge);
}

} // namespace selvar
