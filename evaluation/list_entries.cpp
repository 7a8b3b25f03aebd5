#include "evaluation/list_entries.h"

#include "ledger/windows1252.h"

#include <cstring>

namespace selvar {

namespace {

constexpr int NummerSpalte = 25;
constexpr int BetragSpalte = 35;
constexpr std::size_t TextBlock = 64 * 1024;

// The length of a blank-padded text without its trailing blanks. Most
// descriptions are far shorter than what an entry shows, so the blanks are
// skipped eight at a time.
int laengeOhneEndeLeerzeichen(const char *text, int laenge)
{
    constexpr std::uint64_t AchtBlanks = 0x2020202020202020;
    while (laenge >= 8) {
        std::uint64_t acht;
        std::memcpy(&acht, text + laenge - 8, sizeof acht);
        if (acht != AchtBlanks)
            break;
        laenge -= 8;
    }
    while (laenge > 0 && text[laenge - 1] == ' ')
        --laenge;
    return laenge;
}

} // namespace

void Spalte(QString &ziel, QStringView text, int breite)
{
    qsizetype fuehrend = 0;
    while (fuehrend < text.size() && text[fuehrend] == u' ')
        ++fuehrend;
    const qsizetype ohneFuehrende = text.size() - fuehrend;
    if (ohneFuehrende > breite) {
        ziel += text.left(breite);
        return;
    }
    ziel += text;
    ziel.resize(ziel.size() + (breite - ohneFuehrende), u' ');
}

Listeneintraege::Listeneintraege(Listenart art)
    : beschreibungsBreite_(art == Listenart::Einnahmen ? 100 : 50), d_(new Daten)
{
}

void Listeneintraege::clear()
{
    // A new, empty set of rows, so that the memory of the old one goes too.
    d_ = new Daten;
}

void Listeneintraege::reserve(qsizetype n)
{
    d_->zeilen.reserve(std::size_t(n));
}

void Listeneintraege::anhaengen(SatzNr satz, Geld betrag, const SatzBytes &bytes)
{
    // The blanks that pad the field come back when the entry is made.
    const char *text = bytes.data() + BeschreibungAb;
    const int laenge = laengeOhneEndeLeerzeichen(text, beschreibungsBreite_);
    Daten &d = *d_;
    if (d.texte.empty() || d.texte.back().size() + std::size_t(laenge) > TextBlock) {
        d.texte.emplace_back();
        d.texte.back().reserve(TextBlock);
    }
    std::vector<char> &block = d.texte.back();
    const auto textAb = std::uint32_t((d.texte.size() - 1) * TextBlock + block.size());
    d.zeilen.push_back(Zeile{betrag.zehntausendstel(), textAb, satz, std::uint8_t(laenge)});
    block.insert(block.end(), text, text + laenge);
}

QString Listeneintraege::at(qsizetype i) const
{
    const Zeile &zeile = d_->zeilen.at(std::size_t(i));
    QString eintrag;
    eintrag.reserve(NummerSpalte + 1 + BetragSpalte + 1 + beschreibungsBreite_);
    Spalte(eintrag, ZahlText(zeile.satz), NummerSpalte);
    Spalte(eintrag, ZahlText(Geld::ausZehntausendsteln(zeile.betrag)), BetragSpalte);
    const std::vector<char> &block = d_->texte[zeile.textAb / TextBlock];
    eintrag += ausWindows1252(QByteArrayView(block.data() + zeile.textAb % TextBlock, zeile.textLaenge));
    eintrag.resize(eintrag.size() + (beschreibungsBreite_ - zeile.textLaenge), u' ');
    return eintrag;
}

bool Listeneintraege::operator==(const Listeneintraege &andere) const
{
    return beschreibungsBreite_ == andere.beschreibungsBreite_
        && (d_ == andere.d_ || (d_->zeilen == andere.d_->zeilen && d_->texte == andere.d_->texte));
}

} // namespace selvar
