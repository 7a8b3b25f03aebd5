#pragma once

// The records of the evaluation tests: one date, the amount that matters
// and a description.

#include "tests/support/records.h"

#include <QList>
#include <QString>

namespace selvar {

inline Geld betrag(std::int64_t zehntausendstel)
{
    return Geld::ausZehntausendsteln(zehntausendstel);
}
inline QString blanks(int anzahl)
{
    return QString(anzahl, u' ');
}

inline Datensatz satzMit(std::int64_t zehntausendstel, const QString &beschreibung = {})
{
    return datensatz(QStringLiteral("01.02.2024"), zehntausendstel, beschreibung);
}

inline QList<Datensatz> saetzeMit(const QList<qint64> &betraege)
{
    QList<Datensatz> saetze;
    for (const qint64 zehntausendstel : betraege)
        saetze.append(satzMit(zehntausendstel));
    return saetze;
}

} // namespace selvar
