#pragma once

// A small simulation of what each user action must do to the ledger files,
// written from the program's rules and kept apart from its code: which
// record is stored with which content, the count that a store past it
// raises, the fields the user sees and where the focus is.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace modell {

enum class Fokus { Datum, Ein, Aus, Beschreibung, Anderes };
enum class Knopf { Pos1, Minus, Minus10, Plus, Plus10, Ende };

inline const QString Heute = QStringLiteral("05.03.2024"); // the clock of every sequence
inline const QString Leer = QStringLiteral("0.00");

class Sitzung {
public:
    // The files of the working folder by name.
    explicit Sitzung(QMap<QString, QByteArray> dateien);

    // Load of the window: the start-up, then the date field's GotFocus.
    void starten();
    void knopf(Knopf k);
    // The focus goes into the field, its text is selected and tasten typed.
    void tippen(Fokus feld, const QString &tasten);
    // Enter, Up or Down (Qt key) in the field that has the focus.
    void fokusTaste(int taste);
    // The scroll bar, which stood at vorher, now stands at wert.
    void rollen(int vorher, int wert);
    void auswerten();
    void listenWahl(bool einnahmen, int index);
    // The new-ledger dialog: the name typed, then OK or Abbrechen.
    void anlegen(const QString &name, bool ok);
    // The open-ledger dialog's OK without a double-click; the focus then
    // goes into the date field.
    void oeffnen();

    // Where the focus moves before a control that takes it acts.
    void fokusNach(Fokus neu);

    QMap<QString, QByteArray> dateien;
    QString dateiname;
    QString offen; // the ledger opened last, as named
    int satz = 0;
    int anzahl = 0;
    QString datum;
    QString ein = Leer;
    QString aus = Leer;
    QString beschreibung = QStringLiteral("keine");
    Fokus fokus = Fokus::Anderes;
    QList<int> listeEin;
    QList<int> listeAus;
    int meldungen = 0; // warnings the program must have shown so far

private:
    // What the four fields show, to tell a new record nothing was typed into.
    struct Felder {
        QString datum, ein, aus, beschreibung;
        bool operator==(const Felder &) const = default;
    };
    Felder felder() const;
    // Before the editor goes elsewhere: the record is stored, unless it is
    // a new one the user left as the program filled it, which is dropped.
    void verlassen();
    void speichern(int n);
    void laden(int n);
    void leeren();
    void bewegen(int ziel);
    void kassenbuchOeffnen(const QString &name);
    int satzAnzahl() const;

    QByteArray puffer_;
    // The fields as the program filled them for a new record (appended, or
    // the first of an empty ledger) that the file does not hold.
    std::optional<Felder> neu_;
};

// The text an amount field holds after typing tasten over its selected text.
QString betragGetippt(const QString &vorher, const QString &tasten);

} // namespace modell
