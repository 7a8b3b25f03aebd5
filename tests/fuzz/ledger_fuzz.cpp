// libFuzzer target over what the program reads from outside: amount texts
// typed or pasted into the editor, and records of a ledger file that any
// program may have written. Each input is taken both ways; a property that
// does not hold aborts with the input that broke it.

#include "ledger/record.h"
#include "ledger/values.h"
#include "ledger/windows1252.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace selvar;

namespace {

void pruefen(bool bedingung, const char *was)
{
    if (!bedingung) {
        std::fprintf(stderr, "property broken: %s\n", was);
        std::abort();
    }
}

// An amount text: both readers agree on its number, and a Geld read from it
// is shown by the editor as a text that reads back to the same Geld.
void betragstext(QStringView text)
{
    const double wert = TextWert(text);
    Geld betrag;
    try {
        betrag = geldAusText(text);
    } catch (const UeberlaufFehler &) {
        pruefen(!(std::fabs(wert) < 9.2e14), "an amount within range was refused");
        return;
    }
    const double gelesen = static_cast<double>(betrag.zehntausendstel()) / Geld::ProEinheit;
    pruefen(std::fabs(wert - gelesen) <= 0.00005 + std::fabs(wert) * 1e-15,
            "TextWert and geldAusText read different numbers");
    pruefen(geldAusText(zahlTextGetrimmt(betrag)) == betrag, "amount text does not read back");
}

// A record: decoding and encoding give back every byte, and its amount
// survives the editor's number text.
void satz(const std::uint8_t *daten, std::size_t laenge)
{
    SatzBytes bytes;
    bytes.fill(' ');
    std::memcpy(bytes.data(), daten, std::min(laenge, bytes.size()));
    const Datensatz gelesen = satzDekodieren(bytes);
    pruefen(gelesen.Datum.size() == DatumBreite && gelesen.Beschreibung.size() == BeschreibungBreite,
            "a decoded text lost its width");
    pruefen(satzKodieren(gelesen) == bytes, "record does not encode back byte for byte");
    const QString text = ZahlText(gelesen.Betrag);
    pruefen(text.startsWith(u' ') || text.startsWith(u'-'), "number text without its sign place");
    pruefen(geldAusText(zahlTextGetrimmt(gelesen.Betrag)) == gelesen.Betrag, "stored amount does not read back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *daten, std::size_t laenge)
{
    betragstext(ausWindows1252(QByteArrayView(reinterpret_cast<const char *>(daten), qsizetype(laenge))));
    satz(daten, laenge);
    return 0;
}
