#pragma once

// The floor of the evaluation's work, written as plain C++ beside the
// program: the ledger read with pread in blocks, the two sums taken, and
// every list entry kept as a compact row (record number, amount, the bytes
// of the description that the entry shows).

#include <cstddef>
#include <cstdint>

struct Referenzergebnis {
    std::int64_t einnahmen = 0;
    std::int64_t ausgaben = 0;
    std::size_t eintraegeEin = 0;
    std::size_t eintraegeAus = 0;
};

Referenzergebnis referenzAuswerten(const char *pfad);
