#include "evaluation/evaluation.h"

#include "store/record_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace selvar {

namespace {

constexpr std::int64_t ZehntausendstelProHundertstel = 100;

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

QString Auswertungsanzeige::ansage() const
{
    return QStringLiteral("Anzahl Datensätze %1, Summe Einnahme %2, Summe Ausgaben %3, Saldo %4")
        .arg(TXT_SatzNr.trimmed(), Txt_Ein, TXT_Aus, TXT_Saldo);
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

void auswerten(Editor &editor, Auswertungsanzeige &anzeige, const QLocale &locale)
{
    editor.kassenbuchNoetig();
    Global &global = editor.global();
    anzeige.KomboEin.clear();
    anzeige.KomboAus.clear();

    editor.satzVerlassen();
    // A new record that was left untouched is not stored and not counted:
    // the run ends on the last record of the ledger, or, where there is
    // none, on that new record again.
    const SatzNr gemerkt = global.Anzahl > 0 ? std::min(global.Satz, global.Anzahl) : global.Satz;

    Geld einnahmen;
    Geld ausgaben;
    const SatzNr anzahl = global.Anzahl;
    anzeige.KomboEin.reserve(anzahl);
    anzeige.KomboAus.reserve(anzahl);
    Satzleser leser(editor.dateien(), global.DateiNr, anzahl);

    // Record by record, the run would load each record into the buffer and
    // the fields and show its position. Only the last of them can still be
    // seen, so only the record where the run stops is loaded, and as the
    // file holds it: the magnitude of an expense is taken apart from the
    // buffer, whose amount a later store may keep.
    int geladen = 0; // the last record read
    // After a read that failed, the run stops on the record read before it:
    // Satz stays with what the fields show.
    const auto stehenBleiben = [&] {
        if (geladen > 0) {
            editor.satzAufrufen(SatzNr(geladen));
            editor.PositionZeigen();
        }
    };
    try {
        // An int counter: a 16-bit one could not step past 32 767.
        for (int nummer = 1; nummer <= anzahl; ++nummer) {
            const SatzBytes &satz = leser.satz(nummer);
            geladen = nummer;
            const Geld betrag = satzBetrag(satz);
            if (betrag.vorzeichen() > 0) {
                einnahmen = einnahmen + betrag;
                anzeige.KomboEin.anhaengen(SatzNr(nummer), betrag, satz);
            } else if (betrag.vorzeichen() < 0) {
                const Geld groesse = -betrag;
                ausgaben = ausgaben + groesse;
                anzeige.KomboAus.anhaengen(SatzNr(nummer), groesse, satz);
            }
        }
    } catch (...) {
        stehenBleiben();
        throw;
    }
    stehenBleiben();
    global.Satz = anzahl;
    // Both sums lie between 0 and the largest Geld, so the balance, taken
    // after every record, cannot leave the range and is taken once here.
    const Geld saldo = einnahmen - ausgaben;

    anzeige.TXT_SatzNr = ZahlText(global.Satz);
    anzeige.Txt_Ein = Betragsformat(einnahmen, locale);
    anzeige.TXT_Aus = Betragsformat(ausgaben, locale);
    anzeige.saldoFarbe = saldo.vorzeichen() < 0 ? SaldoFarbe::Rot : SaldoFarbe::Blau;
    anzeige.TXT_Saldo = Betragsformat(saldo, locale);

    if (gemerkt <= anzahl)
        editor.satzAufrufen(gemerkt);
    else
        global.Satz = gemerkt;
    editor.PositionZeigen();
    editor.ansagen(anzeige.ansage());
}

void ListenWahl(Editor &editor, const QString &eintrag)
{
    editor.kassenbuchNoetig();
    Global &global = editor.global();
    const SatzNr ziel = satzNrAusReal(TextWert(QStringView(eintrag).left(NummerZeichen)));
    if (ziel == global.Satz)
        return;
    editor.satzVerlassen();
    editor.satzAufrufen(ziel);
    editor.PositionZeigen();
    editor.positionAnsagen();
}

} // namespace selvar
