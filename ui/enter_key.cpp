/*
 * Catches key presses on their way to a button and turns Return or keypad Enter into a click; the
 * button owns its filter, which is deleted with it.
 */
#include "ui/enter_key.h"

#include <QKeyEvent>
#include <QPushButton>

namespace selvar {

namespace {

class EnterDrueckt : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *objekt, QEvent *ereignis) override
    {
        if (ereignis->type() != QEvent::KeyPress)
            return false;
        const int taste = static_cast<QKeyEvent *>(ereignis)->key();
        if (taste != Qt::Key_Return && taste != Qt::Key_Enter)
            return false;
        // The cast holds because enterDrueckt() installs the filter on push buttons.
        static_cast<QPushButton *>(objekt)->click();
        return true;
    }
};

} // namespace

void enterDrueckt(QPushButton &knopf)
{
    knopf.installEventFilter(new EnterDrueckt(&knopf));
}

} // namespace selvar
