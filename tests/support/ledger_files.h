#pragma once

// Ledger files for tests, written and read back as plain bytes, and the
// working directory in which a start-up opens SELVAR.SLV.

#include "ledger/ledger_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <algorithm>

namespace selvar {

// The working directory for a start-up, put back when the test is done.
class ImVerzeichnis {
public:
    explicit ImVerzeichnis(const QString &pfad) : vorher_(QDir::currentPath()) { QDir::setCurrent(pfad); }
    ~ImVerzeichnis() { QDir::setCurrent(vorher_); }
    ImVerzeichnis(const ImVerzeichnis &) = delete;
    ImVerzeichnis &operator=(const ImVerzeichnis &) = delete;

private:
    QString vorher_;
};

// The whole file replaced by bytes; false where it cannot be written.
inline bool dateiSchreiben(const QString &pfad, const QByteArray &bytes)
{
    QFile datei(pfad);
    return datei.open(QIODevice::WriteOnly | QIODevice::Truncate) && datei.write(bytes) == bytes.size();
}

// A ledger of exactly these records, one after the other.
inline bool kassenbuchSchreiben(const QString &pfad, const QList<Datensatz> &saetze)
{
    QByteArray bytes;
    bytes.reserve(saetze.size() * SatzLaenge);
    for (const Datensatz &satz : saetze)
        bytes.append(satzKodieren(satz).data(), SatzLaenge);
    return dateiSchreiben(pfad, bytes);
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

// Record i of the small test ledgers: dated the i-th of January, with the
// income einheiten and the description "Satz i".
inline Datensatz januarSatz(int i, std::int64_t einheiten)
{
    Datensatz satz;
    satz.Datum = Festtext(QStringLiteral("%1.01.2024").arg(i, 2, 10, QLatin1Char('0')), DatumBreite);
    satz.Betrag = Geld::ausZehntausendsteln(einheiten * Geld::ProEinheit);
    satz.Beschreibung = Festtext(QStringLiteral("Satz %1").arg(i), BeschreibungBreite);
    return satz;
}

} // namespace selvar
