// libFuzzer target over what the program reads from outside: amount texts
// typed or pasted into the editor, records of a ledger file that any
// program may have written, and journals and change logs found beside a
// ledger. Each input is taken both ways; a property that does not hold aborts with the input
// that broke it.

#include "ledger/record.h"
#include "ledger/values.h"
#include "ledger/windows1252.h"
#include "store/change_log.h"
#include "store/journal.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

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
    QByteArray inhalt(reinterpret_cast<const char *>(daten), qsizetype(laenge));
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

// The input as a log whose entries' lengths and hashes are made right, so
// that the fuzzer reaches what the entries say: each entry's counts of old
// and new bytes are cut to a record's, its length set by them and its hash
// put in place of the input's. A rest shorter than an entry's header, or
// than its bytes before the hash, stays as it is: a write cut short. A
// valid log comes out as it went in.
QByteArray verkettet(QByteArrayView eingabe)
{
    QByteArray log = protokollKopf();
    QByteArray vorige = kopfSumme();
    qsizetype stelle = ProtokollKopfLaenge;
    while (stelle + EintragKopfLaenge <= eingabe.size()) {
        QByteArray kopf = eingabe.sliced(stelle, EintragKopfLaenge).toByteArray();
        const quint32 alt = qFromLittleEndian<quint32>(kopf.constData() + 40) % (SatzLaenge + 1);
        const quint32 neu = qFromLittleEndian<quint32>(kopf.constData() + 44) % (SatzLaenge + 1);
        const qsizetype summeAb = EintragKopfLaenge + alt + neu;
        qToLittleEndian<quint32>(quint32(summeAb + EintragSummeLaenge), kopf.data());
        qToLittleEndian<quint32>(alt, kopf.data() + 40);
        qToLittleEndian<quint32>(neu, kopf.data() + 44);
        if (eingabe.size() - stelle < summeAb)
            return log + kopf + eingabe.sliced(stelle + EintragKopfLaenge).toByteArray();
        const QByteArray eintrag = kopf + eingabe.sliced(stelle + EintragKopfLaenge, alt + neu).toByteArray();
        vorige = QCryptographicHash::hash(vorige + eintrag, QCryptographicHash::Sha256);
        log += eintrag + vorige;
        stelle += summeAb + EintragSummeLaenge;
    }
    return log + eingabe.sliced(std::min(stelle, eingabe.size())).toByteArray();
}

struct Gelesen {
    Protokollinhalt inhalt;
    std::vector<Eintrag> besucht;
};

Gelesen lesen(QByteArrayView log, std::optional<std::int64_t> bisMs = std::nullopt)
{
    Gelesen g;
    g.inhalt = protokollLesen(
        log, [&g](const Eintrag &e) { g.besucht.push_back(e); }, bisMs);
    return g;
}

// The bytes of a log's first n entries with its header.
qsizetype eintraegeLang(const std::vector<Eintrag> &eintraege, std::size_t n)
{
    qsizetype laenge = ProtokollKopfLaenge;
    for (std::size_t i = 0; i < n; ++i)
        laenge += EintragKopfLaenge + eintraege[i].alt.size() + eintraege[i].neu.size() + EintragSummeLaenge;
    return laenge;
}

// A change log: what the reader keeps is the whole of what it read but the
// zeros put ahead, numbered from 1 on, read again alone it is the same and
// whole; the state at the moment of an entry is that of the log up to the
// write before the first later one; and the entries that make the state
// into any file, written on, read back as that file.
void protokoll(QByteArrayView log, QByteArrayView datei)
{
    const Gelesen g = lesen(log);
    const Protokollinhalt &p = g.inhalt;
    // Only a closing mark torn at the file's end reaches beyond it: the next
    // write goes after the place of the whole mark.
    pruefen(p.gueltigeLaenge >= 0 && (p.gueltigeLaenge <= log.size() || p.abgeschlossen), "kept bytes beyond the log");
    // A whole log ends where the reader stops keeping: nothing but zeros
    // follow. A closed one ends in its closing mark of either kind, whole or
    // torn: each of its bytes the mark's or zero, not all zero; the one with
    // the checkpoint holds the log's state there, whose hashes count where
    // nothing follows it.
    const bool nurNullenDanach = std::all_of(log.begin() + std::min<qsizetype>(p.gueltigeLaenge, log.size()), log.end(),
                                             [](char c) { return c == '\0'; });
    pruefen(p.ende != Protokollinhalt::Ende::Ganz || nurNullenDanach, "a whole log not kept whole");
    if (p.abgeschlossen) {
        const auto liegtDa = [&](const QByteArray &marke, bool hashesFrei) {
            const qsizetype ab = qsizetype(p.gueltigeLaenge) - marke.size();
            bool etwas = false;
            bool passt = ab >= ProtokollKopfLaenge;
            for (qsizetype i = 0; passt && i < marke.size(); ++i) {
                const char c = ab + i < log.size() ? log[ab + i] : '\0';
                const bool frei = hashesFrei && ((i >= 64 && i < 96) || (i >= 176 && i < 208));
                passt = frei || c == '\0' || c == marke[i];
                etwas = etwas || c != '\0';
            }
            return passt && etwas;
        };
        const Schlussstand stand{p.gueltigeLaenge - SchlussstandLaenge,
                                 p.letzteSumme,
                                 p.naechsteNr,
                                 p.stand.size(),
                                 standSumme(p.stand),
                                 p.kennung,
                                 p.abschluesse};
        pruefen(liegtDa(schlussmarke(p.letzteSumme), false)
                    || (stand.stelle >= ProtokollKopfLaenge && liegtDa(schlussmarke(stand), !nurNullenDanach)),
                "closed without its mark");
    }
    pruefen(!p.vielleichtAbgerissen || p.ende == Protokollinhalt::Ende::Gebrochen, "torn without a break");
    pruefen(p.naechsteNr == std::int64_t(g.besucht.size()) + 1, "entries kept and next number disagree");
    for (std::size_t i = 0; i < g.besucht.size(); ++i)
        pruefen(g.besucht[i].nr == std::int64_t(i) + 1, "an entry kept out of order");
    pruefen(g.besucht.empty() ? !p.letzter : p.letzter == g.besucht.back(), "the last entry is not the last visited");
    pruefen(!p.letzter || p.letzter->laengeNachher == p.stand.size(), "the state has not the last entry's length");
    if (p.gueltigeLaenge < ProtokollKopfLaenge)
        return;
    pruefen(eintraegeLang(g.besucht, g.besucht.size()) <= p.gueltigeLaenge, "kept bytes are fewer than the entries'");

    const Gelesen wieder = lesen(log.first(std::min<qsizetype>(log.size(), qsizetype(p.gueltigeLaenge))));
    pruefen(wieder.inhalt.ende == Protokollinhalt::Ende::Ganz && wieder.inhalt.stand == p.stand
                && wieder.inhalt.letzteSumme == p.letzteSumme && wieder.besucht == g.besucht,
            "the kept part does not read the same alone");

    if (!g.besucht.empty()) {
        const std::int64_t bisMs = g.besucht[g.besucht.size() / 2].zeitMs;
        const Gelesen damals = lesen(log, bisMs);
        const std::size_t n = damals.besucht.size();
        pruefen(damals.inhalt.ende == p.ende && damals.inhalt.gueltigeLaenge == p.gueltigeLaenge
                    && damals.inhalt.letzteSumme == p.letzteSumme,
                "the moment changed what the whole log says");
        pruefen(std::equal(damals.besucht.begin(), damals.besucht.end(), g.besucht.begin())
                    && (n == g.besucht.size() || g.besucht[n].zeitMs > bisMs),
                "the entries up to the moment are not the log's up to its first later write");
        // Where nothing but entries lie before the end, the moment's entries
        // end where their bytes do.
        const bool nurEintraege = eintraegeLang(g.besucht, g.besucht.size())
                                    + (p.abgeschlossen ? SchlussmarkeLaenge : 0)
                               == p.gueltigeLaenge;
        pruefen(!nurEintraege || lesen(log.first(eintraegeLang(g.besucht, n))).inhalt.stand == damals.inhalt.stand,
                "the state at the moment is not the log's up to it");
    }

    std::vector<Eintrag> eintraege = unterschiede(p.stand, datei);
    QByteArray weiter = log.first(std::min<qsizetype>(log.size(), qsizetype(p.gueltigeLaenge))).toByteArray();
    weiter.resize(qsizetype(p.gueltigeLaenge), '\0');
    QByteArray summe = p.letzteSumme;
    std::int64_t nr = p.naechsteNr;
    for (Eintrag &e : eintraege) {
        e.nr = nr++;
        weiter += eintragKodieren(e, QByteArray(summe), summe);
    }
    const Gelesen danach = lesen(weiter);
    pruefen(danach.inhalt.ende == Protokollinhalt::Ende::Ganz && danach.inhalt.stand == datei,
            "the differences to a file do not lead to it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *daten, std::size_t laenge)
{
    betragstext(ausWindows1252(QByteArrayView(reinterpret_cast<const char *>(daten), qsizetype(laenge))));
    satz(daten, laenge);
    journal(daten, laenge);
    const QByteArrayView eingabe(reinterpret_cast<const char *>(daten), qsizetype(laenge));
    const QByteArrayView datei = eingabe.last(std::min<qsizetype>(eingabe.size(), 3 * SatzLaenge + 100));
    protokoll(eingabe, datei);
    protokoll(verkettet(eingabe), datei);
    return 0;
}
