// The quick open in the file table: the log's state taken from its closing
// mark, the check of its whole chain on other threads afterwards, and the
// result taken when it arrives or when a write waits for it.

#include "store/file_operations.h"
#include "store/ledger_file.h"

#include <QObject>

#include <system_error>

namespace selvar {

using namespace dateivorgang;

void Dateien::nachDemOeffnenPruefen(std::function<void()> geprueft)
{
    nachDemOeffnenPruefen_ = true;
    geprueft_ = std::move(geprueft);
    // The quick open hashes the ledger: without a log nothing is hashed,
    // and the setting up would make the start with a log the longer.
    if (!summenVorbereitung_.joinable()) {
        try {
            summenVorbereitung_ = std::thread(summenVorbereiten);
        } catch (const std::system_error &) {
            // then the first hash sets it up
        }
    }
}

bool Dateien::schnellOeffnen(OffeneDatei &d, Protokoll::Fund &fund, const struct stat &st)
{
    Protokoll &protokoll = *d.protokoll;
    // A ledger too long to be edited, or one that cannot be read, takes the
    // open's usual way, which says so.
    std::optional<QByteArray> datei;
    if (st.st_size <= GroessteKassenbuchLaenge) {
        try {
            datei = ganzeDatei(d, geoeffnet);
        } catch (const DateiFehler &) {
        }
    }
    fund = datei ? protokoll.schnellFinden(*datei) : protokoll.zumBearbeitenFinden();
    if (!fund.ungeprueft)
        return false;
    // The stamp of before the read: a change during it shows next time.
    d.eigenerStempel = stempelVon(st);
    d.abschluesse = fund.inhalt.abschluesse;
    d.pruefung = std::make_unique<Kettenpruefung>(system_, protokoll.deskriptor(), protokoll.dateiLaenge());
    d.pruefungNr = ++pruefungen_;
    return true;
}

void Dateien::pruefungStarten(std::int16_t nummer)
{
    OffeneDatei &d = datei(nummer);
    if (stand(d) != Speicherstand::Ungeprueft || d.pruefung->gestartet())
        return;
    // Its result is queued to the table's thread; one that arrives for a
    // ledger closed meanwhile, or opened anew, finds no check of its number.
    QObject *empfaenger = empfaenger_.get();
    const std::uint64_t nr = d.pruefungNr;
    const bool laeuft = d.pruefung->starten([this, empfaenger, nummer, nr] {
        QMetaObject::invokeMethod(
            empfaenger, [this, nummer, nr] { pruefungEingetroffen(nummer, nr); }, Qt::QueuedConnection);
    });
    if (!laeuft)
        pruefungUebernehmen(d);
}

bool Dateien::pruefungAusstehend(std::int16_t nummer) const
{
    return stand(datei(nummer)) == Speicherstand::Ungeprueft;
}

void Dateien::pruefungEingetroffen(std::int16_t nummer, std::uint64_t pruefungNr)
{
    const auto it = offen_.find(nummer);
    if (it != offen_.end() && it->second.pruefung && it->second.pruefungNr == pruefungNr)
        pruefungUebernehmen(it->second);
}

void Dateien::pruefungUebernehmen(OffeneDatei &d)
{
    Q_ASSERT(stand(d) == Speicherstand::Ungeprueft && zustandStimmt(d));
    const Kettenpruefung::Ergebnis ergebnis = d.pruefung->ergebnis();
    d.pruefung.reset();
    Protokoll &protokoll = *d.protokoll;
    // The whole chain, read as an open reads it, must end where the
    // checkpoint said, on the ledger's bytes as the open read them.
    if (ergebnis.lesefehler != 0 || !protokoll.stimmtMit(ergebnis.inhalt)) {
        const QString protokollName = dateiname(protokoll.pfad());
        const Protokollinhalt &p = ergebnis.inhalt;
        const std::int64_t fehlerNr = p.ende == Protokollinhalt::Ende::Gebrochen ? p.fehlerNr : p.naechsteNr;
        hinweise_.append(ergebnis.lesefehler != 0
                             ? protokollUngeprueftHinweis(d.name, protokollName, ergebnis.lesefehler)
                             : protokollGebrochenHinweis(d.name, protokollName, fehlerNr));
        protokoll.loslassen();
        d.schutz = Schreibschutz::ProtokollGebrochen;
        // Held by a read-only descriptor from now on (1); where the file at
        // the path is no longer this one, the old descriptor stays, and
        // nothing is written through it either.
        try {
            nurLesendNeuOeffnen(d);
        } catch (const DateiFehler &) {
        }
    }
    Q_ASSERT(stand(d) != Speicherstand::Ungeprueft && zustandStimmt(d));
    if (geprueft_)
        geprueft_();
}

} // namespace selvar
