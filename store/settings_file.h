#pragma once

// A ledger's settings file, "<ledger>.einstellungen" beside the ledger's own
// file (beside the file a symbolic link at the ledger's name leads to, as
// the change log is). It is plain UTF-8 that the user writes, one
// "Schlüssel = Wert" a line:
//
//   # the ledger holds a till's movements
//   Kassenbuch = ja
//   # who keeps it, as the printed book of a year names the owner
//   Inhaber = Erika Mustermann, Hauptstraße 1, 12345 Musterstadt
//   Kontenrahmen = SKR03
//   Einnahmen = 8400
//   Ausgaben = 4980
//   "Einzahlung Bank" = 1360 Geldtransit
//
// A key in double quotes is a rule of the accounts (Kontierungsregel): its
// value is an account and, after it, the kind of the movement ("Betrieb",
// the default, "Privat" or "Geldtransit"). Accounts are 4 to 8 digits, all
// accounts of a file as many; a rule that can never match, because an
// earlier rule's text is part of its own, is an error too.
//
// "#" outside a quoted key starts a comment to the end of the line; blank
// and comment lines are skipped, blanks around key and value trimmed, and a
// byte order mark at the start is skipped. A key is a name or a text in
// double quotes (which may hold "=" and "#"); the value is the rest of the
// line and never empty. The keys the program knows are a table in
// settings_file.cpp; a key not in it, a key given twice, a value the key
// does not take, a line without "=" and invalid UTF-8 are a Fehler that
// names the file, the line and why, and no setting is taken from the file.
//
// The file is read only when lstat and the open descriptor both show a
// regular file of the ledger's owner (who need not be the user the program
// runs as), the same file, at most EinstellungenGroesste bytes long. It is
// opened with O_NOFOLLOW | O_NONBLOCK, so that a link is never followed and
// a FIFO never waited on. Anything else at the path (a link, a FIFO, a
// folder, another user's file in a shared folder) is left unread: the
// settings are the defaults, and the caller shows the note that says so.
// No file means the defaults without a note. A file that cannot be looked
// at, opened or read is a DateiFehler, as a larger one is.
//
// The check command and the window read the settings after they have opened
// the ledger, with its path (absolute for the window, whose working folder
// is not the process's) and the owner of the open file; the messages name
// the settings file by the path einstellungenPfad gives:
//
//   const Einstellungsfund fund = einstellungenLesen(system, pfad, besitzer);
//   if (!fund.hinweis.isEmpty()) show(fund.hinweis);
//   if (fund.einstellungen.kassenbuch) ...

#include "store/day_close.h"
#include "store/file_system.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace selvar {

constexpr off_t EinstellungenGroesste = 1 << 20; // 1 MiB

// The chart of accounts the ledger's accounts belong to.
enum class Kontenrahmen { Skr03, Skr04 };

// What a record's money is, by the rule its description matches.
enum class Bewegungsart {
    Betrieb,     // business income or expense
    Privat,      // a private withdrawal or deposit
    Geldtransit, // money moved between the business's own accounts
};

// "Text" = KONTO [Art]: the counter-account and the kind of the records
// whose description holds the text, in any case.
struct Kontierungsregel {
    int zeile = 0; // where it stands in the file
    QString text;
    QString konto;
    Bewegungsart art = Bewegungsart::Betrieb;

    bool operator==(const Kontierungsregel &) const = default;
};

// What the file sets; each member holds its default where the file does not
// set it.
struct Einstellungen {
    bool kassenbuch = false; // "Kassenbuch = ja": the ledger holds a till's movements
    QString inhaber;         // "Inhaber = …": its owner, a name and an address; empty: none
    std::optional<Kontenrahmen> kontenrahmen;
    // The accounts, empty where not set: the one the ledger's money goes
    // through, and the counter-accounts of income and expenses that no rule
    // matches.
    QString zahlungskonto;
    QString einnahmen;
    QString ausgaben;
    // The tax adviser's numbers for the DATEV file.
    std::optional<int> beraternummer;
    std::optional<int> mandantennummer;
    std::vector<Kontierungsregel> regeln; // in the order of the file

    // The file gives the records accounts: a chart, an account or a rule.
    bool kontiert() const;
    // How many digits the file's accounts have; 0 where it names none.
    int kontenstellen() const;

    bool operator==(const Einstellungen &) const = default;
};

// "SKR03", "SKR04"; "Betrieb", "Privat", "Geldtransit": as the file and the
// outputs name them.
QString kontenrahmenName(Kontenrahmen rahmen);
QString bewegungsartName(Bewegungsart art);

// One line that sets a key, as the file has it; the typed settings are read
// from these, in the order of the file.
struct Einstellungszeile {
    int zeile = 0;      // from 1
    QString schluessel; // without its quotes
    bool inAnfuehrungszeichen = false;
    QString wert;
};

// The path of the settings of the ledger at kassenbuchPfad: beside the file
// itself where kassenbuchPfad is a symbolic link, else named as given
// (relative paths are the process's, as every path of the seam).
QString einstellungenPfad(DateiSystem &system, const QString &kassenbuchPfad);

// The lines of a file's bytes that set keys; datei names the file in the
// Fehler over a line that cannot be read. Keys are not looked up.
std::vector<Einstellungszeile> einstellungszeilen(const QByteArray &bytes, const QString &datei);

// The settings that a file's bytes set; a Fehler where a line cannot be
// read or the table of keys does not take it.
Einstellungen einstellungenAusText(const QByteArray &bytes, const QString &datei);

// Whether a ledger holds a till's movements: its settings say so, or a
// close of its log counted the till.
inline bool istKassenbuch(const Einstellungen &einstellungen, const Abschlussstand &abschluesse)
{
    return einstellungen.kassenbuch || abschluesse.gezaehlt;
}

struct Einstellungsfund {
    Einstellungen einstellungen;
    QString hinweis; // why a file at the path was not read; empty when none
};

// The settings of the ledger at kassenbuchPfad whose file belongs to the
// user kassenbuchBesitzer (st_uid of the open ledger).
Einstellungsfund einstellungenLesen(DateiSystem &system, const QString &kassenbuchPfad, uid_t kassenbuchBesitzer);

} // namespace selvar
