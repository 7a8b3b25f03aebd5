#include "bench/sample_change_log.h"

#include "bench/sample_ledger.h"
#include "store/change_log.h"
#include "store/change_log_file.h"

#include <QDateTime>

namespace selvar {

namespace {

constexpr std::int64_t Minute = 60 * 1000;

class Protokollschreiber {
public:
    explicit Protokollschreiber(std::int64_t beginnMs) : zeitMs_(beginnMs) {}

    void schreiben(Eintrag e)
    {
        e.nr = nr_++;
        e.zeitMs = zeitMs_;
        QByteArray summe;
        protokoll_ += eintragKodieren(e, summe_, summe);
        summe_ = summe;
        if (e.folgen == 0)
            zeitMs_ += Minute;
    }

    // The log as a program leaves it that closed the ledger of these bytes:
    // the mark with the checkpoint written into the zeros kept ahead, which
    // the window renewed while it waited for the user. It records no file
    // identity, as a log of an earlier version's first write: the runs put
    // a fresh copy of the ledger beside it.
    QByteArray geschlossen(const QByteArray &stand) const
    {
        const Schlussstand schluss{
            schlussmarkeStelle(protokoll_.size()), summe_, nr_, stand.size(), standSumme(stand), std::nullopt, {}};
        const QByteArray bis = protokoll_ + QByteArray(qsizetype(schluss.stelle) - protokoll_.size(), '\0');
        return bis + schlussmarke(schluss) + QByteArray(ProtokollVorrat - (schluss.ende() - protokoll_.size()), '\0');
    }

private:
    QByteArray protokoll_ = protokollKopf();
    QByteArray summe_ = kopfSumme();
    std::int64_t nr_ = 1;
    std::int64_t zeitMs_;
};

} // namespace

KassenbuchMitProtokoll kassenbuchMitProtokoll(int saetze, int aenderungen)
{
    // The records' later versions are drawn with them, so that every change
    // gives a record new bytes.
    const QList<Datensatz> gezogen = beispielSaetze(saetze + aenderungen);
    QByteArray kassenbuch;
    for (int i = 0; i < saetze; ++i)
        kassenbuch.append(satzKodieren(gezogen.at(i)).data(), SatzLaenge);

    // The history ends a minute ago, so that no change lies in the future.
    Protokollschreiber schreiber(QDateTime::currentMSecsSinceEpoch() - std::int64_t(aenderungen + 2) * Minute);
    for (const Eintrag &e : ausgangsstand(kassenbuch))
        schreiber.schreiben(e);
    for (int i = 0; i < aenderungen; ++i) {
        const std::int32_t satz = i % saetze + 1;
        Eintrag e;
        e.satz = satz;
        e.art = Aenderungsart::Geaendert;
        e.laengeNachher = kassenbuch.size();
        e.alt = kassenbuch.mid(e.ab(), SatzLaenge);
        e.neu = QByteArray(satzKodieren(gezogen.at(saetze + i)).data(), SatzLaenge);
        kassenbuch.replace(e.ab(), SatzLaenge, e.neu);
        schreiber.schreiben(e);
    }

    KassenbuchMitProtokoll beispiel{kassenbuch, schreiber.geschlossen(kassenbuch)};
    const Protokollinhalt gelesen = protokollLesen(beispiel.protokoll);
    if (gelesen.ende != Protokollinhalt::Ende::Ganz || !gelesen.abgeschlossen || gelesen.stand != beispiel.kassenbuch)
        qFatal("the sample change log does not lead to its ledger");
    return beispiel;
}

} // namespace selvar
