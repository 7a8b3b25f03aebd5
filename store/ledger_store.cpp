// Storing into a file of the table: nothing for a record that did not
// change, the check that the file is still the one at its path, the log's
// entry before the write, and the way back when the write fails.

#include "store/file_operations.h"
#include "store/ledger_file.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <sys/stat.h>

namespace selvar {

using namespace dateivorgang;

void Dateien::datensatzSchreiben(std::int16_t nummer, std::int32_t satz, const Datensatz &daten)
{
    OffeneDatei &d = datei(nummer);
    kassenbuchSatzlaengePruefen(d.name, geschrieben, d.satzlaenge);
    const std::int64_t ab = gueltigerSatzAnfang(d.name, geschrieben, satz, SatzLaenge);
    const SatzBytes bytes = satzKodieren(daten);
    // Nothing changed: no write, no sync, and so neither a full disk nor a
    // read-only file stops a move past the record.
    if (d.zuletzt && d.zuletzt->first == satz && d.zuletzt->second == bytes && ab + SatzLaenge <= laenge(nummer))
        return;
    festschreibungPruefen(nummer, satz, daten);
    d.zuletzt.reset();
    schreibenAb(d, bytes.data(), bytes.size(), ab);
    d.zuletzt.emplace(satz, bytes);
}

void Dateien::vorratErneuern(std::int16_t nummer)
{
    OffeneDatei &d = datei(nummer);
    if (d.protokoll && stand(d) == Speicherstand::Bereit)
        d.protokoll->vorratErneuern();
}

void Dateien::bytesSchreiben(std::int16_t nummer, std::int32_t satz, const QByteArray &bytes)
{
    OffeneDatei &d = datei(nummer);
    if (bytes.size() > d.satzlaenge)
        throw DateiFehler(d.name, geschrieben, satzLaengerAlsSatzlaenge(d.satzlaenge));
    const std::int64_t ab = gueltigerSatzAnfang(d.name, geschrieben, satz, d.satzlaenge);
    d.zuletzt.reset();
    schreibenAb(d, bytes.constData(), static_cast<std::size_t>(bytes.size()), ab);
}

struct stat Dateien::identitaetPruefen(const OffeneDatei &d)
{
    struct stat offen;
    if (system_.status(d.fd, &offen) != 0)
        throw DateiFehler(d.name, geschrieben, systemGrund(errno));
    struct stat amPfad;
    const bool gefunden = system_.pfadStatus(d.pfad, &amPfad) == 0;
    if (!gefunden && errno != ENOENT && errno != ENOTDIR)
        throw DateiFehler(d.name, geschrieben, systemGrund(errno));
    if (!gefunden || offen.st_nlink == 0 || amPfad.st_dev != offen.st_dev || amPfad.st_ino != offen.st_ino)
        throw DateiFehler(d.name, geschrieben, geloeschtOderErsetzt());
    return offen;
}

int Dateien::zuruecknehmen(const OffeneDatei &d, const Vorzustand &v)
{
    if (const int fehler = ganzSchreiben(system_, d.fd, v.bytes.constData(), std::size_t(v.bytes.size()), v.ab))
        return fehler;
    struct stat st;
    if (system_.status(d.fd, &st) != 0)
        return errno;
    // Only what that store added is cut off again: never more, and the file
    // is never made longer.
    const bool angehaengt = st.st_size > v.laenge && st.st_size <= std::max(v.laenge, v.ab + SatzLaenge);
    if (angehaengt && system_.kuerzen(d.fd, v.laenge) != 0)
        return errno;
    return sichern(system_, d.fd);
}

void Dateien::satzAnzahlPruefen(OffeneDatei &d, std::int64_t laenge)
{
    // A remainder of less than a record (the blank byte of a new ledger, a
    // record cut off) is no record.
    const std::int64_t imFile = laenge / SatzLaenge;
    const std::int64_t bisher = d.bekannteLaenge / SatzLaenge;
    if (imFile == bisher) {
        d.bekannteLaenge = laenge;
        return;
    }
    // Known from now on, once the editor can number its records after them.
    if (imFile <= std::numeric_limits<SatzNr>::max())
        d.bekannteLaenge = laenge;
    d.zuletzt.reset();
    throw SatzAnzahlGeaendertFehler(d.name, imFile, bisher);
}

int Dateien::rueckstandAufholen(OffeneDatei &d)
{
    // The ledger first: the log keeps the store's entry until the old bytes
    // are on the device, so that a crash in between completes the store (3).
    if (const int fehler = zuruecknehmen(d, *d.ueberlagerung))
        return fehler;
    if (d.eintragZurueckzunehmen) {
        if (const int fehler = d.protokoll->letztenZuruecknehmen())
            return fehler;
        d.eintragZurueckzunehmen = false;
    }
    d.ueberlagerung.reset();
    stempelNehmen(d);
    return 0;
}

struct stat Dateien::zumSchreibenBereit(OffeneDatei &d)
{
    Q_ASSERT(stand(d) == Speicherstand::Bereit || stand(d) == Speicherstand::Rueckstand);
    struct stat st = identitaetPruefen(d);
    // A store that failed and could not be taken back: first its way back,
    // which writes the file.
    if (stand(d) == Speicherstand::Rueckstand) {
        if (const int fehler = rueckstandAufholen(d))
            throw DateiFehler(d.name, geschrieben, fehlgeschlageneNichtZuruecknehmbar(fehler));
        st = dateiStatus(d, geschrieben);
    }
    Q_ASSERT(stand(d) == Speicherstand::Bereit && zustandStimmt(d));
    return st;
}

void Dateien::schreibenAb(OffeneDatei &d, const char *quelle, std::size_t laenge, std::int64_t ab)
{
    // Nothing lands on a log before its chain is known to hold (10).
    if (stand(d) == Speicherstand::Ungeprueft)
        pruefungUebernehmen(d);
    if (stand(d) == Speicherstand::NurLesen) {
        ausstehendesAuffrischen(d);
        const QString journal = d.journal ? dateiname(d.journal->pfad()) : QString();
        const QString protokoll = d.protokoll ? dateiname(d.protokoll->pfad()) : QString();
        throw DateiFehler(d.name, geschrieben, schreibgeschuetzt(d.schutz, journal, protokoll, d.ausstehend));
    }
    const struct stat st = zumSchreibenBereit(d);
    if (d.protokoll) {
        // What another program changed goes into the log when it is found,
        // also where the count then refuses the store (5). The log is made
        // ready for it only then: a store without a change outside does
        // that after the count check, and only for its own entry.
        if (d.protokoll->begonnen() && stempelVon(st) != d.eigenerStempel && protokollBereit(d, st))
            ausserhalbNachholen(d, st, geschrieben);
        satzAnzahlPruefen(d, st.st_size);
    }
    Q_ASSERT(!d.protokoll || st.st_size / SatzLaenge == d.bekannteLaenge / SatzLaenge); // (5)
    Vorzustand vorher{ab, st.st_size, {}, QByteArray(quelle, qsizetype(laenge))};
    if (ab < st.st_size) {
        vorher.bytes.resize(qsizetype(std::min<std::int64_t>(std::int64_t(laenge), st.st_size - ab)));
        std::size_t n = 0;
        if (const int fehler = ganzLesen(system_, d.fd, vorher.bytes.data(), std::size_t(vorher.bytes.size()), ab, n))
            throw DateiFehler(d.name, geschrieben, systemGrund(fehler));
        vorher.bytes.truncate(qsizetype(n));
    }
    const bool protokolliert = d.protokoll && protokollFesthalten(d, vorher, st);

    QString vorgang = geschrieben;
    int fehler = ganzSchreiben(system_, d.fd, quelle, laenge, ab);
    if (fehler == 0) {
        vorgang = gesichert;
        fehler = sichern(system_, d.fd);
    }
    if (fehler == 0) {
        d.bekannteLaenge = std::max<std::int64_t>(st.st_size, ab + std::int64_t(laenge));
        Q_ASSERT(!protokolliert || d.protokoll->stand().size() == d.bekannteLaenge); // (2)
        if (d.protokoll)
            stempelNehmen(d);
        Q_ASSERT(zustandStimmt(d));
        return;
    }

    // Back to the bytes and the length before, and the entry off the log;
    // until that has reached the device reads show the state before, and
    // the next store and the close take it back first.
    d.ueberlagerung = vorher;
    d.eintragZurueckzunehmen = protokolliert;
    rueckstandAufholen(d);
    Q_ASSERT(zustandStimmt(d));
    throw DateiFehler(d.name, vorgang, systemGrund(fehler));
}

} // namespace selvar
