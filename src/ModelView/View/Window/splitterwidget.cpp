/*
 * Shows a splitter node by inserting child widgets at a given place and taking them out again.
 */
#include "ModelView/View/Window/splitterwidget.h"

SplitterWidget::SplitterWidget(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
    setOpaqueResize(false);
}

void SplitterWidget::insertItem(WindowItemInterface* item, int index)
{
    auto* widget = dynamic_cast<QWidget*>(item);
    if (!widget)
        return;
    // insertWidget also makes the splitter the widget's parent, which removeItem undoes.
    insertWidget(index, widget);
    widget->show();
}

void SplitterWidget::removeItem(WindowItemInterface* item)
{
    auto* widget = dynamic_cast<QWidget*>(item);
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
}
