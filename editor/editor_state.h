#pragma once

// The record editor behind the main window: the shared state, the record
// transfer between the ledger and the four editor fields, start-up and
// shut-down, navigation and appending, the field entry rules, and the
// commands of the two dialogs, whose results the dialogs only show.
//
// It works on plain values only (EditorFelder, editor/fields.h); the main
// window binds its widgets to them, pushes what the user typed in before a
// handler and shows what the handler left afterwards. The key filter and the
// focus keys are in editor/entry_rules.h.

#include "editor/close_form.h"
#include "editor/description.h"
#include "editor/fields.h"
#include "ledger/day_balances.h"
#include "store/ledger_file.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace selvar {

inline const QString StandardKassenbuch = QStringLiteral("SELVAR.SLV");
// After the file name of a ledger that is open for reading only.
inline const QString SchreibgeschuetztZusatz = QStringLiteral(" (schreibgeschützt)");
constexpr SatzNr AnhaengeGrenze = 10000;

// State shared by all windows.
struct Global {
    QString Dateiname;        // ledger to open next
    std::int16_t DateiNr = 0; // handle of the open ledger
    SatzNr Satz = 0;          // record the editor stands for; 0: none
    SatzNr Anzahl = 0;        // record count as the editor keeps it
    Datensatz Puffer;         // the one record buffer
};

// What a command of the dialogs leaves for the user to read: warnings under
// one caption, to be shown in this order; none when all went well.
struct Rueckmeldung {
    QString titel;
    QStringList warnungen;
};

class Editor {
public:
    using Uhr = std::function<QDate()>;

    // Its ledgers are opened on system; ordner is the folder, as an absolute
    // path, in which a relative ledger name means a file (the program's
    // working directory).
    Editor(DateiSystem &system, QString ordner, Uhr heute);
    Editor(const Editor &) = delete;
    Editor &operator=(const Editor &) = delete;

    Global &global() { return global_; }
    const Global &global() const { return global_; }
    EditorFelder &felder() { return felder_; }
    const EditorFelder &felder() const { return felder_; }
    const Dateien &dateien() const { return dateien_; }
    QString heuteText() const;

    // What a screen reader is to hear of the last command (a move, a jump,
    // an evaluation), taken once; empty when there is nothing to say.
    QString ansageAbholen();
    void ansagen(const QString &text) { ansage_ = text; }
    // ansagen() of where the editor stands now.
    void positionAnsagen();

    // Record transfer; both do nothing for record number 0.
    void SatzLesen(SatzNr n);
    // Satz ← n and SatzLesen(n), in the order that keeps them in step: a
    // load that fails leaves Satz on the record that the buffer and the
    // fields still hold, so that no later store writes them over record n.
    void satzAufrufen(SatzNr n);
    // Stores the editor fields as record n. A field the user left as it was
    // loaded keeps the buffer's exact text, so an unedited record is written
    // back byte for byte. A store past Anzahl raises Anzahl to n. Where
    // another program has added records to the file or cut some off since
    // this program last saw it, nothing is written: Anzahl follows the
    // file's F records, a new record (or one past the file's end now)
    // becomes record F + 1, the fields keep what was typed, and a
    // DateiFehler says so; the next move stores it.
    void SatzSchreiben(SatzNr n);
    // Leaves the record the editor stands on, before a move, an evaluation
    // or a list jump goes elsewhere: SatzSchreiben(Satz), unless it is a new
    // record (appended with "+", or the first of an empty ledger) that
    // nothing was typed into. That one is not stored: the count goes back
    // to the records before it, and the editor stands on it as on a record
    // the count does not include, until the caller loads another.
    void satzVerlassen();
    void PositionZeigen();
    void EditorLeeren();

    // The description field after each edit of the user. Its line breaks
    // keep their stored bytes until an edit replaces them; a text put into
    // CtlBeschreibung without this call counts as one edit.
    void beschreibungBearbeitet(const QString &text);
    // The bytes the description would take in the file if its field showed
    // text after an edit.
    qsizetype beschreibungsLaenge(const QString &text) const;

    // Load of the main window: opens the start ledger (the default one, or
    // the one named on the command line) on its last record, creating it
    // when it is missing.
    void start(const QString &kassenbuch = StandardKassenbuch);
    // The window waits for the user: the check of the open ledger's log
    // begins where a quick open left it to come (Dateien::pruefungStarten),
    // and the log makes room for the next stores (Dateien::vorratErneuern).
    // Never fails: what it cannot do only leaves a store more to write.
    void leerlauf();
    // From now on the start and the open of a ledger take its log's state
    // from the log's closing mark where they can, and check the log's chain
    // after the open (Dateien::nachDemOeffnenPruefen): for the window,
    // which shows a ledger before that. geprueft runs when a check's result
    // is in, once the fields follow it (a broken log makes them read-only);
    // hinweiseAbholen() then says what it found.
    void nachDemOeffnenPruefen(std::function<void()> geprueft);
    // Unload of the main window and the exit command: closes all files,
    // and says nothing of what their close found.
    void herunterfahren();
    // The OK of the open-ledger dialog: blanks the editor, closes all files
    // and opens Dateiname (the default name when it is empty) on its last
    // record. The scroll bar is left alone.
    void kassenbuchOeffnen();
    // The OK of the open-ledger dialog: kassenbuchOeffnen(); when that fails,
    // the ledger that was open before, if one was, is opened again. Says what
    // failed and what was opened instead.
    Rueckmeldung kassenbuchWechseln();
    // The OK of the new-ledger dialog: creates the file name, on a handle of
    // its own, as an empty ledger of one blank byte; a file that holds bytes
    // keeps them. The ledger in use stays open. Each step that fails is
    // passed over; an open that fails is the one that is reported.
    Rueckmeldung kassenbuchAnlegen(const QString &name);
    // The ledger that kassenbuchOeffnen() opens: Dateiname, or the default name
    // when it is empty.
    QString naechstesKassenbuch() const;
    // The name of the open ledger as it was opened; empty when none is.
    QString offenesKassenbuch() const;
    // Every command that moves, evaluates or stores first makes sure that a
    // ledger is open: KeinKassenbuchFehler otherwise, before anything changes.
    void kassenbuchNoetig() const;
    // What the open ledgers have to tell the user since this was last asked
    // (Dateien::hinweiseAbholen), then the editor's own notes: a settings
    // file not read, and where a cash book's balance ends a day below zero.
    QStringList hinweiseAbholen();

    // The open ledger is a cash book: its settings file says "Kassenbuch =
    // ja", or a close counted its till. The editor then keeps its balances
    // by day from the open on; a store that puts a day's end below zero that
    // was not before leaves a note, and so does an evaluation that finds
    // such days (editor/cash_book.h).
    bool istKassenbuch() const { return kassenbuch_; }
    // The evaluation read every record of the ledger: a cash book's
    // balances anew from them, and the note where days end below zero.
    void kassenbestandPruefen(std::vector<Buchung> buchungen);

    // The menu entry "Abschluss...": leaves the record in the editor as a
    // move does (satzVerlassen), and gives what the close dialog shows: the days after the
    // last one closed up to today, and the balances. Fehler before the
    // dialog opens where no day can be closed: the ledger is read-only, has
    // no log of its own, or is closed up to today.
    Abschlussformular abschlussBeginnen();
    // "Abschließen": closes the books up to the form's day, with the count
    // where one is typed. A count that differs from the balance at the
    // day's end is booked first, when differenzBuchen(frage) says so, as a
    // record "Kassendifferenz" of that day (an income where more was
    // counted); false when it says not, and nothing is written. Fehler,
    // with nothing written, where the close is refused: a cash book without
    // a count, what is typed no amount, a day that may not be closed, a
    // cash book whose balance ends the day below zero, or what the file
    // table refuses (Dateien::tagAbschliessen).
    bool tagAbschliessen(const Abschlussformular &formular,
                         const std::function<bool(const QString &frage)> &differenzBuchen);

    // Navigation buttons.
    void pos1();
    void minus();
    void minus10();
    void plus();
    void plus10();
    void ende();
    // The user moved the scroll bar to wert (clamped to its range). Runs the
    // change handling when the position changed; if that fails, the position
    // goes back.
    void rollGeaendert(int wert);

    // Field entry rules.
    void einVerlassen();
    void ausVerlassen();
    void datumBetreten();
    // The keyboard focus moved between the main window's controls, from the
    // one that had it last to the one that has it now: one of the four
    // fields, or nullopt for any other control (button, scroll bar, list).
    // Leaving an amount field runs the one-amount rule, then entering the
    // date field the date fill. Only the window's own controls count: focus
    // that went to the menu bar, a menu, a box or another window and comes
    // back to the control it left is no move, so nothing runs.
    void fokusWechsel(std::optional<Feld> von, std::optional<Feld> nach);

private:
    // A move stores the record left and then goes to ziel: loads it, shows
    // the position and sets the scroll position.
    void bewegen(SatzNr ziel);
    void gehenZu(SatzNr ziel);
    // The program sets the scroll position. Its change handling would store
    // the record that was just loaded and load it again; only the range and
    // the steps it sets are left of it.
    void rollNachziehen(SatzNr wert);
    void rollAenderungBehandeln(SatzNr gewuenscht);
    // The range 1 … Anzahl, the steps, and the position gewuenscht within them.
    void rollEinrichten(SatzNr gewuenscht);
    // Opening and counting shared by start-up and the open-ledger dialog.
    void oeffnenUndZaehlen();
    // The fields and the file label follow the open ledger's protection.
    void schreibschutzZeigen();
    Geld betragAusFeldern() const;
    [[noreturn]] void anFremdeAenderungAnpassen(const SatzAnzahlGeaendertFehler &fehler);
    // The description as the field shows it now.
    Beschreibungstext beschreibungImFeld() const;
    // The day of the close that fixes record n of these contents, if one does.
    std::optional<QDate> festschreibungVon(SatzNr n, const Datensatz &satz) const;

    // In editor/cash_book.cpp: whether the ledger just opened is a cash
    // book, from its settings and its closes, and its balances; they are
    // read anew, and followed at each store.
    void kassenbuchEinrichten();
    void kassenbestaendeLesen();
    void kassenbestandNachziehen(SatzNr n, const Datensatz &satz);
    // In editor/close_commands.cpp: the close's preparation in the file
    // table, with the editor's numbers following the file where another
    // program changed its count.
    void abschlussVorbereiten(const QDate &tag);
    // The till's difference appended as a record dated tag.
    void kassendifferenzBuchen(const QDate &tag, Geld differenz, Tagesbestaende &bestaende);

    // The texts of the four fields, to tell a new record that nothing was
    // typed into.
    struct Feldtexte {
        QString datum, ein, aus, beschreibung;
        bool operator==(const Feldtexte &) const = default;
    };
    Feldtexte feldtexte() const;
    bool neuerSatzUnberuehrt() const;

    Dateien dateien_;
    Uhr heute_;
    Global global_;
    EditorFelder felder_;
    QString ansage_;
    // The description last loaded, blanked or reported, with its line breaks.
    Beschreibungstext beschreibung_{global_.Puffer.Beschreibung};
    // The fields as the program filled them for a new record the file does
    // not hold yet; nullopt on a record of the file and once it is stored.
    std::optional<Feldtexte> neuerSatz_;
    bool kassenbuch_ = false;
    // A cash book's balances; none where they could not be read.
    std::optional<Tagesbestaende> kassenbestaende_;
    // The editor's own notes for hinweiseAbholen(), and the last one on the
    // cash balance.
    QStringList hinweise_;
    QString kassenhinweis_;
};

} // namespace selvar
