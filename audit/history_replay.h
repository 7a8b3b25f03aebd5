#pragma once

// The change log replayed entry by entry, as the records stood after each
// one: what the checks find in the ledger's history (audit/audit.h).

#include "audit/audit.h"
#include "ledger/day_balances.h"
#include "store/change_log.h"

#include <QTimeZone>
#include <optional>
#include <vector>

namespace selvar {

class Nachvollzug {
public:
    explicit Nachvollzug(QTimeZone zone);

    // The entries in the log's order.
    void eintrag(const Eintrag &e);

    // The findings: late records judged for a cash book or not; the
    // back-dated stores into the minus concern a cash book alone.
    std::vector<Pruefbefund> befunde(bool istKassenbuch) const;
    std::int64_t eintraege() const { return eintraege_; }
    const Abschlussstand &abschluesse() const { return abschluesse_; }

private:
    struct Spaet {
        SatzNr satz;
        QDate datum;
        QDate gespeichert;
    };

    void speicherung(const Eintrag &e, const Buchung &neu, const QDate &gespeichert);
    void ausserhalb(const Eintrag &e, const Buchung &neu, const QDate &festgehalten);
    // The balances of the records as they stand; none where they leave
    // Geld's range.
    Tagesbestaende *bestaende();

    QTimeZone zone_;
    std::int64_t eintraege_ = 0;
    Abschlussstand abschluesse_;
    // The records as the entries leave them, and whether each is judged
    // (known from the starting state or another program, or stored once
    // with a date).
    std::vector<Buchung> saetze_;
    std::vector<bool> beurteilt_;
    // Built from saetze_ at the first store after the writes of several
    // entries; unset also after an overflow, for good.
    std::optional<Tagesbestaende> bestaende_;
    bool ueberlauf_ = false;
    std::vector<Spaet> spaete_;
    std::vector<Pruefbefund> festgeschrieben_;
    std::vector<Pruefbefund> insMinus_;
};

} // namespace selvar
