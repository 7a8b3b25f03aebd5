// The editor's part of a cash book: whether the open ledger is one, its
// balances from the open on, the check after each store and after the
// evaluation, and the notes they leave.

#include "editor/cash_book.h"

#include "editor/editor_state.h"
#include "editor/german_amounts.h"
#include "store/record_reader.h"

#include <utility>

namespace selvar {

namespace {

const QString KeineKasseImMinus = QStringLiteral("Eine Kasse kann nicht weniger als nichts enthalten.");

} // namespace

Tagesbestaende tagesbestaendeLesen(const Dateien &dateien, std::int16_t nummer, SatzNr anzahl)
{
    Satzleser leser(dateien, nummer, anzahl);
    std::vector<Buchung> buchungen;
    buchungen.reserve(std::size_t(anzahl));
    for (int n = 1; n <= anzahl; ++n)
        buchungen.push_back(satzBuchung(leser.satz(n)));
    return Tagesbestaende(std::move(buchungen));
}

QString kassenbestandAendern(Tagesbestaende &bestaende, SatzNr n, const Datensatz &satz)
{
    // Every day that a record's date can name.
    const NeuImMinus neu = bestaende.aendern(n, satzBuchung(satz), QDate(9999, 12, 31));
    if (neu.anzahl == 0)
        return {};
    const QString wann =
        neu.anzahl == 1
            ? QStringLiteral("am Ende des %1").arg(HeuteText(neu.erster.tag))
            : QStringLiteral("an %1 Tagen, zuerst am Ende des %2,").arg(neu.anzahl).arg(HeuteText(neu.erster.tag));
    return QStringLiteral("Mit dieser Speicherung ist der Kassenbestand %1 unter null gefallen: %2. %3 Der "
                          "Datensatz ist gespeichert.")
        .arg(wann, betragText(neu.erster.bestand), KeineKasseImMinus);
}

QString kassenminusNachAuswertung(const std::vector<Tagesbestand> &imMinus)
{
    if (imMinus.empty())
        return {};
    const Tagesbestand &erster = imMinus.front();
    const QString wann = imMinus.size() == 1
                           ? QStringLiteral("an einem Tag: am %1").arg(HeuteText(erster.tag))
                           : QStringLiteral("an %1 Tagen, zuerst am %2").arg(imMinus.size()).arg(HeuteText(erster.tag));
    return QStringLiteral("Im Kassenbuch steht der Kassenbestand %1 am Tagesende unter null, mit %2. %3")
        .arg(wann, betragText(erster.bestand), KeineKasseImMinus);
}

void Editor::kassenbuchEinrichten()
{
    kassenbuch_ = false;
    kassenbestaende_.reset();
    Einstellungen einstellungen;
    try {
        Einstellungsfund fund = dateien_.einstellungenLesen(global_.DateiNr);
        if (!fund.hinweis.isEmpty())
            hinweise_.append(fund.hinweis);
        einstellungen = std::move(fund.einstellungen);
    } catch (const Fehler &fehler) {
        // The ledger opens all the same, as an income and expense record
        // unless a counted close makes it a cash book.
        hinweise_.append(fehler.meldung() + QStringLiteral(" Bis sie berichtigt ist, gelten die Voreinstellungen."));
    }
    kassenbuch_ = selvar::istKassenbuch(einstellungen, dateien_.abschluesse(global_.DateiNr));
    if (kassenbuch_)
        kassenbestaendeLesen();
}

void Editor::kassenbestaendeLesen()
{
    try {
        kassenbestaende_.emplace(
            tagesbestaendeLesen(dateien_, global_.DateiNr, kassenbuchSatzAnzahl(dateien_, global_.DateiNr)));
    } catch (const Fehler &fehler) {
        kassenbestaende_.reset();
        hinweise_.append(QStringLiteral("Der Kassenbestand lässt sich nicht Tag für Tag nachrechnen: %1 Ob ein Tag "
                                        "unter null fällt, wird erst nach der nächsten Auswertung wieder geprüft.")
                             .arg(fehler.meldung()));
    }
}

void Editor::kassenbestandNachziehen(SatzNr n, const Datensatz &satz)
{
    if (!kassenbestaende_)
        return;
    if (n > kassenbestaende_->anzahl() + 1) {
        // A record past a gap: the gap's records count too.
        kassenbestaendeLesen();
        return;
    }
    try {
        if (QString hinweis = kassenbestandAendern(*kassenbestaende_, n, satz); !hinweis.isEmpty())
            kassenhinweis_ = std::move(hinweis);
    } catch (const UeberlaufFehler &) {
        // The balances no longer follow the ledger; the evaluation reads them anew.
        kassenbestaende_.reset();
    }
}

void Editor::kassenbestandPruefen(std::vector<Buchung> buchungen)
{
    if (!kassenbuch_)
        return;
    try {
        kassenbestaende_.emplace(std::move(buchungen));
    } catch (const UeberlaufFehler &) {
        kassenbestaende_.reset();
        kassenhinweis_.clear();
        return;
    }
    kassenhinweis_ = kassenminusNachAuswertung(kassenbestaende_->tageImMinus());
}

} // namespace selvar
