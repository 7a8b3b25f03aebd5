#pragma once

// The ledger file: a headerless sequence of 1018-byte records.
//
//   offset  width  field
//        0     10  Datum         Windows-1252, blank-padded
//       10      8  Betrag        Geld count, signed 64-bit little-endian
//       18   1000  Beschreibung  Windows-1252, blank-padded
//
// Record n (from 1) starts at (n - 1) × 1018; the record count is the file
// length divided by 1018, the remainder dropped.

#include "ledger/file_system.h"
#include "ledger/values.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <map>

namespace selvar {

constexpr int DatumBreite = 10;
constexpr int BeschreibungBreite = 1000;
constexpr int SatzLaenge = 1018;

// The record as the program holds it. Both texts always have their full
// width; each character stands for one byte of the file (Windows-1252), line
// breaks as the file holds them (CR LF).
struct Datensatz {
    QString Datum = Leertext(DatumBreite);
    Geld Betrag;
    QString Beschreibung = Leertext(BeschreibungBreite);

    bool operator==(const Datensatz &) const = default;
};

using SatzBytes = std::array<char, SatzLaenge>;
// Records lie one after the other in an array of them, as in the file.
static_assert(sizeof(SatzBytes) == SatzLaenge);

// Where the fields of a record begin.
constexpr int BetragAb = DatumBreite;
constexpr int BeschreibungAb = BetragAb + 8;

SatzBytes satzKodieren(const Datensatz &satz);
Datensatz satzDekodieren(const SatzBytes &bytes);
// The amount alone, for a reader that needs no texts.
Geld satzBetrag(const SatzBytes &bytes);

// Record count of a file of the given length; UeberlaufFehler from 32 768
// records on.
SatzNr satzAnzahlAusLaenge(std::int64_t laengeInBytes);

// How a file is opened: for the editor, which stores records, or only to
// be read (nothing is created, and every write is refused).
enum class Zugang { LesenUndSchreiben, NurLesen };

// The open files of the program, known by small positive handles. Every
// operation that fails throws DateiFehler naming the file and the reason.
class Dateien {
public:
    explicit Dateien(DateiSystem &system = posixDateiSystem());
    ~Dateien();
    Dateien(const Dateien &) = delete;
    Dateien &operator=(const Dateien &) = delete;

    // A handle that no open file uses.
    std::int16_t freieNummer() const;
    // Opens a regular file by records of the given length. For reading and
    // writing a missing file is created empty; an existing one keeps its
    // contents either way. Directories, FIFOs and devices are refused before
    // any read.
    void oeffnen(const QString &name, std::int16_t nummer, int satzlaenge,
                 Zugang zugang = Zugang::LesenUndSchreiben);
    bool nurLesend(std::int16_t nummer) const;
    std::int64_t laenge(std::int16_t nummer) const;

    // Up to laenge bytes of the file from byte ab on, as many as it holds
    // there (fewer at its end). Lets a reader take many records at once.
    std::size_t bytesLesen(std::int16_t nummer, std::int64_t ab, char *ziel, std::size_t laenge) const;

    // Ledger records (record length 1018). A record that lies wholly or in
    // part past the end of the file reads as a blank record.
    Datensatz satzLesen(std::int16_t nummer, std::int32_t satz) const;
    // Writes the record at its offset and waits until it has reached the
    // device. A failed write leaves the file's earlier length and contents.
    void satzSchreiben(std::int16_t nummer, std::int32_t satz, const Datensatz &daten);
    // Raw record of the file's own record length (the new-ledger dialog
    // writes one blank byte as record 1 of a file opened with length 1).
    void bytesSchreiben(std::int16_t nummer, std::int32_t satz, const QByteArray &bytes);

    QString name(std::int16_t nummer) const;
    bool istOffen(std::int16_t nummer) const;
    void schliessen(std::int16_t nummer);
    void alleSchliessen();

private:
    struct OffeneDatei {
        int fd;
        QString name;
        int satzlaenge;
        Zugang zugang;
    };
    const OffeneDatei &datei(std::int16_t nummer) const;
    void schreibenAb(const OffeneDatei &d, const char *quelle, std::size_t laenge, std::int64_t ab);

    DateiSystem &system_;
    std::map<std::int16_t, OffeneDatei> offen_;
};

} // namespace selvar
