/*
 * Turns a Meldung into a modal Qt box and reduces the button pressed to an Antwort. The two
 * functions below bring errors and command warnings into the same form; the warnings are shown
 * through the virtual zeigen, so a derived Meldungen answers them as well.
 */
#include "ui/message_box.h"

#include "editor/editor_state.h"
#include "ledger/errors.h"

#include <QMessageBox>
#include <QWidget>

namespace selvar {

Antwort Meldungen::zeigen(QWidget *eltern, const Meldung &meldung)
{
    const bool jaNein = meldung.knoepfe == Meldung::Knoepfe::JaNein;
    QMessageBox box(meldung.symbol == Meldung::Symbol::Warnung ? QMessageBox::Warning : QMessageBox::Information,
                    meldung.titel, meldung.text, jaNein ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, eltern);
    if (jaNein)
        box.setDefaultButton(QMessageBox::Yes);
    const int knopf = box.exec();
    // The keyboard goes back to the window the box stood over, so that its
    // access keys work at once.
    if (eltern && eltern->isVisible())
        eltern->window()->activateWindow();
    if (!jaNein)
        return Antwort::Ok;
    // Whatever is not Yes counts as Nein, closing the box with Escape included.
    return knopf == QMessageBox::Yes ? Antwort::Ja : Antwort::Nein;
}

Meldung fehlerMeldung(const Fehler &fehler)
{
    return {QStringLiteral("Fehler"), fehler.meldung(), Meldung::Symbol::Warnung, Meldung::Knoepfe::Ok};
}

void zeigen(Meldungen &meldungen, QWidget *eltern, const Rueckmeldung &rueckmeldung)
{
    // Without warnings no box appears; otherwise each box waits for its answer before the next.
    for (const QString &warnung : rueckmeldung.warnungen)
        meldungen.zeigen(eltern, {rueckmeldung.titel, warnung, Meldung::Symbol::Warnung, Meldung::Knoepfe::Ok});
}

} // namespace selvar
