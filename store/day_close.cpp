/*
 * Packs a day's close into its fixed 64 bytes, unpacks it again, and answers which records and
 * dates the last close has fixed. Both directions share the offsets below, and decoding refuses
 * bytes that encoding would not produce, so a close has one byte form only. Abschlussstand takes
 * the closes in log order through hinzu, as the latest one given decides.
 */
#include "store/day_close.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace selvar {

namespace {

constexpr int TagStelle = 0;
constexpr int SaetzeStelle = 4;
constexpr int BestandStelle = 8;
constexpr int GezaehltStelle = 16;
constexpr int ZaehlungStelle = 24;
constexpr int SummeStelle = 32;
constexpr int SummeLaenge = 32;
static_assert(SummeStelle + SummeLaenge == AbschlussLaenge);

qint32 tagesZahl(const QDate &tag)
{
    // 5 March 2024 becomes 2024 * 10000 + 3 * 100 + 5 = 20240305; tagAus divides it apart again.
    return qint32(tag.year() * 10000 + tag.month() * 100 + tag.day());
}

QDate tagAus(qint32 zahl)
{
    return zahl > 0 ? QDate(zahl / 10000, zahl / 100 % 100, zahl % 100) : QDate();
}

} // namespace

QByteArray abschlussKodieren(const Tagesabschluss &a)
{
    Q_ASSERT(a.tag.isValid() && a.saetze >= 0 && a.vorigeSumme.size() == SummeLaenge);
    QByteArray bytes(AbschlussLaenge, '\0');
    char *d = bytes.data();
    qToLittleEndian<qint32>(tagesZahl(a.tag), d + TagStelle);
    qToLittleEndian<qint32>(a.saetze, d + SaetzeStelle);
    qToLittleEndian<qint64>(a.bestand.zehntausendstel(), d + BestandStelle);
    // A till not counted is stored as 0 too; the byte at ZaehlungStelle tells it from one counted
    // and found empty.
    qToLittleEndian<qint64>(a.gezaehlt.value_or(Geld()).zehntausendstel(), d + GezaehltStelle);
    d[ZaehlungStelle] = a.gezaehlt ? 1 : 0;
    std::memcpy(d + SummeStelle, a.vorigeSumme.constData(), SummeLaenge);
    return bytes;
}

std::optional<Tagesabschluss> abschlussDekodieren(QByteArrayView bytes)
{
    if (bytes.size() != AbschlussLaenge)
        return std::nullopt;
    const char *d = bytes.data();
    Tagesabschluss a;
    a.tag = tagAus(qFromLittleEndian<qint32>(d + TagStelle));
    const qint32 saetze = qFromLittleEndian<qint32>(d + SaetzeStelle);
    const char zaehlung = d[ZaehlungStelle];
    const auto gezaehlt = Geld::ausZehntausendsteln(qFromLittleEndian<qint64>(d + GezaehltStelle));
    const bool nullen = std::all_of(d + ZaehlungStelle + 1, d + SummeStelle, [](char c) { return c == 0; });
    if (!a.tag.isValid() || tagesZahl(a.tag) != qFromLittleEndian<qint32>(d + TagStelle) || saetze < 0
        || saetze > std::numeric_limits<SatzNr>::max() || (zaehlung != 0 && zaehlung != 1) || !nullen
        || (zaehlung == 0 && gezaehlt != Geld()))
        return std::nullopt;
    // The checks above keep the number within SatzNr, so the cast loses nothing.
    a.saetze = SatzNr(saetze);
    a.bestand = Geld::ausZehntausendsteln(qFromLittleEndian<qint64>(d + BestandStelle));
    if (zaehlung)
        a.gezaehlt = gezaehlt;
    a.vorigeSumme = bytes.sliced(SummeStelle).toByteArray();
    return a;
}

void Abschlussstand::hinzu(const Tagesabschluss &abschluss)
{
    letzter = abschluss;
    // Once true it stays true, even when a later close is made without a count.
    gezaehlt = gezaehlt || abschluss.gezaehlt.has_value();
}

bool Abschlussstand::festgeschrieben(SatzNr satz, const std::optional<QDate> &datum) const
{
    // With 120 records closed on 5 March, record 120 is fixed if dated that day or undated; record
    // 121 is not.
    return letzter && satz >= 1 && satz <= letzter->saetze && (!datum || *datum <= letzter->tag);
}

bool Abschlussstand::geschlossenerTag(const QDate &tag) const
{
    return letzter && tag <= letzter->tag;
}

} // namespace selvar
