#pragma once

// What the open, the reads and the stores of the file table share: its
// texts (ledger/file_messages.h) and the checks of a record's place. Only
// for the table's own sources.

#include "ledger/errors.h"
#include "ledger/record.h"
#include "store/file_messages.h"

#include <QString>
#include <cstdint>

namespace selvar::dateivorgang {

using namespace dateitexte;

// Byte offset of a record; record numbers start at 1, and any other is
// refused as a DateiFehler.
inline std::int64_t gueltigerSatzAnfang(const QString &name, const QString &vorgang, std::int32_t satz, int satzlaenge)
{
    if (satz < 1)
        throw DateiFehler(name, vorgang, ungueltigeSatznummer(satz));
    return static_cast<std::int64_t>(satz - 1) * satzlaenge;
}

inline void kassenbuchSatzlaengePruefen(const QString &name, const QString &vorgang, int satzlaenge)
{
    if (satzlaenge != SatzLaenge)
        throw DateiFehler(name, vorgang, nichtMitSatzlaenge(SatzLaenge));
}

// The last part of a path: a journal is named by it in the messages.
inline QString dateiname(const QString &pfad)
{
    return pfad.mid(pfad.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace selvar::dateivorgang
