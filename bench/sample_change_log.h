#pragma once

// A ledger with a long history, as the program's own stores write it: the
// change log holds the starting state of the records (drawn as in
// sample_ledger.h), then changes of whole records, one a minute, each
// record in turn, and the closing mark (with the checkpoint) of a program
// that closed the ledger, in the zeros it keeps ahead of a log's next
// entries; the ledger holds the state after the last change, so that an
// open finds both in agreement and neither it, the window's renewal of the
// zeros nor the close writes.

#include <QByteArray>
#include <QString>

namespace selvar {

struct KassenbuchMitProtokoll {
    QByteArray kassenbuch;
    QByteArray protokoll;
};

KassenbuchMitProtokoll kassenbuchMitProtokoll(int saetze, int aenderungen);

} // namespace selvar
