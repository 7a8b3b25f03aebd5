/*
 * Replays the change log, keeping the records as they stood after each entry and collecting
 * findings on the way. Entries must reach eintrag in the log's order, since each is judged against
 * the state left by those before it. Stores are judged for late entry and for days newly below
 * zero, changes from outside against the closes so far. What depends on the ledger being a cash
 * book is decided only in befunde.
 */
#include "audit/history_replay.h"

#include "audit/audit_text.h"

#include <QDateTime>

#include <algorithm>

namespace selvar {

using namespace pruefungstexte;

namespace {

// A record's day and amount from an entry's new bytes; a part of a record
// is none yet.
Buchung buchungAus(const QByteArray &bytes)
{
    // An empty booking has no date, so the checks that need one pass it over.
    if (bytes.size() != SatzLaenge)
        return {};
    SatzBytes roh;
    std::copy_n(bytes.constData(), SatzLaenge, roh.begin());
    return satzBuchung(satzDekodieren(roh));
}

bool gespeichert(Aenderungsart art)
{
    return art == Aenderungsart::Angefuegt || art == Aenderungsart::Geaendert;
}

} // namespace

Nachvollzug::Nachvollzug(QTimeZone zone) : zone_(std::move(zone)) {}

void Nachvollzug::eintrag(const Eintrag &e)
{
    ++eintraege_;
    if (e.art == Aenderungsart::Abschluss) {
        // A close changes no record, so the records and balances stay as they are.
        abschluesse_.hinzu(*abschlussDekodieren(e.neu));
        return;
    }
    // The zone decides the day: 23:30 UTC on 1 March is already 2 March at UTC+1.
    const QDate tag = QDateTime::fromMSecsSinceEpoch(e.zeitMs, zone_).date();
    const Buchung neu = buchungAus(e.neu);
    // Judged before saetze_ is updated below, because both checks need the record as it was.
    if (gespeichert(e.art))
        speicherung(e, neu, tag);
    else if (e.art != Aenderungsart::Ausgangsstand)
        ausserhalb(e, neu, tag);
    // The records as the entry leaves them: whole ones only.
    const std::size_t anzahl = std::size_t(e.laengeNachher / SatzLaenge);
    // Shrinks as well as grows; records added here start empty and not yet judged.
    saetze_.resize(anzahl);
    beurteilt_.resize(anzahl, false);
    if (e.satz >= 1 && std::size_t(e.satz) <= anzahl) {
        const auto i = std::size_t(e.satz - 1);
        saetze_[i] = neu;
        // Judged at its first store with a date; of the others the time of
        // entry is unknown.
        if (!gespeichert(e.art) || neu.datum)
            beurteilt_[i] = true;
    }
    if (!gespeichert(e.art))
        bestaende_.reset(); // rebuilt at the next store, where it is needed
}

Tagesbestaende *Nachvollzug::bestaende()
{
    // Once the sums have overflowed, ueberlauf_ stays set and no later store is checked for its
    // balances.
    if (!bestaende_ && !ueberlauf_) {
        try {
            bestaende_.emplace(saetze_);
        } catch (const UeberlaufFehler &) {
            ueberlauf_ = true;
        }
    }
    return bestaende_ ? &*bestaende_ : nullptr;
}

void Nachvollzug::speicherung(const Eintrag &e, const Buchung &neu, const QDate &gespeichert)
{
    const auto i = std::size_t(e.satz - 1);
    // One day is the stricter limit; whether ten apply is known only at the end, so befunde
    // filters again.
    if ((i >= beurteilt_.size() || !beurteilt_[i]) && neu.datum && neu.datum->daysTo(gespeichert) > 1)
        spaete_.push_back(Spaet{SatzNr(e.satz), *neu.datum, gespeichert});
    // The balances before the store, where it adds at most the next record.
    Tagesbestaende *vorher = i <= saetze_.size() ? bestaende() : nullptr;
    if (!vorher) {
        bestaende_.reset();
        return;
    }
    try {
        // The limit is the day before the store: one made on 05.03. is judged by the days up to
        // 04.03.
        const NeuImMinus neuImMinus = vorher->aendern(SatzNr(e.satz), neu, gespeichert.addDays(-1));
        if (neuImMinus.anzahl > 0)
            insMinus_.push_back(Pruefbefund{neuImMinus.erster.tag,
                                            rueckdatiertInsMinus(e.satz, neu.datum.value_or(QDate()), gespeichert,
                                                                 neuImMinus.erster.bestand, neuImMinus.anzahl - 1)});
    } catch (const UeberlaufFehler &) {
        // A change broken off by an overflow may leave the balances half altered, so they are
        // dropped.
        bestaende_.reset();
        ueberlauf_ = true;
    }
}

void Nachvollzug::ausserhalb(const Eintrag &e, const Buchung &neu, const QDate &festgehalten)
{
    if (!abschluesse_.letzter)
        return;
    const auto i = std::size_t(e.satz - 1);
    // Uses the date the record had before this entry, as saetze_ still holds it.
    const bool warFest = i < saetze_.size() && abschluesse_.festgeschrieben(SatzNr(e.satz), saetze_[i].datum);
    const bool aufGeschlossenenTag = e.neu.size() == SatzLaenge && neu.datum
                                  && abschluesse_.geschlossenerTag(*neu.datum);
    if (!warFest && !aufGeschlossenenTag)
        return;
    const QString wie = e.art == Aenderungsart::AusserhalbAngefuegt ? QStringLiteral("angefügt")
                      : e.art == Aenderungsart::AusserhalbEntfernt  ? QStringLiteral("entfernt")
                                                                    : QStringLiteral("geändert");
    // A fixed record is listed under its old day: moved from 03.03. to 10.03., it appears at
    // 03.03.
    const std::optional<QDate> tag = warFest ? saetze_[i].datum : neu.datum;
    festgeschrieben_.push_back(
        Pruefbefund{tag, ausserhalbFestgeschrieben(e.satz, wie, festgehalten, abschluesse_.letzter->tag)});
}

std::vector<Pruefbefund> Nachvollzug::befunde(bool istKassenbuch) const
{
    std::vector<Pruefbefund> befunde;
    // A record stored 5 days late is a finding in a cash book only, one stored 11 days late in
    // every ledger.
    const int erlaubt = istKassenbuch ? 1 : 10;
    for (const Spaet &s : spaete_) {
        if (s.datum.daysTo(s.gespeichert) > erlaubt)
            befunde.push_back(Pruefbefund{s.datum, nachtraeglich(s.satz, s.datum, s.gespeichert)});
    }
    befunde.insert(befunde.end(), festgeschrieben_.begin(), festgeschrieben_.end());
    if (istKassenbuch)
        befunde.insert(befunde.end(), insMinus_.begin(), insMinus_.end());
    return befunde;
}

} // namespace selvar
