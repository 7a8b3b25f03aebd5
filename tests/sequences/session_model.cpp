/*
 * Replays user actions on ledger files held in memory as byte arrays, one record at a time. The
 * record at satz lives in the text fields and in puffer_; verlassen writes it back or drops it and
 * laden fetches the next, so the store has to come before satz changes. neu_ keeps the fields as
 * filled in for a new record, which tells an untouched one from one to be stored. Buttons, scroll
 * bar and lists move the focus first, because leaving an amount field can change the other one.
 */
#include "session_model.h"

#include "tests/support/ledger_model.h"

#include <algorithm>

namespace modell {

namespace {

const QByteArray LeererSatz = satz(u"", 0, u"");

// The description field shows no blanks at the end of the stored text.
QString ohneFuellung(QString text)
{
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

bool kannAnlegen(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/');
}

} // namespace

// The selected old text still counts for the point check: over "0.00" the keys ".5" give "5",
// because the point is refused before the 5 replaces the text. "1,5" gives "1.5". If no key is
// accepted, vorher comes back unchanged.
QString betragGetippt(const QString &vorher, const QString &tasten)
{
    if (tasten.isEmpty())
        return QString(); // Backspace over the selection
    QString text = vorher;
    bool markiert = true;
    for (QChar c : tasten) {
        const int code = c.unicode();
        QChar einfuegen = c;
        if (code > 32 && code < 126) {
            if (c == u',')
                einfuegen = u'.';
            else if (!QStringLiteral("1234567890.").contains(c))
                continue;
            if (einfuegen == u'.' && text.contains(u'.'))
                continue;
        }
        text = markiert ? QString(einfuegen) : text + einfuegen;
        markiert = false;
    }
    return text;
}

Sitzung::Sitzung(QMap<QString, QByteArray> d) : dateien(std::move(d)), puffer_(LeererSatz) {}

// The division drops a trailing piece shorter than a record, so the single blank that anlegen
// writes counts as 0 records.
int Sitzung::satzAnzahl() const
{
    return int(dateien.value(offen).size() / SatzBytes);
}

Sitzung::Felder Sitzung::felder() const
{
    return {datum, ein, aus, beschreibung};
}

void Sitzung::verlassen()
{
    // An untouched new record 4 after 3 stored ones had raised anzahl to 4; min(4, 3) takes it
    // back out. neu_ stays set, so an empty ledger keeps its new record.
    if (neu_ && *neu_ == felder()) {
        anzahl = std::min(anzahl, satz - 1);
        return;
    }
    speichern(satz);
    neu_.reset();
}

void Sitzung::speichern(int n)
{
    if (n == 0)
        return;
    // When neither field passes istBetrag, the amount in puffer_ stays; when both do, ein wins.
    std::int64_t betrag = betragVon(puffer_);
    if (istBetrag(ein))
        betrag = betragAusEingabe(ein);
    else if (istBetrag(aus))
        betrag = -betragAusEingabe(aus);
    puffer_ = modell::satz(datum, betrag, beschreibung);
    QByteArray &datei = dateien[offen];
    const qsizetype ab = qsizetype(n - 1) * SatzBytes;
    if (datei.size() < ab + SatzBytes)
        datei.resize(ab + SatzBytes);
    datei.replace(ab, SatzBytes, puffer_);
    anzahl = std::max(anzahl, n);
}

void Sitzung::laden(int n)
{
    if (n == 0)
        return;
    neu_.reset();
    const QByteArray s = dateien.value(offen).mid(qsizetype(n - 1) * SatzBytes, SatzBytes);
    puffer_ = s.size() == SatzBytes ? s : LeererSatz;
    datum = datumVon(puffer_);
    const std::int64_t betrag = betragVon(puffer_);
    ein = betrag > 0 ? betragsText(std::uint64_t(betrag)) : Leer;
    // Negating as unsigned also works for the smallest 64-bit value, whose signed negation would
    // overflow.
    aus = betrag < 0 ? betragsText(0 - std::uint64_t(betrag)) : Leer;
    beschreibung = ohneFuellung(beschreibungVon(puffer_));
}

void Sitzung::leeren()
{
    datum = Heute;
    ein = aus = Leer;
    beschreibung.clear();
    puffer_ = LeererSatz;
}

void Sitzung::bewegen(int ziel)
{
    verlassen();
    satz = ziel;
    laden(satz);
}

void Sitzung::kassenbuchOeffnen(const QString &name)
{
    dateiname = name;
    offen = name;
    if (!dateien.contains(name))
        dateien.insert(name, QByteArray());
    anzahl = satzAnzahl();
    satz = anzahl > 0 ? anzahl : 1;
    neu_.reset();
    if (anzahl > 0)
        laden(anzahl);
    else
        neu_ = felder();
}

void Sitzung::starten()
{
    kassenbuchOeffnen(QStringLiteral("SELVAR.SLV"));
    fokus = Fokus::Anderes;
    fokusNach(Fokus::Datum);
}

void Sitzung::fokusNach(Fokus neu)
{
    if (fokus == neu)
        return;
    // The field being left wins: with amounts in both, leaving ein sets aus to 0.00, and the other
    // way round.
    if (fokus == Fokus::Ein && istBetrag(ein) && istBetrag(aus))
        aus = Leer;
    if (fokus == Fokus::Aus && istBetrag(ein) && istBetrag(aus))
        ein = Leer;
    fokus = neu;
    // The first record of an empty ledger lies past anzahl until it is stored. neu_ gets the same
    // date, or the record would look typed into and be stored.
    if (fokus == Fokus::Datum && satz > anzahl) {
        datum = Heute;
        if (neu_)
            neu_->datum = datum;
    }
}

void Sitzung::knopf(Knopf k)
{
    fokusNach(Fokus::Anderes);
    switch (k) {
    case Knopf::Pos1:
        if (satz != 1)
            bewegen(1);
        break;
    case Knopf::Minus:
        if (satz > 1)
            bewegen(satz - 1);
        break;
    case Knopf::Minus10:
        if (satz > 10)
            bewegen(satz - 10);
        break;
    case Knopf::Plus10:
        if (satz + 10 <= anzahl)
            bewegen(satz + 10);
        break;
    case Knopf::Ende:
        // bewegen(anzahl) would not do: in an empty ledger verlassen either raises anzahl from 0
        // to 1 or leaves it at 0, and then there is nothing to load.
        if (satz != anzahl) {
            verlassen();
            if (anzahl > 0) {
                satz = anzahl;
                laden(satz);
            }
        }
        break;
    case Knopf::Plus:
        if (!istBetrag(ein) && !istBetrag(aus))
            break;
        if (satz < anzahl) {
            bewegen(satz + 1);
        } else if (anzahl < 10000) {
            // speichern raises anzahl to at least satz, so both then grow in step: with 0 stored
            // records, satz goes from 1 to 2 and anzahl ends at 2 as well.
            speichern(satz);
            ++satz;
            ++anzahl;
            leeren();
            neu_ = felder();
        } else {
            // At 10000 records nothing is stored; the description returns to the one in puffer_,
            // while typed date and amounts stay.
            beschreibung = ohneFuellung(beschreibungVon(puffer_));
        }
        break;
    }
}

void Sitzung::tippen(Fokus feld, const QString &tasten)
{
    fokusNach(feld);
    switch (feld) {
    case Fokus::Datum: datum = tasten; break;
    case Fokus::Ein: ein = betragGetippt(ein, tasten); break;
    case Fokus::Aus: aus = betragGetippt(aus, tasten); break;
    case Fokus::Beschreibung: beschreibung = tasten; break;
    case Fokus::Anderes: break;
    }
}

void Sitzung::fokusTaste(int taste)
{
    const bool runter = taste != Qt::Key_Up;
    const bool enter = taste == Qt::Key_Return;
    switch (fokus) {
    case Fokus::Datum: fokusNach(runter ? Fokus::Ein : Fokus::Beschreibung); break;
    case Fokus::Ein: fokusNach(runter ? Fokus::Aus : Fokus::Datum); break;
    case Fokus::Aus: fokusNach(runter ? Fokus::Beschreibung : Fokus::Ein); break;
    case Fokus::Beschreibung:
        if (!enter)
            fokusNach(runter ? Fokus::Datum : Fokus::Aus);
        break;
    case Fokus::Anderes: break;
    }
}

void Sitzung::rollen(int vorher, int wert)
{
    fokusNach(Fokus::Anderes);
    if (wert == vorher)
        return;
    verlassen();
    if (anzahl == 0)
        return; // the new record of an empty ledger stays
    // verlassen may have changed anzahl, so the target is limited only now; with anzahl 0 the
    // bounds of the clamp would cross.
    satz = std::clamp(wert, 1, anzahl);
    laden(satz);
}

void Sitzung::auswerten()
{
    fokusNach(Fokus::Anderes);
    verlassen();
    // A new record that was dropped: the run ends on the last one stored.
    const int gemerkt = anzahl > 0 ? std::min(satz, anzahl) : satz;
    listeEin.clear();
    listeAus.clear();
    const QByteArray &datei = dateien.value(offen);
    for (int n = 1; n <= anzahl; ++n) {
        const std::int64_t betrag = betragVon(datei.mid(qsizetype(n - 1) * SatzBytes, SatzBytes));
        if (betrag > 0)
            listeEin.append(n);
        else if (betrag < 0)
            listeAus.append(n);
    }
    satz = gemerkt;
    if (satz <= anzahl)
        laden(satz);
}

void Sitzung::listenWahl(bool einnahmen, int index)
{
    fokusNach(Fokus::Anderes);
    const int ziel = (einnahmen ? listeEin : listeAus).at(index);
    if (ziel != satz)
        bewegen(ziel);
}

void Sitzung::anlegen(const QString &name, bool ok)
{
    // Kept on Abbrechen too, so a later oeffnen uses this name.
    dateiname = name;
    if (!ok)
        return;
    if (!kannAnlegen(name)) {
        ++meldungen;
        return;
    }
    QByteArray &datei = dateien[name];
    if (datei.isEmpty())
        datei = " ";
}

void Sitzung::oeffnen()
{
    const QString name = dateiname.isEmpty() ? QStringLiteral("SELVAR.SLV") : dateiname;
    // verlassen is not called here: edits since the last store are dropped, and the failed case
    // below reloads offen from its stored bytes.
    leeren();
    listeEin.clear();
    listeAus.clear();
    if (!kannAnlegen(name) && !dateien.contains(name)) {
        ++meldungen; // cannot be opened: the ledger opened before comes back
        kassenbuchOeffnen(offen);
    } else {
        kassenbuchOeffnen(name);
    }
    // Then the focus is in the date field, as at the start.
    fokusNach(Fokus::Datum);
}

} // namespace modell
