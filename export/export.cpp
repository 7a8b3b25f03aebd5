/*
 * Feeds the exports with numbered records, either from a file opened for reading only or from
 * bytes in memory, and formats their fields and amounts. Both sources fix their record count at
 * construction, visit from record 1 and stop as soon as the visitor returns false.
 */
#include "export/export.h"

#include "store/record_reader.h"

#include <algorithm>
#include <utility>

namespace selvar {

KassenbuchLeser::KassenbuchLeser(DateiSystem &system, const QString &ordner, const QString &kassenbuch,
                                 const Hinweise &hinweise)
    : dateien_(system, ordner), nummer_(dateien_.freieNummer())
{
    dateien_.oeffnen(kassenbuch, nummer_, SatzLaenge, Zugang::NurLesen);
    anzahl_ = kassenbuchSatzAnzahl(dateien_, nummer_);
    // Without a receiver the notes are dropped: calling an empty std::function would throw.
    for (const QString &hinweis : dateien_.hinweiseAbholen())
        if (hinweise)
            hinweise(hinweis);
}

void KassenbuchLeser::durchlaufen(const std::function<bool(SatzNr, const Datensatz &)> &besuchen) const
{
    // Read as the evaluation reads them: a record the file no longer holds
    // in whole reads as a blank one, so that no record number is left out.
    Satzleser leser(dateien_, nummer_, anzahl_);
    for (int nummer = 1; nummer <= anzahl_; ++nummer)
        if (!besuchen(SatzNr(nummer), satzDekodieren(leser.satz(nummer))))
            return;
}

Kassenbuchbytes::Kassenbuchbytes(QByteArray bytes)
    : bytes_(std::move(bytes)), anzahl_(satzAnzahlAusLaenge(bytes_.size()))
{
}

void Kassenbuchbytes::durchlaufen(const std::function<bool(SatzNr, const Datensatz &)> &besuchen) const
{
    SatzBytes satz;
    for (int nummer = 1; nummer <= anzahl_; ++nummer) {
        // Record 3 starts at byte 2 * SatzLaenge; widening to qsizetype first keeps the product
        // out of int.
        std::copy_n(bytes_.constData() + qsizetype(nummer - 1) * SatzLaenge, SatzLaenge, satz.begin());
        if (!besuchen(SatzNr(nummer), satzDekodieren(satz)))
            return;
    }
}

QString feldOhneEndeLeerzeichen(QStringView feld)
{
    QString text = feld.toString();
    text.replace(QChar(u'\0'), QChar(u' '));
    return ohneEndeLeerzeichen(std::move(text));
}

QString ohneEndeLeerzeichen(QString text)
{
    qsizetype ende = text.size();
    while (ende > 0 && text[ende - 1] == u' ')
        --ende;
    text.truncate(ende);
    return text;
}

QString betragsgroesse(Geld betrag, QChar dezimalzeichen, int mindestStellen)
{
    QString text = betragsgroesseText(betrag);
    qsizetype punkt = text.indexOf(u'.');
    if (punkt < 0) {
        punkt = text.size();
        text += u'.';
    }
    // For "12.5" punkt is 2 and stellen 1, so one zero makes "12.50". Decimals beyond
    // mindestStellen stay, which keeps the amount exact.
    const qsizetype stellen = text.size() - punkt - 1;
    if (stellen < mindestStellen)
        text.append(QString(mindestStellen - stellen, u'0'));
    text[punkt] = dezimalzeichen;
    return text;
}

} // namespace selvar
