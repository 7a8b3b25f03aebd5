#pragma once

// A ledger with a long change log as the program leaves it, for the quick
// open and the check after it: its records, then two sessions of stores
// through the file table, the first ending in a day's close, each closed
// as the program closes a ledger (a closing mark with the checkpoint). It
// says where the stores' entries and the marks lie, so that a test breaks
// the log in one place and knows the entry the break is found at.

#include "store/ledger_file.h"
#include "tests/support/ledger_files.h"
#include "tests/support/records.h"

#include <QDate>
#include <QFileInfo>
#include <vector>

namespace selvar {

// The real system calls without the syncs, so that thousands of stores take
// a moment; safe on several threads, as the real ones are.
class OhneSyncs : public DateiSystem {
public:
    int datenSichern(int) override { return 0; }
    int verzeichnisSichern(const QString &) override { return 0; }
};

struct LangesProtokoll {
    struct Stelle {
        std::int64_t nr; // the entry's running number
        qsizetype ab;    // where it begins in the log
    };
    std::vector<Stelle> speicherungen; // the stores' entries, in order
    std::vector<qsizetype> marken;     // the closing marks, in order
    QByteArray kassenbuch;
    QByteArray protokoll;
};

// Record i of the long log's ledgers, with the amount of its change k.
inline Datensatz langerSatz(int i, int k)
{
    return januarSatz(i, 10 * i + k);
}

// The ledger name in ordner of saetze records, and its log of two sessions
// of je stores each over the records in turn, the first ending in the close
// of 31 December 2023, without a count.
inline LangesProtokoll langesProtokollSchreiben(const QString &ordner, const QString &name, int saetze, int je)
{
    LangesProtokoll lang;
    const QString pfad = ordner + u'/' + name;
    if (!kassenbuchSchreiben(pfad, ersteSaetze(saetze, [](int i) { return langerSatz(i, 0); })))
        qFatal("cannot write %s", qPrintable(pfad));
    const auto logLaenge = [&] { return qsizetype(QFileInfo(protokollPfad(pfad)).size()); };
    OhneSyncs system;
    std::int64_t nr = saetze;
    for (int sitzung = 0; sitzung < 2; ++sitzung) {
        Dateien dateien(system, ordner);
        dateien.oeffnen(name, 1, SatzLaenge);
        for (int k = 1; k <= je; ++k) {
            const int satz = (k - 1) % saetze + 1;
            dateien.datensatzSchreiben(1, satz, langerSatz(satz, sitzung * je + k));
            lang.speicherungen.push_back({++nr, logLaenge() - GroessterSpeicherEintrag});
        }
        if (sitzung == 0) {
            dateien.tagAbschliessen(1, QDate(2023, 12, 31), Geld(), std::nullopt);
            ++nr;
        }
        lang.marken.push_back(qsizetype(schlussmarkeStelle(logLaenge())));
        dateien.alleSchliessen();
    }
    lang.kassenbuch = dateiInhalt(pfad);
    lang.protokoll = dateiInhalt(protokollPfad(pfad));
    return lang;
}

// The closing mark at ab with its checkpoint changed by aendern, and its own
// hash made anew, as a forger would.
template <typename Aendern>
QByteArray markeGefaelscht(QByteArray protokoll, qsizetype ab, Aendern aendern)
{
    std::optional<Schlussstand> stand = schlussstandLesen(QByteArrayView(protokoll).sliced(ab, SchlussstandLaenge));
    if (!stand)
        qFatal("no closing mark at %lld", qlonglong(ab));
    aendern(*stand);
    return protokoll.replace(ab, SchlussstandLaenge, schlussmarke(*stand));
}

} // namespace selvar
