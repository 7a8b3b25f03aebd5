#pragma once

// A record of the ledger file and its 1018 bytes.
//
//   offset  width  field
//        0     10  Datum         Windows-1252, blank-padded
//       10      8  Betrag        Geld count, signed 64-bit little-endian
//       18   1000  Beschreibung  Windows-1252, blank-padded
//
// Record n (from 1) starts at (n - 1) × 1018; the record count is the file
// length divided by 1018, the remainder dropped.

#include "ledger/values.h"

#include <QString>
#include <array>
#include <cstdint>
#include <limits>

namespace selvar {

constexpr int DatumBreite = 10;
constexpr int BeschreibungBreite = 1000;
constexpr int SatzLaenge = 1018;

// The record as the program holds it. Both texts always have their full
// width; each character stands for one byte of the file (Windows-1252), line
// breaks as the file holds them (CR LF).
struct Datensatz {
    QString Datum = leertext(DatumBreite);
    Geld Betrag;
    QString Beschreibung = leertext(BeschreibungBreite);

    bool operator==(const Datensatz &) const = default;
};

using SatzBytes = std::array<char, SatzLaenge>;
// Records lie one after the other in an array of them, as in the file.
static_assert(sizeof(SatzBytes) == SatzLaenge);

// Where the fields of a record begin.
constexpr int BetragAb = DatumBreite;
constexpr int BeschreibungAb = BetragAb + 8;

SatzBytes satzKodieren(const Datensatz &satz);
Datensatz satzDekodieren(const SatzBytes &bytes);
// The amount alone, for a reader that needs no texts.
Geld satzBetrag(const SatzBytes &bytes);

// Record count of a file of the given length; UeberlaufFehler from 32 768
// records on.
SatzNr satzAnzahlAusLaenge(std::int64_t laengeInBytes);
// The longest file that satzAnzahlAusLaenge counts.
constexpr std::int64_t GroessteKassenbuchLaenge = std::int64_t(std::numeric_limits<SatzNr>::max() + 1) * SatzLaenge - 1;

} // namespace selvar
