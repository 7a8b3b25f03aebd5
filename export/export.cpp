/*
 * Walks the records of a ledger, from an opened file or from bytes in memory, and turns their
 * fields and amounts into export text. Each source delivers raw record bytes, and the base class
 * lays the decoding over that one virtual walk, so stopping works alike for both. The number of
 * records is fixed at construction. The trimming helpers exist for decoded text and for raw bytes
 * and must agree that NUL counts as a blank.
 */
#include "export/export.h"

#include "export/text_buffer.h"
#include "ledger/windows1252.h"
#include "store/record_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace selvar {

// The table must exist before it can give a free number, so dateien_ has to stay declared ahead of
// nummer_.
KassenbuchLeser::KassenbuchLeser(DateiSystem &system, const QString &ordner, const QString &kassenbuch,
                                 const Hinweise &hinweise)
    : dateien_(system, ordner), nummer_(dateien_.freieNummer())
{
    dateien_.oeffnen(kassenbuch, nummer_, SatzLaenge, Zugang::NurLesen);
    anzahl_ = kassenbuchSatzAnzahl(dateien_, nummer_);
    // An empty hinweise is allowed and must not be called; the notes are then dropped.
    for (const QString &hinweis : dateien_.hinweiseAbholen())
        if (hinweise)
            hinweise(hinweis);
}

void Satzquelle::durchlaufen(const std::function<bool(SatzNr, const Datensatz &)> &besuchen) const
{
    satzbytesDurchlaufen([&](SatzNr nummer, const SatzBytes &satz) { return besuchen(nummer, satzDekodieren(satz)); });
}

void KassenbuchLeser::satzbytesDurchlaufen(const std::function<bool(SatzNr, const SatzBytes &)> &besuchen) const
{
    // Read as the evaluation reads them: a record the file no longer holds
    // in whole reads as a blank one, so that no record number is left out.
    Satzleser leser(dateien_, nummer_, anzahl_);
    for (int nummer = 1; nummer <= anzahl_; ++nummer)
        if (!besuchen(SatzNr(nummer), leser.satz(nummer)))
            return;
}

// The length is read from bytes_, not from the parameter, which has been moved from by then; this
// relies on bytes_ being declared before anzahl_.
Kassenbuchbytes::Kassenbuchbytes(QByteArray bytes)
    : bytes_(std::move(bytes)), anzahl_(satzAnzahlAusLaenge(bytes_.size()))
{
}

void Kassenbuchbytes::satzbytesDurchlaufen(const std::function<bool(SatzNr, const SatzBytes &)> &besuchen) const
{
    // One buffer for the whole walk: the next record overwrites it, so a visitor must copy what it
    // wants to keep.
    SatzBytes satz;
    for (int nummer = 1; nummer <= anzahl_; ++nummer) {
        std::copy_n(bytes_.constData() + qsizetype(nummer - 1) * SatzLaenge, SatzLaenge, satz.begin());
        if (!besuchen(SatzNr(nummer), satz))
            return;
    }
}

QString feldOhneEndeLeerzeichen(QStringView feld)
{
    QString text = feld.toString();
    // Replaced before trimming, so that NULs at the end go as padding too.
    text.replace(QChar(u'\0'), QChar(u' '));
    return ohneEndeLeerzeichen(std::move(text));
}

qsizetype laengeOhneEndeLeerzeichen(const char *feld, qsizetype breite)
{
    // Most of a description is padding: a block of it at a time while
    // there is one, then byte by byte.
    static constexpr qsizetype Block = 32;
    static constexpr auto Blanks = [] {
        std::array<char, Block> blanks{};
        blanks.fill(' ');
        return blanks;
    }();
    static constexpr std::array<char, Block> Nullen{};
    // A block mixing blanks and NULs ends this loop and is left to the next one, so the result
    // does not depend on the block size. Ten letters padded to 100 go 100, 68, 36 here and then
    // byte by byte to 10.
    while (breite >= Block
           && (std::memcmp(feld + breite - Block, Blanks.data(), Block) == 0
               || std::memcmp(feld + breite - Block, Nullen.data(), Block) == 0))
        breite -= Block;
    while (breite > 0 && (feld[breite - 1] == ' ' || feld[breite - 1] == '\0'))
        --breite;
    return breite;
}

QString feldOhneEndeLeerzeichen(const char *feld, qsizetype breite)
{
    QString text = ausWindows1252(QByteArrayView(feld, laengeOhneEndeLeerzeichen(feld, breite)));
    text.replace(QChar(u'\0'), QChar(u' '));
    return text;
}

QString ohneEndeLeerzeichen(QString text)
{
    qsizetype ende = text.size();
    while (ende > 0 && text[ende - 1] == u' ')
        --ende;
    text.truncate(ende);
    return text;
}

QString betragsgroesse(Geld betrag, QChar dezimalzeichen, int mindestStellen)
{
    char text[BetragsgroesseHoechstens];
    // The bytes get no terminating NUL; the returned end gives the length.
    const char *ende = betragsgroesseSchreiben(text, betrag, dezimalzeichen.toLatin1(), mindestStellen);
    return QString::fromLatin1(text, ende - text);
}

char *betragsgroesseSchreiben(char *ziel, Geld betrag, char dezimalzeichen, int mindestStellen)
{
    Q_ASSERT(mindestStellen >= 1 && mindestStellen <= 4);
    // Unsigned negation, so that the lowest amount has a magnitude too.
    const auto anzahl = static_cast<std::uint64_t>(betrag.zehntausendstel());
    const std::uint64_t groesse = betrag.vorzeichen() < 0 ? 0 - anzahl : anzahl;
    ziel = ganzzahlSchreiben(ziel, groesse / Geld::ProEinheit);
    *ziel++ = dezimalzeichen;
    auto bruch = unsigned(groesse % Geld::ProEinheit);
    int stellen = 4;
    // Drops trailing zeros down to the minimum: 12.5 leaves 5000, which with two decimals shrinks
    // to 50, while 0.0001 leaves 1 and keeps all four places.
    for (; stellen > mindestStellen && bruch % 10 == 0; --stellen)
        bruch /= 10;
    // Filled from the right, so that leading zeros appear by themselves: 1 in four places becomes
    // 0001.
    for (int i = stellen - 1; i >= 0; --i, bruch /= 10)
        ziel[i] = char('0' + bruch % 10);
    return ziel + stellen;
}

} // namespace selvar
