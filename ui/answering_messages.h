#pragma once

// A Meldungen that never shows a window, for the tests and the benchmarks
// that drive the windows: it records every box and answers with the next
// queued answer (Ok, or Ja for a Ja/Nein box, when none is queued). The
// program itself never includes it.

#include "ui/message_box.h"

#include <QList>

namespace selvar {

class AntwortendeMeldungen : public Meldungen {
public:
    Antwort zeigen(QWidget *, const Meldung &meldung) override
    {
        gezeigt.append(meldung);
        if (!naechsteAntworten.isEmpty())
            return naechsteAntworten.takeFirst();
        return meldung.knoepfe == Meldung::Knoepfe::JaNein ? Antwort::Ja : Antwort::Ok;
    }

    QList<Meldung> gezeigt;
    QList<Antwort> naechsteAntworten;
};

} // namespace selvar
