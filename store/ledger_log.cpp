// The ledger's change log in the file table: what the open finds in it (a
// torn write cut off, an interrupted store completed, changes made outside
// logged, a broken log), what a read-only ledger shows of it, and the
// entry that goes ahead of each store.

#include "store/change_log_verdict.h"
#include "store/file_operations.h"
#include "store/ledger_file.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace selvar {

using namespace dateivorgang;

namespace {

using Befund = Protokollbefund::Art;

} // namespace

QByteArray Dateien::ganzeDatei(const OffeneDatei &d, const QString &vorgang) const
{
    QByteArray bytes(qsizetype(dateiLaenge(d, vorgang)), Qt::Uninitialized);
    std::size_t n = 0;
    if (const int fehler = ganzLesen(system_, d.fd, bytes.data(), std::size_t(bytes.size()), 0, n))
        throw DateiFehler(d.name, vorgang, systemGrund(fehler));
    bytes.truncate(qsizetype(n));
    return bytes;
}

void Dateien::protokollBeimOeffnen(OffeneDatei &d)
{
    using Art = Protokoll::Fund::Art;
    Protokoll &protokoll = *d.protokoll;
    const QString protokollName = dateiname(protokoll.pfad());
    Protokoll::Fund fund = protokoll.zumBearbeitenFinden();
    switch (fund.art) {
    case Art::Keins: return;
    case Art::Fremd:
        // Left as it is; the stores go ahead without a log.
        hinweise_.append(ohneProtokollHinweis(d.name, protokollName, fremdeDateiAmProtokoll()));
        d.ungeschuetztGemeldet = true;
        return;
    case Art::Unlesbar:
        // It may hold a store to complete: the ledger is not edited over it.
        throw DateiFehler(d.name, geoeffnet, protokollUnlesbar(protokollName, fund.lesefehler));
    case Art::Eigen: break;
    }
    // Its history could not go on, nor an interrupted store be completed
    // for good: the ledger is only read.
    if (!fund.schreibbar) {
        d.schutz = Schreibschutz::OhneSchreibrecht;
        return;
    }
    const auto nichtGesichert = [&](int fehler) {
        return DateiFehler(d.name, geoeffnet, protokollNichtGesichert(protokollName, fehler));
    };
    // A ledger too long to be edited is refused when its records are
    // counted; its log stays as it is.
    if (protokollBegonnen(fund.inhalt) && dateiLaenge(d, geoeffnet) > GroessteKassenbuchLaenge) {
        protokoll.loslassen();
        return;
    }
    QByteArray datei;
    const Protokollbefund befund = protokollBefund(std::move(fund.inhalt), [&] {
        datei = ganzeDatei(d, geoeffnet);
        return std::optional<QByteArray>(datei);
    });
    switch (befund.art) {
    case Befund::Leer:
        // Cut off in its first write: it begins anew at the next store.
        if (fund.laenge > 0)
            if (const int fehler = protokoll.aufGueltigeLaengeKuerzen())
                throw nichtGesichert(fehler);
        return;
    case Befund::Gebrochen:
        protokoll.loslassen();
        d.schutz = Schreibschutz::ProtokollGebrochen;
        hinweise_.append(protokollGebrochenHinweis(d.name, protokollName, befund.inhalt.fehlerNr));
        return;
    case Befund::Gleich:
    case Befund::Vollenden:
    case Befund::Ausserhalb:
    case Befund::OhneKassenbuch: break;
    }
    if (befund.abgerissen)
        if (const int fehler = protokoll.aufGueltigeLaengeKuerzen())
            throw nichtGesichert(fehler);
    if (befund.art == Befund::Vollenden) {
        // Its entry reached the device before the ledger was written: the
        // new bytes complete it (4).
        const Vorzustand &v = *befund.vollenden;
        int fehler = ganzSchreiben(system_, d.fd, v.neu.constData(), std::size_t(v.neu.size()), off_t(v.ab));
        if (fehler == 0)
            fehler = sichern(system_, d.fd);
        if (fehler != 0)
            throw DateiFehler(d.name, geoeffnet, unterbrocheneNichtVollendbar(fehler));
        hinweise_.append(abgeschlossenHinweis(d.name, v.ab / SatzLaenge + 1));
        return;
    }
    // Changed by another program (a backup put in its place, records added
    // or cut off): the changes are logged, the ledger stays as it is.
    if (befund.art == Befund::Ausserhalb)
        ausserhalbFesthalten(d, datei, geoeffnet);
}

void Dateien::ausserhalbFesthalten(OffeneDatei &d, const QByteArray &datei, const QString &vorgang)
{
    Protokoll &protokoll = *d.protokoll;
    const std::vector<Eintrag> eintraege = unterschiede(protokoll.stand(), datei);
    if (const int fehler = protokoll.schreiben(eintraege, uhr_()))
        throw DateiFehler(d.name, vorgang, protokollNichtGesichert(dateiname(protokoll.pfad()), fehler));
    hinweise_.append(ausserhalbHinweis(d.name, dateiname(protokoll.pfad()), eintraege));
}

bool Dateien::protokollFesthalten(OffeneDatei &d, const Vorzustand &vorher, const struct stat &st)
{
    Protokoll &protokoll = *d.protokoll;
    const QString protokollName = dateiname(protokoll.pfad());
    if (const int fehler = protokoll.bereitmachen(st.st_mode & 0666)) {
        if (!protokollUnmoeglich(fehler))
            throw DateiFehler(d.name, geschrieben, protokollNichtGesichert(protokollName, fehler));
        if (!d.ungeschuetztGemeldet)
            hinweise_.append(ohneProtokollHinweis(d.name, protokollName,
                                                  fehler == EEXIST ? fremdeDateiAmProtokoll() : systemGrund(fehler)));
        d.ungeschuetztGemeldet = true;
        return false;
    }
    const std::int64_t jetzt = uhr_();
    int fehler = 0;
    if (!protokoll.begonnen()) {
        // The ledger as it stands before its first logged store, on the
        // device on its own.
        fehler = protokoll.schreiben(ausgangsstand(ganzeDatei(d, geschrieben)), jetzt);
    } else if (st.st_size != protokoll.stand().size()
               || protokoll.stand().mid(qsizetype(vorher.ab), vorher.bytes.size()) != vorher.bytes) {
        // Another program changed the file while it is open: that change
        // goes first, so that the store's entry follows on the log's state.
        ausserhalbFesthalten(d, ganzeDatei(d, geschrieben), geschrieben);
    }
    Q_ASSERT(vorher.neu.size() == SatzLaenge);
    const Eintrag eintrag{0,
                          0,
                          std::int32_t(vorher.ab / SatzLaenge + 1),
                          vorher.bytes.size() < SatzLaenge ? Aenderungsart::Angefuegt : Aenderungsart::Geaendert,
                          0,
                          std::max<std::int64_t>(st.st_size, vorher.ab + SatzLaenge),
                          vorher.bytes,
                          vorher.neu};
    if (fehler == 0)
        fehler = protokoll.speicherungSchreiben(eintrag, jetzt);
    if (fehler != 0)
        throw DateiFehler(d.name, geschrieben, protokollNichtGesichert(protokollName, fehler));
    return true;
}

void Dateien::fuerLeser(OffeneDatei &d)
{
    using Art = Journal::Fund::Art;
    ausstehendesAuffrischen(d);
    const QString journalName = dateiname(d.journal->pfad());
    const QString protokollName = dateiname(d.protokoll->pfad());
    switch (d.ausstehend) {
    case Ausstehend::Ruecknahme: hinweise_.append(journalAusstehendLeserHinweis(d.name, journalName)); return;
    case Ausstehend::Abschluss: hinweise_.append(protokollAusstehendLeserHinweis(d.name, protokollName)); return;
    case Ausstehend::Nichts: break;
    }
    struct stat st;
    const uid_t besitzer = system_.status(d.fd, &st) == 0 ? st.st_uid : ::geteuid();
    const Art art = d.journal->ansehen(besitzer).art;
    if (art == Art::Gueltig || art == Art::AlteFassung)
        hinweise_.append(journalPasstNichtLeserHinweis(d.name, journalName, art == Art::AlteFassung));
    if (d.protokollFehler)
        hinweise_.append(protokollGebrochenLeserHinweis(d.name, protokollName, *d.protokollFehler));
}

void Dateien::ausstehendesAuffrischen(const OffeneDatei &d) const
{
    if (!d.journal || stand(d) != Speicherstand::NurLesen)
        return;
    const auto stempelVon = [](const struct stat &st) {
        return DateiStempel{true, st.st_ino, st.st_size,
                            std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
    };
    Stempel neu;
    struct stat st;
    if (system_.pfadStatus(d.journal->pfad(), &st) == 0)
        neu.journal = stempelVon(st);
    if (system_.pfadStatus(d.protokoll->pfad(), &st) == 0)
        neu.protokoll = stempelVon(st);
    // Whether a store is pending depends on the ledger too.
    uid_t besitzer = ::geteuid();
    if (system_.status(d.fd, &st) == 0) {
        besitzer = st.st_uid;
        neu.kassenbuch = stempelVon(st);
    }
    if (neu == d.stempel)
        return;
    d.stempel = neu;
    d.ueberlagerung.reset();
    d.ausstehend = Ausstehend::Nichts;
    d.protokollFehler.reset();
    if (neu.journal.vorhanden) {
        const Journal::Fund fund = d.journal->ansehen(besitzer);
        if (fund.art == Journal::Fund::Art::Gueltig && passt(d, *fund.vorzustand)) {
            d.ueberlagerung = fund.vorzustand;
            d.ausstehend = Ausstehend::Ruecknahme;
            return;
        }
    }
    if (!neu.protokoll.vorhanden || neu.kassenbuch.groesse > GroessteKassenbuchLaenge)
        return;
    Protokoll::Fund fund = d.protokoll->ansehen(besitzer);
    if (fund.art != Protokoll::Fund::Art::Eigen)
        return;
    QByteArray datei;
    const Protokollbefund befund = protokollBefund(std::move(fund.inhalt), [&] {
        datei = ganzeDatei(d, gelesen);
        return std::optional<QByteArray>(datei);
    });
    if (befund.art == Befund::Gebrochen)
        d.protokollFehler = befund.inhalt.fehlerNr;
    // The file as the roll-forward leaves it: the log's state, of which it
    // holds all but the record.
    if (befund.art == Befund::Vollenden) {
        d.ueberlagerung = Vorzustand{befund.vollenden->ab, befund.inhalt.stand.size(), befund.vollenden->neu,
                                     befund.vollenden->neu};
        d.ausstehend = Ausstehend::Abschluss;
    }
}

} // namespace selvar
