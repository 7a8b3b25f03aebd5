#pragma once

// Every message box of the program goes through a Meldungen object, so that
// tests can answer boxes instead of blocking on a modal window.

#include <QString>

class QWidget;

namespace selvar {

class Fehler;
struct Rueckmeldung;

struct Meldung {
    enum class Symbol { Information, Warnung };
    enum class Knoepfe { Ok, JaNein }; // with JaNein, Ja is the default button

    QString titel;
    QString text;
    Symbol symbol = Symbol::Information;
    Knoepfe knoepfe = Knoepfe::Ok;
};

enum class Antwort { Ok, Ja, Nein };

class Meldungen {
public:
    virtual ~Meldungen() = default;
    // Shows the box modally over eltern and returns the button pressed.
    virtual Antwort zeigen(QWidget *eltern, const Meldung &meldung);
};

// The warning box for an error that no handler caught.
Meldung fehlerMeldung(const Fehler &fehler);
// The warnings of a command of the dialogs, one box each, in their order.
void zeigen(Meldungen &meldungen, QWidget *eltern, const Rueckmeldung &rueckmeldung);

} // namespace selvar
