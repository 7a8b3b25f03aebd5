/*
 * Builds the German texts that tell the user why a ledger, its journal or its change log could not
 * be used as wished, and what was done about it. Texts that begin in lower case and end without a
 * full stop are reasons for a caller to set into a sentence of its own; the others are whole
 * sentences. No state is kept between calls, and errno values are worded by systemGrund.
 * passtNicht and gebrochen hold the openings shared by the editing and reading variants, and
 * nummernText words lists of record numbers.
 */
#include "store/file_messages.h"

#include "ledger/errors.h"
#include "store/change_log.h"
#include "store/ledger_file.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace selvar::dateitexte {

QString nummerNichtFrei(std::int16_t nummer)
{
    return QStringLiteral("die Dateinummer %1 ist nicht frei").arg(nummer);
}

QString keineDateiUnterNummer(std::int16_t nummer)
{
    return QStringLiteral("unter der Nummer %1 ist keine Datei geöffnet").arg(nummer);
}

QString ungueltigeSatzlaenge(int satzlaenge)
{
    return QStringLiteral("ungültige Satzlänge %1").arg(satzlaenge);
}

QString nichtMitSatzlaenge(int satzlaenge)
{
    return QStringLiteral("die Datei ist nicht mit der Satzlänge %1 geöffnet").arg(satzlaenge);
}

QString ungueltigeSatznummer(std::int32_t satz)
{
    return QStringLiteral("ungültige Satznummer %1").arg(satz);
}

QString satzLaengerAlsSatzlaenge(int satzlaenge)
{
    return QStringLiteral("der Satz ist länger als die Satzlänge %1").arg(satzlaenge);
}

QString zuVieleSaetze()
{
    // The limit stands in the text as a figure, the largest signed 16-bit number, so it has to be
    // kept in step by hand with the check that leads here.
    return QStringLiteral("sie enthält zu viele Datensätze (mehr als 32767)");
}

QString keineGewoehnlicheDatei()
{
    return QStringLiteral("keine gewöhnliche Datei");
}

QString verweisZielFehlt()
{
    return QStringLiteral("die Datei, auf die die symbolische Verknüpfung zeigt, fehlt");
}

QString beimOeffnenErsetzt()
{
    return QStringLiteral("sie wurde während des Öffnens durch eine andere Datei ersetzt");
}

QString geloeschtOderErsetzt()
{
    return QStringLiteral("sie wurde gelöscht oder durch eine andere Datei ersetzt, seit sie geöffnet wurde; der Satz "
                          "wurde nicht gespeichert");
}

QString journalUnlesbar(const QString &journal, int errnoWert)
{
    // Both marks are filled by one arg call, which does not look into the texts it has put in: a
    // journal named a%2b keeps its name, where a second arg call would replace the %2 in it.
    return QStringLiteral("ihr Journal „%1“ kann nicht gelesen werden: %2").arg(journal, systemGrund(errnoWert));
}

QString unterbrocheneNichtZuruecknehmbar(int errnoWert)
{
    // Taking back restores the state before the store; unterbrocheneNichtVollendbar is the
    // counterpart for a store that is to be completed instead.
    return QStringLiteral("eine unterbrochene Speicherung kann nicht zurückgenommen werden: %1")
        .arg(systemGrund(errnoWert));
}

QString fehlgeschlageneNichtZuruecknehmbar(int errnoWert)
{
    return QStringLiteral("eine fehlgeschlagene Speicherung kann nicht zurückgenommen werden: %1")
        .arg(systemGrund(errnoWert));
}

QString protokollUnlesbar(const QString &protokoll, int errnoWert)
{
    return QStringLiteral("ihr Protokoll „%1“ kann nicht gelesen werden: %2").arg(protokoll, systemGrund(errnoWert));
}

QString unterbrocheneNichtVollendbar(int errnoWert)
{
    return QStringLiteral("eine unterbrochene Speicherung kann nicht abgeschlossen werden: %1")
        .arg(systemGrund(errnoWert));
}

QString protokollNichtGesichert(const QString &protokoll, int errnoWert)
{
    return QStringLiteral("beim Festhalten der Änderung im Protokoll „%1“: %2").arg(protokoll, systemGrund(errnoWert));
}

QString schreibgeschuetzt(Schreibschutz schutz, const QString &journal, const QString &protokoll, Ausstehend ausstehend)
{
    // The text is put together from two independent parts: why the file may not be written, then,
    // where a store is still pending, what that leaves open. Neither switch has a default, so an
    // enumerator added without a case would add no text.
    QString grund;
    switch (schutz) {
    case Schreibschutz::Verlangt: grund = QStringLiteral("die Datei ist nur zum Lesen geöffnet"); break;
    case Schreibschutz::Gesperrt:
        grund = QStringLiteral("sie ist schreibgeschützt, solange ein anderes Programm sie bearbeitet; der Satz wurde "
                               "nicht gespeichert");
        break;
    case Schreibschutz::JournalPasstNicht:
        grund = QStringLiteral(
                    "sie ist nur zum Lesen geöffnet, weil das Journal „%1“ neben ihr nicht zu ihr passt; der "
                    "Satz wurde nicht gespeichert")
                    .arg(journal);
        break;
    case Schreibschutz::ProtokollGebrochen:
        grund = QStringLiteral("sie ist nur zum Lesen geöffnet, weil ihr Protokoll „%1“ beschädigt ist; der Satz "
                               "wurde nicht gespeichert")
                    .arg(protokoll);
        break;
    case Schreibschutz::Keiner:
    // Keiner shares the general text, so grund is set even when no particular protection is given.
    case Schreibschutz::OhneSchreibrecht:
        grund = QStringLiteral("sie ist schreibgeschützt und nur zum Lesen geöffnet; der Satz wurde nicht gespeichert");
        break;
    }
    switch (ausstehend) {
    case Ausstehend::Nichts: break;
    case Ausstehend::Ruecknahme:
        // arg binds to the new literal, not to grund, so a file name already in grund is not
        // searched for marks again. The journal is named here even when the reason did not name
        // it.
        grund += QStringLiteral("; neben ihr liegt das Journal „%1“ einer unterbrochenen Speicherung, das erst ein "
                                "Programm mit Schreibrecht zurücknehmen kann (die Sätze werden so gezeigt, wie sie "
                                "danach stehen)")
                     .arg(journal);
        break;
    case Ausstehend::Abschluss:
        grund += QStringLiteral("; ihr Protokoll „%1“ hält eine unterbrochene Speicherung, die erst ein Programm mit "
                                "Schreibrecht abschließen kann (die Sätze werden so gezeigt, wie sie danach stehen)")
                     .arg(protokoll);
        break;
    }
    return grund;
}

QString fremdeDateiAmProtokoll()
{
    return QStringLiteral("an seiner Stelle liegt eine andere Datei, die Selvar nicht verändert");
}

namespace {

// Ends in a space, and the next constant begins with one, so both can be joined to a sentence as
// they are.
const QString KeinAbschluss = QStringLiteral("Der Tag kann nicht abgeschlossen werden: ");
const QString KorrekturAlsNeuerSatz = QStringLiteral(
    " Eine Korrektur wird als neuer Datensatz an einem offenen Tag gebucht.");

QString tagText(const QDate &tag)
{
    // 5 March 2024 becomes 05.03.2024. MM has to be in capitals, which is how Qt's format names
    // the month; an invalid date gives an empty text.
    return tag.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

QString abschlussSchreibgeschuetzt(const QString &datei)
{
    return KeinAbschluss + QStringLiteral("Die Datei „%1“ ist nur zum Lesen geöffnet.").arg(datei);
}

QString abschlussOhneProtokoll(const QString &datei, const QString &protokoll)
{
    return KeinAbschluss
         + QStringLiteral(
               "Die Datei „%1“ hat kein eigenes Änderungsprotokoll „%2“, das den Abschluss festhalten könnte.")
               .arg(datei, protokoll);
}

QString schonAbgeschlossen(const QDate &letzter)
{
    return KeinAbschluss
         + QStringLiteral("Die Bücher sind bis zum %1 abgeschlossen; abschließen lässt sich nur ein späterer Tag.")
               .arg(tagText(letzter));
}

QString festgeschriebenerSatz(std::int64_t satz, const QDate &abschluss)
{
    // Chained arg calls do no harm here: what the first one puts in is a number, which holds no
    // mark for the second to replace.
    return QStringLiteral(
               "Der Datensatz %1 ist festgeschrieben durch den Abschluss vom %2 und wurde nicht gespeichert.")
               .arg(satz)
               .arg(tagText(abschluss))
         + KorrekturAlsNeuerSatz;
}

QString festgeschriebenerTag(const QDate &tag, const QDate &abschluss)
{
    return QStringLiteral("Der %1 ist festgeschrieben durch den Abschluss vom %2: Ein Datensatz mit diesem Datum wurde "
                          "nicht gespeichert.")
               .arg(tagText(tag), tagText(abschluss))
         + KorrekturAlsNeuerSatz;
}

QString gesperrtHinweis(const QString &datei)
{
    return QStringLiteral("Die Datei „%1“ wird gerade von einem anderen Programm bearbeitet. Sie ist deshalb nur zum "
                          "Lesen geöffnet: Die Sätze lassen sich ansehen und auswerten, Änderungen werden aber nicht "
                          "gespeichert.")
        .arg(datei);
}

QString ohneProtokollHinweis(const QString &datei, const QString &protokoll, const QString &grund)
{
    // A full stop follows grund in the text, so it has to come without one, as the lower-case
    // reasons above do.
    return QStringLiteral("Für die Datei „%1“ kann kein Protokoll „%2“ geführt werden: %3. Die Sätze werden trotzdem "
                          "gespeichert, aber ihre Änderungen nicht festgehalten, und sie sind nicht dagegen geschützt, "
                          "dass ein Absturz oder Stromausfall während des Speicherns einen Satz halb geschrieben "
                          "zurücklässt.")
        .arg(datei, protokoll, grund);
}

QString zurueckgenommenHinweis(const QString &datei, std::int64_t satz, bool angefuegt)
{
    // Only the sentence is chosen here, with its %1 still open; the number goes in below, before
    // the sentence becomes %2 of the outer text. For an appended record 5 that gives „Satz 5, der
    // dabei angefügt werden sollte, ist wieder entfernt.“
    const QString folge = angefuegt ? QStringLiteral("Satz %1, der dabei angefügt werden sollte, ist wieder entfernt.")
                                    : QStringLiteral("Satz %1 steht wieder so, wie er vor dieser Speicherung war.");
    return QStringLiteral("In der Datei „%1“ war eine Speicherung unterbrochen worden (Absturz oder Stromausfall). Sie "
                          "wurde zurückgenommen: %2")
        .arg(datei, folge.arg(satz));
}

namespace {

QString passtNicht(const QString &datei, const QString &journal, bool alteFassung)
{
    // For a journal of the older kind the text claims only that a match cannot be checked;
    // otherwise it states a mismatch. Both end with the journal neither applied nor deleted, and
    // the two callers add how the file is opened or read.
    if (alteFassung)
        return QStringLiteral("Neben der Datei „%1“ liegt das Journal „%2“ einer unterbrochenen Speicherung, das eine "
                              "ältere Fassung von Selvar geschrieben hat. Ob es zu der Datei passt, lässt sich nicht "
                              "prüfen; es wird deshalb weder angewandt noch gelöscht.")
            .arg(datei, journal);
    return QStringLiteral(
               "Neben der Datei „%1“ liegt das Journal „%2“ einer unterbrochenen Speicherung, aber die Datei "
               "passt nicht dazu: Sie ist nicht mehr in dem Zustand, in dem diese Speicherung sie "
               "hinterlassen hat (zum Beispiel, weil eine Sicherungskopie an ihre Stelle gelegt wurde). "
               "Das Journal wird deshalb weder angewandt noch gelöscht.")
        .arg(datei, journal);
}

} // namespace

QString journalPasstNichtHinweis(const QString &datei, const QString &journal, bool alteFassung)
{
    return passtNicht(datei, journal, alteFassung)
         + QStringLiteral(" Die Datei ist nur zum Lesen geöffnet. Um sie so zu behalten, wie sie ist, das Journal „%1“ "
                          "in einen anderen Ordner verschieben und die Datei dann erneut öffnen.")
               .arg(journal);
}

QString journalPasstNichtLeserHinweis(const QString &datei, const QString &journal, bool alteFassung)
{
    return passtNicht(datei, journal, alteFassung) + QStringLiteral(" Gelesen wird die Datei so, wie sie ist.");
}

QString journalAusstehendLeserHinweis(const QString &datei, const QString &journal)
{
    return QStringLiteral(
               "Neben der Datei „%1“ liegt das Journal „%2“ einer unterbrochenen Speicherung. Gelesen werden "
               "die Sätze so, wie sie nach deren Rücknahme stehen; die Datei selbst bleibt, wie sie ist, bis "
               "Selvar sie zum Bearbeiten öffnet.")
        .arg(datei, journal);
}

QString abgeschlossenHinweis(const QString &datei, std::int64_t satz)
{
    return QStringLiteral("In der Datei „%1“ war eine Speicherung unterbrochen worden (Absturz oder Stromausfall). Sie "
                          "wurde nach dem Protokoll abgeschlossen: Satz %2 steht jetzt so, wie er gespeichert werden "
                          "sollte.")
        .arg(datei)
        .arg(satz);
}

namespace {

// "3", "3 und 4", "1 bis 4, 6 und 9": the record numbers, ascending, runs
// of three or more from first to last.
QString nummernText(std::vector<std::int64_t> nummern)
{
    // nummern is the function's own copy, so sorting leaves the caller's order alone. It has to
    // hold at least one number, since takeLast below needs an element.
    std::sort(nummern.begin(), nummern.end());
    QStringList teile;
    for (std::size_t i = 0; i < nummern.size();) {
        std::size_t j = i;
        // Moves j to the end of the run that begins at i. The bound is tested before the element
        // is read; a number given twice ends the run.
        while (j + 1 < nummern.size() && nummern[j + 1] == nummern[j] + 1)
            ++j;
        // 1, 2, 3, 4, 6, 9 gives i = 0 and j = 3, so „1 bis 4“, then 6 and 9 alone. For 3 and 4, j
        // - i is 1, and both are listed singly.
        if (j - i >= 2) {
            teile.append(QStringLiteral("%1 bis %2").arg(nummern[i]).arg(nummern[j]));
        } else {
            for (std::size_t k = i; k <= j; ++k)
                teile.append(QString::number(nummern[k]));
        }
        i = j + 1;
    }
    // The last part is taken out first, so that the commas join only those before it; with one
    // part nothing is left to join.
    const QString letzter = teile.takeLast();
    return teile.isEmpty() ? letzter : teile.join(QStringLiteral(", ")) + QStringLiteral(" und ") + letzter;
}

} // namespace

QString ausserhalbHinweis(const QString &datei, const QString &protokoll, const std::vector<Eintrag> &eintraege)
{
    QStringList arten;
    // The table fixes the order of the text, whatever the order of the entries: changed records 3
    // and 4 and an appended 9 give „Satz 3 und 4 geändert, Satz 9 angefügt“. Entries of other
    // kinds are passed over, and at least one of these three is expected, or nothing follows the
    // colon.
    for (const auto &[art, wort] : {std::pair{Aenderungsart::AusserhalbGeaendert, QStringLiteral("geändert")},
                                    std::pair{Aenderungsart::AusserhalbAngefuegt, QStringLiteral("angefügt")},
                                    std::pair{Aenderungsart::AusserhalbEntfernt, QStringLiteral("entfernt")}}) {
        std::vector<std::int64_t> nummern;
        for (const Eintrag &e : eintraege)
            if (e.art == art)
                nummern.push_back(e.satz);
        // Keeps an empty list from nummernText, and a kind without entries out of the text.
        if (!nummern.empty())
            arten.append(QStringLiteral("Satz %1 %2").arg(nummernText(std::move(nummern)), wort));
    }
    return QStringLiteral("Die Datei „%1“ wurde außerhalb von Selvar verändert: %2. Diese Änderungen stehen jetzt im "
                          "Protokoll „%3“.")
        .arg(datei, arten.join(QStringLiteral(", ")), protokoll);
}

QString festgeschriebenAusserhalbHinweis(const QString &datei, std::vector<std::int64_t> saetze, const QDate &abschluss)
{
    // The first word refers to changes already named, so this has to follow a text such as
    // ausserhalbHinweis gives. saetze must not be empty, as nummernText needs a number.
    return QStringLiteral("Darunter sind Änderungen an den Tagen, die der Abschluss vom %1 festgeschrieben hat "
                          "(Satz %2 in „%3“); eine Prüfung mit „selvar --pruefen“ führt sie als Befund.")
        .arg(tagText(abschluss), nummernText(std::move(saetze)), datei);
}

namespace {

QString gebrochen(const QString &datei, const QString &protokoll, std::int64_t fehlerNr)
{
    // 0 means that the log fails before its first entry: it gives „sein Anfang stimmt nicht“,
    // where 7 gives „Eintrag 7 stimmt nicht“.
    const QString wo = fehlerNr == 0 ? QStringLiteral("sein Anfang") : QStringLiteral("Eintrag %1").arg(fehlerNr);
    return QStringLiteral("Das Protokoll „%1“ der Datei „%2“ ist beschädigt oder wurde verändert: %3 stimmt nicht. Das "
                          "Protokoll bleibt, wie es ist.")
        .arg(protokoll, datei, wo);
}

} // namespace

QString protokollGebrochenHinweis(const QString &datei, const QString &protokoll, std::int64_t fehlerNr)
{
    return gebrochen(datei, protokoll, fehlerNr)
         + QStringLiteral(" Die Datei ist nur zum Lesen geöffnet, damit ihre Änderungen nicht an ein Protokoll "
                          "angehängt werden, das nicht mehr stimmt. Wird das Protokoll in einen anderen Ordner "
                          "verschoben, lässt sich die Datei wieder bearbeiten; ihr Protokoll beginnt dann neu.");
}

QString protokollUngeprueftHinweis(const QString &datei, const QString &protokoll, int errnoWert)
{
    // Does not use gebrochen: a log that could not be read to its end is not known to be damaged,
    // so the text gives the read error as the reason instead.
    return QStringLiteral("Das Protokoll „%1“ der Datei „%2“ kann nicht ganz gelesen und daher nicht geprüft werden: "
                          "%3. Die Datei ist nur zum Lesen geöffnet, damit ihre Änderungen nicht an ein Protokoll "
                          "angehängt werden, das nicht geprüft ist. Das Protokoll bleibt, wie es ist.")
        .arg(protokoll, datei, systemGrund(errnoWert));
}

QString protokollGebrochenLeserHinweis(const QString &datei, const QString &protokoll, std::int64_t fehlerNr)
{
    return gebrochen(datei, protokoll, fehlerNr) + QStringLiteral(" Gelesen wird die Datei so, wie sie ist.");
}

QString protokollAusstehendLeserHinweis(const QString &datei, const QString &protokoll)
{
    return QStringLiteral("Das Protokoll „%1“ der Datei „%2“ hält eine unterbrochene Speicherung. Gelesen werden die "
                          "Sätze so, wie sie nach deren Abschluss stehen; die Datei selbst bleibt, wie sie ist, bis "
                          "Selvar sie zum Bearbeiten öffnet.")
        .arg(protokoll, datei);
}

QString protokollNachgezogenHinweis(const QString &datei, const QString &alt, const QString &neu)
{
    return QStringLiteral("Das Änderungsprotokoll der Datei „%1“ stand noch unter ihrem früheren Namen als „%2“; es "
                          "heißt jetzt „%3“.")
        .arg(datei, alt, neu);
}

QString protokollEinesAnderenHinweis(const QString &datei, const QString &protokoll, const QString &andere,
                                     const QString &neu)
{
    // The marks are filled by number, not by place: datei goes to both %1, and neu, the log's new
    // name, to %4 only.
    return QStringLiteral(
               "„%1“ ist eine andere Datei als die, deren Geschichte das Änderungsprotokoll „%2“ hält: diese "
               "heißt jetzt „%3“, und ihr Protokoll jetzt „%4“. Die Geschichte von „%1“ beginnt mit ihrer "
               "ersten Speicherung neu.")
        .arg(datei, protokoll, andere, neu);
}

QString protokollEinesAnderenBleibtHinweis(const QString &datei, const QString &protokoll, const QString &andere)
{
    // andere already has a log, so this one cannot take that name without displacing it; the file
    // stays read-only until the user moves the log away.
    return QStringLiteral(
               "„%1“ ist eine andere Datei als die, deren Geschichte das Änderungsprotokoll „%2“ hält: diese "
               "heißt jetzt „%3“ und hat schon ein Protokoll. „%1“ wird daher nur zum Lesen geöffnet; zum "
               "Bearbeiten „%2“ an einen anderen Ort verschieben.")
        .arg(datei, protokoll, andere);
}

QString protokollNichtUmbenannt(const QString &protokoll, const QString &neu, int errnoWert)
{
    return QStringLiteral("das Änderungsprotokoll „%1“ kann nicht in „%2“ umbenannt werden: %3")
        .arg(protokoll, neu, systemGrund(errnoWert));
}

} // namespace selvar::dateitexte
