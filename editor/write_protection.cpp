/*
 * Puts into words why a ledger or a record cannot be edited, and builds the error for an append
 * that the ledger's protection refuses. The words for each kind of protection come from one
 * function, which both the hint at the fields and the error use, so the two give the same reason.
 * The test for locked fields and the text of the hint look at the same two members, so a change to
 * one must be made in the other.
 */
#include "editor/write_protection.h"

#include <QStringList>

namespace selvar {

QString schreibschutzGrund(Schreibschutz schutz)
{
    // One case per kind: a new kind of protection gets its words here.
    switch (schutz) {
    case Schreibschutz::Keiner: return {};
    case Schreibschutz::Verlangt:
        return QStringLiteral("Die Datei ist nur zum Lesen geöffnet. Sie kann angesehen und ausgewertet, "
                              "aber nicht geändert werden.");
    case Schreibschutz::OhneSchreibrecht:
        return QStringLiteral("Die Datei darf nicht geändert werden: Es fehlt das Schreibrecht, der "
                              "Datenträger ist schreibgeschützt, oder neben ihr liegt eine unterbrochene "
                              "Speicherung, die nur ein Programm mit Schreibrecht zurücknehmen kann. Sie kann "
                              "angesehen und ausgewertet, aber nicht geändert werden.");
    case Schreibschutz::Gesperrt:
        return QStringLiteral("Ein anderes Programm bearbeitet die Datei gerade. Solange es sie offen hat, "
                              "kann sie hier angesehen und ausgewertet, aber nicht geändert werden.");
    case Schreibschutz::JournalPasstNicht:
        return QStringLiteral("Neben der Datei liegt das Journal einer unterbrochenen Speicherung, das nicht "
                              "mehr zu ihr passt, etwa weil eine Sicherungskopie an ihre Stelle gelegt wurde. "
                              "Damit nichts verloren geht, kann sie angesehen und ausgewertet, aber nicht "
                              "geändert werden. Wer die Datei so behalten will, wie sie ist, verschiebt das "
                              "Journal in einen anderen Ordner und öffnet sie neu.");
    case Schreibschutz::ProtokollGebrochen:
        return QStringLiteral("Das Protokoll der Datei ist beschädigt oder wurde verändert. Damit keine Änderung "
                              "an ein Protokoll angehängt wird, das nicht mehr stimmt, kann sie angesehen und "
                              "ausgewertet, aber nicht geändert werden; das Protokoll bleibt, wie es ist.");
    }
    // Without a default in the switch, a compiler can warn of a kind that has no case; this return
    // is left for values outside the enumeration.
    return {};
}

bool nurLesbar(const EditorFelder &felder)
{
    return felder.schreibschutz != Schreibschutz::Keiner || felder.festgeschrieben;
}

QString feldschutzGrund(const EditorFelder &felder)
{
    // Both reasons can hold at once. The blank from join comes only between two of them, so one
    // reason stands alone and none gives an empty text.
    QStringList gruende;
    if (felder.schreibschutz != Schreibschutz::Keiner)
        gruende.append(schreibschutzGrund(felder.schreibschutz));
    if (felder.festgeschrieben)
        gruende.append(
            QStringLiteral("Der Datensatz ist festgeschrieben durch den Abschluss vom %1: Er kann angesehen, "
                           "aber nicht mehr geändert werden. Eine Korrektur wird als neuer Datensatz an "
                           "einem offenen Tag gebucht.")
                .arg(HeuteText(*felder.festgeschrieben)));
    return gruende.join(u' ');
}

// Both places are filled by one arg call, so a file name that itself contains %2 is not taken for
// a place to fill. With Keiner the message would end without a reason.
NurLesendFehler::NurLesendFehler(const QString &datei, Schreibschutz schutz)
    : Fehler(QStringLiteral("An die Datei „%1“ kann kein Datensatz angehängt werden.\n\n%2")
                 .arg(datei, schreibschutzGrund(schutz)))
{
}

} // namespace selvar
