#include "export/csv_export.h"

#include "ledger/windows1252.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace selvar {

namespace {

const QString Trenner = QStringLiteral(";");

bool brauchtAnfuehrungszeichen(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return csvAnfuehrungNoetig(c.unicode()); });
}

// The most a text field of the given width takes in a line: three bytes
// of UTF-8 for every byte, the apostrophe and the quotes.
constexpr qsizetype textfeldHoechstens(qsizetype breite)
{
    return 3 * breite + 3;
}

constexpr qsizetype ZeileHoechstens = 5 + textfeldHoechstens(DatumBreite) + BetragsgroesseHoechstens
                                    + textfeldHoechstens(BeschreibungBreite) + 4 + 2;

// What becomes of each byte of a record's text in its field: most stand
// as they are, and some of those ask for the quotes; a quote is doubled
// (and asks for them); the rest is more than one byte of UTF-8, or NUL.
enum class Feldbyte : std::uint8_t { Gleich, GleichInAnfuehrung, Anfuehrungszeichen, Utf8 };

constexpr std::array<Feldbyte, 256> Feldbytes = [] {
    std::array<Feldbyte, 256> arten{};
    for (std::size_t b = 0; b < arten.size(); ++b)
        arten[b] = b == '"'                         ? Feldbyte::Anfuehrungszeichen
                 : csvAnfuehrungNoetig(char16_t(b)) ? Feldbyte::GleichInAnfuehrung
                 : b > 0 && b < 0x80                ? Feldbyte::Gleich
                                                    : Feldbyte::Utf8;
    return arten;
}();

// A record's text field from its bytes, as csvTextFeld writes its text, in
// one pass: the quotes are put around it afterwards where it needs them.
char *textfeldSchreiben(char *ziel, const char *feld, qsizetype breite)
{
    const qsizetype laenge = laengeOhneEndeLeerzeichen(feld, breite);
    char *const anfang = ziel;
    if (laenge > 0 && wieEineFormel(char16_t(feld[0])))
        *ziel++ = '\'';
    bool anfuehren = false;
    for (qsizetype i = 0; i < laenge; ++i) {
        const char b = feld[i];
        switch (Feldbytes[static_cast<unsigned char>(b)]) {
        case Feldbyte::GleichInAnfuehrung: anfuehren = true; [[fallthrough]];
        case Feldbyte::Gleich: *ziel++ = b; break;
        case Feldbyte::Anfuehrungszeichen:
            anfuehren = true;
            *ziel++ = '"';
            *ziel++ = '"';
            break;
        // A NUL, which no typed text holds, stands as a blank.
        case Feldbyte::Utf8: ziel = utf8Schreiben(ziel, b == '\0' ? ' ' : b); break;
        }
    }
    if (!anfuehren)
        return ziel;
    std::memmove(anfang + 1, anfang, std::size_t(ziel - anfang));
    *anfang = '"';
    ziel[1] = '"';
    return ziel + 2;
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
    return csvFeld(!text.isEmpty() && wieEineFormel(text.front().unicode()) ? u'\'' + text.toString()
                                                                            : text.toString());
}

void csvZeileAnhaengen(Textpuffer &text, SatzNr nummer, const SatzBytes &satz)
{
    char *z = ganzzahlSchreiben(text.platz(ZeileHoechstens), std::uint64_t(nummer));
    *z++ = ';';
    z = textfeldSchreiben(z, satz.data(), DatumBreite);
    *z++ = ';';
    const Geld betrag = satzBetrag(satz);
    if (betrag.vorzeichen() > 0)
        z = betragsgroesseSchreiben(z, betrag, ',', 2);
    *z++ = ';';
    if (betrag.vorzeichen() < 0)
        z = betragsgroesseSchreiben(z, betrag, ',', 2);
    *z++ = ';';
    z = textfeldSchreiben(z, satz.data() + BeschreibungAb, BeschreibungBreite);
    text.geschrieben(bytesSchreiben(z, "\r\n"));
}

void csvSchreiben(const Satzquelle &quelle, const Ausgabe &ausgabe)
{
    gepuffertSchreiben(ausgabe, [&](Textpuffer &text) {
        text.anhaengen(CsvKopf.toUtf8() + CsvZeilenende);
        quelle.satzbytesDurchlaufen([&](SatzNr nummer, const SatzBytes &satz) {
            csvZeileAnhaengen(text, nummer, satz);
            return true;
        });
    });
}

void csvSchreiben(DateiSystem &system, const QString &ordner, const QString &kassenbuch, const Ausgabe &ausgabe,
                  const Hinweise &hinweise)
{
    // Opened first: a ledger that cannot be read leaves not even the header.
    csvSchreiben(KassenbuchLeser(system, ordner, kassenbuch, hinweise), ausgabe);
}

} // namespace selvar
