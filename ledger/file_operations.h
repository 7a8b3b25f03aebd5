#pragma once

// What the open, the reads and the stores of the file table share: the
// names of the operations on a file as its messages say them, and the
// checks of a record's place. Only for the table's own sources.

#include "ledger/errors.h"
#include "ledger/record.h"

#include <QString>
#include <cstdint>

namespace selvar::dateivorgang {

inline const QString geoeffnet = QStringLiteral("geöffnet");
inline const QString gelesen = QStringLiteral("gelesen");
inline const QString geschrieben = QStringLiteral("geschrieben");
inline const QString gesichert = QStringLiteral("gesichert");
inline const QString geschlossen = QStringLiteral("geschlossen");

// Byte offset of a record; record numbers start at 1, and any other is
// refused as a DateiFehler.
inline std::int64_t gueltigerSatzAnfang(const QString &name, const QString &vorgang, std::int32_t satz, int satzlaenge)
{
    if (satz < 1)
        throw DateiFehler(name, vorgang, QStringLiteral("ungültige Satznummer %1").arg(satz));
    return static_cast<std::int64_t>(satz - 1) * satzlaenge;
}

inline void kassenbuchSatzlaengePruefen(const QString &name, const QString &vorgang, int satzlaenge)
{
    if (satzlaenge != SatzLaenge)
        throw DateiFehler(name, vorgang,
                          QStringLiteral("die Datei ist nicht mit der Satzlänge %1 geöffnet").arg(SatzLaenge));
}

// The last part of a path: a journal is named by it in the messages.
inline QString dateiname(const QString &pfad)
{
    return pfad.mid(pfad.lastIndexOf(QLatin1Char('/')) + 1);
}

// Why a store has no journal when a file that is not the program's own lies
// at its path.
inline const QString FremdeDateiGrund =
    QStringLiteral("an seiner Stelle liegt eine andere Datei, die Selvar nicht verändert");

// Said once when the stores of a ledger go ahead without a journal.
inline QString ohneJournalHinweis(const QString &datei, const QString &journal, const QString &grund)
{
    return QStringLiteral("Für die Datei „%1“ kann kein Journal „%2“ angelegt werden: %3. Die Sätze werden trotzdem "
                          "gespeichert, sind aber nicht dagegen geschützt, dass ein Absturz oder Stromausfall während "
                          "des Speicherns einen Satz halb geschrieben zurücklässt.")
        .arg(datei, journal, grund);
}

} // namespace selvar::dateivorgang
