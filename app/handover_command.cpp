/*
 * Runs the two handovers of a year, the DATEV batch and the auditor's data. Both first turn the
 * year's text into a number, then let the export do the writing, and afterwards report through
 * hinweise what was left out and what the result lacks. These notes come after the writing because
 * the counts are part of what the export returns.
 */
#include "app/handover_command.h"

#include "export/audit_data.h"
#include "export/datev_export.h"
#include "ledger/errors.h"
#include "report/report_format.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

#include <utility>
#include <vector>

namespace selvar {

namespace {

// The caller passes an example of the whole command with its own ledger, so that the message shows
// a line that can be typed, such as "--datev 2024 a.slv".
int jahrLesen(const QString &jahr, const QString &beispiel)
{
    const std::optional<int> gelesen = berichtsjahr(jahr);
    if (!gelesen)
        throw Fehler(QStringLiteral("„%1“ ist kein Jahr: bitte ein Jahr von 1000 bis 9999 angeben, etwa %2.")
                         .arg(jahr, beispiel));
    return *gelesen;
}

// "1 Satz ohne gültiges Datum", "3 Sätze anderer Jahre".
QString saetze(int anzahl, const QString &was)
{
    return anzahl == 1 ? QStringLiteral("1 Satz %1").arg(was)
                       : QStringLiteral("%1 Sätze %2").arg(QString::number(anzahl), was);
}

// The records left out, counted by reason; nothing where none was.
void auslassungenMelden(const QString &kassenbuch, const std::vector<std::pair<int, QString>> &gruende,
                        const std::function<void(const QString &)> &hinweise)
{
    QStringList teile;
    // Reasons with a count of 0 are dropped. Counts of 2, 0 and 1 in the DATEV batch give "2 Sätze
    // ohne gültiges Datum, 1 Satz ohne Betrag".
    for (const auto &[anzahl, was] : gruende)
        if (anzahl > 0)
            teile.append(saetze(anzahl, was));
    if (!teile.isEmpty())
        hinweise(QStringLiteral("Aus „%1“ ausgelassen: %2.").arg(kassenbuch, teile.join(QStringLiteral(", "))));
}

} // namespace

void datevAusgeben(const QString &jahr, const QString &kassenbuch, const QString &ordner,
                   const std::function<void(const QByteArray &)> &ausgabe,
                   const std::function<void(const QString &)> &hinweise)
{
    // A wrong year ends the command before the ledger is opened.
    const int stapelJahr = jahrLesen(jahr, QStringLiteral("--datev 2024 %1").arg(kassenbuch));
    const KassenbuchLeser leser(posixDateiSystem(), ordner, kassenbuch, hinweise);
    // Needs the reader first, since the ledger's abschluesse go into the accounts.
    const Kontierung kontierung = kontierungLesen(posixDateiSystem(), ordner, kassenbuch, leser.abschluesse(),
                                                  hinweise);
    const DatevAuslassungen ausgelassen = datevSchreiben(
        leser, kontierung, DatevStapel{stapelJahr, QDateTime::currentDateTime(), kassenbuch}, ausgabe);
    auslassungenMelden(kassenbuch,
                       {{ausgelassen.ohneDatum, QStringLiteral("ohne gültiges Datum")},
                        {ausgelassen.andereJahre, QStringLiteral("anderer Jahre")},
                        {ausgelassen.ohneBetrag, QStringLiteral("ohne Betrag")}},
                       hinweise);
    const Einstellungen &e = kontierung.einstellungen();
    // One missing number is enough for the note. It is no error: the batch has already been
    // written and stays as it is.
    if (!e.beraternummer || !e.mandantennummer)
        hinweise(QStringLiteral("Im Kopf des Buchungsstapels fehlen die Berater- oder die Mandantennummer, die DATEV "
                                "beim Einlesen verlangt: „Beraternummer = …“ und „Mandantennummer = …“ in den "
                                "Einstellungen von „%1“ nennen sie.")
                     .arg(kassenbuch));
}

// zielordner is the new folder, ordner the one that relative names refer to. Both are QString and
// stand side by side, so swapped arguments would still compile.
void pruefdatenAusgeben(const QString &jahr, const QString &kassenbuch, const QString &zielordner,
                        const QString &ordner, const std::function<void(const QString &)> &hinweise)
{
    // Checked before pruefdatenSchreiben is called, so that a wrong year creates no folder.
    const int datenJahr = jahrLesen(jahr, QStringLiteral("--pruefdaten 2024 %1 %2").arg(kassenbuch, zielordner));
    const Pruefdaten daten = pruefdatenSchreiben(posixDateiSystem(), ordner, kassenbuch, datenJahr, zielordner,
                                                 QTimeZone::systemTimeZone(), QDateTime::currentDateTime(), hinweise);
    auslassungenMelden(kassenbuch,
                       {{daten.ohneDatum, QStringLiteral("ohne gültiges Datum")},
                        {daten.andereJahre, QStringLiteral("anderer Jahre")}},
                       hinweise);
    // Without a change log the data are written all the same, and the note says which parts they
    // lack.
    if (!daten.mitProtokoll)
        hinweise(QStringLiteral("„%1“ hat kein Änderungsprotokoll: die Prüfdaten enthalten keine Änderungen, und bei "
                                "den Buchungen fehlt, wann sie gespeichert und wie oft sie geändert wurden.")
                     .arg(kassenbuch));
}

} // namespace selvar
