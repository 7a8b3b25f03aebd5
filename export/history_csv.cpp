#include "export/history_csv.h"

#include "export/csv_export.h"
#include "ledger/windows1252.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace selvar {

namespace {

// The fields of a record's bytes in the line.
struct Satzfelder {
    QString datum;
    QString betrag;
    QString beschreibung;
};

// A text field from its bytes, as feldOhneEndeLeerzeichen gives it: the
// padding goes before the conversion, since it is most of a description.
QString textfeld(QByteArrayView bytes)
{
    // Eight bytes at a time first: a description is mostly padding.
    const char *d = bytes.data();
    qsizetype ende = bytes.size();
    constexpr std::uint64_t Leer = 0x2020202020202020;
    for (std::uint64_t acht = 0; ende >= 8; ende -= 8) {
        std::memcpy(&acht, d + ende - 8, 8);
        if (acht != Leer && acht != 0)
            break;
    }
    while (ende > 0 && (d[ende - 1] == ' ' || d[ende - 1] == '\0'))
        --ende;
    QString text = ausWindows1252(bytes.first(ende));
    text.replace(QChar(u'\0'), QChar(u' '));
    return text;
}

// A whole record, or the part of one that the last record of a ledger
// whose length is no multiple of 1018 holds: the part reads as if zero
// bytes followed it, so that the date and the description stand as far as
// the part reaches (a NUL reads as a blank, and blanks at the end go); its
// amount stands only when all eight of its bytes are there.
Satzfelder satzfelder(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QString betrag;
    if (bytes.size() >= BeschreibungAb) {
        SatzBytes roh{};
        std::copy_n(bytes.constData(), BeschreibungAb, roh.begin());
        betrag = csvBetragMitVorzeichen(satzBetrag(roh));
    }
    const QByteArrayView felder(bytes);
    return {csvTextFeld(textfeld(felder.first(std::min<qsizetype>(felder.size(), DatumBreite)))), betrag,
            csvTextFeld(textfeld(felder.sliced(std::min<qsizetype>(felder.size(), BeschreibungAb))))};
}

// A day's close: the day, the balance at its end and the amount counted.
QString abschlussZeile(const Eintrag &eintrag, const QTimeZone &zone)
{
    const std::optional<Tagesabschluss> a = abschlussDekodieren(eintrag.neu);
    Q_ASSERT(a); // the reader keeps no other
    return csvZeileAus({QString::number(eintrag.nr), verlaufZeit(eintrag.zeitMs, zone), QString(),
                        csvFeld(aenderungsartText(eintrag.art)), QString(), HeuteText(a->tag),
                        csvBetragMitVorzeichen(a->bestand),
                        a->gezaehlt ? csvBetragMitVorzeichen(*a->gezaehlt) : QString(), QString(), QString()});
}

} // namespace

QString verlaufZeile(const Eintrag &eintrag, const QTimeZone &zone)
{
    if (eintrag.art == Aenderungsart::Abschluss)
        return abschlussZeile(eintrag, zone);
    const Satzfelder alt = satzfelder(eintrag.alt);
    const Satzfelder neu = satzfelder(eintrag.neu);
    return csvZeileAus({QString::number(eintrag.nr), verlaufZeit(eintrag.zeitMs, zone), QString::number(eintrag.satz),
                        csvFeld(aenderungsartText(eintrag.art)), alt.datum, neu.datum, alt.betrag, neu.betrag,
                        alt.beschreibung, neu.beschreibung});
}

void verlaufSchreiben(DateiSystem &system, const QString &ordner, const QString &kassenbuch, const QTimeZone &zone,
                      const Ausgabe &ausgabe, const Hinweise &hinweise)
{
    const Protokolldatei protokoll(system, ordner, kassenbuch);
    if (!protokoll.hinweis().isEmpty() && hinweise)
        hinweise(protokoll.hinweis());
    ausgabe(VerlaufKopf.toUtf8() + CsvZeilenende);
    const Protokollinhalt inhalt = protokoll.lesen([&](const Eintragsansicht &eintrag) {
        ausgabe(verlaufZeile(eintrag.eintrag(), zone).toUtf8() + CsvZeilenende);
    });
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
