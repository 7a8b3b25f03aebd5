#pragma once

// A ledger file in a temporary directory, written record by record as raw
// bytes, with an editor started on it as the main window would start it.

#include "editor/editor_state.h"
#include "tests/support/ledger_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace selvar {

inline Geld betrag(std::int64_t zehntausendstel) { return Geld::ausZehntausendsteln(zehntausendstel); }
inline QString blanks(int anzahl) { return QString(anzahl, u' '); }

inline Datensatz satzMit(std::int64_t zehntausendstel, const QString &beschreibung = {})
{
    Datensatz satz;
    satz.Datum = Festtext(u"01.02.2024", DatumBreite);
    satz.Betrag = betrag(zehntausendstel);
    satz.Beschreibung = Festtext(beschreibung, BeschreibungBreite);
    return satz;
}

inline QList<Datensatz> saetzeMit(const QList<qint64> &betraege)
{
    QList<Datensatz> saetze;
    for (const qint64 zehntausendstel : betraege)
        saetze.append(satzMit(zehntausendstel));
    return saetze;
}

class TestKassenbuch {
public:
    // Records 1, 2, … in order.
    explicit TestKassenbuch(const QList<Datensatz> &saetze, DateiSystem &system = posixDateiSystem())
        : dateien(system)
    {
        for (int i = 0; i < saetze.size(); ++i)
            schreiben(SatzNr(i + 1), saetze[i]);
        starten();
    }
    // Records 1, 2, … get the amounts in order.
    explicit TestKassenbuch(const QList<qint64> &betraege, DateiSystem &system = posixDateiSystem())
        : TestKassenbuch(saetzeMit(betraege), system)
    {
    }
    // One record at position nummer; a sparse file of zero bytes before it.
    TestKassenbuch(SatzNr nummer, const Datensatz &satz)
    {
        schreiben(nummer, satz);
        starten();
    }
    ~TestKassenbuch() { editor.herunterfahren(); }

    QByteArray inhalt() const { return dateiInhalt(pfad()); }
    QString pfad() const { return verzeichnis_.filePath(StandardKassenbuch); }
    Datensatz gespeichert(SatzNr nummer) const { return gespeicherterSatz(pfad(), nummer); }

    Dateien dateien;
    Editor editor{dateien, [] { return QDate(2024, 3, 5); }};

private:
    void schreiben(SatzNr nummer, const Datensatz &satz)
    {
        QFile datei(pfad());
        datei.open(QIODevice::ReadWrite);
        const SatzBytes bytes = satzKodieren(satz);
        datei.seek(qint64(nummer - 1) * SatzLaenge);
        datei.write(bytes.data(), SatzLaenge);
    }

    void starten() { editor.start(); }

    QTemporaryDir verzeichnis_;
    ImVerzeichnis hier_{verzeichnis_.path()};
};

} // namespace selvar
