/*
 * Keeps the dated records sorted by day and number in tage_ and carries the balance through them
 * from day to day. einordnen and herausnehmen only move a record and mark its day's sums as stale;
 * the stored balances are right again once nachrechnen has walked on from the earliest changed
 * day, with tagAddieren giving each day's end from the balance before it. aendern joins these
 * steps and undoes them on overflow, while the const queries just read the stored balances.
 */
#include "ledger/day_balances.h"

#include "ledger/record_date.h"
#include "ledger/windows1252.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace selvar {

namespace {

bool imMinus(Geld bestand)
{
    return bestand < Geld();
}

} // namespace

Buchung satzBuchung(const Datensatz &satz)
{
    return {satzDatum(satz.Datum), satz.Betrag};
}

Buchung satzBuchung(const SatzBytes &bytes)
{
    // Decoded as the record's date field is, so that both give the same day.
    return {satzDatum(ausWindows1252(QByteArrayView(bytes.data(), DatumBreite))), satzBetrag(bytes)};
}

Tagesbestaende::Tagesbestaende(std::vector<Buchung> buchungen) : buchungen_(std::move(buchungen))
{
    // Called only for its range check, so that the casts to SatzNr below cannot wrap.
    satzNr(std::int64_t(buchungen_.size()));
    for (std::size_t i = 0; i < buchungen_.size(); ++i)
        einordnen(SatzNr(i + 1), buchungen_[i]);
    nachrechnen(tage_.begin(), std::nullopt);
}

Geld Tagesbestaende::bestandAm(QDate tag) const
{
    // The first day after tag; the entry before it is tag itself or the last day with records
    // before it.
    const auto danach = tage_.upper_bound(tag);
    return danach == tage_.begin() ? Geld() : std::prev(danach)->second.bestand;
}

std::vector<Tagesbestand> Tagesbestaende::tage() const
{
    std::vector<Tagesbestand> alle;
    alle.reserve(tage_.size());
    for (const auto &[tag, eintrag] : tage_)
        alle.push_back({tag, eintrag.bestand});
    return alle;
}

std::vector<Tagesbestand> Tagesbestaende::tageImMinus() const
{
    std::vector<Tagesbestand> imMinusTage;
    for (const auto &[tag, eintrag] : tage_)
        if (imMinus(eintrag.bestand))
            imMinusTage.push_back({tag, eintrag.bestand});
    return imMinusTage;
}

std::optional<Tagesbestand> Tagesbestaende::tiefsterBestand() const
{
    std::optional<Tagesbestand> tiefster;
    for (const auto &[tag, eintrag] : tage_)
        if (!tiefster || eintrag.bestand < tiefster->bestand)
            tiefster = Tagesbestand{tag, eintrag.bestand};
    return tiefster;
}

NeuImMinus Tagesbestaende::aendern(SatzNr nummer, const Buchung &neu, QDate bis)
{
    Q_ASSERT(nummer >= 1 && nummer <= anzahl() + 1);
    const auto index = std::size_t(nummer - 1);
    const std::optional<Buchung> alt = index < buchungen_.size() ? std::optional(buchungen_[index]) : std::nullopt;
    if (alt == neu)
        return {};

    // Must be asked before einordnen, which creates the day; afterwards it would look like one
    // that had a balance.
    const QDate neuerTag = neu.datum && !tage_.contains(*neu.datum) ? *neu.datum : QDate();
    if (alt)
        herausnehmen(nummer, *alt);
    einordnen(nummer, neu);

    NeuImMinus ergebnis;
    const std::optional<QDate> altesDatum = alt ? alt->datum : std::nullopt;
    std::optional<QDate> ab = altesDatum;
    if (neu.datum && (!ab || *neu.datum < *ab))
        ab = neu.datum;
    if (ab) {
        try {
            // Both days are still in the map here, even an old day left without records: its old
            // balance is what a new day right after it is compared with.
            ergebnis = nachrechnen(tage_.lower_bound(*ab), bis, neuerTag);
        } catch (const UeberlaufFehler &) {
            // The days before the overflow hold new balances: the old ones
            // come back from the old records, which fit.
            herausnehmen(nummer, neu);
            if (alt)
                einordnen(nummer, *alt);
            leerenTagEntfernen(neu.datum);
            // Searched for again, because the day at ab may just have been erased.
            nachrechnen(tage_.lower_bound(*ab), std::nullopt);
            throw;
        }
        leerenTagEntfernen(altesDatum);
    }
    // Stored last, so that after an overflow buchungen_ still holds the old record.
    if (alt)
        buchungen_[index] = neu;
    else
        buchungen_.push_back(neu);
    return ergebnis;
}

void Tagesbestaende::einordnen(SatzNr nummer, const Buchung &buchung)
{
    if (!buchung.datum) {
        ++ohneDatum_;
        return;
    }
    Tag &tag = tage_[*buchung.datum];
    // Inserting by number keeps record order: record 2 moved to a day with 1 and 5 goes between
    // them.
    const auto stelle = std::lower_bound(tag.posten.begin(), tag.posten.end(), nummer,
                                         [](const Posten &p, SatzNr n) { return p.nummer < n; });
    tag.posten.insert(stelle, {nummer, buchung.betrag});
    tag.zusammengefasst = false;
}

void Tagesbestaende::herausnehmen(SatzNr nummer, const Buchung &buchung)
{
    if (!buchung.datum) {
        --ohneDatum_;
        return;
    }
    // The day stays in the map even when this takes its last record; aendern erases it later.
    Tag &tag = tage_.at(*buchung.datum);
    const auto stelle = std::lower_bound(tag.posten.begin(), tag.posten.end(), nummer,
                                         [](const Posten &p, SatzNr n) { return p.nummer < n; });
    Q_ASSERT(stelle != tag.posten.end() && stelle->nummer == nummer);
    tag.posten.erase(stelle);
    tag.zusammengefasst = false;
}

Geld Tagesbestaende::tagAddieren(Tag &tag, Geld bestand)
{
    if (!tag.zusammengefasst) {
        tag.zusammengefasst = true;
        tag.zuGross = false;
        // Starting at 0 counts the day's opening balance among the sums: amounts 5, -8, 2 give
        // summe -1, hoechste 5, tiefste -3.
        tag.summe = tag.hoechste = tag.tiefste = 0;
        for (const Posten &posten : tag.posten) {
            if (__builtin_add_overflow(tag.summe, posten.betrag.zehntausendstel(), &tag.summe)) {
                tag.zuGross = true;
                break;
            }
            tag.hoechste = std::max(tag.hoechste, tag.summe);
            tag.tiefste = std::min(tag.tiefste, tag.summe);
        }
    }
    // Every sum within the day lies between these two.
    std::int64_t oben = 0;
    std::int64_t unten = 0;
    const std::int64_t anfang = bestand.zehntausendstel();
    // If both extremes fit, so does anfang + summe, which lies between them. Otherwise the checked
    // sum decides: a day too large when counted from 0 may still fit from a negative balance.
    if (tag.zuGross || __builtin_add_overflow(anfang, tag.hoechste, &oben)
        || __builtin_add_overflow(anfang, tag.tiefste, &unten)) {
        for (const Posten &posten : tag.posten)
            bestand = bestand + posten.betrag;
        return bestand;
    }
    return Geld::ausZehntausendsteln(anfang + tag.summe);
}

void Tagesbestaende::leerenTagEntfernen(const std::optional<QDate> &datum)
{
    if (!datum)
        return;
    const auto tag = tage_.find(*datum);
    if (tag != tage_.end() && tag->second.posten.empty())
        tage_.erase(tag);
}

NeuImMinus Tagesbestaende::nachrechnen(Tage::iterator ab, const std::optional<QDate> &bis, QDate neuerTag)
{
    Geld bestand = ab == tage_.begin() ? Geld() : std::prev(ab)->second.bestand;
    // The balance before the change of the last day seen, as a calendar day.
    Geld vorher = bestand;
    NeuImMinus ergebnis;
    for (auto tag = ab; tag != tage_.end(); ++tag) {
        auto &[datum, eintrag] = *tag;
        // A new day keeps the vorher of the day before it, since its own entry holds no old
        // balance yet.
        if (datum != neuerTag)
            vorher = eintrag.bestand;
        bestand = tagAddieren(eintrag, bestand);
        eintrag.bestand = bestand;
        // Counts only a crossing: from 20 to -5 counts, from -3 to -5 does not. A day emptied by
        // the change is passed over, as it is about to be erased, but its balance was still
        // carried on above.
        if (!bis || eintrag.posten.empty() || datum > *bis || !imMinus(bestand) || imMinus(vorher))
            continue;
        if (ergebnis.anzahl == 0)
            ergebnis.erster = {datum, bestand};
        ++ergebnis.anzahl;
    }
    return ergebnis;
}

} // namespace selvar
