/*
 * Reads a ledger's records, replays its change log and merges what both show into one Pruefung,
 * which pruefungsText turns into printed lines. An error in reading the records ends the check,
 * while a Fehler from the log becomes a finding and the check goes on with the records alone.
 * Settings and the log's closes together decide whether the ledger is a cash book; that decides
 * which findings the replay gives and whether day balances are computed. ankerLesen turns a typed
 * hash into the bytes the check compares.
 */
#include "audit/audit.h"

#include "audit/audit_text.h"
#include "audit/history_replay.h"
#include "export/accounts.h"
#include "export/history.h"
#include "ledger/record_date.h"

#include <algorithm>

namespace selvar {

using namespace pruefungstexte;

namespace {

// Buchungen holds one booking per record, dated or not, so its size is the number of records.
struct Satzstand {
    std::vector<Buchung> buchungen;
    std::vector<Pruefbefund> ohneDatum;
};

Satzstand saetzeLesen(DateiSystem &system, const QString &ordner, const QString &kassenbuch,
                      const Hinweise &hinweise)
{
    Satzstand stand;
    const KassenbuchLeser leser(system, ordner, kassenbuch, hinweise);
    leser.durchlaufen([&](SatzNr nummer, const Datensatz &satz) {
        stand.buchungen.push_back(satzBuchung(satz));
        // The parsed booking decides whether the date is valid; the finding quotes the record's
        // own field, so that the user sees what stands there.
        if (!stand.buchungen.back().datum)
            stand.ohneDatum.push_back(Pruefbefund{std::nullopt, ohneDatum(nummer, feldOhneEndeLeerzeichen(satz.Datum))});
        return true;
    });
    return stand;
}

// The log replayed; its finding where it cannot be checked. What it
// shows of the closes and its state, and where the anchor stands.
struct Verlauf {
    // After verlaufPruefen exactly one of nachvollzug and befund is set.
    std::optional<Nachvollzug> nachvollzug;
    std::optional<Pruefbefund> befund;
    QString fehler;
    std::optional<Protokollanker> stand;
    std::vector<Abschlusseintrag> abschluesse;
    // May be set even where befund is: an entry before a break can still confirm the anchor.
    std::optional<std::int64_t> ankerEintrag;
};

Verlauf verlaufPruefen(DateiSystem &system, const QString &ordner, const QString &kassenbuch,
                       const QTimeZone &zone, const Hinweise &hinweise, const std::optional<QByteArray> &anker)
{
    Verlauf verlauf;
    try {
        const Protokolldatei protokoll(system, ordner, kassenbuch);
        if (!protokoll.hinweis().isEmpty() && hinweise)
            hinweise(protokoll.hinweis());
        // Replay and closes are gathered in locals and moved to verlauf only once the whole log
        // has held, so a late break leaves no half result there. The anchor's entry is written to
        // verlauf directly and survives the break.
        Nachvollzug nachvollzug(zone);
        std::vector<Abschlusseintrag> abschluesse;
        const Protokollinhalt inhalt = protokoll.lesenMitSummen([&](const Eintrag &e, QByteArrayView summe) {
            nachvollzug.eintrag(e);
            if (e.art == Aenderungsart::Abschluss)
                abschluesse.push_back(Abschlusseintrag{*abschlussDekodieren(e.neu), {e.nr, summe.toByteArray()}});
            if (anker && !verlauf.ankerEintrag && summe == *anker)
                verlauf.ankerEintrag = e.nr;
        });
        // A break comes back as a result, not as an exception; thrown here, it takes the same path
        // as a log that cannot be read.
        if (inhalt.ende == Protokollinhalt::Ende::Gebrochen)
            throw Fehler(protokoll.bruchMeldung(inhalt.fehlerNr));
        verlauf.nachvollzug.emplace(std::move(nachvollzug));
        verlauf.abschluesse = std::move(abschluesse);
        if (inhalt.letzter)
            verlauf.stand = Protokollanker{inhalt.letzter->nr, inhalt.letzteSumme};
    } catch (const Fehler &fehler) {
        // The bare message later serves as the reason for an unconfirmed anchor, the finding adds
        // that only the ledger was checked.
        verlauf.fehler = fehler.meldung();
        verlauf.befund = Pruefbefund{std::nullopt, nurDasKassenbuch(fehler.meldung())};
    }
    return verlauf;
}

} // namespace

Pruefung kassenbuchPruefen(DateiSystem &system, const QString &ordner, const QString &kassenbuch,
                           const QTimeZone &zone, const Hinweise &hinweise, const std::optional<QByteArray> &anker)
{
    Pruefung pruefung;
    pruefung.kassenbuch = kassenbuch;
    // The ledger first: one that cannot be read is no check at all.
    Satzstand stand = saetzeLesen(system, ordner, kassenbuch, hinweise);
    // Must be counted before the bookings are moved into the day balances below.
    pruefung.saetze = SatzNr(stand.buchungen.size());
    pruefung.einstellungen = kassenbuchEinstellungen(system, ordner, kassenbuch, hinweise);
    Verlauf verlauf = verlaufPruefen(system, ordner, kassenbuch, zone, hinweise, anker);
    // Without a replay an empty state of closes is passed, so no close can speak for a cash book.
    pruefung.istKassenbuch =
        istKassenbuch(pruefung.einstellungen, verlauf.nachvollzug ? verlauf.nachvollzug->abschluesse() : Abschlussstand());
    pruefung.protokollFehler = verlauf.fehler;
    pruefung.stand = std::move(verlauf.stand);
    pruefung.abschluesse = std::move(verlauf.abschluesse);
    if (anker)
        pruefung.anker = Ankerpruefung{*anker, verlauf.ankerEintrag};

    std::vector<Pruefbefund> datiert;
    if (verlauf.befund)
        pruefung.befunde.push_back(*verlauf.befund);
    if (verlauf.nachvollzug) {
        pruefung.eintraege = verlauf.nachvollzug->eintraege();
        datiert = verlauf.nachvollzug->befunde(pruefung.istKassenbuch);
    }
    if (pruefung.istKassenbuch) {
        // An overflow of the sums is not caught here and ends the check, whereas the replay
        // catches its own.
        const Tagesbestaende bestaende(std::move(stand.buchungen));
        for (const Tagesbestand &tag : bestaende.tageImMinus())
            datiert.push_back(Pruefbefund{tag.tag, kassenminus(tag.bestand)});
        // The lowest day gets a second line: balances of -5, -20 and -3 give three lines of
        // kassenminus and one more for -20, which the stable sort keeps behind that day's first.
        const std::optional<Tagesbestand> tiefster = bestaende.tiefsterBestand();
        if (tiefster && tiefster->bestand < Geld())
            datiert.push_back(Pruefbefund{tiefster->tag, hoechsterFehlbetrag(tiefster->bestand)});
    }
    // Day by day; within a day in the order found.
    std::stable_sort(datiert.begin(), datiert.end(),
                     [](const Pruefbefund &a, const Pruefbefund &b) { return a.tag < b.tag; });
    // An empty day sorts before every date, so findings without one stand in front after the sort;
    // this moves them to the end and keeps the order within both groups.
    const auto ohneTag = std::stable_partition(datiert.begin(), datiert.end(),
                                               [](const Pruefbefund &b) { return b.tag.has_value(); });
    pruefung.befunde.insert(pruefung.befunde.end(), datiert.begin(), ohneTag);
    pruefung.befunde.insert(pruefung.befunde.end(), stand.ohneDatum.begin(), stand.ohneDatum.end());
    pruefung.befunde.insert(pruefung.befunde.end(), ohneTag, datiert.end());
    return pruefung;
}

QString pruefungsText(const Pruefung &pruefung)
{
    QString text;
    for (const Pruefbefund &befund : pruefung.befunde)
        text += (befund.tag ? tagText(*befund.tag) + QStringLiteral("  ") : QString()) + befund.text + u'\n';
    text += geprueft(pruefung.kassenbuch, pruefung.istKassenbuch, pruefung.saetze, pruefung.eintraege) + u'\n';
    text += befundAnzahl(pruefung.befunde.size()) + u'\n';
    if (pruefung.anker)
        text += ankerText(pruefung.anker->summe, pruefung.anker->eintrag, pruefung.protokollFehler) + u'\n';
    return text;
}

std::optional<QByteArray> ankerLesen(QStringView text)
{
    QByteArray ziffern;
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        // Checked by hand because QByteArray::fromHex skips invalid characters silently. It also
        // leaves only ASCII, so the cast to char below loses nothing.
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return std::nullopt;
        ziffern.append(char(c.unicode()));
    }
    // Two digits a byte: a hash of 32 bytes needs exactly 64, blanks not counted.
    if (ziffern.size() != 2 * EintragSummeLaenge)
        return std::nullopt;
    return QByteArray::fromHex(ziffern);
}

} // namespace selvar
