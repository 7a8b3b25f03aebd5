#pragma once

// What a ledger's change log and the ledger's bytes say together, decided
// in one place for the open that edits the ledger, the reads of a ledger
// that is only read and the history: a log that has not begun, one whose
// state the ledger holds, a store to complete, changes made outside, or a
// broken chain; and whether a write a crash cut short is to be cut off.
// The decision rests on the log's bytes, and on the ledger's only where the
// log's own rules (store/change_log.h) say that they decide.

#include "store/change_log.h"
#include "store/journal.h"

#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <optional>

namespace selvar {

struct Protokollbefund {
    enum class Art {
        Leer,           // nothing begun (or its first write cut short): begins anew
        Gleich,         // the ledger holds the log's state
        Vollenden,      // the last store's entry is logged, its record not (whole) stored
        Ausserhalb,     // another program changed the ledger since the last entry
        Gebrochen,      // the chain breaks at inhalt.fehlerNr: nothing is appended
        OhneKassenbuch, // the log is whole, and there is no ledger to compare
    };
    Art art = Art::Leer;
    // A write at the log's end that a crash cut short: what follows
    // inhalt.gueltigeLaenge goes before the next write.
    bool abgerissen = false;
    Protokollinhalt inhalt;
    // Vollenden: the ledger's length before the store, the record's place,
    // its old bytes and the new ones that complete it.
    std::optional<Vorzustand> vollenden;
};

// The ledger's bytes, fetched only where the decision needs them; nullopt
// where there is no ledger to compare.
using KassenbuchHolen = std::function<std::optional<QByteArray>()>;

// The decision over a log as protokollLesen read it (without a moment).
Protokollbefund protokollBefund(Protokollinhalt inhalt, const KassenbuchHolen &kassenbuch);

// The same over the log's and the ledger's bytes.
Protokollbefund protokollBefund(QByteArrayView protokoll, std::optional<QByteArrayView> kassenbuch);

// Whether a log holds a state to compare the ledger with: one whose very
// first write was cut short, or that holds no entry, holds none and begins
// anew.
bool protokollBegonnen(const Protokollinhalt &inhalt);

// The store that the log's last entry holds, where the ledger is in a state
// that store could have left on its way (journalPasst) and as the log
// leaves it everywhere outside the record: what rolls it forward, with the
// ledger's length before the store and the record's old and new bytes. A
// log closed after that entry holds no store cut short.
std::optional<Vorzustand> unvollendeteSpeicherung(const Protokollinhalt &inhalt, QByteArrayView kassenbuch);

} // namespace selvar
