#include "evaluation/evaluation.h"

#include <cstdint>
#include <cstdlib>

namespace selvar {

namespace {

constexpr int NummerBreite = 25;
constexpr int BetragBreite = 35;
constexpr int EinnahmeBeschreibung = 100;
constexpr int AusgabeBeschreibung = 50;
constexpr std::int64_t ZehntausendstelProHundertstel = 100;

// Appends what Spalte(text, breite) gives, without a temporary string.
void spalteAnhaengen(QString &ziel, QStringView text, int breite)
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

// Record number, amount and the start of the description, as one string
// allocated once.
QString listenEintrag(SatzNr nummer, Geld betrag, const QString &beschreibung, int beschreibungsBreite)
{
    const QString nummerText = ZahlText(nummer);
    const QString betragText = ZahlText(betrag);
    QString eintrag;
    eintrag.reserve(NummerBreite + 1 + BetragBreite + 1 + beschreibungsBreite);
    spalteAnhaengen(eintrag, nummerText, NummerBreite);
    spalteAnhaengen(eintrag, betragText, BetragBreite);
    eintrag += QStringView(beschreibung).left(beschreibungsBreite);
    return eintrag;
}

} // namespace

void Auswertungsanzeige::leeren()
{
    TXT_SatzNr.clear();
    Txt_Ein.clear();
    TXT_Aus.clear();
    TXT_Saldo.clear();
    KomboEin.clear();
    KomboAus.clear();
}

QString Betragsformat(Geld betrag, const QLocale &locale)
{
    // Truncating division first, so that even the lowest count cannot overflow.
    const std::int64_t zaehler = betrag.zehntausendstel();
    std::int64_t hundertstel = zaehler / ZehntausendstelProHundertstel;
    const std::int64_t rest = zaehler % ZehntausendstelProHundertstel;
    if (rest >= ZehntausendstelProHundertstel / 2)
        ++hundertstel;
    else if (rest <= -ZehntausendstelProHundertstel / 2)
        --hundertstel;

    const std::int64_t betragHundertstel = std::abs(hundertstel);
    const int cent = int(betragHundertstel % 100);
    QString text;
    if (hundertstel < 0)
        text += u'-';
    text += QString::number(betragHundertstel / 100);
    text += locale.decimalPoint();
    text += QChar(u'0' + cent / 10);
    text += QChar(u'0' + cent % 10);
    text += u" \u20AC";
    return text;
}

QString Spalte(QStringView text, int breite)
{
    QString ergebnis;
    spalteAnhaengen(ergebnis, text, breite);
    return ergebnis;
}

void Auswerten(Editor &editor, Auswertungsanzeige &anzeige, const QLocale &locale)
{
    editor.ledgerNoetig();
    Global &global = editor.global();
    anzeige.KomboEin.clear();
    anzeige.KomboAus.clear();

    const SatzNr gemerkt = global.Satz;
    editor.SatzSchreiben(global.Satz);

    Geld saldo;
    Geld einnahmen;
    Geld ausgaben;
    const SatzNr anzahl = global.Anzahl;
    // An int counter: a 16-bit one could not step past 32 767.
    for (int nummer = 1; nummer <= anzahl; ++nummer) {
        global.Satz = SatzNr(nummer);
        editor.SatzLesen(global.Satz);
        editor.PositionZeigen();
        Geld &betrag = global.Puffer.Betrag;
        if (betrag.vorzeichen() > 0) {
            einnahmen = einnahmen + betrag;
            anzeige.KomboEin.append(
                listenEintrag(global.Satz, betrag, global.Puffer.Beschreibung, EinnahmeBeschreibung));
        } else if (betrag.vorzeichen() < 0) {
            betrag = -betrag;
            ausgaben = ausgaben + betrag;
            anzeige.KomboAus.append(
                listenEintrag(global.Satz, betrag, global.Puffer.Beschreibung, AusgabeBeschreibung));
        }
        saldo = einnahmen - ausgaben;
    }
    global.Satz = anzahl;

    anzeige.TXT_SatzNr = ZahlText(global.Satz);
    anzeige.Txt_Ein = Betragsformat(einnahmen, locale);
    anzeige.TXT_Aus = Betragsformat(ausgaben, locale);
    anzeige.saldoFarbe = saldo.vorzeichen() < 0 ? SaldoFarbe::Rot : SaldoFarbe::Blau;
    anzeige.TXT_Saldo = Betragsformat(saldo, locale);

    global.Satz = gemerkt;
    editor.SatzLesen(global.Satz);
    editor.PositionZeigen();
}

void ListenWahl(Editor &editor, const QString &eintrag)
{
    editor.ledgerNoetig();
    Global &global = editor.global();
    const SatzNr ziel = satzNrAusReal(TextWert(QStringView(eintrag).left(10)));
    if (ziel == global.Satz)
        return;
    editor.SatzSchreiben(global.Satz);
    global.Satz = ziel;
    editor.SatzLesen(global.Satz);
    editor.PositionZeigen();
}

} // namespace selvar
