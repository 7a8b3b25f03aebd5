#pragma once

// The fixed clock of the tests, and the fixture of every test that drives
// the editor: a fresh editor, as the main window has it before its Load, in
// a temporary folder that is its working folder, on a file system that
// fails on request and records the writes into the ledger.

#include "editor/editor_state.h"
#include "tests/support/failing_file_system.h"
#include "tests/support/ledger_files.h"
#include "tests/support/records.h"

#include <QDate>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>
#include <utility>

namespace selvar {

// Today for every test: 5 March 2024.
inline QDate festerTag()
{
    return QDate(2024, 3, 5);
}
inline const QString FesterTagText = QStringLiteral("05.03.2024");

class Editorprobe {
public:
    Editorprobe()
    {
        if (!ordner.isValid())
            qFatal("no temporary folder for the test");
    }

    // A file of the folder; SELVAR.SLV, which the start-up opens, unless named.
    QString pfad(const QString &name = StandardKassenbuch) const { return ordner.filePath(name); }

    // The file made of these records; false where it cannot be written.
    bool schreiben(const QList<Datensatz> &saetze, const QString &name = StandardKassenbuch) const
    {
        return kassenbuchSchreiben(pfad(name), saetze);
    }
    bool schreibenRoh(const QByteArray &bytes, const QString &name = StandardKassenbuch) const
    {
        return dateiSchreiben(pfad(name), bytes);
    }
    // anzahl records of zero bytes, as a sparse file.
    bool schreibenLeer(int anzahl, const QString &name = StandardKassenbuch) const
    {
        return duennSchreiben(pfad(name), qint64(anzahl) * SatzLaenge);
    }
    // SELVAR.SLV of these records, then the start-up on it.
    bool starten(const QList<Datensatz> &saetze)
    {
        if (!schreiben(saetze))
            return false;
        editor.start();
        return true;
    }

    QByteArray inhalt(const QString &name = StandardKassenbuch) const { return dateiInhalt(pfad(name)); }
    qint64 groesse(const QString &name = StandardKassenbuch) const { return QFileInfo(pfad(name)).size(); }
    Datensatz gespeichert(int nummer, const QString &name = StandardKassenbuch) const
    {
        return gespeicherterSatz(pfad(name), nummer);
    }
    // The numbers of the records written into a ledger since the last call,
    // in order.
    QList<int> geschriebeneSaetze()
    {
        QList<int> nummern;
        for (off_t ab : system.geschriebenAb)
            nummern.append(int(ab / SatzLaenge) + 1);
        system.geschriebenAb.clear();
        return nummern;
    }

    // The numbers of the records read from a ledger since the last call.
    QList<int> geleseneSaetze()
    {
        QList<int> nummern;
        for (off_t ab : std::exchange(system.gelesenAb, {}))
            nummern.append(int(ab / SatzLaenge) + 1);
        return nummern;
    }

    Global &g() { return editor.global(); }
    EditorFelder &f() { return editor.felder(); }

    QTemporaryDir ordner;
    StoerendesDateiSystem system;
    Editor editor{system, ordner.path(), festerTag};
};

} // namespace selvar
