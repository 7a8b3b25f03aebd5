#pragma once

// Passing a ledger on (the CSV for spreadsheets, the journal for hledger and
// ledger): what both exports share. They read the ledger for reading only:
// nothing is created, locked or written, so they work on a ledger that may
// not be written and on one that the window has open.

#include "store/ledger_file.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>
#include <functional>

namespace selvar {

// Where an export writes its text (UTF-8), piece by piece.
using Ausgabe = std::function<void(const QByteArray &)>;
// Where an export says what the user should know about the ledger it read
// (a journal of an interrupted store beside it); it writes the records all
// the same.
using Hinweise = std::function<void(const QString &)>;

// Where an export takes its records from: a ledger file, or a ledger's
// bytes in memory (its state at a moment of its history).
class Satzquelle {
public:
    virtual ~Satzquelle() = default;
    // Visits the records in order, from record 1 on, as the file holds
    // them; the visitor returns false to stop.
    virtual void satzbytesDurchlaufen(const std::function<bool(SatzNr, const SatzBytes &)> &besuchen) const = 0;
    // The same, each record decoded.
    void durchlaufen(const std::function<bool(SatzNr, const Datensatz &)> &besuchen) const;
};

// A ledger opened for reading only, to be read whole. Opening it throws a
// DateiFehler naming the file when it is missing, not a regular file or
// too large; a read that fails throws one too. A relative name means the
// file in ordner. The ledger's notes go to hinweise.
class KassenbuchLeser final : public Satzquelle {
public:
    KassenbuchLeser(DateiSystem &system, const QString &ordner, const QString &kassenbuch,
                    const Hinweise &hinweise = {});

    // Up to the count that the ledger had when it was opened.
    void satzbytesDurchlaufen(const std::function<bool(SatzNr, const SatzBytes &)> &besuchen) const override;
    // The days its change log closes, as the open found them.
    const Abschlussstand &abschluesse() const { return dateien_.abschluesse(nummer_); }

private:
    Dateien dateien_;
    std::int16_t nummer_;
    SatzNr anzahl_;
};

// A ledger's bytes as a file would hold them: the whole records, as many
// as a file of that length counts (a part of a record at the end is left
// out).
class Kassenbuchbytes final : public Satzquelle {
public:
    explicit Kassenbuchbytes(QByteArray bytes);

    void satzbytesDurchlaufen(const std::function<bool(SatzNr, const SatzBytes &)> &besuchen) const override;

private:
    QByteArray bytes_;
    SatzNr anzahl_;
};

// A text field of a record as its text: NUL bytes, which no typed text
// holds, as blanks, and the blanks that pad the field dropped.
QString feldOhneEndeLeerzeichen(QStringView feld);

// The same from the field's bytes in the record: the length of the bytes
// without the blanks and NULs at their end, and the text of those bytes.
qsizetype laengeOhneEndeLeerzeichen(const char *feld, qsizetype breite);
QString feldOhneEndeLeerzeichen(const char *feld, qsizetype breite);

// The text without the blanks at its end.
QString ohneEndeLeerzeichen(QString text);

// The magnitude of an amount, exact from its count, without sign or
// grouping, with the given decimal separator and at least mindestStellen
// (one to four) decimals: 12.5 gives ‹12,50›, 0.0001 gives ‹0,0001›.
QString betragsgroesse(Geld betrag, QChar dezimalzeichen, int mindestStellen);
// The same as bytes at ziel, at most BetragsgroesseHoechstens of them;
// gives the end of what it wrote.
constexpr int BetragsgroesseHoechstens = 20; // 15 digits, the separator and 4 decimals
char *betragsgroesseSchreiben(char *ziel, Geld betrag, char dezimalzeichen, int mindestStellen);

} // namespace selvar
