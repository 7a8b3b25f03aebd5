/*
 * Writes one year of a ledger as a DATEV booking batch, in two passes over the same source. The
 * first pass only gathers reasons for refusal with their record numbers, and a single reason ends
 * the export before any output. The second emits header, column headings and one line per booking.
 * Both ask the same filter which records belong to the batch, so what was checked is what gets
 * written, provided the source yields the same records twice. Lines are built as Unicode text and
 * converted to Windows-1252 whole, just before they are handed to the output.
 */
#include "export/datev_export.h"

#include "export/journal_export.h"
#include "ledger/record_date.h"
#include "ledger/windows1252.h"

#include <QFileInfo>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace selvar {

namespace {

const QByteArray Zeilenende = QByteArrayLiteral("\r\n");
constexpr int BezeichnungLaenge = 30;
constexpr int BuchungstextLaenge = 60;
// The magnitudes DATEV takes: ten digits before the comma, two after it.
constexpr std::uint64_t GroessterUmsatz = 99999999999900; // 9 999 999 999,99 as a Geld count
constexpr int AufgezaehlteSaetze = 20;

// The fields of a booking line that the export fills, by their number.
constexpr int UmsatzFeld = 1;
constexpr int SollHabenFeld = 2;
constexpr int KontoFeld = 7;
constexpr int GegenkontoFeld = 8;
constexpr int BelegdatumFeld = 10;
constexpr int Belegfeld1 = 11;
constexpr int BuchungstextFeld = 14;
constexpr int FestschreibungFeld = 114;

// Inner quotes are doubled before the outer pair is added, so neither a quote nor a semicolon in
// the content can end the field: Miete "Mai" becomes "Miete ""Mai""". Empty content still gives a
// pair of quotes, which is how the header tells an empty text field from an empty number.
QString text(const QString &inhalt)
{
    QString ergebnis = inhalt;
    ergebnis.replace(u'"', QStringLiteral("\"\""));
    return u'"' + ergebnis + u'"';
}

// The magnitude as a count of ten-thousandths: -12,50 is held as -125000 and gives 125000.
// Negating after the conversion to unsigned keeps the lowest 64-bit value defined, which has no
// positive counterpart in the signed type.
std::uint64_t betragsgroesseZahl(Geld betrag)
{
    const std::int64_t zahl = betrag.zehntausendstel();
    return zahl < 0 ? 0 - std::uint64_t(zahl) : std::uint64_t(zahl);
}

// The ledger's file name with the signs the batch's name takes
// ([A-Za-z0-9_./ ]): umlauts spelt out, anything else as "_".
QString bezeichnung(const QString &kassenbuch)
{
    static const std::pair<QChar, QString> Umschrift[] = {
        {u'ä', QStringLiteral("ae")}, {u'ö', QStringLiteral("oe")}, {u'ü', QStringLiteral("ue")},
        {u'Ä', QStringLiteral("Ae")}, {u'Ö', QStringLiteral("Oe")}, {u'Ü', QStringLiteral("Ue")},
        {u'ß', QStringLiteral("ss")},
    };
    QString ergebnis;
    for (const QChar c : QFileInfo(kassenbuch).fileName()) {
        // isLetterOrNumber() alone would accept letters of every script, so the ASCII bound has to
        // stand beside it. An umlaut stored as base letter and combining mark misses the table
        // below: the letter passes and the mark turns into "_".
        if (c.unicode() < 0x80 && (c.isLetterOrNumber() || QStringView(u"_./ ").contains(c))) {
            ergebnis += c;
            continue;
        }
        QString ersatz = QStringLiteral("_");
        for (const auto &[umlaut, umschrieben] : Umschrift)
            if (c == umlaut)
                ersatz = umschrieben;
        ergebnis += ersatz;
    }
    // Cut only after the replacement, since one umlaut grows to two characters and could push the
    // name over the limit again.
    return ergebnis.left(BezeichnungLaenge);
}

// The description's first line as the booking's text.
QString buchungstext(const Datensatz &satz)
{
    const QStringList zeilen = journalZeilen(feldOhneEndeLeerzeichen(satz.Beschreibung));
    QString erste = zeilen.isEmpty() ? QString() : zeilen.first();
    // Leading blanks are skipped before counting, so they do not use up the 60 characters.
    qsizetype anfang = 0;
    while (anfang < erste.size() && erste[anfang] == u' ')
        ++anfang;
    // Trimmed after the cut, because the cut itself may fall just behind a word and leave a blank
    // at the end. The limit counts the text before text() doubles its quotes.
    return ohneEndeLeerzeichen(erste.mid(anfang, BuchungstextLaenge));
}

// "Satz 3", "Sätze 3, 7 und 9", the first twenty and "und 12 weitere".
QString saetzeText(const std::vector<SatzNr> &nummern)
{
    // Needs at least one number: an empty list would reach takeLast() below with nothing to take.
    // The caller asks only for reasons that have records.
    if (nummern.size() == 1)
        return QStringLiteral("Satz %1").arg(nummern.front());
    QStringList genannt;
    for (std::size_t i = 0; i < nummern.size() && i < AufgezaehlteSaetze; ++i)
        genannt.append(QString::number(nummern[i]));
    // With 32 numbers this names the first 20 and adds "und 12 weitere"; with exactly 20 all are
    // named by the last return.
    if (nummern.size() > AufgezaehlteSaetze)
        return QStringLiteral("Sätze %1 und %2 weitere")
            .arg(genannt.join(QStringLiteral(", ")), QString::number(nummern.size() - AufgezaehlteSaetze));
    const QString letzte = genannt.takeLast();
    return QStringLiteral("Sätze %1 und %2").arg(genannt.join(QStringLiteral(", ")), letzte);
}

// Whether a record goes into the year's batch; counts those left out.
bool imStapel(const Datensatz &satz, int jahr, DatevAuslassungen &ausgelassen)
{
    // The order of the tests decides the count: a record is counted under the first reason that
    // applies, so one of another year with amount 0 adds to andereJahre only. The year is compared
    // only once a date is known to exist.
    const std::optional<QDate> datum = satzDatum(satz.Datum);
    if (!datum)
        ++ausgelassen.ohneDatum;
    else if (datum->year() != jahr)
        ++ausgelassen.andereJahre;
    else if (satz.Betrag.vorzeichen() == 0)
        ++ausgelassen.ohneBetrag;
    else
        return true;
    return false;
}

// Why the records cannot be booked, by reason; empty where all can.
QString ablehnung(const Satzquelle &quelle, const Kontierung &kontierung, int jahr)
{
    std::vector<SatzNr> nachkommastellen, zuGross, ohneEinnahmenkonto, ohneAusgabenkonto;
    // Needed only to call the filter; these counts are dropped, and the writing pass counts afresh
    // for the result.
    DatevAuslassungen ausgelassen;
    quelle.durchlaufen([&](SatzNr nummer, const Datensatz &satz) {
        if (!imStapel(satz, jahr, ausgelassen))
            return true;
        const std::uint64_t groesse = betragsgroesseZahl(satz.Betrag);
        // Two decimals mean a multiple of 100 ten-thousandths: 12,50 is 125000 and passes, 12,345
        // is 123450 and leaves 50.
        if (groesse % 100 != 0)
            nachkommastellen.push_back(nummer);
        else if (groesse > GroessterUmsatz)
            zuGross.push_back(nummer);
        // Not part of the chain above, so a record with a bad amount and no counter-account is
        // listed under both reasons and the user sees everything at once.
        if (kontierung.zuordnen(satz).gegenkonto.isEmpty())
            (satz.Betrag.vorzeichen() > 0 ? ohneEinnahmenkonto : ohneAusgabenkonto).push_back(nummer);
        // The walk goes on after a finding, so that the message covers the whole year rather than
        // the first bad record.
        return true;
    });
    QStringList gruende;
    // Independent of the records: without a payment account even a year with no bookings is
    // refused.
    if (kontierung.zahlungskonto().isEmpty())
        gruende.append(QStringLiteral("In den Einstellungen fehlt das Zahlungskonto, über das sein Geld geht "
                                      "(„Zahlungskonto = …“; für ein Kassenbuch genügt der „Kontenrahmen“)."));
    const std::pair<const std::vector<SatzNr> &, QString> saetze[] = {
        {nachkommastellen, QStringLiteral("der Betrag hat mehr als zwei Nachkommastellen")},
        {zuGross, QStringLiteral("der Betrag hat mehr als zehn Stellen vor dem Komma")},
        {ohneEinnahmenkonto, QStringLiteral("keine Regel passt, und „Einnahmen“ ist nicht eingestellt")},
        {ohneAusgabenkonto, QStringLiteral("keine Regel passt, und „Ausgaben“ ist nicht eingestellt")},
    };
    for (const auto &[nummern, grund] : saetze)
        if (!nummern.empty())
            gruende.append(QStringLiteral("%1: %2.").arg(saetzeText(nummern), grund));
    return gruende.join(u'\n');
}

// Expects a record that passed imStapel() and ablehnung(); it checks nothing itself.
QString buchungszeile(SatzNr nummer, const Datensatz &satz, const QString &zahlungskonto, const QString &gegenkonto,
                      QDate datum)
{
    // One empty string for each heading, so unfilled fields still get their semicolon and the line
    // stays as wide as the heading line. The field constants count from 1, the list from 0, hence
    // the "- 1" throughout.
    QStringList felder(datevSpalten().size());
    // The 2 is a minimum, not a rounding: a third decimal would be written too. The check of the
    // first pass is what makes it exactly two.
    felder[UmsatzFeld - 1] = betragsgroesse(satz.Betrag, u',', 2);
    // The amount above has lost its sign, so this field alone carries the direction. Zero would
    // fall to "H", but the filter has dropped it.
    felder[SollHabenFeld - 1] = text(satz.Betrag.vorzeichen() > 0 ? QStringLiteral("S") : QStringLiteral("H"));
    felder[KontoFeld - 1] = zahlungskonto;
    felder[GegenkontoFeld - 1] = gegenkonto;
    // Day and month only, 3 January as 0301; the year follows from the period in the header.
    felder[BelegdatumFeld - 1] = datum.toString(u"ddMM");
    felder[Belegfeld1 - 1] = text(QString::number(nummer));
    felder[BuchungstextFeld - 1] = text(buchungstext(satz));
    felder[FestschreibungFeld - 1] = QStringLiteral("0");
    return felder.join(u';');
}

} // namespace

// Built on the first call and shared from then on. The groups add up to 20 + 16 + 11 + 40 + 38 =
// 125 names, which puts Festschreibung at 87 + 27 = 114. Adding or moving a name shifts the fields
// behind it, and the field constants must follow.
const QStringList &datevSpalten()
{
    // As DATEV's sample file heads them, spelling and blanks included.
    static const QStringList spalten = [] {
        QStringList namen = QStringLiteral(
                                "Umsatz (ohne Soll/Haben-Kz);Soll/Haben-Kennzeichen;WKZ Umsatz;Kurs;Basis-Umsatz;"
                                "WKZ Basis-Umsatz;Konto;Gegenkonto (ohne BU-Schlüssel);BU-Schlüssel;Belegdatum;"
                                "Belegfeld 1;Belegfeld 2;Skonto;Buchungstext;Postensperre;Diverse Adressnummer;"
                                "Geschäftspartnerbank;Sachverhalt;Zinssperre;Beleglink")
                                .split(u';');
        for (int i = 1; i <= 8; ++i)
            namen << QStringLiteral("Beleginfo - Art %1").arg(i) << QStringLiteral("Beleginfo - Inhalt %1").arg(i);
        namen << QStringLiteral("KOST1 - Kostenstelle;KOST2 - Kostenstelle;Kost-Menge;EU-Land u. UStID (Bestimmung);"
                                "EU-Steuersatz (Bestimmung);Abw. Versteuerungsart;Sachverhalt L+L;"
                                "Funktionsergänzung L+L;BU 49 Hauptfunktionstyp;BU 49 Hauptfunktionsnummer;"
                                "BU 49 Funktionsergänzung")
                     .split(u';');
        for (int i = 1; i <= 20; ++i)
            namen << QStringLiteral("Zusatzinformation - Art %1").arg(i)
                  << QStringLiteral("Zusatzinformation- Inhalt %1").arg(i);
        namen << QStringLiteral("Stück;Gewicht;Zahlweise;Forderungsart;Veranlagungsjahr;Zugeordnete Fälligkeit;"
                                "Skontotyp;Auftragsnummer;Buchungstyp;USt-Schlüssel (Anzahlungen);"
                                "EU-Land (Anzahlungen);Sachverhalt L+L (Anzahlungen);EU-Steuersatz (Anzahlungen);"
                                "Erlöskonto (Anzahlungen);Herkunft-Kz;Buchungs GUID;KOST-Datum;SEPA-Mandatsreferenz;"
                                "Skontosperre;Gesellschaftername;Beteiligtennummer;Identifikationsnummer;"
                                "Zeichnernummer;Postensperre bis;Bezeichnung SoBil-Sachverhalt;"
                                "Kennzeichen SoBil-Buchung;Festschreibung;Leistungsdatum;Datum Zuord. Steuerperiode;"
                                "Fälligkeit;Generalumkehr (GU);Steuersatz;Land;Abrechnungsreferenz;BVV-Position;"
                                "EU-Land u. UStID (Ursprung);EU-Steuersatz (Ursprung);Abw. Skontokonto")
                     .split(u';');
        return namen;
    }();
    return spalten;
}

QString datevKopfzeile(const Kontierung &kontierung, const DatevStapel &stapel)
{
    const Einstellungen &e = kontierung.einstellungen();
    // A number that is not set becomes an empty field, not 0.
    const auto zahl = [](const std::optional<int> &n) { return n ? QString::number(*n) : QString(); };
    const QString jahr = QString::number(stapel.jahr);
    // Every chart that is set and is not Skr03 gives "04", so a new value of Kontenrahmen needs
    // its own branch here.
    const QString rahmen = !e.kontenrahmen                        ? QString()
                         : *e.kontenrahmen == Kontenrahmen::Skr03 ? QStringLiteral("03")
                                                                  : QStringLiteral("04");
    // Fields are known by position alone, so the empty entries must stay. The account length is
    // taken from the payment account: 1000 gives 4.
    return QStringList{text(QStringLiteral("EXTF")),
                       QStringLiteral("700"),
                       QStringLiteral("21"),
                       text(QStringLiteral("Buchungsstapel")),
                       QStringLiteral("13"),
                       stapel.erzeugt.toString(u"yyyyMMddHHmmsszzz"),
                       QString(), // imported
                       text(QStringLiteral("RE")),
                       text(QString()), // exported by
                       text(QString()), // imported by
                       zahl(e.beraternummer),
                       zahl(e.mandantennummer),
                       jahr + QStringLiteral("0101"), // the business year's start
                       QString::number(kontierung.zahlungskonto().size()),
                       jahr + QStringLiteral("0101"),
                       jahr + QStringLiteral("1231"),
                       text(bezeichnung(stapel.kassenbuch)),
                       text(QString()),     // dictation sign
                       QStringLiteral("1"), // financial accounting
                       QStringLiteral("0"), // for any purpose of accounting
                       QStringLiteral("0"), // not fixed
                       text(QStringLiteral("EUR")),
                       QString(),
                       text(QString()), // derivative sign
                       QString(),
                       QString(),
                       text(rahmen),
                       QString(), // industry solution
                       QString(),
                       text(QString()),
                       text(QString())} // application information
        .join(u';');
}

DatevAuslassungen datevSchreiben(const Satzquelle &quelle, const Kontierung &kontierung, const DatevStapel &stapel,
                                 const Ausgabe &ausgabe)
{
    // Must come before the first call of ausgabe, so that a refused ledger leaves no half-written
    // batch behind.
    if (const QString gruende = ablehnung(quelle, kontierung, stapel.jahr); !gruende.isEmpty())
        throw Fehler(QStringLiteral("„%1“ lässt sich nicht als DATEV-Buchungsstapel für %2 ausgeben:\n%3")
                         .arg(stapel.kassenbuch, QString::number(stapel.jahr), gruende));
    const QString zahlungskonto = kontierung.zahlungskonto();
    ausgabe(nachWindows1252(datevKopfzeile(kontierung, stapel)) + Zeilenende);
    ausgabe(nachWindows1252(datevSpalten().join(u';')) + Zeilenende);
    DatevAuslassungen ausgelassen;
    quelle.durchlaufen([&](SatzNr nummer, const Datensatz &satz) {
        // Only a record with a valid date gets past the filter, which is why the date can be
        // dereferenced below without a test.
        if (imStapel(satz, stapel.jahr, ausgelassen))
            ausgabe(nachWindows1252(buchungszeile(nummer, satz, zahlungskonto, kontierung.zuordnen(satz).gegenkonto,
                                                  *satzDatum(satz.Datum)))
                    + Zeilenende);
        return true;
    });
    return ausgelassen;
}

} // namespace selvar
