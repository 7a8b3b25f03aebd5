#pragma once

// A ledger with a long history, as the program's own stores write it: the
// change log holds the starting state of the records (drawn as in
// sample_ledger.h), then changes of whole records, one a minute, each
// record in turn, and the closing mark of a program that closed the
// ledger; the ledger holds the state after the last change, so that an
// open finds both in agreement and neither it nor the close writes. The
// zeros the program keeps ahead of a log's next entries are left out: a
// reader passes over them, and they are a small part of a long log.

#include <QByteArray>
#include <QString>

namespace selvar {

struct KassenbuchMitProtokoll {
    QByteArray kassenbuch;
    QByteArray protokoll;
};

KassenbuchMitProtokoll kassenbuchMitProtokoll(int saetze, int aenderungen);

} // namespace selvar
