// libFuzzer target over what the program reads from outside: amount texts
// typed or pasted into the editor, records of a ledger file that any
// program may have written, and journals found beside a ledger. Each input
// is taken both ways; a property that does not hold aborts with the input
// that broke it.

#include "ledger/record.h"
#include "ledger/values.h"
#include "ledger/windows1252.h"
#include "store/journal.h"

#include <QCryptographicHash>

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

// A journal: the input as it stands, and the input made intact by its own
// checksum, so that the fuzzer reaches the fields behind it. What decodes is
// a store of one record at a record's place with exactly the old bytes the
// file held, encodes back to the same bytes, and fits a ledger in the state
// its store leaves.
void journal(const std::uint8_t *daten, std::size_t laenge)
{
    QByteArray inhalt(reinterpret_cast<const char *>(daten), qsizetype(std::min<std::size_t>(laenge, JournalLaenge)));
    pruefen(!journalDekodieren(inhalt) || laenge == std::size_t(JournalLaenge), "a journal of another length decoded");
    inhalt.resize(JournalLaenge, '\0');
    std::memcpy(inhalt.data(), "SLVJRNL2", 8);
    const QByteArray summe = QCryptographicHash::hash(inhalt.left(JournalLaenge - 32), QCryptographicHash::Sha256);
    std::memcpy(inhalt.data() + JournalLaenge - 32, summe.constData(), 32);
    const std::optional<Vorzustand> v = journalDekodieren(inhalt);
    if (!v)
        return;
    pruefen(v->ab >= 0 && v->ab % SatzLaenge == 0 && v->laenge >= 0, "a decoded journal has no record's place");
    pruefen(v->bytes.size() == std::clamp<std::int64_t>(v->laenge - v->ab, 0, SatzLaenge)
                && v->neu.size() == SatzLaenge,
            "a decoded journal's bytes do not match its lengths");
    const std::optional<Vorzustand> wieder = journalDekodieren(journalKodieren(*v));
    pruefen(wieder && *wieder == *v, "a journal does not decode back");
    const std::int64_t danach = std::max(v->laenge, v->ab + SatzLaenge);
    pruefen(journalPasst(*v, danach, v->neu.left(qsizetype(danach - v->ab))), "the state after the store does not fit");
    pruefen(!journalPasst(*v, danach + 1, v->neu), "a longer ledger fits");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *daten, std::size_t laenge)
{
    betragstext(ausWindows1252(QByteArrayView(reinterpret_cast<const char *>(daten), qsizetype(laenge))));
    satz(daten, laenge);
    journal(daten, laenge);
    return 0;
}
