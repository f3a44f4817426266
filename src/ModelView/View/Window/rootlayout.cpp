/*
 * Shows the top level of the window tree by adding and removing child widgets.
 */
#include "ModelView/View/Window/rootlayout.h"

#include <QWidget>

RootLayout::RootLayout(QWidget* parent)
    : QHBoxLayout(parent)
{
}

void RootLayout::insertItem(WindowItemInterface* item, int index)
{
    Q_UNUSED(index)
    auto* widget = dynamic_cast<QWidget*>(item);
    if (!widget)
        return;
    addWidget(widget);
    widget->show();
}

void RootLayout::removeItem(WindowItemInterface* item)
{
    auto* widget = dynamic_cast<QWidget*>(item);
    if (!widget)
        return;
    widget->hide();
    removeWidget(widget);
    // removeWidget alone leaves the parent unchanged, and the widget would still belong to the
    // view.
    widget->setParent(nullptr);
}
