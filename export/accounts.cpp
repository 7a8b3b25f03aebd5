/*
 * Works out what records mean for the books and adds up a year by kind of movement. The settings
 * beside a ledger are read first and, together with the ledger's closes, make a Kontierung, which
 * gives each record its kind and counter-account. The yearly result goes through the records once,
 * asks that Kontierung about each one of the year and adds the amount to the sum of its kind.
 */
#include "export/accounts.h"

#include "ledger/errors.h"
#include "ledger/record_date.h"

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <utility>

namespace selvar {

QString kassenkonto(Kontenrahmen rahmen, int stellen)
{
    // With stellen 6, 1000 becomes 100000; a stellen below 4 leaves the four digits as they are.
    const QString konto = rahmen == Kontenrahmen::Skr03 ? QStringLiteral("1000") : QStringLiteral("1600");
    return konto.leftJustified(std::max(stellen, int(konto.size())), u'0');
}

Kontierung::Kontierung(Einstellungen einstellungen, bool kassenbuch)
    : einstellungen_(std::move(einstellungen)), kassenbuch_(kassenbuch)
{
}

QString Kontierung::zahlungskonto() const
{
    if (!einstellungen_.zahlungskonto.isEmpty())
        return einstellungen_.zahlungskonto;
    if (kassenbuch_ && einstellungen_.kontenrahmen)
        return kassenkonto(*einstellungen_.kontenrahmen, einstellungen_.kontenstellen());
    return {};
}

Zuordnung Kontierung::zuordnen(QStringView beschreibung, Geld betrag) const
{
    // The first match ends the search, so a general rule placed before a narrower one hides it. A
    // rule applies whatever the sign of the amount, 0 included.
    for (const Kontierungsregel &regel : einstellungen_.regeln)
        if (beschreibung.contains(regel.text, Qt::CaseInsensitive))
            return {regel.art, regel.konto};
    if (betrag.vorzeichen() == 0)
        return {};
    return {Bewegungsart::Betrieb, betrag.vorzeichen() > 0 ? einstellungen_.einnahmen : einstellungen_.ausgaben};
}

Zuordnung Kontierung::zuordnen(const Datensatz &satz) const
{
    // The blanks that pad the field are cut first, so a rule's text cannot match by the padding.
    return zuordnen(feldOhneEndeLeerzeichen(satz.Beschreibung), satz.Betrag);
}

Einstellungen kassenbuchEinstellungen(DateiSystem &system, const QString &ordner, const QString &kassenbuch,
                                      const Hinweise &hinweise)
{
    const QString pfad = QDir::isRelativePath(kassenbuch) ? ordner + QLatin1Char('/') + kassenbuch : kassenbuch;
    struct stat st;
    if (system.pfadStatus(pfad, &st) != 0) {
        // A ledger gone (its state at a moment comes from its log alone)
        // has no owner whose settings could lie beside it.
        if (errno == ENOENT)
            return {};
        // Other failures are reported, since going on with defaults would silently drop the
        // accounts the user has set.
        throw DateiFehler(kassenbuch, QStringLiteral("gelesen"), systemGrund(errno));
    }
    Einstellungsfund fund = einstellungenLesen(system, pfad, st.st_uid);
    if (!fund.hinweis.isEmpty() && hinweise)
        hinweise(fund.hinweis);
    // A member of a local object is not moved by a plain return; without std::move the settings
    // would be copied.
    return std::move(fund.einstellungen);
}

Kontierung kontierungLesen(DateiSystem &system, const QString &ordner, const QString &kassenbuch,
                           const Abschlussstand &abschluesse, const Hinweise &hinweise)
{
    Einstellungen einstellungen = kassenbuchEinstellungen(system, ordner, kassenbuch, hinweise);
    // Asked before the next line moves the settings away.
    const bool kassenbuchArt = istKassenbuch(einstellungen, abschluesse);
    return Kontierung(std::move(einstellungen), kassenbuchArt);
}

void Bewegungssumme::hinzu(Geld betrag)
{
    // Outflows are kept as magnitudes: an amount of -5 is subtracted and raises abfluss by 5. An
    // amount of 0 also lands there and changes nothing.
    if (betrag.vorzeichen() > 0)
        zufluss = zufluss + betrag;
    else
        abfluss = abfluss - betrag;
}

void Jahresergebnis::hinzu(Bewegungsart art, Geld betrag)
{
    switch (art) {
    case Bewegungsart::Betrieb: betrieb.hinzu(betrag); return;
    case Bewegungsart::Privat: privat.hinzu(betrag); return;
    case Bewegungsart::Geldtransit: geldtransit.hinzu(betrag); return;
    }
}

Geld Jahresergebnis::ergebnis() const
{
    return betrieb.zufluss - betrieb.abfluss;
}

Jahresergebnis jahresergebnis(const Satzquelle &quelle, const Kontierung &kontierung, int jahr)
{
    Jahresergebnis ergebnis;
    quelle.durchlaufen([&](SatzNr, const Datensatz &satz) {
        const std::optional<QDate> datum = satzDatum(satz.Datum);
        // A record whose date cannot be read belongs to no year and is left out of the sums.
        if (datum && datum->year() == jahr)
            ergebnis.hinzu(kontierung.zuordnen(satz).art, satz.Betrag);
        return true;
    });
    return ergebnis;
}

} // namespace selvar
