#pragma once

// The four editor fields, the position label, the file label and the scroll
// bar as plain values: what the main window shows of the editor.

#include "editor/scroll_bar.h"
#include "store/ledger_file.h"

#include <QDate>
#include <QString>
#include <optional>

namespace selvar {

inline const QString LeererBetrag = QStringLiteral("0.00");
// What the description field and the position label show when the window
// is made, before the start-up loads a record.
inline const QString AnfangsBeschreibung = QStringLiteral("keine");
inline const QString AnfangsPosition = QStringLiteral("0");

// What the main window shows of the editor, by control name. Line breaks in
// CtlBeschreibung are "\n", whatever bytes the file holds for them
// (Beschreibungstext).
struct EditorFelder {
    QString CtlDatum;
    QString CtlEin = LeererBetrag;
    QString CtlAus = LeererBetrag;
    QString CtlBeschreibung = AnfangsBeschreibung;
    QString CtlSatzNr = AnfangsPosition;
    QString TXT_Datei;
    // Why the open ledger takes no write (editor/write_protection.h): the
    // four fields then take no typing.
    Schreibschutz schreibschutz = Schreibschutz::Keiner;
    // The day of the close that fixed the record shown: its fields take no
    // typing either.
    std::optional<QDate> festgeschrieben;
    Rollbalken CtlRoll;
};

// The four editor fields, in their focus order.
enum class Feld { Datum, Ein, Aus, Beschreibung };

} // namespace selvar
