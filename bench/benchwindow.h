#pragma once

// Finding and showing the views of the whole program in the benchmarks.
#include "ModelView/View/Window/customtabwidget.h"

#include <QStackedWidget>
#include <QWidget>

namespace BenchWindow {

// Makes the page that holds widget current in every tab widget above it.
inline void showInTabs(QWidget* widget)
{
    for (QWidget* page = widget; page; page = page->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
        if (!stack)
            continue;
        if (auto* tabs = qobject_cast<CustomTabWidget*>(stack->parentWidget()))
            tabs->setCurrentWidget(page);
    }
}

// Shows the first container of the kind that can be made visible.
template <typename Container>
inline bool showContainer(QWidget* window)
{
    for (Container* container : window->findChildren<Container*>()) {
        // Exactly this kind, not one derived from it.
        if (container->metaObject() != &Container::staticMetaObject)
            continue;
        showInTabs(container);
        if (container->isVisible())
            return true;
    }
    return false;
}

} // namespace BenchWindow
