#include "store/file_messages.h"

#include "ledger/errors.h"
#include "store/ledger_file.h"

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
    return QStringLiteral("ihr Journal „%1“ kann nicht gelesen werden: %2").arg(journal, systemGrund(errnoWert));
}

QString unterbrocheneNichtZuruecknehmbar(int errnoWert)
{
    return QStringLiteral("eine unterbrochene Speicherung kann nicht zurückgenommen werden: %1")
        .arg(systemGrund(errnoWert));
}

QString fehlgeschlageneNichtZuruecknehmbar(int errnoWert)
{
    return QStringLiteral("eine fehlgeschlagene Speicherung kann nicht zurückgenommen werden: %1")
        .arg(systemGrund(errnoWert));
}

QString journalNichtGesichert(const QString &journal, int errnoWert)
{
    return QStringLiteral("beim Sichern des alten Inhalts in „%1“: %2").arg(journal, systemGrund(errnoWert));
}

QString schreibgeschuetzt(Schreibschutz schutz, const QString &journal, bool ausstehend)
{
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
    case Schreibschutz::Keiner:
    case Schreibschutz::OhneSchreibrecht:
        grund = QStringLiteral("sie ist schreibgeschützt und nur zum Lesen geöffnet; der Satz wurde nicht gespeichert");
        break;
    }
    if (ausstehend)
        grund += QStringLiteral("; neben ihr liegt das Journal „%1“ einer unterbrochenen Speicherung, das erst ein "
                                "Programm mit Schreibrecht zurücknehmen kann (die Sätze werden so gezeigt, wie sie "
                                "danach stehen)")
                     .arg(journal);
    return grund;
}

QString fremdeDateiAmJournal()
{
    return QStringLiteral("an seiner Stelle liegt eine andere Datei, die Selvar nicht verändert");
}

QString gesperrtHinweis(const QString &datei)
{
    return QStringLiteral("Die Datei „%1“ wird gerade von einem anderen Programm bearbeitet. Sie ist deshalb nur zum "
                          "Lesen geöffnet: Die Sätze lassen sich ansehen und auswerten, Änderungen werden aber nicht "
                          "gespeichert.")
        .arg(datei);
}

QString ohneJournalHinweis(const QString &datei, const QString &journal, const QString &grund)
{
    return QStringLiteral("Für die Datei „%1“ kann kein Journal „%2“ angelegt werden: %3. Die Sätze werden trotzdem "
                          "gespeichert, sind aber nicht dagegen geschützt, dass ein Absturz oder Stromausfall während "
                          "des Speicherns einen Satz halb geschrieben zurücklässt.")
        .arg(datei, journal, grund);
}

QString zurueckgenommenHinweis(const QString &datei, std::int64_t satz, bool angefuegt)
{
    const QString folge = angefuegt ? QStringLiteral("Satz %1, der dabei angefügt werden sollte, ist wieder entfernt.")
                                    : QStringLiteral("Satz %1 steht wieder so, wie er vor dieser Speicherung war.");
    return QStringLiteral("In der Datei „%1“ war eine Speicherung unterbrochen worden (Absturz oder Stromausfall). Sie "
                          "wurde zurückgenommen: %2")
        .arg(datei, folge.arg(satz));
}

namespace {

QString passtNicht(const QString &datei, const QString &journal, bool alteFassung)
{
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

} // namespace selvar::dateitexte
