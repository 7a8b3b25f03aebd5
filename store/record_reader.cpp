#include "store/record_reader.h"

#include <algorithm>

namespace selvar {

namespace {

// About 130 KB: large enough that the system calls cost nothing beside the
// copy, small enough that a block is still in the cache when it is looked at.
constexpr int SaetzeProBlock = 128;

const SatzBytes &leerSatz()
{
    static const SatzBytes leer = satzKodieren(Datensatz{});
    return leer;
}

// The byte at which record n starts. n lies between 1 and the count, so the
// range check of the file table's own offset is not needed.
std::int64_t satzByteStelle(int n)
{
    return std::int64_t(n - 1) * SatzLaenge;
}

} // namespace

Satzleser::Satzleser(const Dateien &dateien, std::int16_t nummer, SatzNr anzahl)
    : dateien_(dateien), nummer_(nummer), anzahl_(anzahl), puffer_(std::size_t(std::min<int>(anzahl, SaetzeProBlock)))
{
}

const SatzBytes &Satzleser::satz(int n)
{
    if (n > letzter_)
        blockLesen(n);
    SatzBytes &ziel = puffer_[stelle(n)];
    if (einzeln_)
        einzelnLesen(n, ziel);
    return ziel;
}

void Satzleser::blockLesen(int erster)
{
    erster_ = erster;
    const int saetze = std::min(int(puffer_.size()), anzahl_ - erster + 1);
    letzter_ = erster + saetze - 1;
    try {
        const std::size_t gelesen = dateien_.bytesLesen(nummer_, satzByteStelle(erster), puffer_[0].data(),
                                                        std::size_t(saetze) * SatzLaenge);
        einzeln_ = false;
        for (int i = int(gelesen / SatzLaenge); i < saetze; ++i)
            puffer_[std::size_t(i)] = leerSatz();
    } catch (const DateiFehler &) {
        einzeln_ = true;
    }
}

void Satzleser::einzelnLesen(int n, SatzBytes &ziel)
{
    if (dateien_.bytesLesen(nummer_, satzByteStelle(n), ziel.data(), ziel.size()) < ziel.size())
        ziel = leerSatz();
}

} // namespace selvar
