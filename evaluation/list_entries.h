#pragma once

// The entries of the evaluation's two lists. The run keeps one compact row
// per income or expense record: its number, its amount and the bytes that
// the entry shows of its description. The entry text is made from a row
// only when someone asks for it, so that a list of the largest ledger costs
// neither the time to format every entry nor the memory to hold them.

#include "ledger/record.h"

#include <QSharedData>
#include <QString>
#include <QStringView>
#include <vector>

namespace selvar {

// Appends a column of an entry to ziel: the text padded with blanks so that
// it is breite characters long without its leading blanks; a longer text is
// cut to its first breite characters.
void Spalte(QString &ziel, QStringView text, int breite);

// How much of the description an entry shows.
enum class Listenart { Einnahmen, Ausgaben };

// The first characters of an entry hold nothing but its record number and
// blanks (a number of at most five digits behind one blank).
constexpr int NummerZeichen = 10;

class Listeneintraege {
public:
    explicit Listeneintraege(Listenart art);

    qsizetype size() const { return qsizetype(d_->zeilen.size()); }
    bool isEmpty() const { return d_->zeilen.empty(); }
    void clear();
    // Room for n rows, so that a run appends without moving them.
    void reserve(qsizetype n);
    // The row of record satz with its amount (always positive here) and the
    // start of the description that the record's bytes hold.
    void anhaengen(SatzNr satz, Geld betrag, const SatzBytes &bytes);

    // The entry text: the record number column (26 characters), the amount
    // column (36) and the first 100 (income) or 50 (expense) characters of
    // the description, line breaks and trailing blanks included.
    QString at(qsizetype i) const;

    // Equal rows; copies, which share their rows, compare at once.
    bool operator==(const Listeneintraege &andere) const;

private:
    struct Zeile {
        std::int64_t betrag;  // ten-thousandths
        std::uint32_t textAb; // block × block size + place in the block
        SatzNr satz;
        std::uint8_t textLaenge; // without the trailing blanks
        bool operator==(const Zeile &) const = default;
    };
    // Shared by copies until one of them changes. The descriptions' bytes
    // lie one after the other in blocks of one size: the lists grow without
    // moving their texts, and the next run's blocks take the places that
    // these leave.
    struct Daten : QSharedData {
        std::vector<Zeile> zeilen;
        std::vector<std::vector<char>> texte;
    };

    int beschreibungsBreite_;
    QSharedDataPointer<Daten> d_;
};

} // namespace selvar
