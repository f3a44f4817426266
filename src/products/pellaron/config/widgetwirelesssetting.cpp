/*
 * Builds the page of wireless nodes: a tool bar, a count per role and one wrapping row of tiles
 * per role. The tool bar's search, write and restart actions go through remoteHandle_, and a
 * search ends by refreshing the counts from NodeWidgetCache. The rows only place the tiles and do
 * not own them, so the destructor has to detach them before Qt deletes the children. A search or a
 * restart may outlive the page, which is why those methods check a QPointer before touching
 * members again.
 */
#include "products/pellaron/config/widgetwirelesssetting.h"

#include "common/widgets/zflowlayout.h"
#include "common/widgets/zlabel.h"
#include "common/widgets/zmainwindow.h"
#include "common/widgets/ztoolbar.h"
#include "common/ziconsmanager.h"
#include "common/zlog.h"
#include "common/zmessagehandler.h"
#include "products/pellaron/config/networkoperation.h"
#include "products/pellaron/config/nodewidgetcache.h"
#include "products/pellaron/config/operatemenu.h"
#include "products/pellaron/config/protocolwireless.h"
#include "products/pellaron/config/widgetnode.h"
#include "products/pellaron/config/widgetsetting.h"
#include "products/pellaron/config/wirelesssetting.h"
#include "products/pellaron/config/zappmodeitem.h"
#include "products/pellaron/config/zifirmwareupdatewindow.h"

#include <QAction>
#include <QHideEvent>
#include <QPointer>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>

namespace Pellaron {

// The constructor walks this list, so its order is the order of the counts and rows on the page. A
// role left out gets neither, and addNode() ignores its tiles.
const QList<Role> WidgetWirelessSetting::kWirelessRoles = {kRoleConsole, kRoleNode, kRoleAnchor, kRoleTag};
WidgetWirelessSetting* WidgetWirelessSetting::me = nullptr;

namespace {

// Gives an empty text for a role past the end of kRoleStrings instead of indexing beyond the list.
QString roleText(Role role)
{
    return role < kRoleStrings.size() ? QObject::tr(qPrintable(kRoleStrings.at(role))) : QString();
}

} // namespace

// The parent counts only for the call that creates the page; later calls return the existing one
// and ignore it.
WidgetWirelessSetting* WidgetWirelessSetting::createInstance(QWidget* parent)
{
    if (!me)
        me = new WidgetWirelessSetting(parent);
    return me;
}

WidgetWirelessSetting::WidgetWirelessSetting(QWidget* parent)
    : ZIWirelessView(parent)
{
    // Set here too, so that a page constructed directly is also the one me points to.
    me = this;
    ZINodeView::me = this;
    remoteHandle_ = new WirelessSetting(this);
    NodeWidgetCache::createInstance(this);
    ProtocolWireless::createInstance(this);
    // Created without a parent, so no parent deletes it; the destructor does.
    OperateMenu::createInstance(nullptr);

    nodesLabel_ = new ZLabel(tr("Nodes"), this, kLabelCharacters);
    nodesLabel_->setText(QStringLiteral("0"));
    // The counts wrap where the page is narrow (a large font, a small
    // screen).
    auto* countsRow = new QWidget(this);
    auto* counts = new ZFlowLayout(countsRow, 0, -1, 0);
    counts->addWidget(nodesLabel_);
    // Has no parent yet; the scroll area takes ownership in setWidget() below.
    rows_ = new QWidget;
    auto* rowBox = new QVBoxLayout(rows_);
    rowBox->setContentsMargins(0, 0, 0, 0);
    rowBox->setSpacing(0);
    for (Role role : kWirelessRoles) {
        auto* label = new ZLabel(roleText(role), this, kLabelCharacters);
        label->setText(QStringLiteral("0"));
        roleLabels_.insert(role, label);
        counts->addWidget(label);
        // Stays empty until addNode() finds it by role in roleLayouts_.
        auto* row = new ZFlowLayout(-1, -1, -1);
        roleLayouts_.insert(role, row);
        rowBox->addLayout(row);
    }
    // Takes up the spare height, so the rows stay together at the top when the scroll area is
    // taller than they are.
    rowBox->addStretch(1);

    toolBar_ = new ZToolBar(this);
    toolBar_->setMovable(false);
    toolBar_->setContextMenuPolicy(Qt::PreventContextMenu);
    // Narrower than its actions where the page has no room for them all:
    // those that do not fit are in the bar's extension menu.
    toolBar_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    toolBar_->setOrientation(Qt::Horizontal);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    findAction_ = toolBar_->addAction(ZIconsManager::schemeIcon(EIconGeneral::kUpdate), tr("Find all Nodes"));
    // The text is left empty because handleCurrentRoleChanged() fills in the role's name; it
    // replaces the text of restartRoleAction_ in the same way.
    setAllAction_ = toolBar_->addAction(ZIconsManager::schemeIcon(EIconGeneral::kWrite), QString());
    setAllAction_->setToolTip(tr("Write the parameters to every node of the role"));
    restartRoleAction_ = toolBar_->addAction(ZIconsManager::schemeIcon(EIconGeneral::kRestart), tr("Restart all Tags"));
    restartAllAction_ = toolBar_->addAction(ZIconsManager::schemeIcon(EIconGeneral::kRestart), tr("Restart all Nodes"));
    firmwareAction_ =
        toolBar_->addAction(ZIconsManager::schemeIcon(EIconGeneral::kUpdateFirmware), tr("Wireless Firmware Update"));
    // Being checkable, the action reports through toggled, which also fires when hideEvent()
    // unchecks it.
    firmwareAction_->setCheckable(true);
    // Compact, but never lower than its texts in the font in use (a large
    // desktop font): the text's height and the room of the buttons and the
    // bar around it.
    toolBar_->setMaximumHeight(qMax(kToolBarHeight, toolBar_->fontMetrics().height() + kToolBarTextRoom));

    connect(findAction_, &QAction::triggered, this, [this] { findExistedNodes(kFindDelayMs); });
    connect(setAllAction_, &QAction::triggered, this, &WidgetWirelessSetting::setAll);
    connect(restartRoleAction_, &QAction::triggered, this, [this] { remoteHandle_->restartAll(currentRole_); });
    connect(restartAllAction_, &QAction::triggered, this, &WidgetWirelessSetting::restartAllRoles);
    connect(firmwareAction_, &QAction::toggled, this, &WidgetWirelessSetting::handleFirmwareToggled);
    // Connected only if the mode item already exists, so it has to be created before this page for
    // the action to follow mode changes.
    if (ZAppModeItem::me)
        connect(ZAppModeItem::me, &ZAppModeItem::localModeChanged, this,
                &WidgetWirelessSetting::updateRestartAllVisible);

    auto* scroll = new QScrollArea(this);
    // a stop of its own while its tiles hold no control
    scroll->setAccessibleName(tr("Nodes"));
    // Lets rows_ take the width of the view, so that the tiles wrap to it instead of keeping a
    // fixed width.
    scroll->setWidgetResizable(true);
    scroll->setWidget(rows_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar_);
    layout->addWidget(countsRow);
    layout->addWidget(scroll);
    setMinimumHeight(kMinimumHeight);
}

WidgetWirelessSetting::~WidgetWirelessSetting()
{
    // The registry owns the tiles, placed or taken back: they must not go
    // with the rows.
    for (ZFlowLayout* row : qAsConst(roleLayouts_)) {
        // Deleting a layout item leaves its widget alive. takeAt(0) returns null once the row is
        // empty, which ends the loop.
        while (QLayoutItem* item = row->takeAt(0))
            delete item;
    }
    // Searched by parent and not by row, since a tile taken out by removeNode() is in no layout
    // but can still be a child of rows_. findChildren() returns a list of its own, so detaching
    // tiles inside the loop does not disturb it.
    for (WidgetNode* tile : rows_->findChildren<WidgetNode*>(QString(), Qt::FindDirectChildrenOnly)) {
        tile->hide();
        tile->setParent(nullptr);
    }
    delete OperateMenu::me;
    // Another page may have taken over me since; its pointer must survive this destructor.
    if (me == this)
        me = nullptr;
}

// The role names the actions and hides them for the console; the mode decides which counts are
// visible.
void WidgetWirelessSetting::handleCurrentRoleChanged(LPSMode mode, Role role)
{
    currentRole_ = role;
    const QString name = roleText(role);
    setAllAction_->setText(tr("Setting all %1").arg(name));
    restartRoleAction_->setText(tr("Restart all %1").arg(name));
    setAllAction_->setVisible(role != kRoleConsole);
    restartRoleAction_->setVisible(role != kRoleConsole);
    // All labels are hidden first and then those in the mode's limits are shown, so none is left
    // over from the former mode. A mode without an entry yields an empty map, and only the total
    // remains visible.
    for (ZLabel* label : qAsConst(roleLabels_))
        label->hide();
    const QMap<Role, int> limits = kWirelessNodeLimits.value(mode);
    for (auto it = limits.constBegin(); it != limits.constEnd(); ++it) {
        if (ZLabel* label = roleLabels_.value(it.key()))
            label->show();
    }
}

void WidgetWirelessSetting::updateRestartAllVisible()
{
    // Offered only when the mode's limits name at least two roles; with a single entry the action
    // is hidden.
    if (ZAppModeItem::me)
        restartAllAction_->setVisible(ZAppModeItem::me->currentNodeLimits().size() > 1);
}

void WidgetWirelessSetting::addNode(WidgetNode* tile)
{
    ZFlowLayout* row = roleLayouts_.value(tile->role());
    if (!row)
        return;
    // The tile's id serves as its position in the row.
    row->insertWidget(tile->id(), tile);
    // A tile that was hidden explicitly would stay hidden in its new row without this call.
    tile->show();
}

// Takes the tile out of the layout only; it is neither deleted nor given another parent.
void WidgetWirelessSetting::removeNode(WidgetNode* tile)
{
    if (ZFlowLayout* row = roleLayouts_.value(tile->role()))
        row->removeWidget(tile);
}

void WidgetWirelessSetting::findExistedNodes(int ms)
{
    // The page may be deleted while the search runs. After the call no member may be used until
    // this pointer has been checked.
    QPointer<WidgetWirelessSetting> self(this);
    NetworkOperation operation(tr("Finding nodes..."));
    const bool started = remoteHandle_->findWorkingNodes(ms);
    if (!self)
        return;
    // Counts are refreshed even if the search did not start. The total adds up all roles with a
    // label, including those whose label is hidden: 1, 0, 4 and 12 give 17.
    int total = 0;
    for (auto it = roleLabels_.constBegin(); it != roleLabels_.constEnd(); ++it) {
        const int count = NodeWidgetCache::nodeCount(it.key());
        it.value()->setText(QString::number(count));
        total += count;
    }
    nodesLabel_->setText(QString::number(total));
    // The search ends with its outcome in the page's status bar.
    if (WidgetSetting::me)
        WidgetSetting::me->statusBar()->showMessage(
            started ? findOutcomeText(total, NetworkOperation::isCancelled())
                    : tr("The search could not start: the node on the cable did not answer"),
            WidgetSetting::kStatusMs);
}

QString WidgetWirelessSetting::findOutcomeText(int found, bool cancelled)
{
    // Tested before the zero case, so a search cancelled early reads "Search cancelled, 0 found"
    // and not "No node answered".
    if (cancelled)
        return tr("Search cancelled, %1 found").arg(found);
    if (found == 0)
        return tr("No node answered");
    return found == 1 ? tr("Found 1 node") : tr("Found %1 nodes").arg(found);
}

void WidgetWirelessSetting::setAll()
{
    // After this call only the local text and a static pointer are used, so no check that the page
    // still exists is needed. An empty text leaves the status bar as it is.
    const QString message = remoteHandle_->setAll(currentRole_);
    if (!message.isEmpty() && WidgetSetting::me)
        WidgetSetting::me->statusBar()->showMessage(message, WidgetSetting::kStatusMs);
}

void WidgetWirelessSetting::restartAllRoles()
{
    if (!ZAppModeItem::me)
        return;
    QPointer<WidgetWirelessSetting> self(this);
    NetworkOperation operation(restartAllAction_->text());
    // A local copy, so a mode change during the restarts does not disturb the loop. The map yields
    // the roles in ascending order.
    const QMap<Role, int> limits = ZAppModeItem::me->currentNodeLimits();
    for (auto it = limits.constBegin(); it != limits.constEnd(); ++it) {
        remoteHandle_->restartAll(it.key());
        // The page is checked before the next round, which reads remoteHandle_ again. Cancelling
        // stops before the next role; requests already made are not undone.
        if (!self || NetworkOperation::isCancelled())
            return;
    }
}

// Runs for a click and for the unchecking in hideEvent(). Both states are passed on, but the
// window is brought back only when switching on.
void WidgetWirelessSetting::handleFirmwareToggled(bool on)
{
    ZIFirmwareUpdateWindow* window = ZIFirmwareUpdateWindow::me;
    if (!window) {
        if (ZMessageHandler::isDebugOutputEnabled())
            zDebug() << "no firmware update window";
        return;
    }
    window->setWirelessUpdateEnabled(on);
    if (on && window->firmwareWindow())
        bringBack(window->firmwareWindow());
}

void WidgetWirelessSetting::hideEvent(QHideEvent* event)
{
    ZIWirelessView::hideEvent(event);
    // If the action was checked, this emits toggled and so switches the wireless update off
    // through handleFirmwareToggled(); otherwise nothing happens. It applies to every hide,
    // minimising included, unlike the cancelling below.
    firmwareAction_->setChecked(false);
    // Nobody looks at the nodes any more (a minimised window still does).
    if (!event->spontaneous() && WidgetSetting::me)
        WidgetSetting::me->cancelOperation();
}

} // namespace Pellaron
