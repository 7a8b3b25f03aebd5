#include "export/journal_export.h"

#include "ledger/record_date.h"
#include "ledger/windows1252.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace selvar {

namespace {

using namespace std::string_view_literals;

constexpr std::chrono::year_month_day OhneJedesDatum{std::chrono::year(1900), std::chrono::January,
                                                     std::chrono::day(1)};
constexpr int BetragsBreite = 21; // the magnitude of the lowest Geld with its sign

constexpr std::string_view Einnahmen = "Einnahmen";
constexpr std::string_view Ausgaben = "Ausgaben";
constexpr std::string_view Kasse = "Kasse";
// The accounts by kind, where the settings give the records accounts.
constexpr std::string_view Zahlungskonto = "Aktiva:Zahlungskonto";
constexpr std::string_view Geldtransit = "Aktiva:Geldtransit";
constexpr std::string_view Privat = "Eigenkapital:Privat";
constexpr std::string_view Betriebseinnahmen = "Einnahmen:Betrieb";
constexpr std::string_view Betriebsausgaben = "Ausgaben:Betrieb";
constexpr std::string_view Waehrung = "EUR";
// The words that open the comments, tags to both programs.
constexpr std::string_view BeschreibungWort = "Beschreibung";
constexpr std::string_view DatumWort = "Datum";
constexpr std::string_view KontoWort = "Konto";
// How the comments start within a transaction and for a record of amount 0.
constexpr std::string_view Buchungskommentar = "    ; ";
constexpr std::string_view Satzkommentar = ";   ";

// The most one record's text takes, an account number aside: the payee and
// its line as a comment, three bytes of UTF-8 for each byte; a comment for
// each of at most 1001 lines, its 21 bytes and three for each byte; the
// rest, the date, the postings and the comment on the date.
constexpr qsizetype EintragHoechstens = 2 * 3 * BeschreibungBreite + 21 * (BeschreibungBreite + 1)
                                      + 3 * BeschreibungBreite + 512;

// Unicode's control characters, which the journal writes as blanks.
constexpr bool steuerzeichen(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

char16_t zeichen(QChar c)
{
    return c.unicode();
}

char16_t zeichen(char byte)
{
    return windows1252Zeichen(byte);
}

bool leerOderSteuerzeichen(char16_t c)
{
    return c == u' ' || steuerzeichen(c);
}

// CR and LF are the same in the text and in its bytes.
bool zeilenumbruch(QChar c)
{
    return c == u'\r' || c == u'\n';
}

bool zeilenumbruch(char byte)
{
    return byte == '\r' || byte == '\n';
}

// The lines of a description as journalZeilen gives them, for its
// characters or its bytes: zeile(anfang, ende) for each, the range of its
// characters without the blanks and control characters at its end.
template <typename Zeichen, typename Zeile>
void zeilenDurchlaufen(const Zeichen *text, qsizetype laenge, Zeile zeile)
{
    qsizetype leere = 0; // empty lines that a line with text may yet follow
    qsizetype anfang = 0;
    for (qsizetype i = 0; i <= laenge; ++i) {
        if (i < laenge && !zeilenumbruch(text[i]))
            continue;
        qsizetype ende = i;
        while (ende > anfang && leerOderSteuerzeichen(zeichen(text[ende - 1])))
            --ende;
        if (ende == anfang) {
            ++leere;
        } else {
            for (; leere > 0; --leere)
                zeile(anfang, anfang);
            zeile(anfang, ende);
        }
        if (i + 1 < laenge && zeichen(text[i]) == u'\r' && zeichen(text[i + 1]) == u'\n')
            ++i;
        anfang = i + 1;
    }
}

// The lines of a record's description, as ranges of its bytes.
struct Zeilen {
    struct Bereich {
        qsizetype anfang;
        qsizetype ende;
        qsizetype laenge() const { return ende - anfang; }
    };
    std::array<Bereich, BeschreibungBreite + 1> bereiche;
    qsizetype anzahl = 0;
};

// A byte of a text in UTF-8, a control character as a blank.
inline char *zeichenSchreiben(char *ziel, char byte)
{
    if (const auto ascii = static_cast<unsigned char>(byte); ascii >= 0x20 && ascii < 0x7F) {
        *ziel = byte; // most bytes: the same in UTF-8
        return ziel + 1;
    }
    return utf8Schreiben(ziel, steuerzeichen(windows1252Zeichen(byte)) ? ' ' : byte);
}

char *ohneSteuerzeichenSchreiben(char *ziel, const char *text, qsizetype laenge)
{
    for (qsizetype i = 0; i < laenge; ++i)
        ziel = zeichenSchreiben(ziel, text[i]);
    return ziel;
}

// A comment line that starts with a word of its own: ‹    ; Wort: text›.
char *kommentarSchreiben(char *ziel, std::string_view anfang, std::string_view wort, const char *text, qsizetype laenge)
{
    ziel = bytesSchreiben(bytesSchreiben(ziel, anfang), wort);
    *ziel++ = ':';
    if (laenge > 0) {
        *ziel++ = ' ';
        ziel = ohneSteuerzeichenSchreiben(ziel, text, laenge);
    }
    *ziel++ = '\n';
    return ziel;
}

char *zweistelligSchreiben(char *ziel, unsigned zahl)
{
    *ziel++ = char('0' + zahl / 10 % 10);
    *ziel++ = char('0' + zahl % 10);
    return ziel;
}

// yyyy-mm-dd, as both programs read dates.
char *datumSchreiben(char *ziel, std::chrono::year_month_day datum)
{
    const auto jahr = unsigned(int(datum.year()));
    ziel = zweistelligSchreiben(zweistelligSchreiben(ziel, jahr / 100), jahr % 100);
    *ziel++ = '-';
    ziel = zweistelligSchreiben(ziel, unsigned(datum.month()));
    *ziel++ = '-';
    return zweistelligSchreiben(ziel, unsigned(datum.day()));
}

// The payee for a transaction header from the first line of a
// description: without its leading blanks, and ";" (a comment in hledger)
// and "|" (between payee and note) as "," and "/". Gives whether it lost
// any of them.
bool empfaengerSchreiben(char *&ziel, const char *zeile, qsizetype laenge)
{
    qsizetype i = 0;
    while (i < laenge && leerOderSteuerzeichen(windows1252Zeichen(zeile[i])))
        ++i;
    if (i == laenge)
        return false;
    *ziel++ = ' ';
    bool geaendert = false;
    for (; i < laenge; ++i) {
        const char b = zeile[i];
        if (b == ';' || b == '|') {
            *ziel++ = b == ';' ? ',' : '/';
            geaendert = true;
        } else {
            ziel = zeichenSchreiben(ziel, b);
        }
    }
    return geaendert;
}

// A posting, its account padded to breite; gegenkonto, where given, as the
// tag of the account number.
char *buchungSchreiben(char *ziel, std::string_view konto, int breite, Geld betrag, bool negativ,
                       QByteArrayView gegenkonto = {})
{
    ziel = bytesSchreiben(ziel, "    "sv);
    ziel = bytesSchreiben(ziel, konto);
    const qsizetype fuellung = std::max<qsizetype>(breite - qsizetype(konto.size()), 0) + 2;
    std::memset(ziel, ' ', std::size_t(fuellung));
    ziel += fuellung;
    char zahl[BetragsBreite];
    char *zahlEnde = zahl;
    if (negativ)
        *zahlEnde++ = '-';
    zahlEnde = betragsgroesseSchreiben(zahlEnde, betrag, '.', 4);
    const qsizetype zahlLaenge = zahlEnde - zahl;
    std::memset(ziel, ' ', std::size_t(BetragsBreite - zahlLaenge));
    ziel = bytesSchreiben(ziel + BetragsBreite - zahlLaenge, std::string_view(zahl, std::size_t(zahlLaenge)));
    *ziel++ = ' ';
    ziel = bytesSchreiben(ziel, Waehrung);
    if (!gegenkonto.isEmpty()) {
        ziel = bytesSchreiben(bytesSchreiben(ziel, "  ; "sv), KontoWort);
        ziel = bytesSchreiben(bytesSchreiben(ziel, ": "sv), std::string_view(gegenkonto.data(), gegenkonto.size()));
    }
    *ziel++ = '\n';
    return ziel;
}

// The account that a record's kind books to, beside the money's.
std::string_view kontoDerArt(Bewegungsart art, Geld betrag)
{
    switch (art) {
    case Bewegungsart::Privat: return Privat;
    case Bewegungsart::Geldtransit: return Geldtransit;
    case Bewegungsart::Betrieb: break;
    }
    return betrag.vorzeichen() > 0 ? Betriebseinnahmen : Betriebsausgaben;
}

QByteArray bytes(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace

QByteArray journalKopf(bool nachArten)
{
    QByteArray kopf = "; Kassenbuch von Selvar\n";
    const std::vector<std::pair<std::string_view, std::string_view>> konten =
        nachArten ? std::vector<std::pair<std::string_view, std::string_view>>{{Zahlungskonto, "Asset"},
                                                                               {Geldtransit, "Asset"},
                                                                               {Privat, "Equity"},
                                                                               {Betriebseinnahmen, "Revenue"},
                                                                               {Betriebsausgaben, "Expense"}}
                  : std::vector<std::pair<std::string_view, std::string_view>>{
                      {Kasse, "Asset"}, {Einnahmen, "Revenue"}, {Ausgaben, "Expense"}};
    for (const auto &[konto, typ] : konten)
        kopf += "account " + bytes(konto) + "\n    ; type: " + bytes(typ) + '\n';
    kopf += "commodity " + bytes(Waehrung) + '\n';
    for (const std::string_view wort : {BeschreibungWort, DatumWort})
        kopf += "tag " + bytes(wort) + '\n';
    if (nachArten)
        kopf += "tag " + bytes(KontoWort) + '\n';
    return kopf + '\n';
}

QStringList journalZeilen(QStringView beschreibung)
{
    QStringList zeilen;
    zeilenDurchlaufen(beschreibung.data(), beschreibung.size(), [&](qsizetype anfang, qsizetype ende) {
        QString zeile = beschreibung.sliced(anfang, ende - anfang).toString();
        for (QChar &c : zeile)
            if (steuerzeichen(c.unicode()))
                c = u' ';
        zeilen.append(zeile);
    });
    return zeilen;
}

void journalEintragAnhaengen(Textpuffer &text, SatzNr nummer, const SatzBytes &satz, std::chrono::year_month_day datum,
                             bool datumGeliehen, const std::optional<Zuordnung> &zuordnung)
{
    const char *beschreibung = satz.data() + BeschreibungAb;
    Zeilen zeilen;
    zeilenDurchlaufen(beschreibung, laengeOhneEndeLeerzeichen(beschreibung, BeschreibungBreite),
                      [&](qsizetype anfang, qsizetype ende) {
                          zeilen.bereiche[zeilen.anzahl++] = {anfang, ende};
                      });
    const qsizetype datumLaenge = laengeOhneEndeLeerzeichen(satz.data(), DatumBreite);
    const QByteArray gegenkonto = zuordnung ? zuordnung->gegenkonto.toUtf8() : QByteArray();
    char *z = text.platz(EintragHoechstens + 2 * gegenkonto.size());
    const Geld betrag = satzBetrag(satz);

    if (betrag.vorzeichen() == 0) {
        z = bytesSchreiben(z, "; Satz "sv);
        z = bytesSchreiben(ganzzahlSchreiben(z, std::uint64_t(nummer)), " ohne Betrag\n"sv);
        z = kommentarSchreiben(z, Satzkommentar, DatumWort, satz.data(), datumLaenge);
        for (qsizetype i = 0; i < zeilen.anzahl; ++i) {
            const Zeilen::Bereich &zeile = zeilen.bereiche[i];
            z = kommentarSchreiben(z, Satzkommentar, BeschreibungWort, beschreibung + zeile.anfang, zeile.laenge());
        }
        *z++ = '\n';
        text.geschrieben(z);
        return;
    }

    // The code, the record number, stands before the payee, so that a payee
    // that starts with "*", "!" or "(" is not taken for a status or a code.
    z = bytesSchreiben(datumSchreiben(z, datum), " ("sv);
    z = ganzzahlSchreiben(z, std::uint64_t(nummer));
    *z++ = ')';
    const bool empfaengerGeaendert = zeilen.anzahl > 0
                                  && empfaengerSchreiben(z, beschreibung + zeilen.bereiche[0].anfang,
                                                         zeilen.bereiche[0].laenge());
    *z++ = '\n';
    if (datumGeliehen)
        z = kommentarSchreiben(z, Buchungskommentar, DatumWort, satz.data(), datumLaenge);
    // The first line follows as it is where the payee lost a character.
    for (qsizetype i = empfaengerGeaendert ? 0 : 1; i < zeilen.anzahl; ++i) {
        const Zeilen::Bereich &zeile = zeilen.bereiche[i];
        z = kommentarSchreiben(z, Buchungskommentar, BeschreibungWort, beschreibung + zeile.anfang, zeile.laenge());
    }

    const bool zufluss = betrag.vorzeichen() > 0;
    const std::string_view geld = zuordnung ? Zahlungskonto : Kasse;
    const std::string_view gegen = zuordnung ? kontoDerArt(zuordnung->art, betrag) : zufluss ? Einnahmen : Ausgaben;
    const int breite = int((zuordnung ? Zahlungskonto : Einnahmen).size()) + 1; // the longest account, and a blank
    if (zufluss) {
        z = buchungSchreiben(z, geld, breite, betrag, false);
        z = buchungSchreiben(z, gegen, breite, betrag, true, gegenkonto);
    } else {
        z = buchungSchreiben(z, gegen, breite, betrag, false, gegenkonto);
        z = buchungSchreiben(z, geld, breite, betrag, true);
    }
    *z++ = '\n';
    text.geschrieben(z);
}

int journalSchreiben(const Satzquelle &quelle, const Ausgabe &ausgabe, const Kontierung &kontierung)
{
    const auto tag = [](const SatzBytes &satz) { return satzTag(QByteArrayView(satz.data(), DatumBreite)); };
    // The date that records before the first date take.
    std::chrono::year_month_day datum = OhneJedesDatum;
    quelle.satzbytesDurchlaufen([&](SatzNr, const SatzBytes &satz) {
        const std::optional<std::chrono::year_month_day> eigenes = tag(satz);
        if (eigenes)
            datum = *eigenes;
        return !eigenes;
    });

    int ohneDatum = 0;
    gepuffertSchreiben(ausgabe, [&](Textpuffer &text) {
        text.anhaengen(journalKopf(kontierung.nachArten()));
        quelle.satzbytesDurchlaufen([&](SatzNr nummer, const SatzBytes &satz) {
            const std::optional<std::chrono::year_month_day> eigenes = tag(satz);
            const Geld betrag = satzBetrag(satz);
            if (eigenes)
                datum = *eigenes;
            else if (betrag.vorzeichen() != 0)
                ++ohneDatum;
            const std::optional<Zuordnung> zuordnung =
                kontierung.nachArten() ? std::optional(kontierung.zuordnen(
                    feldOhneEndeLeerzeichen(satz.data() + BeschreibungAb, BeschreibungBreite), betrag))
                                       : std::nullopt;
            journalEintragAnhaengen(text, nummer, satz, datum, !eigenes, zuordnung);
            return true;
        });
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
