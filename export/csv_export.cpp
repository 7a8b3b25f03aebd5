#include "export/csv_export.h"

namespace selvar {

namespace {

const QString Trenner = QStringLiteral(";");

bool brauchtAnfuehrungszeichen(QStringView text)
{
    for (const QChar c : text) {
        if (c == u';' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

// What a spreadsheet takes for the start of a formula or of a number.
bool wieEineFormel(QStringView text)
{
    return !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front());
}

} // namespace

QString csvZeileAus(std::initializer_list<QString> felder)
{
    QString zeile;
    for (const QString &feld : felder) {
        if (&feld != felder.begin())
            zeile += Trenner;
        zeile += feld;
    }
    return zeile;
}

QString csvBetragsgroesse(Geld betrag)
{
    return betragsgroesse(betrag, u',', 2);
}

QString csvBetragMitVorzeichen(Geld betrag)
{
    return (betrag.vorzeichen() < 0 ? QStringLiteral("-") : QString()) + csvBetragsgroesse(betrag);
}

QString csvFeld(QStringView text)
{
    if (!brauchtAnfuehrungszeichen(text))
        return text.toString();
    QString feld = text.toString();
    feld.replace(u'"', QStringLiteral("\"\""));
    return u'"' + feld + u'"';
}

QString csvTextFeld(QStringView text)
{
    return csvFeld(wieEineFormel(text) ? u'\'' + text.toString() : text.toString());
}

QString csvZeile(SatzNr nummer, const Datensatz &satz)
{
    const int vorzeichen = satz.Betrag.vorzeichen();
    return csvZeileAus({
        QString::number(nummer),
        csvTextFeld(feldOhneEndeLeerzeichen(satz.Datum)),
        vorzeichen > 0 ? csvBetragsgroesse(satz.Betrag) : QString(),
        vorzeichen < 0 ? csvBetragsgroesse(satz.Betrag) : QString(),
        csvTextFeld(feldOhneEndeLeerzeichen(satz.Beschreibung)),
    });
}

void csvSchreiben(const Satzquelle &quelle, const Ausgabe &ausgabe)
{
    ausgabe(CsvKopf.toUtf8() + CsvZeilenende);
    quelle.durchlaufen([&](SatzNr nummer, const Datensatz &satz) {
        ausgabe(csvZeile(nummer, satz).toUtf8() + CsvZeilenende);
        return true;
    });
}

void csvSchreiben(DateiSystem &system, const QString &ordner, const QString &kassenbuch, const Ausgabe &ausgabe,
                  const Hinweise &hinweise)
{
    // Opened first: a ledger that cannot be read leaves not even the header.
    // Opened first: a ledger that cannot be read leaves not even the header.
    csvSchreiben(KassenbuchLeser(system, ordner, kassenbuch, hinweise), ausgabe);
}

} // namespace selvar
