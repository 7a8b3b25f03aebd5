#include "editor/editor_state.h"

#include "editor/announcement.h"
#include "editor/write_protection.h"

namespace selvar {

namespace {
constexpr SatzNr KleinerSchritt = 1;
constexpr SatzNr GrosserSchritt = 10;
} // namespace

Editor::Feldtexte Editor::feldtexte() const
{
    return {felder_.CtlDatum, felder_.CtlEin, felder_.CtlAus, felder_.CtlBeschreibung};
}

bool Editor::neuerSatzUnberuehrt() const
{
    return neuerSatz_ && *neuerSatz_ == feldtexte();
}

void Editor::satzVerlassen()
{
    if (!neuerSatzUnberuehrt()) {
        SatzSchreiben(global_.Satz);
        neuerSatz_.reset();
        return;
    }
    // A record dated today with nothing in it is no record the user meant
    // to keep. The scroll range that "+" widened goes back with the count.
    const SatzNr davor = satzNr(global_.Satz - 1);
    if (global_.Anzahl > davor) {
        Rollbalken &roll = felder_.CtlRoll;
        roll.setBereich(roll.minimum, satzNr(roll.maximum - (global_.Anzahl - davor)));
        global_.Anzahl = davor;
    }
    PositionZeigen();
}

void Editor::bewegen(SatzNr ziel)
{
    satzVerlassen();
    gehenZu(ziel);
}

void Editor::gehenZu(SatzNr ziel)
{
    satzAufrufen(ziel);
    PositionZeigen();
    rollNachziehen(global_.Satz);
    positionAnsagen();
}

void Editor::pos1()
{
    kassenbuchNoetig();
    if (global_.Satz == 1)
        return;
    bewegen(1);
}

void Editor::minus()
{
    kassenbuchNoetig();
    if (global_.Satz <= 1)
        return;
    bewegen(satzNr(global_.Satz - KleinerSchritt));
}

void Editor::minus10()
{
    kassenbuchNoetig();
    if (global_.Satz <= GrosserSchritt)
        return;
    bewegen(satzNr(global_.Satz - GrosserSchritt));
}

void Editor::plus10()
{
    kassenbuchNoetig();
    const SatzNr ziel = satzNr(global_.Satz + GrosserSchritt);
    if (ziel > global_.Anzahl)
        return;
    bewegen(ziel);
}

void Editor::ende()
{
    kassenbuchNoetig();
    if (global_.Satz == global_.Anzahl)
        return;
    // The target is taken after the store: storing a new record past the
    // count raises the count, and "Ende" then stays on that record. An
    // empty ledger whose new record was left untouched has none to go to.
    satzVerlassen();
    if (global_.Anzahl > 0)
        gehenZu(global_.Anzahl);
}

void Editor::plus()
{
    kassenbuchNoetig();
    // A record without an amount cannot be left with "+", on any ledger.
    if (TextWert(felder_.CtlEin) == 0 && TextWert(felder_.CtlAus) == 0)
        return;
    // A ledger that is only read takes no new record, and says so.
    if (global_.Satz >= global_.Anzahl && felder_.schreibschutz != Schreibschutz::Keiner)
        throw NurLesendFehler(offenesKassenbuch(), felder_.schreibschutz);
    if (global_.Satz < global_.Anzahl) {
        bewegen(satzNr(global_.Satz + KleinerSchritt));
    } else if (global_.Anzahl < AnhaengeGrenze) {
        // The new numbers are formed before anything changes: the scroll
        // maximum can still belong to a ledger of 32 767 records opened
        // before, and its overflow must leave record, count, fields, scroll
        // bar and file as they were. The count stays below the append limit.
        Rollbalken &roll = felder_.CtlRoll;
        const SatzNr neuerSatz = satzNr(global_.Satz + 1);
        const SatzNr neuesMaximum = satzNr(roll.maximum + 1);
        SatzSchreiben(global_.Satz);
        global_.Satz = neuerSatz;
        global_.Anzahl = satzNr(global_.Anzahl + 1);
        roll.setBereich(roll.minimum, neuesMaximum);
        EditorLeeren();
        neuerSatz_ = feldtexte();
        PositionZeigen();
        ansagen(anhangsAnsage(global_.Satz, global_.Anzahl));
    }
    // At the append limit nothing changes, what was typed included. After a
    // move or an append the description field already holds the buffer's.
}

void Editor::rollGeaendert(int wert)
{
    kassenbuchNoetig();
    Rollbalken &roll = felder_.CtlRoll;
    const SatzNr vorher = roll.wert;
    const SatzNr neu = roll.begrenzt(wert);
    if (neu == vorher)
        return;
    roll.wert = neu;
    try {
        rollAenderungBehandeln(neu);
    } catch (...) {
        roll.wert = roll.begrenzt(vorher);
        throw;
    }
}

void Editor::rollNachziehen(SatzNr wert)
{
    Rollbalken &roll = felder_.CtlRoll;
    if (roll.begrenzt(wert) == roll.wert)
        return;
    // Every caller has just loaded record wert, which lies in 1 … Anzahl.
    rollEinrichten(wert);
}

// gewuenscht is the position asked for. A move can ask for one beyond a
// range that still belongs to a ledger opened before; it is taken once the
// range fits this ledger, so that the move stays one move.
void Editor::rollEinrichten(SatzNr gewuenscht)
{
    Rollbalken &roll = felder_.CtlRoll;
    // Setting the range clamps the position; like the toolkit's own clamping
    // this starts no second handling, and it brings the position into
    // 1 … Anzahl before the record is loaded.
    roll.setBereich(1, global_.Anzahl);
    roll.wert = roll.begrenzt(gewuenscht);
    roll.grosserSchritt = GrosserSchritt;
    roll.kleinerSchritt = KleinerSchritt;
}

void Editor::rollAenderungBehandeln(SatzNr gewuenscht)
{
    satzVerlassen();
    rollEinrichten(gewuenscht);
    // An empty ledger whose new record was left untouched: it stays.
    if (global_.Anzahl == 0)
        return;
    satzAufrufen(felder_.CtlRoll.wert);
    PositionZeigen();
    positionAnsagen();
}

} // namespace selvar
