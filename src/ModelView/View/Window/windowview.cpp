/*
 * Mirrors the model's window tree in widgets: the model's signals create, move and delete nodes,
 * which are found by name in items_. Windows are also listed in windows_, used for moving
 * containers and counting windows. A new node starts without a parent and enters the tree through
 * handleWindowMoved. Requests from a window go to the model or out as a signal, and the widgets
 * change when the model reports back.
 */
#include "ModelView/View/Window/windowview.h"

#include "ModelView/Model/Window/windowitem.h"
#include "ModelView/Model/Window/windowmodel.h"
#include "ModelView/View/Window/rootlayout.h"
#include "ModelView/View/Window/splitterwidget.h"
#include "ModelView/View/Window/windowwidget.h"
#include "common/zmessagemanager.h"

#include <QMessageBox>

WindowView::WindowView(WindowModel* model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , rootLayout_(new RootLayout(this))
{
    rootLayout_->setContentsMargins(0, 0, 0, 0);
    // Direct connections run the handler inside the model's emit, so a node is in items_ before
    // the model sends a later signal that names it.
    connect(model_, &WindowModel::itemCreated, this, &WindowView::handleWindowCreated, Qt::DirectConnection);
    connect(model_, &WindowModel::itemDeleted, this, &WindowView::handleWindowDeleted, Qt::DirectConnection);
    connect(model_, &WindowModel::itemMoved, this, &WindowView::handleWindowMoved, Qt::DirectConnection);
}

WindowView::~WindowView()
{
    // The windows go with the view from here on (the model may be gone
    // already); their upkeep must not touch the maps any more.
    for (SplitableWindow* window : qAsConst(windows_))
        disconnect(window, &QObject::destroyed, window, nullptr);
    windows_.clear();
    // Nodes taken out of the tree and not yet deleted by the model have no
    // parent widget: they would outlive the view.
    for (auto it = items_.cbegin(); it != items_.cend(); ++it) {
        // The root layout is no QWidget, so the cast gives null and it is skipped; it is a child
        // of the view and goes with it.
        auto* widget = dynamic_cast<QWidget*>(it.value());
        if (widget && !widget->parent())
            delete it.value();
    }
    items_.clear();
}

void WindowView::handleWindowCreated(WindowItem* item)
{
    if (!item)
        return;
    const QString name = item->name();
    WindowItemInterface* object = nullptr;
    switch (item->type()) {
    case WindowItem::Window: {
        auto* window = new WindowWidget(item, name, model_->resourceTypes(), nullptr);
        windows_.insert(name, window);
        connect(window, &QObject::destroyed, window, [this, name, window] {
            // The entry is removed only if it still holds this window, so a newer window under the
            // same name keeps its entry.
            if (windows_.value(name) == window)
                windows_.remove(name);
        });
        connect(window, &SplitableWindow::newContainerNeeded, window,
                [this, name](ResourceType type) { emit newContainerNeeded(type, name); });
        connect(window, &SplitableWindow::closeNeeded, window, [this, item] { handleCloseNeeded(item); });
        connect(window, &SplitableWindow::splitNeeded, window, [this, item](Qt::Orientation orientation) {
            // The orientation is stored first, so the item already has it when addNew runs.
            item->setData(WindowItem::OrientationColumn, int(orientation));
            model_->addNew(item, WindowItem::Window);
        });
        object = window;
        break;
    }
    case WindowItem::Splitter:
        object = new SplitterWidget(item->orientation(), nullptr);
        break;
    case WindowItem::Root:
        object = rootLayout_;
        break;
    }
    items_.insert(name, object);
}

void WindowView::handleCloseNeeded(WindowItem* item)
{
    // This count includes each window still alive, since an entry leaves windows_ when its window
    // is destroyed.
    if (windows_.size() == 1) {
        QMessageBox::information(ZMessageManager::dialogParent(this), tr("Notice"), tr("It is not allowed to close the final window"),
                                 QMessageBox::Ok);
        return;
    }
    model_->remove(item);
}

void WindowView::handleWindowDeleted(QString uniqueName)
{
    WindowItemInterface* object = items_.value(uniqueName, nullptr);
    // The root's object is the view's own layout: it is never deleted.
    if (object == rootLayout_)
        return;
    // Deleting a window also clears its entry in windows_ through the destroyed signal. An unknown
    // name gives null, and deleting null does nothing.
    delete object;
    items_.remove(uniqueName);
}

void WindowView::handleWindowMoved(QString name, QString oldParentName, QString newParentName, int placeIndex)
{
    WindowItemInterface* object = items_.value(name, nullptr);
    WindowItemInterface* oldParent = oldParentName.isEmpty() ? nullptr : items_.value(oldParentName, nullptr);
    WindowItemInterface* newParent = newParentName.isEmpty() ? nullptr : items_.value(newParentName, nullptr);
    if (!object)
        return;
    // Removal comes first because removeItem ends by clearing the parent, which would undo a
    // finished insertion. The index therefore counts the children left: in a splitter with A, B
    // and C, moving A to 2 gives B, C, A.
    if (oldParent)
        oldParent->removeItem(object);
    if (newParent)
        newParent->insertItem(object, placeIndex);
}

void WindowView::handleContainerMoved(BaseContainer* container, QString oldWindowName, QString newWindowName)
{
    // The old window must let go first: inserting the page elsewhere takes it out of the old
    // stack, and removeTab could no longer find the tab. A name without a window skips its half.
    if (SplitableWindow* from = windows_.value(oldWindowName, nullptr))
        from->removeContainer(container);
    if (SplitableWindow* to = windows_.value(newWindowName, nullptr))
        to->addContainer(container);
}
