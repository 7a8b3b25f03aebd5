#pragma once

// Records for tests: the raw bytes of a record, put together byte by byte
// apart from the program's codec, so that a test compares the file with the
// format itself and not with the program's idea of it; records as the
// program holds them; and the record patterns of the small test ledgers.

#include "ledger/windows1252.h"
#include "store/ledger_file.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>

namespace selvar {

// The 1018 bytes of a record: the date bytes cut or blank-padded to 10, the
// amount's count as 8 bytes little-endian, the description bytes cut or
// blank-padded to 1000.
inline QByteArray rohSatz(QByteArrayView datum, std::int64_t zehntausendstel, QByteArrayView beschreibung)
{
    QByteArray bytes = datum.toByteArray().leftJustified(10, ' ', true);
    for (int i = 0; i < 8; ++i)
        bytes.append(char(std::uint64_t(zehntausendstel) >> (8 * i)));
    return bytes + beschreibung.toByteArray().leftJustified(1000, ' ', true);
}

// A record as the program holds it, its texts cut or padded to their widths.
inline Datensatz datensatz(const QString &datum, std::int64_t zehntausendstel, const QString &beschreibung)
{
    return Datensatz{Festtext(datum, DatumBreite), Geld::ausZehntausendsteln(zehntausendstel),
                     Festtext(beschreibung, BeschreibungBreite)};
}

// The same from texts as raw Windows-1252 bytes, as any program may have
// left them in a ledger (NUL and the undefined bytes included).
inline Datensatz satzAusBytes(QByteArrayView datum, std::int64_t zehntausendstel, QByteArrayView beschreibung)
{
    return datensatz(ausWindows1252(datum), zehntausendstel, ausWindows1252(beschreibung));
}

// Record i of the small test ledgers: dated the i-th of January, with the
// income einheiten and the description "Satz i".
inline Datensatz januarSatz(int i, std::int64_t einheiten)
{
    return datensatz(QStringLiteral("%1.01.2024").arg(i, 2, 10, QLatin1Char('0')), einheiten * Geld::ProEinheit,
                     QStringLiteral("Satz %1").arg(i));
}

// Record i of the numbered test ledgers: income on odd, expense on even
// numbers, a description of two lines.
inline Datensatz nummerierterSatz(int i)
{
    const std::int64_t betrag = (i % 2 ? 1 : -1) * (i * Geld::ProEinheit + 2500);
    return datensatz(QStringLiteral("%1.01.2024").arg(i, 2, 10, QLatin1Char('0')), betrag,
                     QStringLiteral("Satz %1\r\nzweite Zeile").arg(i));
}

// A description as the editor's field shows it: without the blanks that
// fill it up to its width.
inline QString ohneFuellung(QString beschreibung)
{
    while (beschreibung.endsWith(u' '))
        beschreibung.chop(1);
    return beschreibung;
}

// Records satz(1) … satz(anzahl).
template <typename Satz>
QList<Datensatz> ersteSaetze(int anzahl, Satz satz)
{
    QList<Datensatz> saetze;
    for (int i = 1; i <= anzahl; ++i)
        saetze.append(satz(i));
    return saetze;
}

} // namespace selvar
