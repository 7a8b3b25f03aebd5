#pragma once

// What a screen reader is told after a command, beside what the window
// shows: the words, made from plain values; the window passes them on.

#include "ledger/values.h"
#include "ledger/windows1252.h"

#include <QString>

namespace selvar {

// Where the editor stands after a move or a jump: ‹Datensatz 5 von 24›.
QString positionsAnsage(SatzNr satz, SatzNr anzahl);
// The ledger opened at the start or by the open-ledger dialog, by the name
// of its file, and where the editor stands: ‹KASSE.SLV, Datensatz 24 von 24›.
QString kassenbuchAnsage(const QString &datei, SatzNr satz, SatzNr anzahl);
// The record "+" appended: ‹neuer Datensatz 25 von 25›.
QString anhangsAnsage(SatzNr satz, SatzNr anzahl);

// The hint at a field that was given characters the ledger cannot hold
// (fuerWindows1252): ‹„→“ kann in der Kassenbuchdatei nicht gespeichert
// werden.›, and for a letter that stands in for one ‹…; für „ź“ steht „z“.›
// Empty where nothing was changed.
QString zeichenHinweis(const QList<Zeichenwechsel> &wechsel);

} // namespace selvar
