#pragma once

// A fresh editor on a ledger in a temporary working directory, with a fixed
// clock (5 March 2024) and a file system seam that can make writes fail.

#include "editor/editor_state.h"
#include "tests/support/ledger_files.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

namespace selvar::test {

QDate festesDatum();
inline const QString FestesDatumText = QStringLiteral("05.03.2024");

// Record with texts padded to their widths.
Datensatz satz(const QString &datum, std::int64_t zehntausendstel, const QString &beschreibung);
// Record i of the numbered test ledgers: income on odd, expense on even numbers.
Datensatz nummerierterSatz(int i);

// Real system calls, but writes can be made to fail and the writes into
// the ledger (not its journal) are recorded.
class ProtokollSystem : public DateiSystem {
public:
    int oeffnen(const QString &pfad, int flags, mode_t modus) override;
    ssize_t schreibenAb(int fd, const void *quelle, std::size_t laenge, off_t ab) override;
    int schliessen(int fd) override;
    bool schreibenScheitert = false;
    QList<off_t> geschriebenAb; // offsets of successful writes

private:
    QSet<int> journale_;
};

class EditorUmgebung {
public:
    EditorUmgebung();
    ~EditorUmgebung();

    QString pfad() const; // SELVAR.SLV in the working directory
    void schreiben(const QList<Datensatz> &saetze) const;
    void schreibenRoh(const QByteArray &bytes) const;
    // n records of zero bytes, written as a sparse file.
    void schreibenLeer(int anzahl) const;
    // The first n numbered records, started on.
    void startenMit(int anzahl);
    QByteArray inhalt() const;
    qint64 groesse() const;
    Datensatz gespeichert(int nr) const;
    // Record numbers written since the last call, in order.
    QList<int> geschriebeneSaetze();

    Global &g() { return editor.global(); }
    EditorFelder &f() { return editor.felder(); }

    QTemporaryDir verzeichnis;
    ProtokollSystem system;
    Dateien dateien{system};
    Editor editor{dateien, festesDatum};

private:
    ImVerzeichnis hier_{verzeichnis.path()};
};

} // namespace selvar::test
