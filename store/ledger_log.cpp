// The ledger's change log in the file table: what the open finds in it (a
// torn write cut off, an interrupted store completed, changes made outside
// logged, a broken log), what a read-only ledger shows of it, and the
// entry that goes ahead of each store.

#include "ledger/record_date.h"
#include "ledger/windows1252.h"
#include "store/change_log_owner.h"
#include "store/change_log_verdict.h"
#include "store/file_operations.h"
#include "store/ledger_file.h"

#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace selvar {

using namespace dateivorgang;

namespace {

using Befund = Protokollbefund::Art;

std::optional<QDate> datumDer(const QByteArray &bytes)
{
    return satzDatum(ausWindows1252(QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), DatumBreite))));
}

// The records of changes made outside that a close had fixed, or that now
// stand on a closed day.
std::vector<std::int64_t> festgeschriebeneSaetze(const Abschlussstand &abschluesse,
                                                 const std::vector<Eintrag> &eintraege)
{
    std::vector<std::int64_t> saetze;
    if (!abschluesse.letzter)
        return saetze;
    for (const Eintrag &e : eintraege) {
        const std::optional<QDate> neu = datumDer(e.neu);
        const bool warFest = e.alt.size() == SatzLaenge && abschluesse.festgeschrieben(SatzNr(e.satz), datumDer(e.alt));
        if (warFest || (e.neu.size() == SatzLaenge && neu && abschluesse.geschlossenerTag(*neu)))
            saetze.push_back(e.satz);
    }
    return saetze;
}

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
    const auto nichtGesichert = [&](int fehler) {
        return DateiFehler(d.name, geoeffnet, protokollNichtGesichert(protokollName, fehler));
    };
    const struct stat identitaet = dateiStatus(d, geoeffnet);
    protokoll.dateiKennungSetzen(std::uint64_t(identitaet.st_ino));
    Protokoll::Fund fund;
    if (nachDemOeffnenPruefen_) {
        if (schnellOeffnen(d, fund, identitaet))
            return;
    } else {
        fund = protokoll.zumBearbeitenFinden();
    }
    if (!protokollZuordnen(d, fund, identitaet))
        return;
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
    // A ledger too long to be edited is refused when its records are
    // counted; its log stays as it is.
    const struct stat st = dateiStatus(d, geoeffnet);
    if (protokollBegonnen(fund.inhalt) && st.st_size > GroessteKassenbuchLaenge) {
        protokoll.loslassen();
        return;
    }
    // Taken before the read: a change after it shows at the next look.
    d.eigenerStempel = stempelVon(st);
    QByteArray datei;
    const Protokollbefund befund = protokollBefund(std::move(fund.inhalt), [&] {
        datei = ganzeDatei(d, geoeffnet);
        return std::optional<QByteArray>(datei);
    });
    d.abschluesse = befund.inhalt.abschluesse;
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
        stempelNehmen(d);
        hinweise_.append(abgeschlossenHinweis(d.name, v.ab / SatzLaenge + 1));
    }
    // Changed by another program (a backup put in its place, records added
    // or cut off): the changes are logged, the ledger stays as it is.
    if (befund.art == Befund::Ausserhalb)
        ausserhalbFesthalten(d, datei, geoeffnet);
    // Another file in the ledger's place (a copy moved there): the log
    // records which file it follows from now on.
    if (protokoll.kennung())
        if (const int fehler = protokoll.kennungFesthalten())
            throw nichtGesichert(fehler);
}

bool Dateien::protokollZuordnen(OffeneDatei &d, Protokoll::Fund &fund, const struct stat &st)
{
    Protokoll &protokoll = *d.protokoll;
    const QString ordner = QFileInfo(protokoll.pfad()).path();
    if (fund.art == Protokoll::Fund::Art::Keins) {
        // A ledger renamed in its folder left its log under its old name.
        const QString alt = verlassenesProtokoll(system_, ordner, st.st_ino, ::geteuid());
        if (alt.isEmpty())
            return true;
        if (const int fehler = protokollUmbenennen(system_, alt, protokoll.pfad()))
            throw DateiFehler(d.name, geoeffnet,
                              protokollNichtUmbenannt(dateiname(alt), dateiname(protokoll.pfad()), fehler));
        hinweise_.append(protokollNachgezogenHinweis(d.name, dateiname(alt), dateiname(protokoll.pfad())));
        fund = protokoll.zumBearbeitenFinden();
        return true;
    }
    // A log that follows another file still in the folder: the ledger was
    // renamed, and this is a new file. One that follows a file no longer
    // there: this file took its place (a copy moved there), a change made
    // outside.
    if (fund.art != Protokoll::Fund::Art::Eigen)
        return true;
    const QString andere = andereDateiDesProtokolls(system_, ordner, fund.inhalt.kennung, st);
    if (andere.isEmpty())
        return true;
    protokoll.loslassen();
    const QString protokollName = dateiname(protokoll.pfad());
    const QString ziel = protokollPfad(andere);
    const int fehler = protokollUmbenennen(system_, protokoll.pfad(), ziel);
    if (fehler == EEXIST) {
        d.schutz = Schreibschutz::OhneSchreibrecht;
        hinweise_.append(protokollEinesAnderenBleibtHinweis(d.name, protokollName, dateiname(andere)));
        return false;
    }
    if (fehler != 0)
        throw DateiFehler(d.name, geoeffnet, protokollNichtUmbenannt(protokollName, dateiname(ziel), fehler));
    hinweise_.append(protokollEinesAnderenHinweis(d.name, protokollName, dateiname(andere), dateiname(ziel)));
    return false;
}

bool Dateien::ausserhalbNachholen(OffeneDatei &d, const struct stat &st, const QString &vorgang)
{
    // Where the stamp did not change, nothing is read.
    Protokoll &protokoll = *d.protokoll;
    if (!protokoll.begonnen() || stempelVon(st) == d.eigenerStempel)
        return true;
    if (st.st_size > GroessteKassenbuchLaenge)
        return false; // refused when its records are counted, and not logged
    const QByteArray datei = ganzeDatei(d, vorgang);
    if (datei != protokoll.stand())
        ausserhalbFesthalten(d, datei, vorgang);
    // The stamp of before the read: a change during it shows next time.
    d.eigenerStempel = stempelVon(st);
    return true;
}

bool Dateien::ausserhalbVorDemAbschluss(OffeneDatei &d)
{
    try {
        return ausserhalbNachholen(d, dateiStatus(d, geschlossen), geschlossen);
    } catch (const DateiFehler &) {
        // Without the mark: the next open finds the difference.
        return false;
    }
}

void Dateien::ausserhalbFesthalten(OffeneDatei &d, const QByteArray &datei, const QString &vorgang)
{
    Protokoll &protokoll = *d.protokoll;
    const std::vector<Eintrag> eintraege = unterschiede(protokoll.stand(), datei);
    const std::vector<std::int64_t> festgeschrieben = festgeschriebeneSaetze(d.abschluesse, eintraege);
    if (const int fehler = protokoll.schreiben(eintraege, uhr_()))
        throw DateiFehler(d.name, vorgang, protokollNichtGesichert(dateiname(protokoll.pfad()), fehler));
    hinweise_.append(ausserhalbHinweis(d.name, dateiname(protokoll.pfad()), eintraege));
    if (!festgeschrieben.empty())
        hinweise_.append(festgeschriebenAusserhalbHinweis(d.name, festgeschrieben, d.abschluesse.letzter->tag));
}

bool Dateien::protokollBereit(OffeneDatei &d, const struct stat &st)
{
    Protokoll &protokoll = *d.protokoll;
    const QString protokollName = dateiname(protokoll.pfad());
    const int fehler = protokoll.bereitmachen(st.st_mode & 0666);
    if (fehler == 0)
        return true;
    if (!protokollUnmoeglich(fehler))
        throw DateiFehler(d.name, geschrieben, protokollNichtGesichert(protokollName, fehler));
    if (!d.ungeschuetztGemeldet)
        hinweise_.append(ohneProtokollHinweis(d.name, protokollName,
                                              fehler == EEXIST ? fremdeDateiAmProtokoll() : systemGrund(fehler)));
    d.ungeschuetztGemeldet = true;
    return false;
}

bool Dateien::protokollFesthalten(OffeneDatei &d, const Vorzustand &vorher, const struct stat &st)
{
    if (!protokollBereit(d, st))
        return false;
    Protokoll &protokoll = *d.protokoll;
    const QString protokollName = dateiname(protokoll.pfad());
    const std::int64_t jetzt = uhr_();
    int fehler = 0;
    if (!protokoll.begonnen()) {
        // The ledger as it stands before its first logged store, on the
        // device on its own.
        fehler = protokoll.schreiben(ausgangsstand(ganzeDatei(d, geschrieben)), jetzt);
    } else if (const int kennungFehler = protokoll.kennungFesthalten()) {
        // A log of an earlier version records the file it follows first.
        fehler = kennungFehler;
    } else if (st.st_size != protokoll.stand().size()
               || protokoll.stand().mid(qsizetype(vorher.ab), vorher.bytes.size()) != vorher.bytes) {
        // A change of another program that no stamp showed (or that came
        // after the look): it goes first, so that the store's entry follows
        // on the log's state and the chain holds.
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
    d.abschluesse = {};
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
    // A log that follows another file still in the folder is not this
    // ledger's (it was renamed, and this file is a new one).
    struct stat kassenbuch;
    if (fund.inhalt.kennung && system_.status(d.fd, &kassenbuch) == 0
        && !andereDateiDesProtokolls(system_, QFileInfo(d.protokoll->pfad()).path(), fund.inhalt.kennung, kassenbuch)
                .isEmpty())
        return;
    d.abschluesse = fund.inhalt.abschluesse;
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
