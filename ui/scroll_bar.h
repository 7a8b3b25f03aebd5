#pragma once

// The record scroll bar: a vertical scroll bar that shows when it has the
// keyboard focus. Qt's styles draw no focus mark on a scroll bar, so that
// after Tab the focus would seem gone while Up and Down move the record.

#include <QScrollBar>

namespace selvar {

class Datensatzrollbalken : public QScrollBar {
    Q_OBJECT
public:
    explicit Datensatzrollbalken(QWidget *eltern = nullptr);

protected:
    void paintEvent(QPaintEvent *ereignis) override;
};

} // namespace selvar
