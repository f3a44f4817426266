#pragma once

#include <QSplitterHandle>

class ChartContainerSplitter;

// Handle of a ChartContainerSplitter: a left press frees the left pane, the
// left release fixes it at its width and reports the width.
class ChartContainerSplitterHandle : public QSplitterHandle
{
    Q_OBJECT
public:
    ChartContainerSplitterHandle(Qt::Orientation orientation, ChartContainerSplitter* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ChartContainerSplitter* chartSplitter_;
};
