#pragma once

#include <QString>
#include <cstdint>
#include <stdexcept>

namespace selvar {

// Base of the two errors the program raises. Each carries the German text
// that is shown to the user when no handler catches it.
class Fehler : public std::runtime_error {
public:
    explicit Fehler(const QString &meldung);
    QString meldung() const { return meldung_; }

private:
    QString meldung_;
};

// A conversion or sum left the range of Geld or of a 16-bit record number.
class UeberlaufFehler : public Fehler {
public:
    explicit UeberlaufFehler(const QString &was);
};

// Opening, reading, writing or syncing a file failed. The message names the
// file; the reason is the system's, in German where the system gives a number.
class DateiFehler : public Fehler {
public:
    DateiFehler(const QString &datei, const QString &vorgang, const QString &grund);
    QString grund() const { return grund_; }

private:
    QString grund_;
};

// A store found that another program has added records to the ledger or
// cut some off since this program last saw its length: nothing was written.
class SatzAnzahlGeaendertFehler : public DateiFehler {
public:
    SatzAnzahlGeaendertFehler(const QString &datei, std::int64_t imFile, std::int64_t bisher);
    // Whole records in the file now, and as the program knew it.
    std::int64_t imFile() const { return imFile_; }
    std::int64_t bisher() const { return bisher_; }

private:
    std::int64_t imFile_;
    std::int64_t bisher_;
};

// A command that needs a ledger when none is open: a start-up or an open
// that failed left the program without one.
class KeinKassenbuchFehler : public Fehler {
public:
    KeinKassenbuchFehler();
};

// German text for an errno value ("Datei oder Verzeichnis nicht gefunden" …).
QString systemGrund(int errnoWert);

} // namespace selvar
