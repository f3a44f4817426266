#pragma once

#include <QSplitter>

// The horizontal splitter between a chart container's series panel (left)
// and its chart (right). Its handle frees the left pane while it is dragged
// and fixes it at its new width when released (moveFinished).
class ChartContainerSplitter : public QSplitter
{
    Q_OBJECT
public:
    ChartContainerSplitter(QWidget* left, QWidget* right, QWidget* parent);

signals:
    void moveFinished(int seriesWidth);

protected:
    QSplitterHandle* createHandle() override;
};
