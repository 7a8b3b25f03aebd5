/*
 * Words the findings and the summary in German from plain values and keeps no state. Days, amounts
 * and hashes pass through tagText, betragText and summeText, so that they look alike in all lines.
 * The sentences carry no line feed; pruefungsText adds it.
 */
#include "audit/audit_text.h"

#include "export/csv_export.h"

namespace selvar::pruefungstexte {

QString tagText(const QDate &tag)
{
    return HeuteText(tag);
}

QString betragText(Geld betrag)
{
    return csvBetragMitVorzeichen(betrag) + QStringLiteral(" €");
}

QString summeText(QByteArrayView summe)
{
    const QString hex = QString::fromLatin1(summe.toByteArray().toHex());
    QStringList gruppen;
    // 32 bytes give 64 digits and so 16 groups; the bytes 1a 2b 3c 4d become "1a2b 3c4d".
    // ankerLesen drops the blanks again.
    for (qsizetype i = 0; i < hex.size(); i += 4)
        gruppen.append(hex.mid(i, 4));
    return gruppen.join(u' ');
}

QString nachtraeglich(std::int64_t satz, const QDate &datum, const QDate &gespeichert)
{
    // The difference is in calendar days: a record of 01.03. stored on 05.03. gives 4. Numbers are
    // made strings first so that one arg call can fill all places.
    return QStringLiteral("nachträglich erfasst: Datensatz %1 vom %2, zuerst gespeichert am %3 (%4 Tage danach)")
        .arg(QString::number(satz), tagText(datum), tagText(gespeichert), QString::number(datum.daysTo(gespeichert)));
}

QString ausserhalbFestgeschrieben(std::int64_t satz, const QString &wie, const QDate &festgehalten,
                                  const QDate &abschluss)
{
    // The close named is the latest one the log held when it recorded the change, not the latest
    // of the whole log.
    return QStringLiteral("festgeschrieben, aber außerhalb %1: Datensatz %2, im Protokoll festgehalten am %3 "
                          "(Abschluss vom %4)")
        .arg(wie, QString::number(satz), tagText(festgehalten), tagText(abschluss));
}

QString rueckdatiertInsMinus(std::int64_t satz, const QDate &datum, const QDate &gespeichert, Geld bestand,
                             int weitereTage)
{
    // A record stored without a date arrives as an invalid QDate and is shown as a dash.
    QString text = QStringLiteral("rückdatiert ins Minus: Datensatz %1 vom %2, gespeichert am %3, brachte den "
                                  "Kassenbestand dieses Tages auf %4")
                       .arg(QString::number(satz), datum.isValid() ? tagText(datum) : QStringLiteral("–"),
                            tagText(gespeichert), betragText(bestand));
    // Counts the days besides the one whose balance is named: with three days newly below zero it
    // is 2, with one it is 0 and nothing is added.
    if (weitereTage == 1)
        text += QStringLiteral(" und einen weiteren Tag ins Minus");
    else if (weitereTage > 1)
        text += QStringLiteral(" und %1 weitere Tage ins Minus").arg(weitereTage);
    return text;
}

QString kassenminus(Geld bestand)
{
    return QStringLiteral("Kassenminus: Kassenbestand am Tagesende %1").arg(betragText(bestand));
}

QString hoechsterFehlbetrag(Geld bestand)
{
    return QStringLiteral("höchster Fehlbetrag: Kassenbestand %1").arg(betragText(bestand));
}

QString ohneDatum(std::int64_t satz, const QString &datumText)
{
    // The quotation marks keep an empty date field visible.
    return QStringLiteral("ohne gültiges Datum: Datensatz %1 („%2“)").arg(QString::number(satz), datumText);
}

QString nurDasKassenbuch(const QString &grund)
{
    // The reason must be a whole sentence with its full stop, since another sentence follows it.
    return grund + QStringLiteral(" Geprüft ist nur, was das Kassenbuch allein zeigt.");
}

QString geprueft(const QString &kassenbuch, bool istKassenbuch, std::int64_t saetze,
                 const std::optional<std::int64_t> &eintraege)
{
    const QString art = istKassenbuch ? QStringLiteral("Kassenbuch")
                                      : QStringLiteral("Aufzeichnung der Einnahmen und Ausgaben");
    const QString anzahl = saetze == 1 ? QStringLiteral("1 Datensatz") : QStringLiteral("%1 Datensätze").arg(saetze);
    // No value means that the log was not checked; a checked log without entries is a different
    // case and reads "0 Einträge".
    const QString protokoll = !eintraege      ? QStringLiteral("ohne sein Änderungsprotokoll")
                            : *eintraege == 1 ? QStringLiteral("mit seinem Änderungsprotokoll (1 Eintrag)")
                                              : QStringLiteral("mit seinem Änderungsprotokoll (%1 Einträge)")
                                                    .arg(*eintraege);
    // One arg call fills all places in a single pass, so a ledger name that itself contains "%2"
    // is printed as it is. Chained calls would replace it.
    return QStringLiteral("Geprüft: „%1“ als %2, %3, %4.").arg(kassenbuch, art, anzahl, protokoll);
}

QString befundAnzahl(std::size_t anzahl)
{
    if (anzahl == 0)
        return QStringLiteral("Keine Befunde.");
    return anzahl == 1 ? QStringLiteral("1 Befund.") : QStringLiteral("%1 Befunde.").arg(anzahl);
}

QString ankerText(QByteArrayView summe, const std::optional<std::int64_t> &eintrag, const QString &protokollFehler)
{
    // A found entry counts even where the log breaks further on, so protokollFehler is not looked
    // at here.
    if (eintrag)
        return QStringLiteral("Anker bestätigt: Eintrag %1 des Änderungsprotokolls hat die Prüfsumme %2, und die Kette "
                              "der Prüfsummen stimmt bis zu ihm. Die Geschichte bis zu diesem Eintrag ist unverändert.")
            .arg(QString::number(*eintrag), summeText(summe));
    // With no error the whole log was searched, and the hash itself is in question; otherwise the
    // log's own error is the reason.
    const QString grund = protokollFehler.isEmpty()
                            ? QStringLiteral("Die Geschichte wurde seither verändert, neu geschrieben oder neu begonnen, "
                                             "oder die Prüfsumme ist falsch abgeschrieben.")
                            : protokollFehler;
    return QStringLiteral("Anker nicht bestätigt: kein Eintrag des Änderungsprotokolls, bis zu dem die Kette der "
                          "Prüfsummen stimmt, hat die Prüfsumme %1. %2")
        .arg(summeText(summe), grund);
}

} // namespace selvar::pruefungstexte
