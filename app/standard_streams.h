#pragma once

// What the command line writes: its output on standard output, its notes
// and errors on standard error. Shared by the program and by the module of
// the window and the report (app/gui_module.h).

#include <QByteArray>
#include <QString>
#include <functional>

namespace selvar {

constexpr int Fehlschlag = 1;

// "selvar: meldung" on standard error, as command-line programs say it.
void hinweisen(const QString &meldung);
// The same for an error; gives Fehlschlag.
int fehlschlagen(const QString &meldung);

// Writes bytes to standard output; throws Fehler where it cannot.
void aufStandardausgabe(const QByteArray &bytes);

// Runs what writes to standard output and makes sure all of it got there;
// gives the exit status: 0, or Fehlschlag after the error's message.
int ausgeben(const std::function<void()> &schreiben);

} // namespace selvar
