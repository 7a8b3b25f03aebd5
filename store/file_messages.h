#pragma once

// Everything the file table says to the user, in one place: the names of
// the operations as its file errors say them ("Die Datei „A.SLV“ konnte
// nicht geschrieben werden: …"), the reasons of those errors, and the notes
// it gathers for the user (Dateien::hinweiseAbholen). Only for the table's
// own sources.

#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

namespace selvar {

enum class Schreibschutz;
enum class Ausstehend;
struct Eintrag;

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
QString protokollUnlesbar(const QString &protokoll, int errnoWert);
QString unterbrocheneNichtVollendbar(int errnoWert);
QString protokollNichtGesichert(const QString &protokoll, int errnoWert);

// A store refused because the ledger takes no write; ausstehend: a store
// was interrupted that only a program with write permission can roll back
// or complete.
QString schreibgeschuetzt(Schreibschutz schutz, const QString &journal, const QString &protokoll,
                          Ausstehend ausstehend);
// Why a store is not logged when a file that is not the program's own lies
// at the log's path.
QString fremdeDateiAmProtokoll();

// A day's close refused: the ledger takes no write, has no log of its own
// that could hold it, or the day is closed already.
QString abschlussSchreibgeschuetzt(const QString &datei);
QString abschlussOhneProtokoll(const QString &datei, const QString &protokoll);
QString schonAbgeschlossen(const QDate &letzter);
// A store refused that would change a closed day.
QString festgeschriebenerSatz(std::int64_t satz, const QDate &abschluss);
QString festgeschriebenerTag(const QDate &tag, const QDate &abschluss);

// Notes.
QString gesperrtHinweis(const QString &datei);
QString ohneProtokollHinweis(const QString &datei, const QString &protokoll, const QString &grund);
// angefuegt: the store would have added the record, which is now gone again.
QString zurueckgenommenHinweis(const QString &datei, std::int64_t satz, bool angefuegt);
// A journal of an interrupted store that the ledger does not fit (or of the
// earlier layout): for the program that would edit it, and for a reader.
QString journalPasstNichtHinweis(const QString &datei, const QString &journal, bool alteFassung);
QString journalPasstNichtLeserHinweis(const QString &datei, const QString &journal, bool alteFassung);
QString journalAusstehendLeserHinweis(const QString &datei, const QString &journal);
// The store of record satz that the log holds and the ledger did not, completed at the open.
QString abgeschlossenHinweis(const QString &datei, std::int64_t satz);
// Changes another program made, found at an open or before a store, and logged.
QString ausserhalbHinweis(const QString &datei, const QString &protokoll, const std::vector<Eintrag> &eintraege);
// Of those changes, the ones to records a close had fixed or onto a closed day.
QString festgeschriebenAusserhalbHinweis(const QString &datei, std::vector<std::int64_t> saetze,
                                         const QDate &abschluss);
// A log whose entry fehlerNr (0: its header) fails: for the program that
// would edit the ledger, and for a reader.
QString protokollGebrochenHinweis(const QString &datei, const QString &protokoll, std::int64_t fehlerNr);
QString protokollGebrochenLeserHinweis(const QString &datei, const QString &protokoll, std::int64_t fehlerNr);
QString protokollAusstehendLeserHinweis(const QString &datei, const QString &protokoll);
// The check after a quick open could not read the whole log.
QString protokollUngeprueftHinweis(const QString &datei, const QString &protokoll, int errnoWert);
// A ledger renamed in its folder whose log still had its old name: the log
// now has the ledger's.
QString protokollNachgezogenHinweis(const QString &datei, const QString &alt, const QString &neu);
// A new file at the name of a ledger that was renamed to andere: the log
// at the name is andere's and now has its name; or, where andere has a
// log already, stays where it is and the file is only read.
QString protokollEinesAnderenHinweis(const QString &datei, const QString &protokoll, const QString &andere,
                                     const QString &neu);
QString protokollEinesAnderenBleibtHinweis(const QString &datei, const QString &protokoll, const QString &andere);
// Why a log could not be given its ledger's name.
QString protokollNichtUmbenannt(const QString &protokoll, const QString &neu, int errnoWert);

} // namespace dateitexte
} // namespace selvar
