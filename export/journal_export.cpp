#include "export/journal_export.h"

#include "ledger/line_breaks.h"
#include "ledger/record_date.h"

#include <optional>
#include <utility>
#include <vector>

namespace selvar {

namespace {

const QDate OhneJedesDatum(1900, 1, 1);
constexpr int BetragsBreite = 21; // the magnitude of the lowest Geld with its sign

const QString Einnahmen = QStringLiteral("Einnahmen");
const QString Ausgaben = QStringLiteral("Ausgaben");
const QString Kasse = QStringLiteral("Kasse");
// The accounts by kind, where the settings give the records accounts.
const QString Zahlungskonto = QStringLiteral("Aktiva:Zahlungskonto");
const QString Geldtransit = QStringLiteral("Aktiva:Geldtransit");
const QString Privat = QStringLiteral("Eigenkapital:Privat");
const QString Betriebseinnahmen = QStringLiteral("Einnahmen:Betrieb");
const QString Betriebsausgaben = QStringLiteral("Ausgaben:Betrieb");
const QString Waehrung = QStringLiteral("EUR");
// The words that open the comments, tags to both programs.
const QString BeschreibungWort = QStringLiteral("Beschreibung");
const QString DatumWort = QStringLiteral("Datum");
const QString KontoWort = QStringLiteral("Konto");

QString ohneSteuerzeichen(QStringView text)
{
    QString ergebnis = text.toString();
    for (QChar &c : ergebnis) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return ergebnis;
}

QString ohneAnfangsLeerzeichen(QString text)
{
    qsizetype anfang = 0;
    while (anfang < text.size() && text[anfang] == u' ')
        ++anfang;
    return text.mid(anfang);
}

// A comment line that starts with a word of its own: ‹    ; Wort: text›.
QString kommentar(const QString &anfang, const QString &wort, const QString &text)
{
    QString zeile = anfang + wort + u':';
    if (!text.isEmpty())
        zeile += u' ' + text;
    return zeile + u'\n';
}

// A posting, its account padded to breite; gegenkonto, where given, as the
// tag of the account number.
QString buchung(const QString &konto, int breite, Geld betrag, bool negativ, const QString &gegenkonto = {})
{
    const QString zahl = (negativ ? QStringLiteral("-") : QString()) + betragsgroesse(betrag, u'.', 4);
    const QString zeile = QStringLiteral("    %1  %2 %3").arg(konto, -breite).arg(zahl, BetragsBreite).arg(Waehrung);
    return zeile + (gegenkonto.isEmpty() ? QString() : QStringLiteral("  ; %1: %2").arg(KontoWort, gegenkonto)) + u'\n';
}

// The account that a record's kind books to, beside the money's.
QString kontoDerArt(Bewegungsart art, Geld betrag)
{
    switch (art) {
    case Bewegungsart::Privat: return Privat;
    case Bewegungsart::Geldtransit: return Geldtransit;
    case Bewegungsart::Betrieb: break;
    }
    return betrag.vorzeichen() > 0 ? Betriebseinnahmen : Betriebsausgaben;
}

} // namespace

QString journalKopf(bool nachArten)
{
    QString kopf = QStringLiteral("; Kassenbuch von Selvar\n");
    const std::vector<std::pair<QString, const char *>> konten =
        nachArten ? std::vector<std::pair<QString, const char *>>{{Zahlungskonto, "Asset"},
                                                                  {Geldtransit, "Asset"},
                                                                  {Privat, "Equity"},
                                                                  {Betriebseinnahmen, "Revenue"},
                                                                  {Betriebsausgaben, "Expense"}}
                  : std::vector<std::pair<QString, const char *>>{
                      {Kasse, "Asset"}, {Einnahmen, "Revenue"}, {Ausgaben, "Expense"}};
    for (const auto &[konto, typ] : konten)
        kopf += QStringLiteral("account %1\n    ; type: %2\n").arg(konto, QLatin1String(typ));
    kopf += QStringLiteral("commodity %1\n").arg(Waehrung);
    for (const QString &wort : {BeschreibungWort, DatumWort})
        kopf += QStringLiteral("tag %1\n").arg(wort);
    if (nachArten)
        kopf += QStringLiteral("tag %1\n").arg(KontoWort);
    return kopf + u'\n';
}

QStringList journalZeilen(QStringView beschreibung)
{
    const QString text = einheitlicheZeilenumbrueche(beschreibung.toString());
    QStringList zeilen;
    for (const QStringView zeile : QStringView(text).split(u'\n'))
        zeilen.append(ohneEndeLeerzeichen(ohneSteuerzeichen(zeile)));
    while (!zeilen.isEmpty() && zeilen.last().isEmpty())
        zeilen.removeLast();
    return zeilen;
}

QString journalEmpfaenger(QStringView ersteZeile)
{
    // ";" would start a comment in hledger, "|" split payee and note.
    QString empfaenger = ohneAnfangsLeerzeichen(ohneEndeLeerzeichen(ohneSteuerzeichen(ersteZeile)));
    empfaenger.replace(u';', u',');
    empfaenger.replace(u'|', u'/');
    return empfaenger;
}

QString journalEintrag(SatzNr nummer, const Datensatz &satz, QDate datum, bool datumGeliehen,
                       const std::optional<Zuordnung> &zuordnung)
{
    const QStringList zeilen = journalZeilen(feldOhneEndeLeerzeichen(satz.Beschreibung));
    const QString datumText = ohneSteuerzeichen(feldOhneEndeLeerzeichen(satz.Datum));

    if (satz.Betrag.vorzeichen() == 0) {
        const QString anfang = QStringLiteral(";   ");
        QString text = QStringLiteral("; Satz %1 ohne Betrag\n").arg(nummer);
        text += kommentar(anfang, DatumWort, datumText);
        for (const QString &zeile : zeilen)
            text += kommentar(anfang, BeschreibungWort, zeile);
        return text + u'\n';
    }

    const QString anfang = QStringLiteral("    ; ");
    const QString ersteZeile = zeilen.isEmpty() ? QString() : zeilen.first();
    const QString empfaenger = journalEmpfaenger(ersteZeile);
    // The code, the record number, stands before the payee, so that a payee
    // that starts with "*", "!" or "(" is not taken for a status or a code.
    QString text = QStringLiteral("%1 (%2)").arg(datum.toString(Qt::ISODate)).arg(nummer);
    if (!empfaenger.isEmpty())
        text += u' ' + empfaenger;
    text += u'\n';
    if (datumGeliehen)
        text += kommentar(anfang, DatumWort, datumText);
    if (empfaenger != ohneAnfangsLeerzeichen(ersteZeile))
        text += kommentar(anfang, BeschreibungWort, ersteZeile);
    for (qsizetype i = 1; i < zeilen.size(); ++i)
        text += kommentar(anfang, BeschreibungWort, zeilen[i]);

    const bool zufluss = satz.Betrag.vorzeichen() > 0;
    const QString geld = zuordnung ? Zahlungskonto : Kasse;
    const QString gegen = zuordnung ? kontoDerArt(zuordnung->art, satz.Betrag) : zufluss ? Einnahmen : Ausgaben;
    const QString gegenkonto = zuordnung ? zuordnung->gegenkonto : QString();
    const int breite = int((zuordnung ? Zahlungskonto : Einnahmen).size()) + 1; // the longest account, and a blank
    if (zufluss) {
        text += buchung(geld, breite, satz.Betrag, false);
        text += buchung(gegen, breite, satz.Betrag, true, gegenkonto);
    } else {
        text += buchung(gegen, breite, satz.Betrag, false, gegenkonto);
        text += buchung(geld, breite, satz.Betrag, true);
    }
    return text + u'\n';
}

int journalSchreiben(const Satzquelle &quelle, const Ausgabe &ausgabe, const Kontierung &kontierung)
{
    // The date that records before the first date take.
    QDate datum = OhneJedesDatum;
    quelle.durchlaufen([&](SatzNr, const Datensatz &satz) {
        const std::optional<QDate> eigenes = satzDatum(satz.Datum);
        if (eigenes)
            datum = *eigenes;
        return !eigenes;
    });

    ausgabe(journalKopf(kontierung.nachArten()).toUtf8());
    int ohneDatum = 0;
    quelle.durchlaufen([&](SatzNr nummer, const Datensatz &satz) {
        const std::optional<QDate> eigenes = satzDatum(satz.Datum);
        if (eigenes)
            datum = *eigenes;
        else if (satz.Betrag.vorzeichen() != 0)
            ++ohneDatum;
        const std::optional<Zuordnung> zuordnung = kontierung.nachArten() ? std::optional(kontierung.zuordnen(satz))
                                                                          : std::nullopt;
        ausgabe(journalEintrag(nummer, satz, datum, !eigenes, zuordnung).toUtf8());
        return true;
    });
    return ohneDatum;
}

int journalSchreiben(DateiSystem &system, const QString &ordner, const QString &kassenbuch, const Ausgabe &ausgabe,
                     const Hinweise &hinweise)
{
    const KassenbuchLeser leser(system, ordner, kassenbuch, hinweise);
    const Kontierung kontierung = kontierungLesen(system, ordner, kassenbuch, leser.abschluesse(), hinweise);
    return journalSchreiben(leser, ausgabe, kontierung);
}

} // namespace selvar
