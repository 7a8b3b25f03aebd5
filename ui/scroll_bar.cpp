#include "ui/scroll_bar.h"

#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace selvar {

Datensatzrollbalken::Datensatzrollbalken(QWidget *eltern) : QScrollBar(Qt::Vertical, eltern)
{
    setFocusPolicy(Qt::StrongFocus);
}

void Datensatzrollbalken::paintEvent(QPaintEvent *ereignis)
{
    QScrollBar::paintEvent(ereignis);
    if (!hasFocus())
        return;
    // The style's own focus frame, as the buttons have it, inside the edge.
    QStylePainter maler(this);
    QStyleOptionFocusRect rahmen;
    rahmen.initFrom(this);
    // Some styles draw it only after a focus key; a click gives the focus too.
    rahmen.state |= QStyle::State_KeyboardFocusChange;
    rahmen.rect = rect().adjusted(1, 1, -1, -1);
    rahmen.backgroundColor = palette().color(QPalette::Window);
    maler.drawPrimitive(QStyle::PE_FrameFocusRect, rahmen);
}

} // namespace selvar
