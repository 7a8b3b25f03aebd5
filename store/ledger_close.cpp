// A day's close in the file table: written to the ledger's log alone, on
// the log's state as the ledger holds it, and what it fixes refused at a
// store.

#include "ledger/record_date.h"
#include "store/file_operations.h"
#include "store/ledger_file.h"

#include <sys/stat.h>

namespace selvar {

using namespace dateivorgang;

const Abschlussstand &Dateien::abschluesse(std::int16_t nummer) const
{
    const OffeneDatei &d = datei(nummer);
    ausstehendesAuffrischen(d); // a ledger only read: its log as it is now
    return d.abschluesse;
}

bool Dateien::protokollAufStand(OffeneDatei &d, const struct stat &st)
{
    if (!protokollBereit(d, st))
        return false;
    Protokoll &protokoll = *d.protokoll;
    // Read whole, whatever the stamp says: a close is rare, and what it
    // closes must be the ledger as it is.
    const QByteArray datei = ganzeDatei(d, geschrieben);
    int fehler = 0;
    if (!protokoll.begonnen())
        fehler = protokoll.schreiben(ausgangsstand(datei), uhr_());
    else if ((fehler = protokoll.kennungFesthalten()) == 0 && datei != protokoll.stand())
        ausserhalbFesthalten(d, datei, geschrieben);
    if (fehler != 0)
        throw DateiFehler(d.name, geschrieben, protokollNichtGesichert(dateiname(protokoll.pfad()), fehler));
    d.eigenerStempel = stempelVon(st);
    return true;
}

void Dateien::festschreibungPruefen(std::int16_t nummer, std::int32_t satz, const Datensatz &daten) const
{
    const Abschlussstand &stand = abschluesse(nummer);
    if (!stand.letzter)
        return;
    const QDate abschluss = stand.letzter->tag;
    if (satz <= stand.letzter->saetze
        && stand.festgeschrieben(SatzNr(satz), satzDatum(datensatzLesen(nummer, satz).Datum)))
        throw FestgeschriebenFehler(festgeschriebenerSatz(satz, abschluss));
    const std::optional<QDate> tag = satzDatum(daten.Datum);
    if (tag && stand.geschlossenerTag(*tag))
        throw FestgeschriebenFehler(festgeschriebenerTag(*tag, abschluss));
}

void Dateien::abschlussVorbereiten(std::int16_t nummer, const QDate &tag)
{
    OffeneDatei &d = datei(nummer);
    kassenbuchSatzlaengePruefen(d.name, geschrieben, d.satzlaenge);
    // The close is written only to a log whose chain is known to hold (10).
    if (stand(d) == Speicherstand::Ungeprueft)
        pruefungUebernehmen(d);
    if (stand(d) == Speicherstand::NurLesen) {
        ausstehendesAuffrischen(d);
        throw Fehler(abschlussSchreibgeschuetzt(d.name));
    }
    const struct stat st = zumSchreibenBereit(d);
    if (d.abschluesse.letzter && tag <= d.abschluesse.letzter->tag)
        throw Fehler(schonAbgeschlossen(d.abschluesse.letzter->tag));
    if (!protokollAufStand(d, st))
        throw Fehler(abschlussOhneProtokoll(d.name, dateiname(d.protokoll->pfad())));
    satzAnzahlPruefen(d, st.st_size);
}

void Dateien::tagAbschliessen(std::int16_t nummer, const QDate &tag, Geld bestand, std::optional<Geld> gezaehlt)
{
    abschlussVorbereiten(nummer, tag);
    OffeneDatei &d = datei(nummer);
    Tagesabschluss abschluss{tag, 0, bestand, gezaehlt, {}};
    if (const int fehler = d.protokoll->tagesabschlussSchreiben(abschluss, uhr_()))
        throw DateiFehler(d.name, geschrieben, protokollNichtGesichert(dateiname(d.protokoll->pfad()), fehler));
    abschluss.saetze = SatzNr(d.protokoll->stand().size() / SatzLaenge);
    d.abschluesse.hinzu(abschluss);
    Q_ASSERT(zustandStimmt(d));
}

} // namespace selvar
