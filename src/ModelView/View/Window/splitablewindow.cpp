/*
 * Shows one window's containers as tabs and turns clicks in its tool bar and tab menu into signals
 * or model calls. Adding and removing a container changes the tab widget and containers_ together,
 * in the same order, so a tab's index also finds its container. Closing goes the other way round:
 * it asks the container's model to remove the item and does not touch the tab itself. The name
 * label is fitted again after each change of the tabs or of the window's width.
 */
#include "ModelView/View/Window/splitablewindow.h"

#include "ModelView/Model/Container/basecontaineritem.h"
#include "ModelView/Model/Container/basecontainermodel.h"
#include "ModelView/Model/Window/windowitem.h"
#include "ModelView/View/Container/basecontainer.h"
#include "ModelView/View/Window/customtabwidget.h"
#include "ModelView/View/viewlook.h"
#include "common/widgets/zelidedlabel.h"
#include "common/widgets/ztabbar.h"
#include "common/zmessagemanager.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

SplitableWindow::SplitableWindow(WindowItem* item, const QString& name, QList<ResourceType> types,
                                 QWidget* parent)
    : QWidget(parent)
    , windowItem_(item)
    , tabWidget_(new CustomTabWidget(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabWidget_);

    // In a narrow window the name gives way to the tabs.
    nameLabel_ = new ZElidedLabel(name, tabWidget_);
    toolBar_ = new QToolBar(tabWidget_);
    // All of its buttons stay in reach in a narrow window: the tabs give way.
    toolBar_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    tabWidget_->cornerLayout()->addWidget(nameLabel_);
    tabWidget_->cornerLayout()->addWidget(toolBar_);

    newContainerMenu_ = new QMenu(tr("New Container"), this);
    for (ResourceType type : qAsConst(types)) {
        QAction* action = newContainerMenu_->addAction(typeIcon(type), resourceTypeName(type));
        action->setShortcut(QKeySequence());
        // The type is captured by value, since the loop variable is gone when the action is
        // triggered.
        connect(action, &QAction::triggered, this, [this, type] { emit newContainerNeeded(type); });
    }
    newContainerButton_ = new QToolButton(toolBar_);
    newContainerButton_->setObjectName(QStringLiteral("QToolButton_Without_menu_indicator"));
    newContainerButton_->setIcon(viewIcon(EIconGeneral::kNew));
    newContainerButton_->setToolTip(tr("Create new resource container in this window"));
    newContainerButton_->setPopupMode(QToolButton::InstantPopup);
    newContainerButton_->setMenu(newContainerMenu_);
    toolBar_->addWidget(newContainerButton_);

    horizontalSplitAction_ = toolBar_->addAction(viewIcon(EIconGeneral::kHorizontalSplit), tr("Horizontal Split"));
    verticalSplitAction_ = toolBar_->addAction(viewIcon(EIconGeneral::kVerticalSplit), tr("Vertical Split"));
    closeAction_ = toolBar_->addAction(viewIcon(EIconGeneral::kClose), tr("Close"));

    QTabBar* tabBar = tabWidget_->tabBar();
    tabBar->setContextMenuPolicy(Qt::CustomContextMenu);
    tabMenu_ = new QMenu(tabBar);
    setAsDefaultAction_ = tabMenu_->addAction(tr("Set As Default"));
    setAsDefaultAction_->setCheckable(true);
    closeContainerAction_ = tabMenu_->addAction(tr("Close"));
    closeContainerAction_->setShortcut(QKeySequence());

    // Only a click on a tab is saved here. When the current tab changes because containers come or
    // go, the saved name stays, and addContainer can still restore that tab.
    connect(tabWidget_, &CustomTabWidget::activated, this,
            [this](const QString& name) { windowItem_->setData(WindowItem::CurrentContainerColumn, name); });
    connect(tabBar, &QWidget::customContextMenuRequested, this, &SplitableWindow::handleTabContextMenu);
    connect(setAsDefaultAction_, &QAction::triggered, this, &SplitableWindow::handleSetAsDefault);
    // The guarded pointer gives null once the container is deleted, and tryCloseContainer then
    // does nothing.
    connect(closeContainerAction_, &QAction::triggered, this,
            [this] { tryCloseContainer(currentContainer_.data()); });
    connect(horizontalSplitAction_, &QAction::triggered, this, [this] { emit splitNeeded(Qt::Horizontal); });
    connect(verticalSplitAction_, &QAction::triggered, this, [this] { emit splitNeeded(Qt::Vertical); });
    connect(closeAction_, &QAction::triggered, this, &SplitableWindow::handleClose);
}

SplitableWindow::~SplitableWindow() = default;

void SplitableWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitNameLabel();
}

void SplitableWindow::fitNameLabel()
{
    auto* tabBar = qobject_cast<ZTabBar*>(tabWidget_->tabBar());
    if (!tabBar)
        return;
    const int whole = nameLabel_->sizeHint().width();
    // A style may return -1 for this metric; qMax turns that into no spacing instead of adding to
    // the room.
    const int spacing = 3 * qMax(0, style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this));
    const int room = width() - toolBar_->sizeHint().width() - tabBar->compactWidth() - spacing;
    // Example with a tool bar of 120, tabs of 300 at their shortest, spacing of 18, and a name of
    // 100 that can shrink to 20: a width of 600 leaves 162, so the name gets 100; a width of 500
    // leaves 62, which it gets; a width of 400 leaves -38, so it gets 20.
    nameLabel_->setMinimumWidth(qBound(nameLabel_->minimumSizeHint().width(), room, whole));
}

QIcon SplitableWindow::typeIcon(ResourceType type)
{
    switch (type) {
    case ResourceType::Data:
        return viewIcon(EIconGeneral::kData);
    case ResourceType::Line:
        return viewIcon(EIconGeneral::kLineChart);
    case ResourceType::Scatter:
        return viewIcon(EIconGeneral::kScatterChart);
    case ResourceType::Attitude:
        return viewIcon(EIconGeneral::kAirplane);
    case ResourceType::Scatter3D:
        return viewIcon(EIconGeneral::kScatter3DChart);
    }
    // Reached only by a value outside the cases; the icon is then empty.
    return QIcon();
}

void SplitableWindow::addContainer(BaseContainer* container)
{
    if (!container)
        return;
    tabWidget_->insertTab(container, QIcon(container->iconPixmap()), container->title(), -1);
    // Appended like the tab, because handleTabContextMenu uses the tab index on this list.
    containers_.append(container);
    connect(container, &BaseContainer::iconChanged, this, &SplitableWindow::handleIconChanged);
    fitNameLabel();
    // The title is compared with the tab text saved on a click, so containers may arrive in any
    // order and the saved one still becomes current.
    if (container->title() == windowItem_->currentContainer())
        tabWidget_->setCurrentWidget(container);
}

void SplitableWindow::removeContainer(BaseContainer* container)
{
    if (!container)
        return;
    tabWidget_->removeTab(container);
    containers_.removeOne(container);
    // Without this, a container that is added again later would be connected twice, and one moved
    // elsewhere would keep calling this window.
    disconnect(container, &BaseContainer::iconChanged, this, &SplitableWindow::handleIconChanged);
    fitNameLabel();
}

void SplitableWindow::handleIconChanged(BaseContainer* container)
{
    tabWidget_->setIcon(container, QIcon(container->iconPixmap()));
}

bool SplitableWindow::tryCloseContainer(BaseContainer* container)
{
    if (!container)
        return false;
    BaseContainerItem* item = container->containerItem();
    BaseContainerModel* model = item ? item->containerModel() : nullptr;
    if (!model)
        return false;
    // The order of the tests matters: the model is asked to change the default only if this
    // container is the default, and the resources count only if that fails. So a last default
    // container without resources can still be closed.
    if (item->isDefault() && !model->tryChangeCurrentDefaultContainer() && !item->resourceItems().isEmpty()) {
        const QString typeName = resourceTypeName(item->resourceType());
        QMessageBox::information(
            ZMessageManager::dialogParent(this), tr("The container cannot be closed"),
            tr("It has already been the last container for %1, and %1 resources have been allocated").arg(typeName),
            QMessageBox::Ok);
        return false;
    }
    model->removeItem(item);
    return true;
}

void SplitableWindow::handleTabContextMenu(const QPoint& point)
{
    if (point == QPoint(0, 0))
        return;
    QTabBar* tabBar = tabWidget_->tabBar();
    const int index = tabBar->tabAt(point);
    // No tab under the pointer: no container to act on, no menu.
    if (index < 0 || index >= containers_.size())
        return;
    // Kept for the menu actions, which run later, after this method has returned.
    currentContainer_ = containers_.at(index);
    // setChecked does not emit triggered, so preparing the menu does not run handleSetAsDefault.
    setAsDefaultAction_->setChecked(currentContainer_->containerItem()->isDefault());
    // The point is relative to the tab bar, while a menu is placed in screen coordinates.
    tabMenu_->move(tabBar->mapToGlobal(point));
    tabMenu_->show();
}

void SplitableWindow::handleSetAsDefault(bool checked)
{
    // The action is checkable, so choosing it on the current default unchecks it; the check mark
    // is put back and the model stays unchanged.
    if (!checked) {
        // A default only moves by making another container the default.
        setAsDefaultAction_->setChecked(true);
        return;
    }
    if (!currentContainer_)
        return;
    BaseContainerItem* item = currentContainer_->containerItem();
    if (BaseContainerModel* model = item->containerModel())
        model->setDefaultContainerName(item->name());
}

void SplitableWindow::handleClose()
{
    // Works on a copy, because closing a container can lead to removeContainer, which changes
    // containers_ during the loop.
    const QList<BaseContainer*> containers = containers_;
    for (BaseContainer* container : containers) {
        // The first refusal ends the closing. With A, B and C where B is refused, A is already
        // closed, B and C remain, and closeNeeded is not emitted. A window without containers goes
        // straight to the signal.
        if (!tryCloseContainer(container))
            return;
    }
    emit closeNeeded();
}
