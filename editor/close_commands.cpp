// The commands of the close dialog: what it shows when it opens, and the
// close with the till's difference booked first.

#include "editor/cash_book.h"
#include "editor/editor_state.h"
#include "editor/german_amounts.h"

#include <utility>

namespace selvar {

namespace {

const QString KeinAbschluss = QStringLiteral("Der Tag kann nicht abgeschlossen werden: ");
const QString Kassendifferenz = QStringLiteral("Kassendifferenz");

QString differenzFrage(const QDate &tag, Geld soll, Geld gezaehlt, Geld differenz)
{
    return QStringLiteral("Gezählt sind %1, das Kassenbuch weist für das Ende des %2 einen Bestand von %3 aus: eine "
                          "Differenz von %4.\n\n"
                          "Soll die Differenz als %5 „%6“ vom %2 gebucht und der Tag dann abgeschlossen werden?")
        .arg(betragText(gezaehlt), HeuteText(tag), betragText(soll), betragText(differenz),
             differenz > Geld() ? QStringLiteral("Einnahme") : QStringLiteral("Ausgabe"), Kassendifferenz);
}

} // namespace

void Editor::abschlussVorbereiten(const QDate &tag)
{
    try {
        dateien_.abschlussVorbereiten(global_.DateiNr, tag);
    } catch (const SatzAnzahlGeaendertFehler &fehler) {
        if (kassenbuch_)
            kassenbestaendeLesen();
        anFremdeAenderungAnpassen(fehler);
    }
}

Abschlussformular Editor::abschlussBeginnen()
{
    kassenbuchNoetig();
    satzVerlassen();
    const QDate heute = heute_();
    abschlussVorbereiten(heute);
    const Abschlussstand &stand = dateien_.abschluesse(global_.DateiNr);
    const QDate erster = stand.letzter ? stand.letzter->tag.addDays(1) : FruehesterAbschlusstag;
    return Abschlussformular(erster, heute, kassenbuch_,
                             tagesbestaendeLesen(dateien_, global_.DateiNr, global_.Anzahl));
}

bool Editor::tagAbschliessen(const Abschlussformular &formular,
                             const std::function<bool(const QString &frage)> &differenzBuchen)
{
    kassenbuchNoetig();
    const QDate tag = formular.tag;
    if (!tag.isValid() || tag > heute_())
        throw Fehler(KeinAbschluss + QStringLiteral("Der %1 liegt nach dem heutigen Tag.").arg(HeuteText(tag)));
    std::optional<Geld> gezaehlt;
    if (!formular.gezaehlt.trimmed().isEmpty()) {
        gezaehlt = formular.zaehlung();
        if (!gezaehlt)
            throw Fehler(KeinAbschluss
                         + QStringLiteral("„%1“ ist kein Betrag. Der gezählte Bestand wird etwa als „1.234,50“ "
                                          "oder „1234,50“ geschrieben.")
                               .arg(formular.gezaehlt.trimmed()));
    }
    if (kassenbuch_ && !gezaehlt)
        throw Fehler(KeinAbschluss
                     + QStringLiteral("Für ein Kassenbuch ist der gezählte Bestand der Kasse anzugeben."));

    abschlussVorbereiten(tag);
    // The balances of the ledger as it is now, after what another program
    // may have changed while the dialog was open.
    Tagesbestaende bestaende = tagesbestaendeLesen(dateien_, global_.DateiNr, global_.Anzahl);
    const Geld soll = bestaende.bestandAm(tag);
    if ((kassenbuch_ || gezaehlt) && soll < Geld())
        throw Fehler(KeinAbschluss
                     + QStringLiteral("Der Kassenbestand am Ende des %1 steht bei %2, unter null. Eine Kasse kann "
                                      "nicht weniger als nichts enthalten: Was an Einnahmen fehlt, wird zuerst als "
                                      "Datensatz an diesem Tag oder davor gebucht.")
                           .arg(HeuteText(tag), betragText(soll)));
    if (gezaehlt && *gezaehlt != soll) {
        const Geld differenz = *gezaehlt - soll;
        if (!differenzBuchen(differenzFrage(tag, soll, *gezaehlt, differenz)))
            return false;
        kassendifferenzBuchen(tag, differenz, bestaende);
        // The record is booked whether or not the close follows.
        if (kassenbuch_)
            kassenbestaende_ = bestaende;
    }
    dateien_.tagAbschliessen(global_.DateiNr, tag, bestaende.bestandAm(tag), gezaehlt);

    if (gezaehlt)
        kassenbuch_ = true;
    if (kassenbuch_)
        kassenbestaende_ = std::move(bestaende);
    // The record in the editor is the file's, or a new one past the count.
    felder_.festgeschrieben = festschreibungVon(global_.Satz, global_.Puffer);
    PositionZeigen();
    ansagen(QStringLiteral("Die Bücher sind bis zum %1 abgeschlossen.").arg(HeuteText(tag)));
    return true;
}

void Editor::kassendifferenzBuchen(const QDate &tag, Geld differenz, Tagesbestaende &bestaende)
{
    // After the last record. The dialog opened as a move leaves the record
    // in the editor: stored, or a new one left untouched, past the count,
    // which then follows the booked record.
    const SatzNr nummer = satzNr(global_.Anzahl + 1);
    const Datensatz satz{Festtext(HeuteText(tag), DatumBreite), differenz,
                         Festtext(Kassendifferenz, BeschreibungBreite)};
    try {
        dateien_.datensatzSchreiben(global_.DateiNr, nummer, satz);
    } catch (const SatzAnzahlGeaendertFehler &fehler) {
        if (kassenbuch_)
            kassenbestaendeLesen();
        anFremdeAenderungAnpassen(fehler);
    }
    global_.Anzahl = nummer;
    Rollbalken &roll = felder_.CtlRoll;
    if (global_.Satz >= nummer) {
        global_.Satz = satzNr(nummer + 1);
        roll.setBereich(roll.minimum, std::max(roll.maximum, global_.Satz));
    } else {
        // Loaded again, as the file holds it: the file table takes a store
        // of unchanged bytes for none only of the record it read or wrote
        // last, and the next move would store the editor's record, which the
        // close is about to fix, as a change.
        SatzLesen(global_.Satz);
        roll.setBereich(roll.minimum, std::max(roll.maximum, nummer));
    }
    PositionZeigen();
    if (QString hinweis = kassenbestandAendern(bestaende, nummer, satz); !hinweis.isEmpty())
        kassenhinweis_ = std::move(hinweis);
}

} // namespace selvar
