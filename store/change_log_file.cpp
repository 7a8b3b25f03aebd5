#include "store/change_log_file.h"

#include "store/change_log_source.h"
#include "store/change_log_verdict.h"
#include "store/own_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace selvar {

namespace {

// Far more than the entries of the largest ledger and a long history: a
// larger file is no log of this program's.
constexpr off_t GroessteLaenge = off_t(1) << 30;

using Art = Protokoll::Fund::Art;

} // namespace

bool protokollUnmoeglich(int errnoWert)
{
    switch (errnoWert) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENAMETOOLONG:
    case EISDIR:
    case ELOOP:  // a symbolic link in its place, which is never followed
    case EEXIST: // a file in its place that is not the program's own log
        return true;
    default: return false;
    }
}

Protokoll::Protokoll(DateiSystem &system, QString pfad) : system_(system), pfad_(std::move(pfad)) {}

Protokoll::~Protokoll()
{
    loslassen();
}

void Protokoll::loslassen()
{
    if (fd_ >= 0)
        system_.schliessen(fd_);
    fd_ = -1;
    gehalten_.reset();
    dateiLaenge_ = 0;
    abgeschlossen_ = false;
    ende_ = {};
    stand_.clear();
    kennung_.reset();
    abschluesse_ = {};
    vorLetztem_.reset();
    ueberhang_ = false;
    verzeichnisGesichert_ = true;
}

Protokoll::Fund Protokoll::ansehen(uid_t kassenbuchBesitzer)
{
    return finden(false, kassenbuchBesitzer, nullptr);
}

Protokoll::Fund Protokoll::zumBearbeitenFinden()
{
    return finden(true, ::geteuid(), nullptr);
}

Protokoll::Fund Protokoll::schnellFinden(const QByteArray &kassenbuch)
{
    return finden(true, ::geteuid(), &kassenbuch);
}

std::optional<Schlussstand> Protokoll::schlussstandAmEnde(int fd, std::int64_t laenge)
{
    // The mark lies before the zeros kept ahead, or fewer.
    const std::int64_t ende = datenEnde(system_, fd, off_t(laenge));
    const std::int64_t von = std::max<std::int64_t>(0, ende - ProtokollVorrat - SchlussstandLaenge);
    QByteArray bytes(qsizetype(ende - von), Qt::Uninitialized);
    std::size_t n = 0;
    if (ganzLesen(system_, fd, bytes.data(), std::size_t(bytes.size()), off_t(von), n) != 0
        || n != std::size_t(bytes.size()))
        return std::nullopt;
    const auto letztes = std::find_if(bytes.crbegin(), bytes.crend(), [](char c) { return c != '\0'; });
    const qsizetype markeAb = qsizetype(bytes.crend() - letztes) - SchlussstandLaenge;
    if (markeAb < 0)
        return std::nullopt;
    std::optional<Schlussstand> stand = schlussstandLesen(QByteArrayView(bytes).sliced(markeAb, SchlussstandLaenge));
    if (!stand || stand->stelle != von + markeAb)
        return std::nullopt;
    return stand;
}

Protokoll::Fund Protokoll::finden(bool zumSchreiben, uid_t auchVon, const QByteArray *kassenbuch)
{
    EigeneDatei datei = eigeneDateiOeffnen(system_, pfad_, zumSchreiben, auchVon, GroessteLaenge);
    Fund fund;
    switch (datei.art) {
    case EigeneDatei::Art::Keins: return fund;
    case EigeneDatei::Art::Fremd: fund.art = Art::Fremd; return fund;
    case EigeneDatei::Art::Unlesbar:
        fund.art = Art::Unlesbar;
        fund.lesefehler = datei.lesefehler;
        return fund;
    case EigeneDatei::Art::Offen: break;
    }
    const auto unlesbar = [&](int fehler) {
        system_.schliessen(datei.fd);
        fund.art = Art::Unlesbar;
        fund.lesefehler = fehler;
        return fund;
    };
    char anfang[8];
    std::size_t n = 0;
    if (const int fehler = ganzLesen(system_, datei.fd, anfang, sizeof anfang, 0, n))
        return unlesbar(fehler);
    if (!protokollKennung(QByteArrayView(anfang, qsizetype(n)))) {
        system_.schliessen(datei.fd);
        fund.art = Art::Fremd;
        return fund;
    }
    if (kassenbuch && datei.schreibbar && system_.flagsSetzen(datei.fd, 0) == 0) {
        // A closed log of this ledger: its state is the checkpoint's.
        const std::optional<Schlussstand> stand = schlussstandAmEnde(datei.fd, datei.st.st_size);
        if (stand && stand->naechsteNr > 1 && stand->standLaenge == kassenbuch->size()
            && (!stand->kennung || *stand->kennung == dateiKennung_) && standSumme(*kassenbuch) == stand->standSumme) {
            loslassen();
            fd_ = datei.fd;
            gehalten_.emplace(datei.st.st_dev, datei.st.st_ino);
            dateiLaenge_ = datei.st.st_size;
            abgeschlossen_ = true;
            ende_ = Ende{stand->ende(), stand->letzteSumme, stand->naechsteNr};
            stand_ = *kassenbuch;
            kennung_ = stand->kennung;
            abschluesse_ = stand->abschluesse;
            fund.art = Art::Eigen;
            fund.laenge = dateiLaenge_;
            fund.schreibbar = true;
            fund.inhalt.abgeschlossen = true;
            fund.inhalt.gueltigeLaenge = ende_.laenge;
            fund.inhalt.naechsteNr = ende_.naechsteNr;
            fund.inhalt.letzteSumme = ende_.summe;
            fund.inhalt.kennung = kennung_;
            fund.inhalt.abschluesse = abschluesse_;
            fund.ungeprueft = stand;
            return fund;
        }
    }
    Deskriptorquelle quelle(system_, datei.fd, datei.st.st_size);
    try {
        fund.inhalt = protokollLesen(quelle);
    } catch (const Lesefehler &fehler) {
        return unlesbar(fehler.errnoWert);
    }
    fund.art = Art::Eigen;
    fund.laenge = quelle.laenge();
    fund.schreibbar = datei.schreibbar && system_.flagsSetzen(datei.fd, 0) == 0;
    if (!fund.schreibbar) {
        system_.schliessen(datei.fd);
        return fund;
    }
    loslassen();
    fd_ = datei.fd;
    gehalten_.emplace(datei.st.st_dev, datei.st.st_ino);
    dateiLaenge_ = fund.laenge;
    abgeschlossen_ = fund.inhalt.abgeschlossen;
    if (protokollBegonnen(fund.inhalt)) {
        ende_ = Ende{fund.inhalt.gueltigeLaenge, fund.inhalt.letzteSumme, fund.inhalt.naechsteNr};
        stand_ = fund.inhalt.stand;
        kennung_ = fund.inhalt.kennung;
        abschluesse_ = fund.inhalt.abschluesse;
    } else {
        verzeichnisGesichert_ = false; // made by a session whose first write failed
    }
    return fund;
}

bool Protokoll::stimmtMit(const Protokollinhalt &inhalt) const
{
    return inhalt.ende == Protokollinhalt::Ende::Ganz && inhalt.abgeschlossen == abgeschlossen_
        && inhalt.gueltigeLaenge == ende_.laenge && inhalt.naechsteNr == ende_.naechsteNr
        && inhalt.letzteSumme == ende_.summe && inhalt.kennung == kennung_ && inhalt.abschluesse == abschluesse_
        && inhalt.stand == stand_;
}

bool Protokoll::nochAmPfad()
{
    if (!gehalten_) {
        struct stat offen;
        if (system_.status(fd_, &offen) != 0)
            return false;
        gehalten_.emplace(offen.st_dev, offen.st_ino);
    }
    // The file at the path is the one held: its link count is the held
    // file's.
    struct stat amPfad;
    return system_.linkStatus(pfad_, &amPfad) == 0 && std::pair(amPfad.st_dev, amPfad.st_ino) == *gehalten_
        && amPfad.st_nlink == 1;
}

int Protokoll::bereitmachen(mode_t modus)
{
    if (fd_ >= 0 && nochAmPfad())
        return 0;
    // A log kept open that is no longer the one file at its path (a link
    // made to it, another file put in its place) is not written; a new one
    // is made only where nothing lies.
    loslassen();
    const int fd = system_.oeffnen(pfad_, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, modus);
    if (fd < 0)
        return errno;
    fd_ = fd;
    dateiLaenge_ = 0;
    verzeichnisGesichert_ = false;
    return 0;
}

int Protokoll::kuerzenAuf(std::int64_t laenge)
{
    if (system_.kuerzen(fd_, off_t(laenge)) != 0)
        return errno;
    dateiLaenge_ = laenge;
    return sichern(system_, fd_);
}

QByteArray Protokoll::kodieren(std::vector<Eintrag> &eintraege, std::int64_t zeitMs, Ende &neu,
                               LetzterSchreibvorgang &vorgang)
{
    QByteArray bytes;
    for (Eintrag &e : eintraege) {
        e.nr = neu.naechsteNr++;
        e.zeitMs = zeitMs;
        bytes += eintragKodieren(e, neu.summe, neu.summe);
        if (e.art == Aenderungsart::Abschluss) {
            abschluesse_.hinzu(*abschlussDekodieren(e.neu));
            continue; // no record changes
        }
        // The state follows the entry, as the reader applies it.
        const std::int64_t ab = e.ab();
        vorgang.wege.push_back(Rueckweg{ab, stand_.size(), e.alt, e.neu.size()});
        if (ab > stand_.size())
            stand_.resize(qsizetype(ab), '\0');
        stand_.replace(qsizetype(ab), e.alt.size(), e.neu);
    }
    return bytes;
}

int Protokoll::beenden(int fehler, Ende neu, LetzterSchreibvorgang vorgang)
{
    if (fehler == 0)
        fehler = sichern(system_, fd_);
    // Once per log made: its entry in the folder must survive a crash too.
    if (fehler == 0 && !verzeichnisGesichert_)
        fehler = system_.verzeichnisSichern(pfad_) == 0 ? 0 : errno;
    if (fehler == 0) {
        verzeichnisGesichert_ = true;
        abgeschlossen_ = false;
        dateiLaenge_ = std::max(dateiLaenge_, neu.laenge);
        ende_ = std::move(neu);
        vorLetztem_ = std::move(vorgang);
        return 0;
    }
    zuruecksetzen(vorgang.wege);
    kennung_ = vorgang.kennungVorher;
    abschluesse_ = vorgang.abschluesseVorher;
    // What did reach the file goes again, up to the end before (and the
    // closing mark there); where that fails too, before the next write.
    ueberhang_ = kuerzenAuf(ende_.laenge) != 0;
    return fehler;
}

int Protokoll::schreiben(std::vector<Eintrag> eintraege, std::int64_t zeitMs)
{
    Q_ASSERT(fd_ >= 0);
    if (begonnen() && eintraege.empty())
        return 0;
    return schreibvorgang(std::move(eintraege), zeitMs);
}

int Protokoll::kennungFesthalten()
{
    Q_ASSERT(fd_ >= 0 && begonnen());
    if (kennung_ == dateiKennung_)
        return 0;
    return schreibvorgang({}, 0);
}

int Protokoll::schreibvorgang(std::vector<Eintrag> eintraege, std::int64_t zeitMs)
{
    // At the file's end: nothing but the write may follow its header.
    if (ueberhang_ || dateiLaenge_ > ende_.laenge) {
        if (const int fehler = kuerzenAuf(ende_.laenge))
            return fehler;
        ueberhang_ = false;
    }
    LetzterSchreibvorgang vorgang{ende_, {}, kennung_, abschluesse_};
    Ende neu = ende_;
    QByteArray zuerst;
    if (!begonnen()) {
        zuerst = protokollKopf();
        neu.summe = kopfSumme();
        neu.laenge = zuerst.size();
    }
    const auto anzahl = std::int32_t(eintraege.size());
    const QByteArray eintragBytes = kodieren(eintraege, zeitMs, neu, vorgang);
    const std::int64_t kopf = schreibkopfStelle(neu.laenge);
    zuerst += QByteArray(qsizetype(kopf - neu.laenge), '\0') + schreibkopf(eintragBytes, anzahl, dateiKennung_);
    neu.laenge = kopf + SchreibkopfLaenge + eintragBytes.size();
    kennung_ = dateiKennung_;
    // The header on the device before any of its entries: a device that
    // writes the entries' sectors in any order leaves it whole or nothing.
    int fehler = ganzSchreiben(system_, fd_, zuerst.constData(), std::size_t(zuerst.size()), off_t(ende_.laenge));
    if (fehler == 0 && anzahl > 0) {
        fehler = sichern(system_, fd_);
        if (fehler == 0)
            fehler = ganzSchreiben(system_, fd_, eintragBytes.constData(), std::size_t(eintragBytes.size()),
                                   off_t(neu.laenge - eintragBytes.size()));
    }
    return beenden(fehler, std::move(neu), std::move(vorgang));
}

int Protokoll::speicherungSchreiben(Eintrag eintrag, std::int64_t zeitMs)
{
    Q_ASSERT(fd_ >= 0 && begonnen());
    if (ueberhang_) {
        if (const int fehler = kuerzenAuf(ende_.laenge))
            return fehler;
        ueberhang_ = false;
    }
    LetzterSchreibvorgang vorgang{ende_, {}, kennung_, abschluesse_};
    Ende neu = ende_;
    std::vector<Eintrag> eintraege{std::move(eintrag)};
    const QByteArray bytes = kodieren(eintraege, zeitMs, neu, vorgang);
    neu.laenge += bytes.size();
    const int fehler = ganzSchreiben(system_, fd_, bytes.constData(), std::size_t(bytes.size()), off_t(ende_.laenge));
    return beenden(fehler, std::move(neu), std::move(vorgang));
}

int Protokoll::tagesabschlussSchreiben(Tagesabschluss abschluss, std::int64_t zeitMs)
{
    Q_ASSERT(fd_ >= 0 && begonnen());
    abschluss.saetze = SatzNr(stand_.size() / SatzLaenge);
    abschluss.vorigeSumme = ende_.summe;
    const std::int64_t laenge = stand_.size();
    return speicherungSchreiben(Eintrag{0, 0, 0, Aenderungsart::Abschluss, 0, laenge, {}, abschlussKodieren(abschluss)},
                                zeitMs);
}

void Protokoll::abschliessen()
{
    if (fd_ < 0 || !begonnen() || abgeschlossen_ || ueberhang_)
        return;
    // Zeros or a hole lie between the entries and the mark; where it does not
    // reach the device, the log only counts as not closed.
    const Schlussstand stand{schlussmarkeStelle(ende_.laenge),
                             ende_.summe,
                             ende_.naechsteNr,
                             stand_.size(),
                             standSumme(stand_),
                             kennung_,
                             abschluesse_};
    const QByteArray marke = schlussmarke(stand);
    if (ganzSchreiben(system_, fd_, marke.constData(), std::size_t(marke.size()), off_t(stand.stelle)) == 0
        && sichern(system_, fd_) == 0) {
        abgeschlossen_ = true;
        ende_.laenge = stand.ende();
        vorLetztem_.reset();
        dateiLaenge_ = std::max(dateiLaenge_, ende_.laenge);
    } else {
        ueberhang_ = true;
    }
}

void Protokoll::vorratErneuern()
{
    if (fd_ < 0 || !begonnen() || ueberhang_ || dateiLaenge_ - ende_.laenge >= ProtokollVorrat / 2)
        return;
    // Synced here, so that a store's sync has no new length to write. A
    // write that fails only leaves less room: what reached the file are
    // zeros either way, after whole entries.
    static const QByteArray nullen(ProtokollVorrat, '\0');
    const std::int64_t ab = std::max(dateiLaenge_, ende_.laenge);
    const std::size_t dazu = std::size_t(ProtokollVorrat - (ab - ende_.laenge));
    if (ganzSchreiben(system_, fd_, nullen.constData(), dazu, off_t(ab)) == 0 && sichern(system_, fd_) == 0) {
        dateiLaenge_ = ab + std::int64_t(dazu);
        return;
    }
    struct stat st;
    if (system_.status(fd_, &st) == 0)
        dateiLaenge_ = std::max<std::int64_t>(ende_.laenge, st.st_size);
}

void Protokoll::zuruecksetzen(const std::vector<Rueckweg> &wege)
{
    for (auto weg = wege.rbegin(); weg != wege.rend(); ++weg) {
        stand_.replace(qsizetype(weg->ab), weg->neuAnzahl, weg->alt);
        stand_.truncate(weg->laengeVorher);
    }
}

int Protokoll::letztenZuruecknehmen()
{
    if (fd_ < 0 || !vorLetztem_)
        return 0;
    if (const int fehler = kuerzenAuf(vorLetztem_->vorher.laenge))
        return fehler;
    zuruecksetzen(vorLetztem_->wege);
    kennung_ = vorLetztem_->kennungVorher;
    abschluesse_ = vorLetztem_->abschluesseVorher;
    ende_ = std::move(vorLetztem_->vorher);
    vorLetztem_.reset();
    return 0;
}

int Protokoll::aufGueltigeLaengeKuerzen()
{
    return fd_ < 0 ? 0 : kuerzenAuf(ende_.laenge);
}

} // namespace selvar
