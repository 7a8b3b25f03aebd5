#pragma once

// An export's output collected in memory, and records as table rows.

#include "export/export.h"
#include "tests/support/ledger_files.h"
#include "tests/support/records.h"

#include <QTemporaryDir>

namespace selvar {

struct Gesammelt {
    QByteArray text;
    Ausgabe ausgabe()
    {
        return [this](const QByteArray &stueck) { text += stueck; };
    }
};

} // namespace selvar

Q_DECLARE_METATYPE(selvar::Datensatz)
