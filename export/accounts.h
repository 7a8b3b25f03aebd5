#pragma once

// What a ledger's records mean by its settings (store/settings_file.h): the
// kind of each movement and its counter-account, the account the ledger's
// money goes through, and a year's sums by kind. Without settings every
// record is a business income or expense, without an account.

#include "export/export.h"
#include "store/day_close.h"
#include "store/settings_file.h"

namespace selvar {

// The cash account of a chart: 1000 in SKR03, 1600 in SKR04, with zeros
// added at the end up to the given number of digits (as DATEV lengthens
// accounts).
QString kassenkonto(Kontenrahmen rahmen, int stellen);

// A record's kind and counter-account.
struct Zuordnung {
    Bewegungsart art = Bewegungsart::Betrieb;
    QString gegenkonto; // empty where neither a rule nor Einnahmen or Ausgaben gives one

    bool operator==(const Zuordnung &) const = default;
};

class Kontierung {
public:
    Kontierung() = default;
    // kassenbuch: the ledger holds a till's movements (by its settings or
    // a counted close).
    Kontierung(Einstellungen einstellungen, bool kassenbuch);

    const Einstellungen &einstellungen() const { return einstellungen_; }
    // The settings give the records accounts, so that the journal books
    // them by kind.
    bool nachArten() const { return einstellungen_.kontiert(); }
    // Zahlungskonto, for a cash book without one the chart's cash account
    // (with as many digits as the file's accounts); empty where there is none.
    QString zahlungskonto() const;
    // The first rule, in the order of the file, whose text the description
    // holds, ignoring case; where none does, a business movement to
    // Einnahmen or Ausgaben by the amount's sign (none for an amount of 0).
    Zuordnung zuordnen(QStringView beschreibung, Geld betrag) const;
    Zuordnung zuordnen(const Datensatz &satz) const;

private:
    Einstellungen einstellungen_;
    bool kassenbuch_ = false;
};

// The settings of the ledger kassenbuch (a relative name means the file in
// ordner), read as einstellungenLesen reads them for the ledger file's
// owner; the note on a file left unread goes to hinweise. The defaults where
// there is no ledger at all. Throws Fehler for a line that cannot be read
// and DateiFehler as einstellungenLesen does.
Einstellungen kassenbuchEinstellungen(DateiSystem &system, const QString &ordner, const QString &kassenbuch,
                                      const Hinweise &hinweise);

// The same as a Kontierung; the ledger is a cash book by its settings or
// where a close in abschluesse counted the till.
Kontierung kontierungLesen(DateiSystem &system, const QString &ordner, const QString &kassenbuch,
                           const Abschlussstand &abschluesse, const Hinweise &hinweise);

// Money in and money out of one kind, as magnitudes.
struct Bewegungssumme {
    Geld zufluss;
    Geld abfluss;

    void hinzu(Geld betrag);
    bool operator==(const Bewegungssumme &) const = default;
};

// The movements of the records dated in one year (satzDatum), by kind:
// business income and expenses, and apart from them private withdrawals and
// deposits and money moved between the business's accounts. Sums are exact;
// leaving the range of Geld throws UeberlaufFehler.
struct Jahresergebnis {
    Bewegungssumme betrieb;
    Bewegungssumme privat;
    Bewegungssumme geldtransit;

    void hinzu(Bewegungsart art, Geld betrag);
    // Business income less business expenses.
    Geld ergebnis() const;
    bool operator==(const Jahresergebnis &) const = default;
};

Jahresergebnis jahresergebnis(const Satzquelle &quelle, const Kontierung &kontierung, int jahr);

} // namespace selvar
