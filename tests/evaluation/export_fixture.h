#pragma once

// Records as any program may have left them in a ledger (raw Windows-1252
// bytes, NUL and the undefined bytes included), ledger files of them in a
// temporary folder, and an export's output collected in memory.

#include "evaluation/export.h"
#include "ledger/windows1252.h"
#include "tests/support/ledger_files.h"

#include <QTemporaryDir>

namespace selvar {

inline Datensatz rohSatz(QByteArrayView datum, qint64 zehntausendstel, QByteArrayView beschreibung)
{
    return Datensatz{Festtext(ausWindows1252(datum), DatumBreite), Geld::ausZehntausendsteln(zehntausendstel),
                     Festtext(ausWindows1252(beschreibung), BeschreibungBreite)};
}

class ExportOrdner {
public:
    // The path of a ledger of these records.
    QString kassenbuch(const QList<Datensatz> &saetze, const QString &name = QStringLiteral("K.SLV")) const
    {
        const QString pfad = ordner_.filePath(name);
        if (!kassenbuchSchreiben(pfad, saetze))
            qFatal("cannot write %s", qPrintable(pfad));
        return pfad;
    }
    QString pfad(const QString &name) const { return ordner_.filePath(name); }

private:
    QTemporaryDir ordner_;
};

struct Gesammelt {
    QByteArray text;
    Ausgabe ausgabe()
    {
        return [this](const QByteArray &stueck) { text += stueck; };
    }
};

} // namespace selvar

Q_DECLARE_METATYPE(selvar::Datensatz)
