#pragma once

// Files for tests, written and read back as plain bytes: whole files,
// ledgers of records, sparse ledgers and single records as the file holds
// them.

#include "store/ledger_file.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <algorithm>
#include <optional>
#include <sys/stat.h>

namespace selvar {

// The whole file replaced by bytes; false where it cannot be written.
inline bool dateiSchreiben(const QString &pfad, const QByteArray &bytes)
{
    QFile datei(pfad);
    return datei.open(QIODevice::WriteOnly | QIODevice::Truncate) && datei.write(bytes) == bytes.size();
}

// The bytes of a ledger of exactly these records, one after the other, as
// the program encodes them.
inline QByteArray kassenbuchBytes(const QList<Datensatz> &saetze)
{
    QByteArray bytes;
    bytes.reserve(saetze.size() * SatzLaenge);
    for (const Datensatz &satz : saetze)
        bytes.append(satzKodieren(satz).data(), SatzLaenge);
    return bytes;
}

// The whole file as the table's reads show it (a pending store's rollback
// or completion where there is one).
inline QByteArray gesehen(const Dateien &dateien, std::int16_t nummer = 1)
{
    QByteArray bytes(qsizetype(dateien.laenge(nummer)), '\0');
    bytes.truncate(qsizetype(dateien.bytesLesen(nummer, 0, bytes.data(), std::size_t(bytes.size()))));
    return bytes;
}

inline bool kassenbuchSchreiben(const QString &pfad, const QList<Datensatz> &saetze)
{
    return dateiSchreiben(pfad, kassenbuchBytes(saetze));
}

// A file of laenge zero bytes that takes no room on the disk.
inline bool duennSchreiben(const QString &pfad, qint64 laenge)
{
    QFile datei(pfad);
    return datei.open(QIODevice::WriteOnly | QIODevice::Truncate) && datei.resize(laenge);
}

// The record written at its place, the file kept around it (a gap of zero
// bytes before it where the file was shorter).
inline bool satzSchreibenAn(const QString &pfad, int nummer, const Datensatz &satz)
{
    QFile datei(pfad);
    const SatzBytes bytes = satzKodieren(satz);
    return datei.open(QIODevice::ReadWrite) && datei.seek(qint64(nummer - 1) * SatzLaenge)
        && datei.write(bytes.data(), SatzLaenge) == SatzLaenge;
}

// The change log of a ledger of these bytes as its first store begins it:
// the header and the starting state, of the time zeitMs; with kennung, as
// this version writes it for the ledger's file of that identity (a write
// header before the entries), otherwise as earlier versions did.
inline QByteArray protokollFuer(const QByteArray &kassenbuch, std::int64_t zeitMs = 0,
                                std::optional<std::uint64_t> kennung = std::nullopt)
{
    QByteArray eintraege;
    QByteArray summe = kopfSumme();
    std::int64_t nr = 1;
    const std::vector<Eintrag> ausgang = ausgangsstand(kassenbuch);
    for (Eintrag e : ausgang) {
        e.nr = nr++;
        e.zeitMs = zeitMs;
        eintraege += eintragKodieren(e, summe, summe);
    }
    if (!kennung)
        return protokollKopf() + eintraege;
    return protokollKopf() + schreibkopf(eintraege, std::int32_t(ausgang.size()), *kennung) + eintraege;
}

// The identity of a file as the change log records it; 0 where there is none.
inline std::uint64_t dateiKennung(const QString &pfad)
{
    struct stat st;
    return ::stat(QFile::encodeName(pfad).constData(), &st) == 0 ? std::uint64_t(st.st_ino) : 0;
}

// A ledger's log, where it has begun, ends with a whole write and leaves
// the ledger as the file holds it.
inline bool protokollStimmt(const QByteArray &protokoll, const QByteArray &kassenbuch)
{
    if (protokoll.isEmpty())
        return true;
    const Protokollinhalt inhalt = protokollLesen(protokoll);
    return inhalt.ende == Protokollinhalt::Ende::Ganz && inhalt.stand == kassenbuch;
}

// The error's message names the file by that name.
inline bool nenntDatei(const DateiFehler &fehler, const QString &name)
{
    return fehler.meldung().contains(u'„' + name + u'“');
}

// The file's bytes; empty where it cannot be read.
inline QByteArray dateiInhalt(const QString &pfad)
{
    QFile datei(pfad);
    return datei.open(QIODevice::ReadOnly) ? datei.readAll() : QByteArray();
}

// Record nummer as the file holds it; a blank record past the end.
inline Datensatz gespeicherterSatz(const QString &pfad, int nummer)
{
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly) || !datei.seek(qint64(nummer - 1) * SatzLaenge))
        return {};
    const QByteArray bytes = datei.read(SatzLaenge);
    if (bytes.size() < SatzLaenge)
        return {};
    SatzBytes roh;
    std::copy_n(bytes.constData(), SatzLaenge, roh.begin());
    return satzDekodieren(roh);
}

} // namespace selvar
