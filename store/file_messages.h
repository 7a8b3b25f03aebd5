#pragma once

// Everything the file table says to the user, in one place: the names of
// the operations as its file errors say them ("Die Datei „A.SLV“ konnte
// nicht geschrieben werden: …"), the reasons of those errors, and the notes
// it gathers for the user (Dateien::hinweiseAbholen). Only for the table's
// own sources.

#include <QString>
#include <cstdint>

namespace selvar {

enum class Schreibschutz;

namespace dateitexte {

// The operations.
inline const QString geoeffnet = QStringLiteral("geöffnet");
inline const QString gelesen = QStringLiteral("gelesen");
inline const QString geschrieben = QStringLiteral("geschrieben");
inline const QString gesichert = QStringLiteral("gesichert");
inline const QString geschlossen = QStringLiteral("geschlossen");
inline const QString verwendet = QStringLiteral("verwendet");

// Reasons of file errors.
QString nummerNichtFrei(std::int16_t nummer);
QString keineDateiUnterNummer(std::int16_t nummer);
QString ungueltigeSatzlaenge(int satzlaenge);
QString nichtMitSatzlaenge(int satzlaenge);
QString ungueltigeSatznummer(std::int32_t satz);
QString satzLaengerAlsSatzlaenge(int satzlaenge);
QString zuVieleSaetze();
QString keineGewoehnlicheDatei();
QString verweisZielFehlt();
QString beimOeffnenErsetzt();
QString geloeschtOderErsetzt();
QString journalUnlesbar(const QString &journal, int errnoWert);
QString unterbrocheneNichtZuruecknehmbar(int errnoWert);
QString fehlgeschlageneNichtZuruecknehmbar(int errnoWert);
QString journalNichtGesichert(const QString &journal, int errnoWert);
// A store refused because the ledger takes no write; ausstehend: the
// journal of an interrupted store lies beside it, which only a program with
// write permission can roll back.
QString schreibgeschuetzt(Schreibschutz schutz, const QString &journal, bool ausstehend);
// Why a store has no journal when a file that is not the program's own lies
// at its path.
QString fremdeDateiAmJournal();

// Notes.
QString gesperrtHinweis(const QString &datei);
QString ohneJournalHinweis(const QString &datei, const QString &journal, const QString &grund);
// angefuegt: the store would have added the record, which is now gone again.
QString zurueckgenommenHinweis(const QString &datei, std::int64_t satz, bool angefuegt);
// A journal of an interrupted store that the ledger does not fit (or of the
// earlier layout): for the program that would edit it, and for a reader.
QString journalPasstNichtHinweis(const QString &datei, const QString &journal, bool alteFassung);
QString journalPasstNichtLeserHinweis(const QString &datei, const QString &journal, bool alteFassung);
QString journalAusstehendLeserHinweis(const QString &datei, const QString &journal);

} // namespace dateitexte
} // namespace selvar
