#pragma once

#include "ModelView/Model/resourcetype.h"
#include "ModelView/View/Container/basecontainer.h"
#include "common/widgets/zelidedlabel.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class CustomTabWidget;
class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class WindowItem;

// A window of the display layout: its containers as tabs, its name and a
// tool bar to add a container, split the window or close it. The window
// changes no model by itself except through its containers' models: a new
// container, a split and the window's own removal are asked for by signals,
// and the containers arrive and leave through addContainer/removeContainer.
class SplitableWindow : public QWidget
{
    Q_OBJECT
public:
    // The types fill the "New Container" menu, in the list's order.
    SplitableWindow(WindowItem* item, const QString& name, QList<ResourceType> types, QWidget* parent = nullptr);
    ~SplitableWindow() override;

    // Appends the container's tab; it becomes current when its title is the
    // window's saved current container.
    void addContainer(BaseContainer* container);
    // Takes the container's tab out; the container is not deleted.
    void removeContainer(BaseContainer* container);
    // Closes the container through its model unless that is refused; true
    // when it was closed.
    bool tryCloseContainer(BaseContainer* container);
    void handleIconChanged(BaseContainer* container);

    WindowItem* windowItem() const { return windowItem_; }
    CustomTabWidget* tabWidget() const { return tabWidget_; }
    QList<BaseContainer*> containers() const { return containers_; }
    BaseContainer* currentContainer() const { return currentContainer_; }
    QLabel* nameLabel() const { return nameLabel_; }
    QToolBar* toolBar() const { return toolBar_; }
    QToolButton* newContainerButton() const { return newContainerButton_; }
    QMenu* newContainerMenu() const { return newContainerMenu_; }
    QAction* horizontalSplitAction() const { return horizontalSplitAction_; }
    QAction* verticalSplitAction() const { return verticalSplitAction_; }
    QAction* closeAction() const { return closeAction_; }
    QMenu* tabMenu() const { return tabMenu_; }
    QAction* setAsDefaultAction() const { return setAsDefaultAction_; }
    QAction* closeContainerAction() const { return closeContainerAction_; }

    // The icon of a resource type's container kind.
    static QIcon typeIcon(ResourceType type);

signals:
    void newContainerNeeded(ResourceType type);
    void closeNeeded();
    void splitNeeded(Qt::Orientation orientation);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The name keeps its whole width while the tabs fit beside it at their
    // shortest; a narrower window shortens the name too.
    void fitNameLabel();
    void handleTabContextMenu(const QPoint& point);
    void handleSetAsDefault(bool checked);
    void handleClose();

    WindowItem* windowItem_;
    CustomTabWidget* tabWidget_;
    QList<BaseContainer*> containers_;
    // Guarded: the container may be closed while the menu is open.
    QPointer<BaseContainer> currentContainer_;

    ZElidedLabel* nameLabel_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QToolButton* newContainerButton_ = nullptr;
    QMenu* newContainerMenu_ = nullptr;
    QAction* horizontalSplitAction_ = nullptr;
    QAction* verticalSplitAction_ = nullptr;
    QAction* closeAction_ = nullptr;
    QMenu* tabMenu_ = nullptr;
    QAction* setAsDefaultAction_ = nullptr;
    QAction* closeContainerAction_ = nullptr;
};
