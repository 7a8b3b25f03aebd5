#include "export/csv_export.h"

namespace selvar {

namespace {

const QString Trenner = QStringLiteral(";");
const QByteArray Zeilenende = QByteArrayLiteral("\r\n");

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

QString betragsSpalte(Geld betrag)
{
    return betragsgroesse(betrag, u',', 2);
}

} // namespace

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
    const QString felder[] = {
        QString::number(nummer),
        csvTextFeld(feldOhneEndeLeerzeichen(satz.Datum)),
        vorzeichen > 0 ? betragsSpalte(satz.Betrag) : QString(),
        vorzeichen < 0 ? betragsSpalte(satz.Betrag) : QString(),
        csvTextFeld(feldOhneEndeLeerzeichen(satz.Beschreibung)),
    };
    QString zeile = felder[0];
    for (std::size_t i = 1; i < std::size(felder); ++i)
        zeile += Trenner + felder[i];
    return zeile;
}

void csvSchreiben(DateiSystem &system, const QString &ordner, const QString &kassenbuch, const Ausgabe &ausgabe,
                  const Hinweise &hinweise)
{
    // Opened first: a ledger that cannot be read leaves not even the header.
    const KassenbuchLeser leser(system, ordner, kassenbuch, hinweise);
    ausgabe(CsvKopf.toUtf8() + Zeilenende);
    leser.durchlaufen([&](SatzNr nummer, const Datensatz &satz) {
        ausgabe(csvZeile(nummer, satz).toUtf8() + Zeilenende);
        return true;
    });
}

} // namespace selvar
