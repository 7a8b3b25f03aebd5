#pragma once

// Acting on a modal window that the code under test is about to open and
// then waits on (a message box, a dialog): the action runs as soon as the
// window is up. A window that does not come up within two seconds stops the
// whole test program, rather than leaving it waiting for ever.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace selvar {

inline void wennModalesFensterOffen(std::function<void(QWidget &fenster)> handlung)
{
    struct Abfrage {
        std::function<void(QWidget &)> handlung;
        int versuche = 400;

        static void weiter(std::shared_ptr<Abfrage> abfrage)
        {
            if (QWidget *fenster = QApplication::activeModalWidget()) {
                abfrage->handlung(*fenster);
            } else if (abfrage->versuche-- > 0) {
                QTimer::singleShot(5, [abfrage] { weiter(abfrage); });
            } else {
                qFatal("the modal window did not open");
            }
        }
    };
    auto abfrage = std::make_shared<Abfrage>();
    abfrage->handlung = std::move(handlung);
    QTimer::singleShot(0, [abfrage] { Abfrage::weiter(abfrage); });
}

} // namespace selvar
