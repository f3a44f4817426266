#pragma once

#include <QSplitterHandle>

// Frees the two neighbouring panes on a left press and fixes them at their
// size on the left release; the splitter's last pane stays free.
class FixedSplitterHandle : public QSplitterHandle
{
    Q_OBJECT
public:
    FixedSplitterHandle(Qt::Orientation orientation, QSplitter* parent);

    static constexpr int kFreeMaximum = 19200;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
