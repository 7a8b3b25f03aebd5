#pragma once

// The records of the open ledger for one pass from the first to the last,
// read many at a time: one system call per block instead of one per record.

#include "store/ledger_file.h"

#include <vector>

namespace selvar {

class Satzleser {
public:
    // Records 1 to anzahl of the ledger open under nummer.
    Satzleser(const Dateien &dateien, std::int16_t nummer, SatzNr anzahl);

    // Record n as the file holds it, for n = 1, 2, … in turn. A record that
    // lies wholly or in part past the end of the file reads as the blank
    // record, as Dateien::datensatzLesen gives it. A read that fails throws
    // DateiFehler at the very record it fails on.
    const SatzBytes &satz(int n);

private:
    void blockLesen(int erster);
    void einzelnLesen(int n, SatzBytes &ziel);
    std::size_t stelle(int n) const { return std::size_t(n - erster_); }

    const Dateien &dateien_;
    std::int16_t nummer_;
    int anzahl_;
    std::vector<SatzBytes> puffer_; // the block
    int erster_ = 1;                // record in puffer_[0]
    int letzter_ = 0;               // last record of the block
    // The block could not be read as a whole: its records are read one by
    // one, so that the error stops the pass where the record-by-record read
    // would stop.
    bool einzeln_ = false;
};

} // namespace selvar
