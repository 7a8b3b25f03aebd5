#include "export/history_csv.h"

#include "export/csv_bytes.h"
#include "export/csv_export.h"

#include <algorithm>
#include <array>
#include <optional>

namespace selvar {

namespace {

// What the history hands its output on in: large pieces, each written in one go.
constexpr qsizetype AusgabeStueck = qsizetype(1) << 19;

// The kinds' texts as their field, in UTF-8.
const QByteArray &artFeld(Aenderungsart art)
{
    constexpr std::size_t Arten = std::size_t(Aenderungsart::Abschluss) + 1;
    static const std::array<QByteArray, Arten> felder = [] {
        std::array<QByteArray, Arten> f;
        for (std::size_t a = 0; a < Arten; ++a)
            f[a] = csvFeld(aenderungsartText(Aenderungsart(a))).toUtf8();
        return f;
    }();
    return felder[std::size_t(art)];
}

// The fields of a record's bytes in the line.
struct Satzfelder {
    QByteArrayView datum;
    std::optional<Geld> betrag;
    QByteArrayView beschreibung;
};

// A whole record, or the part of one that the last record of a ledger
// whose length is no multiple of 1018 holds: the part reads as if zero
// bytes followed it, so that the date and the description stand as far as
// the part reaches (a NUL reads as a blank, and blanks at the end go); its
// amount stands only when all eight of its bytes are there.
Satzfelder satzfelder(QByteArrayView bytes)
{
    std::optional<Geld> betrag;
    if (bytes.size() >= BeschreibungAb) {
        SatzBytes roh;
        std::copy_n(bytes.data(), BeschreibungAb, roh.begin());
        betrag = satzBetrag(roh);
    }
    return {bytes.first(std::min<qsizetype>(bytes.size(), DatumBreite)), betrag,
            bytes.sliced(std::min<qsizetype>(bytes.size(), BeschreibungAb))};
}

void betragsfeldAnhaengen(QByteArray &zeile, const std::optional<Geld> &betrag)
{
    zeile += ';';
    if (betrag)
        csvBetragAnhaengen(zeile, *betrag);
}

// A day's close: the day, the balance at its end and the amount counted.
void abschlussfelderAnhaengen(QByteArray &zeile, const Eintragsansicht &eintrag)
{
    const std::optional<Tagesabschluss> a = abschlussDekodieren(eintrag.neu);
    Q_ASSERT(a); // the reader keeps no other
    zeile += ';' + artFeld(eintrag.art) + ';' + ';' + HeuteText(a->tag).toUtf8();
    betragsfeldAnhaengen(zeile, a->bestand);
    betragsfeldAnhaengen(zeile, a->gezaehlt);
    zeile += ";;";
}

} // namespace

void verlaufZeileAnhaengen(QByteArray &zeile, const Eintragsansicht &eintrag, Verlaufszeit &zeit)
{
    zahlAnhaengen(zeile, std::uint64_t(eintrag.nr));
    zeile += ';';
    zeit.anhaengen(zeile, eintrag.zeitMs);
    zeile += ';';
    if (eintrag.art == Aenderungsart::Abschluss) {
        abschlussfelderAnhaengen(zeile, eintrag);
        return;
    }
    zahlAnhaengen(zeile, std::uint64_t(eintrag.satz));
    zeile += ';';
    zeile += artFeld(eintrag.art);
    zeile += ';';
    const Satzfelder alt = satzfelder(eintrag.alt);
    const Satzfelder neu = satzfelder(eintrag.neu);
    csvTextfeldAnhaengen(zeile, alt.datum);
    zeile += ';';
    csvTextfeldAnhaengen(zeile, neu.datum);
    betragsfeldAnhaengen(zeile, alt.betrag);
    betragsfeldAnhaengen(zeile, neu.betrag);
    zeile += ';';
    csvTextfeldAnhaengen(zeile, alt.beschreibung);
    zeile += ';';
    csvTextfeldAnhaengen(zeile, neu.beschreibung);
}

QString verlaufZeile(const Eintrag &eintrag, const QTimeZone &zone)
{
    QByteArray zeile;
    Verlaufszeit zeit(zone);
    verlaufZeileAnhaengen(zeile, eintrag.ansicht(), zeit);
    return QString::fromUtf8(zeile);
}

void verlaufSchreiben(DateiSystem &system, const QString &ordner, const QString &kassenbuch, const QTimeZone &zone,
                      const Ausgabe &ausgabe, const Hinweise &hinweise)
{
    const Protokolldatei protokoll(system, ordner, kassenbuch);
    if (!protokoll.hinweis().isEmpty() && hinweise)
        hinweise(protokoll.hinweis());
    QByteArray stueck = VerlaufKopf.toUtf8() + CsvZeilenende;
    const auto weitergeben = [&] {
        ausgabe(stueck);
        stueck.truncate(0);
    };
    Verlaufszeit zeit(zone);
    Protokollinhalt inhalt;
    try {
        inhalt = protokoll.lesen([&](const Eintragsansicht &eintrag) {
            verlaufZeileAnhaengen(stueck, eintrag, zeit);
            stueck += CsvZeilenende;
            if (stueck.size() >= AusgabeStueck)
                weitergeben();
        });
    } catch (const DateiFehler &) {
        weitergeben(); // the lines of the entries read before the read that failed
        throw;
    }
    weitergeben();
    if (inhalt.ende == Protokollinhalt::Ende::Gebrochen)
        throw Fehler(protokoll.bruchMeldung(inhalt.fehlerNr)
                     + (inhalt.fehlerNr > 0 ? QStringLiteral(" Ausgegeben sind nur die Einträge davor.") : QString()));
    if (inhalt.ende == Protokollinhalt::Ende::Abgerissen && hinweise)
        hinweise(abgerissenHinweis(protokoll.name()));
}

QString abgerissenHinweis(const QString &protokoll)
{
    return QStringLiteral("Das Änderungsprotokoll „%1“ endet mit einem Schreibvorgang, der nicht fertig wurde (etwa "
                          "bei einem Absturz); er hat das Kassenbuch nicht verändert und ist nicht aufgeführt.")
        .arg(protokoll);
}

} // namespace selvar
