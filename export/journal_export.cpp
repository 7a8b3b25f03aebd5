#include "export/journal_export.h"

#include "ledger/line_breaks.h"
#include "ledger/record_date.h"

#include <utility>

namespace selvar {

namespace {

const QDate OhneJedesDatum(1900, 1, 1);
constexpr int BetragsBreite = 21; // the magnitude of the lowest Geld with its sign

const QString Einnahmen = QStringLiteral("Einnahmen");
const QString Ausgaben = QStringLiteral("Ausgaben");
const QString Kasse = QStringLiteral("Kasse");
const QString Waehrung = QStringLiteral("EUR");
// The words that open the comments, tags to both programs.
const QString BeschreibungWort = QStringLiteral("Beschreibung");
const QString DatumWort = QStringLiteral("Datum");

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

QString buchung(const QString &konto, Geld betrag, bool negativ)
{
    const QString zahl = (negativ ? QStringLiteral("-") : QString()) + betragsgroesse(betrag, u'.', 4);
    return QStringLiteral("    %1  %2 %3\n").arg(konto, -10).arg(zahl, BetragsBreite).arg(Waehrung);
}

} // namespace

QString journalKopf()
{
    QString kopf = QStringLiteral("; Kassenbuch von Selvar\n");
    const std::pair<QString, const char *> konten[] = {{Kasse, "Asset"}, {Einnahmen, "Revenue"}, {Ausgaben, "Expense"}};
    for (const auto &[konto, typ] : konten)
        kopf += QStringLiteral("account %1\n    ; type: %2\n").arg(konto, QLatin1String(typ));
    kopf += QStringLiteral("commodity %1\n").arg(Waehrung);
    for (const QString &wort : {BeschreibungWort, DatumWort})
        kopf += QStringLiteral("tag %1\n").arg(wort);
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

QString journalEintrag(SatzNr nummer, const Datensatz &satz, QDate datum, bool datumGeliehen)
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

    if (satz.Betrag.vorzeichen() > 0) {
        text += buchung(Kasse, satz.Betrag, false);
        text += buchung(Einnahmen, satz.Betrag, true);
    } else {
        text += buchung(Ausgaben, satz.Betrag, false);
        text += buchung(Kasse, satz.Betrag, true);
    }
    return text + u'\n';
}

int journalSchreiben(const Satzquelle &quelle, const Ausgabe &ausgabe)
{
    // The date that records before the first date take.
    QDate datum = OhneJedesDatum;
    quelle.durchlaufen([&](SatzNr, const Datensatz &satz) {
        const std::optional<QDate> eigenes = satzDatum(satz.Datum);
        if (eigenes)
            datum = *eigenes;
        return !eigenes;
    });

    ausgabe(journalKopf().toUtf8());
    int ohneDatum = 0;
    quelle.durchlaufen([&](SatzNr nummer, const Datensatz &satz) {
        const std::optional<QDate> eigenes = satzDatum(satz.Datum);
        if (eigenes)
            datum = *eigenes;
        else if (satz.Betrag.vorzeichen() != 0)
            ++ohneDatum;
        ausgabe(journalEintrag(nummer, satz, datum, !eigenes).toUtf8());
        return true;
    });
    return ohneDatum;
}

int journalSchreiben(DateiSystem &system, const QString &ordner, const QString &kassenbuch, const Ausgabe &ausgabe,
                     const Hinweise &hinweise)
{
    return journalSchreiben(KassenbuchLeser(system, ordner, kassenbuch, hinweise), ausgabe);
}

} // namespace selvar
