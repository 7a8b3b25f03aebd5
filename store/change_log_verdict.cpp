/*
 * Brings a log already read and the ledger's bytes to one verdict. protokollBefund settles what
 * the log alone can decide, then compares the whole ledger with the log's state, and hands only a
 * difference to unvollendeteSpeicherung, which tells a store cut short from changes made outside.
 * The ledger comes through a callback, which is not called for a log that has not begun.
 */
#include "store/change_log_verdict.h"

#include <algorithm>

namespace selvar {

bool protokollBegonnen(const Protokollinhalt &inhalt)
{
    // A broken chain counts as begun even without an entry, so that it is reported and not taken
    // for an empty log.
    return inhalt.ende == Protokollinhalt::Ende::Gebrochen || inhalt.letzter.has_value();
}

std::optional<Vorzustand> unvollendeteSpeicherung(const Protokollinhalt &inhalt, QByteArrayView kassenbuch)
{
    if (inhalt.abgeschlossen || !inhalt.letzter
        || (inhalt.letzter->art != Aenderungsart::Angefuegt && inhalt.letzter->art != Aenderungsart::Geaendert))
        return std::nullopt;
    const Eintrag &e = *inhalt.letzter;
    const Vorzustand v{e.ab(), inhalt.laengeVorLetztem, e.alt, e.neu};
    const std::int64_t laenge = kassenbuch.size();
    const std::int64_t satzEnde = v.ab + SatzLaenge;
    // min and clamp keep the view inside a ledger that ends early: with 100 bytes and the record
    // at 120, sliced(100) and first(0) give an empty view.
    const QByteArrayView satz = kassenbuch.sliced(std::min(laenge, v.ab))
                                    .first(qsizetype(std::clamp<std::int64_t>(laenge - v.ab, 0, SatzLaenge)));
    if (!journalPasst(v, laenge, satz))
        return std::nullopt;
    const QByteArrayView stand(inhalt.stand);
    const qsizetype vorSatz = qsizetype(std::min(laenge, v.ab));
    if (kassenbuch.first(vorSatz) != stand.first(vorSatz))
        return std::nullopt; // the gap before the record too: zeros in the state
    if (laenge > satzEnde && kassenbuch.sliced(satzEnde) != stand.sliced(std::min<qsizetype>(satzEnde, stand.size())))
        return std::nullopt;
    return v;
}

Protokollbefund protokollBefund(Protokollinhalt inhalt, const KassenbuchHolen &kassenbuch)
{
    using Art = Protokollbefund::Art;
    using Ende = Protokollinhalt::Ende;
    Protokollbefund befund;
    befund.inhalt = std::move(inhalt);
    const Protokollinhalt &p = befund.inhalt;
    if (!protokollBegonnen(p))
        return befund;
    std::optional<QByteArray> datei;
    bool geholt = false;
    const auto holen = [&]() -> const std::optional<QByteArray> & {
        if (!geholt)
            datei = kassenbuch();
        // Set for nullopt too, so that a missing ledger is asked for only once.
        geholt = true;
        return datei;
    };
    if (p.ende == Ende::Gebrochen) {
        // A store's entry torn by a crash never reached the ledger, which
        // then still holds the state before it.
        if (!p.vielleichtAbgerissen || !holen() || *holen() != p.stand) {
            befund.art = Art::Gebrochen;
            return befund;
        }
    }
    // A broken chain gets this far only with a ledger equal to the state, so it ends as Gleich;
    // Vollenden and Ausserhalb come from unbroken chains.
    befund.abgerissen = p.ende != Ende::Ganz;
    if (!holen()) {
        befund.art = Art::OhneKassenbuch;
        return befund;
    }
    if (*holen() == p.stand) {
        befund.art = Art::Gleich;
        return befund;
    }
    befund.vollenden = unvollendeteSpeicherung(p, *holen());
    befund.art = befund.vollenden ? Art::Vollenden : Art::Ausserhalb;
    return befund;
}

Protokollbefund protokollBefund(QByteArrayView protokoll, std::optional<QByteArrayView> kassenbuch)
{
    return protokollBefund(protokollLesen(protokoll), [&]() -> std::optional<QByteArray> {
        if (!kassenbuch)
            return std::nullopt;
        return kassenbuch->toByteArray();
    });
}

} // namespace selvar
