/*
 * Builds a two-pane splitter with its own handle, which addresses panes by index, so left has to
 * be added first.
 */
#include "ModelView/View/Container/chartcontainersplitter.h"

#include "ModelView/View/Container/chartcontainersplitterhandle.h"

ChartContainerSplitter::ChartContainerSplitter(QWidget* left, QWidget* right, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent)
{
    addWidget(left);
    addWidget(right);
}

QSplitterHandle* ChartContainerSplitter::createHandle()
{
    return new ChartContainerSplitterHandle(orientation(), this);
}
