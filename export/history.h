#pragma once

// A ledger's history for the user, from its change log (store/change_log.h):
// the log read a block at a time and its chain checked to the end, for
// reading only.
// Nothing is locked, created or written, so the history can be read beside
// a window that has the ledger open and of a ledger that may not be written.

#include "export/export.h"
#include "store/change_log.h"

#include <QTimeZone>
#include <optional>
#include <sys/stat.h>

namespace selvar {

// There is no change log at all beside the ledger (nor under a former name).
class KeinProtokollFehler : public Fehler {
public:
    using Fehler::Fehler;
};

// The change log of a ledger, opened at construction and read at each
// lesen(). It lies beside the ledger (beside the file itself where the
// ledger's name is a symbolic link), or, for a ledger renamed in its
// folder, still under its former name (store/change_log_owner.h). Throws
// KeinProtokollFehler where there is none, Fehler where the one at the ledger's name follows
// another file, DateiFehler where it is no regular file (a FIFO is refused
// without waiting for a writer) or cannot be read, and Fehler where the
// file is not a change log of Selvar.
class Protokolldatei {
public:
    Protokolldatei(DateiSystem &system, const QString &ordner, const QString &kassenbuch);

    // The log's name as messages give it.
    const QString &name() const { return name_; }
    // Where the log was found elsewhere than beside the ledger (under the
    // ledger's former name), the German note that says so; empty otherwise.
    const QString &hinweis() const { return hinweis_; }

    // protokollLesen over the log, judged as the next open of the
    // ledger judges it (protokollBefund): a store's entry torn by a crash
    // counts as a write cut short (Abgerissen) where the ledger still holds
    // the state before it; without a ledger to compare it breaks the chain.
    // A read of the log that fails throws DateiFehler, after the entries
    // before it were visited. The entries are visited as the reader holds
    // them (protokollLesenOhneKopie).
    Protokollinhalt lesen(const AnsichtBesuchen &besuchen = {}, std::optional<std::int64_t> bisMs = std::nullopt) const;
    // The same, every entry kept visited with its hash (store/change_log.h).
    Protokollinhalt lesenMitSummen(const EintragMitSumme &besuchen) const;

    // Where the chain breaks: the entry that fails, 0 for the header.
    QString bruchMeldung(std::int64_t fehlerNr) const;

private:
    // The whole log's reading judged; the state at a moment from
    // zumZeitpunkt where there is one.
    Protokollinhalt beurteilt(Protokollinhalt ganz, std::optional<Protokollinhalt> zumZeitpunkt) const;
    std::optional<QByteArray> kassenbuchBytes() const;
    // Throws Fehler where the log follows another file of the folder: the
    // ledger was renamed, and the file at its name is a new one.
    void eigenesPruefen(const QString &neben, const struct stat &kasse) const;

    DateiSystem &system_;
    QString ordner_;
    QString kassenbuch_;
    QString name_;
    QString hinweis_;
    // The log, open for reading only.
    Dateien datei_;
};

// A moment as the history shows it: ISO 8601 in the given time zone, to
// the second, with the zone's offset (‹2026-12-25T13:04:05+01:00›).
QString verlaufZeit(std::int64_t zeitMs, const QTimeZone &zone);

// The moments of a history as verlaufZeit gives them, one after the other,
// in one time zone. The zone's offset is asked once for each stretch of
// time between two of its transitions rather than for each moment: a long
// history asks it once or twice.
class Verlaufszeit {
public:
    explicit Verlaufszeit(const QTimeZone &zone) : zone_(zone) {}
    // The moment's text, in bytes, at the end of ziel.
    void anhaengen(QByteArray &ziel, std::int64_t zeitMs);

private:
    int versatz(std::int64_t zeitMs);

    QTimeZone zone_;
    // The zone's offset from von_ up to bis_ (both in it), the stretch last
    // asked; none at first.
    std::int64_t von_ = 1;
    std::int64_t bis_ = 0;
    int versatz_ = 0;
    bool gefragt_ = false;
};

// A moment the user names, in the given time zone, as milliseconds since
// 1970 UTC: ‹JJJJ-MM-TT› is the end of that day, ‹JJJJ-MM-TTTHH:MM› the end
// of that minute and ‹JJJJ-MM-TTTHH:MM:SS› the end of that second, so that
// a change the history shows at a second belongs to the state at that
// second. Of a time the clocks show twice (the hour they go back) the
// first; the second is named with its offset. A time may carry its offset
// from UTC (‹+01:00›, ‹-05:00›, ‹Z›) and is then read at that offset,
// whatever the zone. nullopt for any other text and for a local time that
// the zone skips (the hour the clocks go forward).
std::optional<std::int64_t> zeitpunktLesen(QStringView text, const QTimeZone &zone);

// The German text for a text that zeitpunktLesen does not take.
QString keinZeitpunktMeldung(const QString &text);

// The ledger's bytes as they stood at bisMs: later changes undone, later
// records absent. Throws Fehler as Protokolldatei does, and where the chain
// is broken or the log began only after bisMs (or holds no entry at all);
// the time zone is the one the message gives times in.
QByteArray standZumZeitpunkt(DateiSystem &system, const QString &ordner, const QString &kassenbuch, std::int64_t bisMs,
                             const QTimeZone &zone);

} // namespace selvar
