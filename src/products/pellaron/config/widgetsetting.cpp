#include "products/pellaron/config/widgetsetting.h"

#include "common/dothem.h"
#include "common/widgets/zfitscrollarea.h"
#include "common/widgets/zflowlayout.h"
#include "common/widgets/zscreenfit.h"
#include "common/widgets/ztoolbar.h"
#include "common/widgets/zvtoolbarwidget.h"
#include "common/ziconsmanager.h"
#include "common/zlog.h"
#include "common/zmessagehandler.h"
#include "common/ztimermanager.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "device_link/system/settingsoperation.h"
#include "device_link/system/widgetsysteminfo.h"
#include "products/pellaron/config/configitemsupport.h"
#include "products/pellaron/config/nodewidgetcache.h"
#include "products/pellaron/config/protocolparameter.h"
#include "products/pellaron/config/widgetnode.h"
#include "products/pellaron/config/widgetwirelesssetting.h"
#include "products/pellaron/config/zappmodeitem.h"
#include "products/pellaron/config/zbaudrateitem.h"
#include "products/pellaron/config/zcoordinateitem.h"
#include "products/pellaron/config/zfilterfactoritem.h"
#include "products/pellaron/config/zifirmwareupdatewindow.h"
#include "products/pellaron/config/ziditem.h"
#include "products/pellaron/config/ziwirelessview.h"
#include "products/pellaron/config/zmathmodelitem.h"
#include "products/pellaron/config/znodecapacityitem.h"
#include "products/pellaron/config/zonoffitem.h"
#include "products/pellaron/config/zprotocoltypeitem.h"
#include "products/pellaron/config/zrefreshrateitem.h"
#include "products/pellaron/config/zroleitem.h"
#include "products/pellaron/config/zsystemchannelitem.h"
#include "products/pellaron/config/zsystemiditem.h"
#include "products/pellaron/config/ztxpoweritem.h"

#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace Pellaron {

WidgetSetting* WidgetSetting::me = nullptr;
bool WidgetSetting::skMeasuring_ = false;

namespace {

// Takes the widget out of whichever of the layouts holds it.
void takeOut(QWidget* widget, std::initializer_list<QLayout*> layouts)
{
    for (QLayout* layout : layouts)
        layout->removeWidget(widget);
}

// The layouts from the widget up to its window take a change within it now,
// so that the window's size hint tells it at once (a hidden window's layouts
// would wait until it is shown, a shown one's until the events are handled).
void settleLayouts(QWidget* widget)
{
    for (QWidget* each = widget; each; each = each->parentWidget()) {
        if (QLayout* layout = each->layout())
            layout->activate();
        if (each->isWindow())
            break;
        each->updateGeometry();
    }
}

// The name the user reads for a running mode ("DT_MODE0"); its number for
// a mode without one.
QString modeName(quint8 mode)
{
    return kModeNames.value(mode, QString::number(mode));
}

} // namespace

// The parameter protocol in use for reading, and for a request to the node
// on the cable also its directly-connected flag, until the guard ends; both
// then go back to what they were, so that a request made during another
// one's wait (the recognition after a write reads the node) leaves the outer
// one its registration. Before it registers, the guard waits until the
// reply before is settled: that reply's protocol switch would take the
// protocol out of reading again, and the answer to this request would be
// lost.
class WidgetSetting::ReadingGuard
{
public:
    ReadingGuard(ProtocolParameter* protocol, bool nodeOnTheCable)
        : protocol_(protocol)
        , direct_(nodeOnTheCable)
    {
        InsideReadWriteProtocol::waitUntilSettled();
        if (!protocol_)
            return;
        wasReading_ = protocol_->isUsingForRead();
        wasDirect_ = protocol_->nodeConnectedDirectly_;
        protocol_->setIsUsingForRead(true);
        if (direct_)
            protocol_->nodeConnectedDirectly_ = true;
    }
    ~ReadingGuard()
    {
        if (!protocol_)
            return;
        protocol_->setIsUsingForRead(wasReading_);
        if (direct_)
            protocol_->nodeConnectedDirectly_ = wasDirect_;
    }
    ReadingGuard(const ReadingGuard&) = delete;
    ReadingGuard& operator=(const ReadingGuard&) = delete;

private:
    QPointer<ProtocolParameter> protocol_;
    bool wasReading_ = false;
    bool wasDirect_ = false;
    bool direct_;
};

WidgetSetting* WidgetSetting::createInstance(QWidget* parent)
{
    if (!me)
        me = new WidgetSetting(parent);
    return me;
}

WidgetSetting::WidgetSetting(QWidget* parent)
    : ZMainWindow(ZIconsManager::schemeIcon(EIconGeneral::kProductSetting), tr("Pellaron Setting"), parent)
{
    me = this;
    setWindowFlag(Qt::WindowFullscreenButtonHint, false);
    // Everything stands on the vertical tool bar; the window's own stays
    // empty.
    toolBar()->hide();
    statusBar()->setSizeGripEnabled(false);
    statusBar()->show();
    ProtocolParameter::createInstance(this);
    // The node tiles: the page keeps the tile of the node on the cable, the
    // wireless-setting view shows the tiles of the network.
    NodeWidgetCache::createInstance(this);

    adjustSizeTimer_.setSingleShot(true);
    adjustSizeTimer_.setInterval(kAdjustSizeDelayMs);
    connect(&adjustSizeTimer_, &QTimer::timeout, this, &WidgetSetting::fitToContent);

    makeOperationBar();
    initUIResource();
    // Queued: a late answer is taken once its reply is handled, never
    // within the frame's decoding.
    connect(ProtocolParameter::me, &ProtocolParameter::switchAnswerStored, this,
            &WidgetSetting::handleLateSwitchAnswer, Qt::QueuedConnection);
    connect(ProtocolParameter::me, &ProtocolParameter::cableRequestsEnded, this, &WidgetSetting::takeLateAnswer,
            Qt::QueuedConnection);
    connect(ProtocolParameter::me, &ProtocolParameter::beliefInDoubt, this, &WidgetSetting::handleBeliefInDoubt,
            Qt::QueuedConnection);
    handleConnectionStatusChanged(isConnected());
}

WidgetSetting::~WidgetSetting()
{
    // The view hides as the page goes: the page no longer rearranges.
    if (wirelessView_)
        disconnect(wirelessView_, nullptr, this, nullptr);
    if (ProtocolParameter::me)
        ProtocolParameter::me->stopAwaitingSwitchAnswer();
    // The items go with the page; the protocol must not reach them
    // meanwhile.
    if (ProtocolParameter* protocol = ProtocolParameter::me) {
        protocol->configItems_.clear();
        protocol->nodeConnectedDirectly_ = false;
    }
    if (me == this)
        me = nullptr;
}

void WidgetSetting::initUIResource()
{
    toolBar_ = new ZVToolBarWidget(centralWidget());
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    readButton_ = toolBar_->addToolButton(ZIconsManager::schemeIcon(EIconGeneral::kRead), tr("Read Parameter"));
    writeButton_ = toolBar_->addToolButton(ZIconsManager::schemeIcon(EIconGeneral::kWrite), tr("Write Parameter"));
    restartButton_ = toolBar_->addToolButton(ZIconsManager::schemeIcon(EIconGeneral::kRestart), tr("Restart Node"));

    makeItems();

    connect(readButton_, &QToolButton::clicked, this, &WidgetSetting::readByUser);
    connect(writeButton_, &QToolButton::clicked, this, [this] {
        runUserAction([this] { return writeParameterOfNodeConnected(); }, tr("Write parameter failed,"),
                      tr("Write parameter succeeded"), true);
    });
    connect(restartButton_, &QToolButton::clicked, this, [this] {
        if (confirmRestart())
            runUserAction([this] { return restart(); }, tr("Restart failed,"), tr("Restart succeeded"));
    });

    buildLayout();
    wirelessView_ = createWirelessView();
    wirelessView_->hide();
    lowerColumn_->addWidget(wirelessView_);
    connect(wirelessView_, &ZIWirelessView::visibilityChanged, this, &WidgetSetting::handleWirelessViewVisibility,
            Qt::DirectConnection);

    adjustSizeLater();
}

ZIWirelessView* WidgetSetting::createWirelessView()
{
    return WidgetWirelessSetting::createInstance(centralWidget());
}

void WidgetSetting::makeItems()
{
    QWidget* host = centralWidget();
    ProtocolParameter* protocol = ProtocolParameter::me;
    const auto add = [this, protocol](int id, auto* item) {
        items_.insert(id, item);
        protocol->configItems_.insert(id, item);
        return item;
    };
    const auto refresh = [this] { updateUi(); };

    add(kItemSystemId, new ZSystemIDItem(host));
    roleItem_ = add(kItemRole, new ZRoleItem(host));
    connect(roleItem_, &ZRoleItem::currentRoleChanged, this, refresh);
    appModeItem_ = add(kItemAppMode, new ZAppModeItem(roleItem_, host));
    connect(appModeItem_, &ZAppModeItem::localModeChanged, this, refresh);
    connect(appModeItem_, &ZAppModeItem::runningModeChanged, this, &WidgetSetting::handleRunningModeChanged);
    for (QToolButton* button : appModeItem_->tempModeButtons())
        toolBar_->addToolButton(button);
    connect(appModeItem_, &ZAppModeItem::runningModeRequired, this, &WidgetSetting::switchApplication);
    auto* protocolType = add(kItemProtocolType, new ZProtocolTypeItem(host));
    connect(protocolType, &ZProtocolTypeItem::currentTypeChanged, this, refresh);
    auto* baudrate = add(kItemBaudrate, new ZBaudrateItem(host));
    connect(baudrate, &ZBaudrateItem::currentBaudrateChanged, this, refresh);
    auto* capacity = add(kItemNodeCapacity, new ZNodeCapacityItem(host));
    connect(capacity, &ZNodeCapacityItem::capacityChanged, this, refresh);
    add(kItemRefreshRate, new ZRefreshRateItem(host));
    idItem_ = add(kItemId, new ZIdItem(host));
    add(kItemOnOff, new ZOnOffItem(host));
    add(kItemFilterFactor, new ZFilterFactorItem(host));
    add(kItemMathModel, new ZMathModelItem(host));
    coordinateItem_ = add(kItemCoordinate, new ZCoordinateItem(host));
    connect(coordinateItem_, &ZCoordinateItem::readCoordinatesRequired, this,
            [this](int group) { readParameterOfNodeConnected(group); });
    add(kItemSystemChannel, new ZSystemChannelItem(host));
    add(kItemTxPower, new ZTxPowerItem(host));
}

void WidgetSetting::buildLayout()
{
    // Everything scrolls where the screen is too small for the page (a low
    // screen, a large font); the window opens as large as the page would
    // like as far as the screen has room.
    auto* page = new QVBoxLayout(centralWidget());
    page->setContentsMargins(0, 0, 0, 0);
    pageArea_ = new ZFitScrollArea(centralWidget());
    QWidget* central = new QWidget(pageArea_);
    page->addWidget(pageArea_);

    // The settings: tool bar, system column, item holder side by side.
    controlColumn_ = new QWidget(central);
    auto* control = new QVBoxLayout(controlColumn_);
    control->setContentsMargins(0, 0, 0, 0);
    auto* toolRow = new QHBoxLayout;
    toolRow->setContentsMargins(0, 0, 0, 0);
    control->addLayout(toolRow);

    auto* systemColumn = new QVBoxLayout;
    auto* inner = new QVBoxLayout;
    auto* system = new QGroupBox(tr("System"), controlColumn_);
    auto* systemBox = new QVBoxLayout(system);
    for (int id : {kItemSystemId, kItemSystemChannel, kItemTxPower})
        systemBox->addWidget(items_.value(id));
    inner->addWidget(system);
    inner->addWidget(appModeItem_);
    inner->addStretch();
    systemColumn->addLayout(inner);
    scrollArea_ = new QScrollArea(controlColumn_);
    scrollArea_->setWidgetResizable(true);
    auto* scrollContent = new QWidget(scrollArea_);
    scrollBox_ = new QVBoxLayout(scrollContent);
    scrollArea_->setWidget(scrollContent);
    systemColumn->addWidget(scrollArea_);

    itemRow_ = new QWidget(controlColumn_);
    auto* itemRowBox = new QHBoxLayout(itemRow_);
    itemRowBox->setContentsMargins(0, 0, 0, 0);
    auto* itemColumn = new QVBoxLayout;
    for (int id : {kItemRole, kItemId, kItemProtocolType, kItemNodeCapacity, kItemBaudrate, kItemRefreshRate,
                   kItemOnOff, kItemFilterFactor, kItemMathModel})
        itemColumn->addWidget(items_.value(id));
    itemColumn->addStretch();
    itemRowBox->addLayout(itemColumn);
    itemRowBox->addStretch(1);

    coordinateColumn_ = new QWidget(controlColumn_);
    auto* coordinateBox = new QVBoxLayout(coordinateColumn_);
    coordinateBox->setContentsMargins(0, 0, 0, 0);
    coordinateBox->addWidget(coordinateItem_);

    // The items and the anchor table side by side where the page has the
    // width, else the table below the items (a small screen, a large font).
    itemHolder_ = new ZFlowLayout(0);
    itemHolder_->setPreferredLineLength(2);
    toolRow->addWidget(toolBar_);
    toolRow->addLayout(systemColumn);
    toolRow->addLayout(itemHolder_);

    // Upper row: settings and view side by side; lower column: the
    // settings alone (the view hidden below them).
    centralLayout_ = new QVBoxLayout(central);
    // Half the style's margin at the sides: the page's columns side by side
    // then fit a 1280-pixel screen with a large font, and the anchor table
    // stays in view.
    const QMargins margins = centralLayout_->contentsMargins();
    centralLayout_->setContentsMargins(margins.left() / 2, margins.top(), margins.right() / 2, margins.bottom());
    upperRow_ = new QHBoxLayout;
    lowerColumn_ = new QVBoxLayout;
    centralLayout_->addLayout(upperRow_);
    centralLayout_->addLayout(lowerColumn_);

    // The hidden arrangement.
    pageArea_->setShrinksAlong(Qt::Vertical);
    scrollArea_->hide();
    itemHolder_->addWidget(itemRow_);
    itemHolder_->addWidget(coordinateColumn_);
    lowerColumn_->addWidget(controlColumn_);
    pageArea_->setWidget(central);
}

void WidgetSetting::handleWirelessViewVisibility(bool visible)
{
    takeOut(itemRow_, {itemHolder_, scrollBox_});
    takeOut(coordinateColumn_, {itemHolder_, scrollBox_});
    takeOut(controlColumn_, {upperRow_, lowerColumn_});
    takeOut(wirelessView_, {upperRow_, lowerColumn_});
    if (visible) {
        // beside the view the page may scroll sideways as well
        pageArea_->setShrinksAlong(Qt::Horizontal | Qt::Vertical);
        scrollArea_->show();
        scrollBox_->addWidget(itemRow_);
        scrollBox_->addWidget(coordinateColumn_);
        upperRow_->addWidget(controlColumn_);
        upperRow_->addWidget(wirelessView_, 1);
        QTimer::singleShot(kAdjustSizeDelayMs, this, &WidgetSetting::fitScrollArea);
    } else {
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
        // the items alone wrap rather than scroll sideways
        pageArea_->setShrinksAlong(Qt::Vertical);
        scrollArea_->hide();
        itemHolder_->addWidget(itemRow_);
        itemHolder_->addWidget(coordinateColumn_);
        itemHolder_->invalidate();
        lowerColumn_->addWidget(controlColumn_);
        lowerColumn_->addWidget(wirelessView_);
        adjustSizeLater();
    }
    // Moved between parents they would stay hidden.
    itemRow_->show();
    coordinateColumn_->show();
    controlColumn_->show();
}

void WidgetSetting::fitScrollArea()
{
    if (!wirelessView_->isVisible())
        return;
    // Given its content again: the area measures it only then.
    scrollArea_->setWidget(scrollArea_->takeWidget());
    // As wide as the items, so that only the height scrolls.
    scrollArea_->setMinimumWidth(scrollArea_->widget()->minimumSizeHint().width()
                                 + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollArea_)
                                 + 2 * scrollArea_->frameWidth());
    scrollArea_->updateGeometry();
    // Room for the items beside the view once the layouts took the new
    // widths; a larger size stays.
    QTimer::singleShot(kAdjustSizeDelayMs, this, [this] {
        if (wirelessView_->isVisible())
            ZScreenFit::resizeWithin(this, size().expandedTo(sizeHint()));
    });
}

void WidgetSetting::handleRunningModeChanged(LPSMode mode)
{
    const bool wireless = mode == kDTMode0;
    wirelessView_->setVisible(wireless);
    for (QToolButton* button : {readButton_, writeButton_, restartButton_})
        button->setEnabled(!wireless);
    // Out of the wireless-setting view the page is the node on the cable's
    // again: values read over the air give way to its own, read once the
    // switch is over. The measurement shows the node's replies itself.
    if (!wireless && mode != kCMMode && ProtocolParameter::me->shownFrom() == ProtocolParameter::ShownFrom::kOverTheAir)
        QTimer::singleShot(0, this, &WidgetSetting::showNodeOnTheCable);
}

void WidgetSetting::showNodeOnTheCable()
{
    // Nothing to do when a reply of the node came meanwhile or the view is
    // back; an action under way (the controls wait) reads the node itself
    // or leaves it to the user, whose write is refused until then.
    if (ProtocolParameter::me->shownFrom() != ProtocolParameter::ShownFrom::kOverTheAir || wirelessView_->isVisible()
        || !isVisible() || !isConnected() || !centralWidget()->isEnabled())
        return;
    readByUser();
}

void WidgetSetting::readByUser()
{
    runUserAction([this] { return readParameterOfNodeConnected(kGroupShown); }, tr("Read parameter failed,"),
                  tr("Read parameter succeeded"));
}

void WidgetSetting::fitToContent()
{
    if (wirelessView_ && wirelessView_->isVisible())
        return;
    fitToolBarToScreen();
    ZScreenFit::resizeToHint(this);
    // Wrapped where the screen is narrow, the page is higher than its hint:
    // as high as it is, as far as the screen has room, once the layouts took
    // the new width.
    QTimer::singleShot(0, this, [this] {
        const int hidden = pageArea_->widget()->height() - pageArea_->viewport()->height();
        if (hidden > 0 && !(wirelessView_ && wirelessView_->isVisible()))
            ZScreenFit::resizeWithin(this, size() + QSize(0, hidden));
    });
}

void WidgetSetting::fitToolBarToScreen()
{
    const auto useStyle = [this](Qt::ToolButtonStyle style) {
        toolBar_->setToolButtonStyle(style);
        settleLayouts(toolBar_);
    };
    const int room = ZScreenFit::largestSize(this).width();
    useStyle(Qt::ToolButtonTextUnderIcon);
    if (sizeHint().width() <= room)
        return;
    // The page is wider than the screen lets the window be, and the anchor
    // table would go below the items, the page higher than the screen:
    // the buttons with their icons alone, where the table then stands beside
    // the items.
    useStyle(Qt::ToolButtonIconOnly);
    if (sizeHint().width() > room)
        useStyle(Qt::ToolButtonTextUnderIcon);
}

void WidgetSetting::adjustSizeLater()
{
    adjustSizeTimer_.start();
}

void WidgetSetting::handleConnectionStatusChanged(bool connected)
{
    centralWidget()->setEnabled(connected && operationDepth_ == 0);
    if (!connected) {
        // Nothing more comes from the device that was there (the protocol
        // no longer awaits a switch's answer); a switch it may still run
        // stays recorded (the node is read when back).
        lateAnswer_.reset();
        emit waitsAborted();
        return;
    }
    // A switch not undone yet may be of the node that is back: the node is
    // read, and switched back unless the page uses its mode. The page open
    // shows values of the node that was there: the node now on the cable,
    // which may be another, is read in their place.
    ProtocolParameter* protocol = ProtocolParameter::me;
    if (protocol
        && (!protocol->runningModeSwitches().isEmpty()
            || (isVisible() && protocol->shownFrom() != ProtocolParameter::ShownFrom::kNothing
                && protocol->portClosedSinceShown())))
        QTimer::singleShot(0, this, &WidgetSetting::readNodeBack);
}

QString WidgetSetting::readNodeFound()
{
    const QString error = readParameterOfNodeConnected(kGroupShown);
    if (error.isEmpty())
        leaveModeNobodyUses();
    return error;
}

void WidgetSetting::readNodeBack()
{
    InsideReadWriteProtocol::startRequest(this, [this] {
        if (!isConnected() || isOperationRunning() || userActionRunning_ || ZTimerManager::isClosing())
            return;
        if (isVisible())
            readByUser();
        else
            readNodeFound();
    });
}

void WidgetSetting::leaveModeNobodyUses()
{
    ProtocolParameter* protocol = ProtocolParameter::me;
    if (!protocol)
        return;
    const ProtocolParameter::Frame_t found = protocol->cableFrame();
    const quint8 local = found.localMode();
    const quint8 running = found.runningMode();
    // The switch back of a node found so before, answered late: the node
    // took it.
    if (leftToTell_ && found.role == leftToTell_->found.role && found.id == leftToTell_->found.id
        && running == local) {
        tellLeftMode(leftToTell_->found, leftToTell_->pageMode, true);
        return;
    }
    const RunningModeSwitches& switches = protocol->runningModeSwitches();
    const quint8 left = switches.modeLeft(found.role, found.id, local, running);
    // A mode a window open uses is that window's: the page's own while it
    // is shown, another window's while that one is open.
    const bool pageMode = appModeItem_->isButtonMode(left);
    if (running == local || left == RunningModeSwitches::kNoMode || (pageMode && isVisible())
        || switches.isUsedByWindow(left))
        return;
    appModeItem_->resetToLocalMode();
    const ProtocolParameter::Frame_t now = protocol->cableFrame();
    const bool back = now.role == found.role && now.id == found.id && now.runningMode() == now.localMode();
    // The switch back went out and its answer is still to come: told as it
    // comes (takeSwitchAnswer()).
    const std::optional<Asked> awaited = protocol->awaitedSwitch();
    if (!back && awaited && awaited->runningMode == local) {
        leftToTell_ = LeftMode{found, pageMode};
        return;
    }
    tellLeftMode(found, pageMode, back);
}

void WidgetSetting::tellLeftMode(const ProtocolParameter::Frame_t& found, bool pageMode, bool back)
{
    leftToTell_.reset();
    const quint8 local = found.localMode();
    const quint8 running = found.runningMode();
    const QString node = roleIdText(Role(found.role), found.id);
    QString text;
    if (pageMode)
        text = back ? tr("%1 was running %2 with no settings page open: it runs its local mode %3 again")
                          .arg(node, modeName(running), modeName(local))
                    : tr("%1 runs %2 with no settings page open: the switch back to its local mode %3 failed")
                          .arg(node, modeName(running), modeName(local));
    else
        text = back ? tr("%1 was running %2 with no window open that uses it: it runs its local mode %3 again")
                          .arg(node, modeName(running), modeName(local))
                    : tr("%1 runs %2 with no window open that uses it: the switch back to its local mode %3 failed")
                          .arg(node, modeName(running), modeName(local));
    zWarning().noquote() << text;
    // Until the next message: the status bar's text is what a screen reader
    // reads of it.
    statusBar()->showMessage(text);
}

void WidgetSetting::handleVisibleChanged(bool visible)
{
    if (visible) {
        // Queued: the show is over before the read waits. Read as data,
        // whatever the state of the buttons (the page may have closed in
        // the wireless-setting mode, which disables "Read Parameter"); not
        // into an action or operation still under way.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible() && isConnected() && !isOperationRunning() && !userActionRunning_)
                    readByUser();
            },
            Qt::QueuedConnection);
        return;
    }
    ++pageCloses_;
    emit waitsAborted();
    // Asked whatever operation was under way, and whatever became of the
    // switches the page sent (see ZAppModeItem::resetToLocalMode()).
    appModeItem_->resetToLocalMode();
}

void WidgetSetting::hideEvent(QHideEvent* event)
{
    ZMainWindow::hideEvent(event);
    // Hidden without a close (another product became current): nobody
    // waits for the answers any more.
    if (!event->spontaneous())
        emit waitsAborted();
}

bool WidgetSetting::pause(int ms)
{
    if (ms <= 0)
        return true;
    bool aborted = false;
    const ZTimerManager::WaitEnd end = ZTimerManager::waitUntil(ms, [this, &aborted](const std::function<void()>& wake) {
        ZTimerManager::WaitConnection result;
        result.connection = QObject::connect(this, &WidgetSetting::waitsAborted, [wake, &aborted] {
            aborted = true;
            wake();
        });
        const QMetaObject::Connection connection = result.connection;
        result.release = [connection] { QObject::disconnect(connection); };
        return result;
    });
    return !aborted && end != ZTimerManager::WaitEnd::kClosing;
}

void WidgetSetting::runUserAction(const std::function<QString()>& operation, const QString& failed,
                                  const QString& succeeded, bool withWriteNotes)
{
    // Started from an event that a reply's protocol switch delivers in its
    // course (the page's show, a click), the action starts once that reply
    // is handled; nothing else starts meanwhile.
    userActionRunning_ = true;
    centralWidget()->setEnabled(false);
    InsideReadWriteProtocol::startRequest(this, [this, operation, failed, succeeded, withWriteNotes] {
        runUserActionNow(operation, failed, succeeded, withWriteNotes);
    });
}

void WidgetSetting::runUserActionNow(const std::function<QString()>& operation, const QString& failed,
                                     const QString& succeeded, bool withWriteNotes)
{
    QString message;
    bool refused = false;
    {
        DoThem guard(
            [this] {
                userActionRunning_ = true;
                centralWidget()->setEnabled(false);
            },
            [this] {
                userActionRunning_ = false;
                centralWidget()->setEnabled(isConnected());
            });
        outcomeUnknown_ = false;
        const QString error = operation();
        refused = !error.isEmpty();
        // Neither taken nor refused as far as the program can tell: told
        // as it is, not as a failure.
        message = !refused ? succeeded : outcomeUnknown_ ? error : failed + error;
        if (refused)
            zWarning().noquote() << message;
    }
    if (withWriteNotes && !writeNotes_.isEmpty())
        message += QStringLiteral(" (") + writeNotes_.join(QStringLiteral("; ")) + QLatin1Char(')');
    showOperationOutcome(statusBar(), message, refused);
    takeLateAnswerLater();
}

std::optional<ProtocolParameter::Frame_t> WidgetSetting::requestGroupOfNodeConnected(int groupIndex)
{
    ProtocolParameter* protocol = ProtocolParameter::me;
    ReadingGuard guard(protocol, true);
    Asked asked;
    asked.group = groupIndex;
    const std::optional<ProtocolParameter::Frame_t> reply =
        ProtocolParameter::askPlaced(asked, [this, protocol, groupIndex](ProtocolParameter::CableRequest& request) {
            if (!isConnected() || !sendData(protocol->updateReadCoordinateCommand(groupIndex)))
                return false;
            waitForReply(msWaitReturnInfo(kFrameBytes, kReadExtraMs), request, &ProtocolParameter::dataFrameReceived);
            return true;
        });
    if (!reply && ZMessageHandler::isDebugOutputEnabled())
        zDebug() << "readParameterOfNodeConnected time out";
    return reply;
}

QString WidgetSetting::readParameterOfNodeConnected(int groupIndex)
{
    const int group = groupIndex >= 0 ? groupIndex
                                      : coordinateItem_->groupShownFor(roleItem_->roleOfNodeConnectedDirectly(),
                                                                       idItem_->idOfNodeConnectedDirectly());
    std::optional<ProtocolParameter::Frame_t> reply = requestGroupOfNodeConnected(group);
    if (!reply)
        return tr("time out");
    showReplyOfNodeConnected(*reply);
    // The page the node's role shows holds another group than the reply:
    // that group is read as well, so that the page shows its own anchors.
    const int shown = coordinateItem_->unreadShownGroup();
    if (shown >= 0 && shown != group) {
        reply = requestGroupOfNodeConnected(shown);
        if (!reply)
            return tr("time out");
        showReplyOfNodeConnected(*reply);
    }
    return QString();
}

void WidgetSetting::showReplyOfNodeConnected(const ProtocolParameter::Frame_t& received)
{
    ProtocolParameter* protocol = ProtocolParameter::me;
    // A reply placed since the doubt arose settles it.
    settleReadsInARow_ = 0;
    doubtPending_ = doubtPending_ && protocol->isClockUnsettled();
    protocol->showReply(received);
    roleItem_->setRoleOfNodeConnectedDirectly(Role(received.role));
    idItem_->setIdOfNodeConnectedDirectly(received.id);
    updateUi();
    if (WidgetNode* tile = nodeConnectedDirectly()) {
        tile->setStatusInfo(QString());
        tile->setStatusIcon(kNodeStatusNormal);
        tile->setSystemTime(received.systemTime.value());
    }
}

QString WidgetSetting::writeParameterOfNodeConnected()
{
    ProtocolParameter* protocol = ProtocolParameter::me;
    // Only the node on the cable's own values go back to it: never those of
    // a node read over the air, which would take its role, id and anchors.
    const QString foreign = protocol->foreignValuesRefusal(roleItem_->roleOfNodeConnectedDirectly(),
                                                           idItem_->idOfNodeConnectedDirectly(), true);
    if (!foreign.isEmpty()) {
        writeNotes_.clear();
        return foreign;
    }
    // Coordinates typed on a page whose group was not read: the group is
    // read first, so that its other anchors go back as the node holds them.
    const int group = coordinateItem_->groupToReadFirst();
    if (group >= 0 && protocol->isReceivedFrameValid()) {
        const std::optional<ProtocolParameter::Frame_t> read = requestGroupOfNodeConnected(group);
        if (!read) {
            writeNotes_.clear();
            return tr("time out");
        }
        coordinateItem_->takeReadGroup(*read);
    }
    const QByteArray command = protocol->updateWriteCommand();
    // Refused (the last reply carried no valid role): nothing was sent.
    if (command.isEmpty()) {
        writeNotes_.clear();
        return protocol->writeRefusal();
    }
    writeNotes_ = protocol->keptValueNotes();
    // Values the node could not keep after the user's other changes are
    // told before anything is sent.
    if (!confirmUnaskedChanges(protocol->unaskedChanges())) {
        writeNotes_.clear();
        return tr("nothing was written");
    }
    ReadingGuard guard(protocol, true);
    // Its reply shows the running mode and the fields written, as far as
    // the node took them: the answer of a switch come late meanwhile is
    // not taken for it.
    Asked asked;
    asked.runningMode = protocol->outgoingFrame_.runningMode();
    asked.written = protocol->outgoingFrame_;
    ProtocolParameter::CableRequest request(asked);
    if (!isConnected() || !sendData(command))
        return tr("time out");

    QString result;
    bool replied = waitForReply(kWriteWaitMs, request, &ProtocolParameter::dataFrameReceived);
    // A reply that cannot be placed tells nothing of the write: the node
    // is read, and the fields that read shows are the write's outcome.
    const bool unplaced = !replied && request.unplacedReplies() > 0;
    if (unplaced)
        replied = settleByRead().has_value();
    if (!replied) {
        outcomeUnknown_ = unplaced;
        result = unplaced ? tr("Write parameter not confirmed: no reply of the node could be placed; read the "
                               "parameters to see whether it took the write")
                          : tr("time out");
    } else {
        QString check;
        if (!protocol->resultHandlers_.value(ProtocolParameter::kWriteResult)(check)) {
            zWarning().noquote() << "write check:" << check;
            // The fields the node did not take, by the captions the page
            // shows them with.
            QStringList captions;
            for (int item : ProtocolParameter::mismatchedItems(protocol->receivedFrame(), protocol->outgoingFrame_, true))
                captions << itemCaption(item);
            result = captions.isEmpty() ? tr("check error")
                                        : tr("check error: the node did not take %1").arg(captions.join(tr(", ")));
        }
    }
    // The node takes the new settings: recognise it again (its rate may have
    // changed).
    if (isConnected() && WidgetSystemInfo::me)
        WidgetSystemInfo::me->recognizeDeviceAfterReceivedData(kRecognizeWaitMs);
    return result;
}

QString WidgetSetting::restart()
{
    QString error = readParameterOfNodeConnected(kGroupShown);
    if (!error.isEmpty())
        return tr("read before restart failed,") + error;
    // The time the read just gave the node's tile.
    const quint32 before = ProtocolParameter::me->lastTakenReply().systemTime.value();

    // Its clock begins again: a switch's answer still to come is of the
    // run before.
    ProtocolParameter::me->restartSent();
    sendData(ProtocolParameter::me->commandRestart());
    ZTimerManager::delay(kRestartSettleMs);
    if (ZUiSerialPortAssistant::me && isConnected())
        waitFailed(kRestartDataWaitMs, ZUiSerialPortAssistant::me->serialPortHandle(), &ZSerialPort::dataArrived);

    error = readParameterOfNodeConnected(kGroupShown);
    if (!error.isEmpty())
        return tr("read after restart failed,") + error;
    const quint32 after = ProtocolParameter::me->lastTakenReply().systemTime.value();
    return ProtocolParameter::restartCheckText(after, before);
}

bool WidgetSetting::confirmUnaskedChanges(const QList<ProtocolParameter::UnaskedChange>& changes)
{
    if (changes.isEmpty())
        return true;
    QStringList lines;
    for (const ProtocolParameter::UnaskedChange& change : changes)
        lines << tr("%1: %2 becomes %3").arg(itemCaption(change.itemId), change.nodeValue, change.writtenValue);
    zWarning().noquote() << "write changes values not edited:" << lines.join(QStringLiteral("; "));
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    tr("After your changes the node cannot keep these values; the write changes them as well:"),
                    QMessageBox::Yes | QMessageBox::Cancel, this);
    box.setInformativeText(lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + tr("Write anyway?"));
    box.setDefaultButton(QMessageBox::Cancel);
    // A closed port or page ends the write anyway.
    const QMetaObject::Connection abort = connect(this, &WidgetSetting::waitsAborted, &box, &QMessageBox::reject);
    const int answer = box.exec();
    disconnect(abort);
    return answer == QMessageBox::Yes;
}

bool WidgetSetting::confirmRestart()
{
    if (!appModeItem_->isTempInDTMode0())
        return true;
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    tr("Restarting current node will make it exit wireless setting mode"),
                    QMessageBox::Yes | QMessageBox::Cancel, this);
    box.setInformativeText(tr("Confirm Restart?"));
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() == QMessageBox::Cancel)
        return false;
    appModeItem_->resetToLocalMode();
    return true;
}

bool WidgetSetting::switchApplication(LPSMode mode)
{
    ProtocolParameter* protocol = ProtocolParameter::me;
    const quint8 wanted = quint8(mode) & 0x0F;
    const QString failed = tr("Switch application failed:") + modeName(wanted);
    // Out of the wireless-setting mode nothing relays to the network: an
    // update over the air ends first, told as cut short.
    if (mode != kDTMode0 && ZIFirmwareUpdateWindow::me)
        ZIFirmwareUpdateWindow::me->endUpdateOverTheAir();
    const int closes = pageCloses_;
    ReadingGuard guard(protocol, false);
    const ProtocolParameter::Frame_t cable = protocol->cableFrame();
    RunningModeSwitches& switches = protocol->runningModeSwitches();
    // A switch back that does not go out leaves the node in the temporary
    // mode it may run: said plainly.
    const quint8 left = switches.modeLeft(cable.role, cable.id, cable.localMode(), cable.runningMode());
    const auto tellModeLeft = [&] {
        if (wanted == cable.localMode() && left != RunningModeSwitches::kNoMode)
            zWarning().noquote() << tr("%1 may still run %2: the switch back to its local mode %3 was not sent")
                                        .arg(roleIdText(Role(cable.role), cable.id), modeName(left), modeName(wanted));
    };
    // The port closed since the node on the cable last replied: the node
    // there now may be another, and nothing built from what the earlier
    // one showed (its stored local mode) goes to it before it was read.
    if (isConnected() && protocol->portClosedSinceCableReply()) {
        const QString why =
            tr("the node on the cable was not read since the port opened again (%1 was read before): nothing was sent")
                .arg(roleIdText(Role(cable.role), cable.id));
        zWarning().noquote() << failed << why;
        tellModeLeft();
        if (!ZTimerManager::isClosing())
            showOperationOutcome(statusBar(), failed + QStringLiteral(", ") + why, true);
        return false;
    }
    // Nothing uses a temporary mode while the page is closed (also when it
    // closed while the switch waited for the reply before it to settle):
    // it is not asked for, and so nothing is left for a close to undo.
    if (wanted != cable.localMode() && (!isVisible() || closes != pageCloses_)) {
        zWarning().noquote() << failed << "the settings page is not open";
        return false;
    }
    // The switch before, unanswered or not undone: a reply that shows its
    // mode is its answer, come late. This switch's wait takes over from
    // the wait for that answer.
    const std::optional<Asked> unanswered = protocol->awaitedSwitch();
    const Asked sent = Asked::switchTo(
        wanted, unanswered ? quint8(unanswered->runningMode) : switches.modeAsked(cable.role, cable.id));
    protocol->stopAwaitingSwitchAnswer();
    // An answer come late and not taken yet is overtaken by this switch.
    lateAnswer_.reset();
    const quint64 number = ++switchesSent_;
    ProtocolParameter::CableRequest request(sent);
    if (!isConnected() || !sendData(protocol->commandSwitchMode(appModeItem_->requestedRunningMode()))) {
        tellModeLeft();
        if (!ZTimerManager::isClosing())
            showOperationOutcome(statusBar(), failed, true);
        return false;
    }
    // Kept until the node is seen in its local mode again, whatever becomes
    // of the answer.
    switches.sent(cable.role, cable.id, cable.localMode(), wanted);

    const std::function<bool()> answered = [&request] { return request.hasReplies(); };
    // Each reply as it is decoded, so that a late answer to the switch
    // before cannot hide this one's behind it.
    waitTaken(msWaitReturnInfo(kFrameBytes, kSwitchExtraMs), protocol, &ProtocolBase::dataParseFinished,
              [answered] { return answered(); }, answered);
    // A reply that cannot be placed decides nothing: the node is read,
    // and the switch is told from what that read shows.
    if (!request.reply() && request.unplacedReplies() > 0 && !ZTimerManager::isClosing()) {
        request.endWait();
        const std::optional<ProtocolParameter::Frame_t> read = settleByRead();
        if (number != switchesSent_ || (read && !isVisible()))
            return read && read->runningMode() == wanted;
        if (read)
            return takeSwitchAnswer(sent, *read);
    }
    // No answer in time is no failure: the node may run the mode and answer
    // late. While the port stays open, no later switch went out and the
    // program does not close, its answer counts when it comes.
    const bool late = isConnected() && number == switchesSent_ && !ZTimerManager::isClosing()
        && protocol->awaitSwitchAnswer(request);
    request.endWait();
    const std::optional<ProtocolParameter::Frame_t> answer = request.reply();
    // A later switch went out meanwhile (a click, the page's close): the
    // node is that one's.
    if (number != switchesSent_)
        return answer && answer->runningMode() == wanted;
    if (answer)
        return takeSwitchAnswer(sent, *answer);
    // The program closes: the request went out, its answer is not waited
    // for.
    if (ZTimerManager::isClosing())
        return false;
    if (late) {
        lateSwitch_ = number;
        showOperationOutcome(statusBar(), tr("No answer yet to the switch to %1; it counts when it comes").arg(modeName(wanted)),
                             true);
    } else {
        showOperationOutcome(statusBar(), tr("No answer to the switch to %1: the port closed").arg(modeName(wanted)),
                             true);
    }
    return false;
}

bool WidgetSetting::takeSwitchAnswer(const Asked& sent, const ProtocolParameter::Frame_t& answer)
{
    ProtocolParameter* protocol = ProtocolParameter::me;
    // A later reply shows the node in another mode: what it runs now is
    // that one's (the page shows it with that reply), not the answer's.
    const ProtocolParameter::Frame_t last = protocol->lastTakenReply();
    if (last.runningMode() != answer.runningMode()) {
        ProtocolParameter::passOverSwitchAnswer(sent, answer, last);
        appModeItem_->updateUI();
        if (!isVisible())
            leaveModeNobodyUses();
        return false;
    }
    // The node on the cable's modes; a node read over the air keeps its own.
    if (protocol->shownFrom() != ProtocolParameter::ShownFrom::kOverTheAir) {
        protocol->displayedFrame_.appMode = answer.appMode;
        protocol->shownReply_.appMode = answer.appMode;
    }
    appModeItem_->updateUI();
    // An answer in another running mode is no switch.
    if (answer.runningMode() != sent.runningMode) {
        const QString failed = tr("Switch application failed:") + modeName(quint8(sent.runningMode));
        zWarning().noquote() << failed << "the node runs" << modeName(answer.runningMode());
        showOperationOutcome(statusBar(), failed, true);
        return false;
    }
    statusBar()->showMessage(tr("Switch mode succeeded"), kSwitchStatusMs);
    // Answered after the page closed: nothing uses a temporary mode.
    if (!isVisible()) {
        leaveModeNobodyUses();
        return true;
    }
    if (sent.runningMode == kCMMode)
        QTimer::singleShot(0, this, &WidgetSetting::getCoordinate);
    else if (sent.runningMode == kDTMode0)
        QTimer::singleShot(0, this, &WidgetSetting::findNodes);
    return true;
}

void WidgetSetting::handleLateSwitchAnswer(const QByteArray& frame, int askedMode)
{
    // Another switch went out, or the port closed, since it came.
    if (lateSwitch_ != switchesSent_ || !isConnected())
        return;
    const ProtocolParameter::Frame_t reply = ProtocolParameter::Frame_t::fromByteArray(frame);
    lateAnswer_ = LateAnswer{Asked::switchTo(quint8(askedMode)), reply};
    zInfo().noquote() << "the node answered the switch to" << modeName(quint8(askedMode))
                      << "after its wait: it runs" << modeName(reply.runningMode());
    takeLateAnswer();
}

bool WidgetSetting::isBusyWithTheNode() const
{
    return userActionRunning_ || isOperationRunning() || skMeasuring_
        || (ProtocolParameter::me && ProtocolParameter::me->isRequestWaiting())
        || (ZIFirmwareUpdateWindow::me && ZIFirmwareUpdateWindow::me->isUpdating());
}

void WidgetSetting::takeLateAnswer()
{
    // Whatever talks to the node now (a read, a write, another window's
    // switch) ends first: the page then follows the answer, or the reply
    // that overtook it.
    if (lateAnswer_ && !isBusyWithTheNode()) {
        const LateAnswer late = *std::exchange(lateAnswer_, std::nullopt);
        // Taken as data, once whatever runs now has handled its events.
        InsideReadWriteProtocol::startRequest(this, [this, late] { takeSwitchAnswer(late.sent, late.reply); });
    }
    settleDoubt();
}

void WidgetSetting::nodeFreeAgain()
{
    takeLateAnswerLater();
}

void WidgetSetting::takeLateAnswerLater()
{
    if (lateAnswer_ || doubtPending_)
        QTimer::singleShot(0, this, &WidgetSetting::takeLateAnswer);
}

void WidgetSetting::handleBeliefInDoubt()
{
    doubtPending_ = true;
    settleDoubt();
}

void WidgetSetting::settleDoubt()
{
    ProtocolParameter* protocol = ProtocolParameter::me;
    if (!doubtPending_ || !protocol || isBusyWithTheNode() || !isConnected() || ZTimerManager::isClosing())
        return;
    // Read since the port opened again, the node is the one now on the
    // cable; before, the read as the port opens reads it anyway.
    doubtPending_ = false;
    if (protocol->portClosedSinceCableReply())
        return;
    // A node whose every reply is in doubt is not asked without end.
    if (settleReadsInARow_ >= kSettleReadsInARow) {
        zWarning().noquote() << tr("The replies of the node on the cable could not be placed after %1 reads: "
                                   "it is read again when a reply of it is placed")
                                    .arg(settleReadsInARow_);
        return;
    }
    ++settleReadsInARow_;
    InsideReadWriteProtocol::startRequest(this, [this] { readToSettle(); });
}

void WidgetSetting::readToSettle()
{
    if (isBusyWithTheNode() || !isConnected() || ZTimerManager::isClosing()) {
        doubtPending_ = true;
        return;
    }
    settleByRead();
}

std::optional<ProtocolParameter::Frame_t> WidgetSetting::settleByRead()
{
    ProtocolParameter* protocol = ProtocolParameter::me;
    const std::optional<ProtocolParameter::Frame_t> reply = requestGroupOfNodeConnected(
        coordinateItem_->groupShownFor(roleItem_->roleOfNodeConnectedDirectly(), idItem_->idOfNodeConnectedDirectly()));
    if (!reply) {
        zWarning().noquote() << tr("No reply of the node on the cable to the read could be placed: what it runs stays as last placed");
        return std::nullopt;
    }
    // A reply placed settles the doubt.
    settleReadsInARow_ = 0;
    doubtPending_ = doubtPending_ && protocol->isClockUnsettled();
    zInfo().noquote() << tr("%1 read: it runs %2")
                             .arg(roleIdText(Role(reply->role), reply->id), modeName(reply->runningMode()));
    // What the node runs; the values the user may be editing stay.
    if (protocol->shownFrom() != ProtocolParameter::ShownFrom::kOverTheAir) {
        protocol->displayedFrame_.appMode = reply->appMode;
        protocol->shownReply_.appMode = reply->appMode;
    }
    if (WidgetNode* tile = nodeConnectedDirectly())
        tile->setSystemTime(reply->systemTime.value());
    appModeItem_->updateUI();
    if (!isVisible())
        leaveModeNobodyUses();
    return reply;
}

void WidgetSetting::findNodes()
{
    // The page closed, or the node left the mode, since the switch.
    if (!isVisible() || appModeItem_->runningMode() != kDTMode0)
        return;
    statusBar()->showMessage(tr("Finding nodes..."), kStatusMs);
    // The view's find is an operation: the page waits, and "Cancel" in the
    // status bar stays at hand.
    DoThem guard([this] { beginOperation(tr("Finding nodes...")); }, [this] { endOperation(); });
    wirelessView_->findExistedNodes(kFindNodesMs);
}

void WidgetSetting::makeOperationBar()
{
    operationBar_ = new QWidget(statusBar());
    auto* row = new QHBoxLayout(operationBar_);
    row->setContentsMargins(0, 0, 0, 0);
    operationText_ = new QLabel(operationBar_);
    operationProgress_ = new QProgressBar(operationBar_);
    operationProgress_->setFixedWidth(160);
    operationProgress_->setFormat(QStringLiteral("%v/%m"));
    cancelButton_ = new QPushButton(tr("Cancel"), operationBar_);
    cancelButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(operationText_);
    row->addWidget(operationProgress_);
    row->addWidget(cancelButton_);
    statusBar()->addPermanentWidget(operationBar_);
    operationBar_->hide();
    connect(cancelButton_, &QPushButton::clicked, this, &WidgetSetting::cancelOperation);
    // Whatever ends the waits (Cancel, the port, the page) ends the
    // operation: it stops at its next step.
    connect(this, &WidgetSetting::waitsAborted, this, [this] {
        if (operationDepth_ > 0)
            operationCancelled_ = true;
    }, Qt::DirectConnection);
}

void WidgetSetting::beginOperation(const QString& text)
{
    if (operationDepth_++ == 0) {
        operationCancelled_ = false;
        centralWidget()->setEnabled(false);
        operationBar_->show();
        cancelButton_->setEnabled(true);
    }
    setOperationProgress(0, 0, text);
}

void WidgetSetting::setOperationProgress(int done, int total, const QString& text)
{
    if (!text.isEmpty())
        operationText_->setText(text);
    operationProgress_->setRange(0, qMax(0, total));
    operationProgress_->setValue(total > 0 ? qBound(0, done, total) : 0);
}

void WidgetSetting::endOperation()
{
    if (operationDepth_ <= 0 || --operationDepth_ > 0)
        return;
    operationBar_->hide();
    operationText_->clear();
    centralWidget()->setEnabled(isConnected());
    takeLateAnswerLater();
}

void WidgetSetting::cancelOperation()
{
    if (operationDepth_ <= 0)
        return;
    cancelButton_->setEnabled(false);
    emit waitsAborted();
}

void WidgetSetting::getCoordinate()
{
    if (skMeasuring_)
        return;
    ProtocolParameter* protocol = ProtocolParameter::me;
    ReadingGuard reading(protocol, false);
    DoThem running([] { skMeasuring_ = true; },
                   [this] {
                       skMeasuring_ = false;
                       takeLateAnswerLater();
                   });
    QElapsedTimer elapsed;
    elapsed.start();
    const QByteArray command = protocol->commandCoordinateMeasure();
    bool replied = false;
    // Ends when the node leaves CM_MODE, the port closes, the page goes or
    // the program closes.
    const auto measuring = [this] {
        return isConnected() && isVisible() && appModeItem_->runningMode() == kCMMode && !ZTimerManager::isClosing();
    };
    while (measuring()) {
        // Each poll a request of its own, taking one reply: the answer of a
        // switch come late meanwhile is the switch's.
        ProtocolParameter::CableRequest poll;
        sendData(command);
        if (waitForReply(kCoordinateWaitMs, poll, &ProtocolBase::dataParseFinished)) {
            protocol->showReply(*poll.reply());
            appModeItem_->updateUI();
            coordinateItem_->updateUI();
            replied = true;
            pause(kCoordinatePauseMs);
        } else if (poll.unplacedReplies() > 0) {
            // A reply that cannot be placed (the node may have begun a run
            // by itself, in its local mode) is not polled on: the node is
            // read, and the measurement goes on only while that read shows
            // CM_MODE.
            if (!settleByRead())
                break;
        }
        // Asked only of a measurement that goes on: a wait ended by the
        // close of the port, the page or the program leaves nothing to ask.
        if (measuring() && elapsed.elapsed() > oneKeyQuestionMs_) {
            elapsed.restart();
            if (askToExitMeasurement()) {
                QTimer::singleShot(0, appModeItem_, &ZAppModeItem::resetToLocalMode);
                break;
            }
        }
    }
    if (!replied && !ZTimerManager::isClosing())
        showOperationOutcome(statusBar(), tr("One key calibration failed"), true);
}

bool WidgetSetting::askToExitMeasurement()
{
    QMessageBox box(QMessageBox::Question, tr("Calibration time is too long, please check as follows:"),
                    tr("1. Please keep anchors free from blocking;\n"
                       "2. Anchors need to be kept in the same plane, and the height error of each anchor is "
                       "generally required to be no more than 20cm;\n"
                       "3. The layout range of anchors should be greater than 1 * 1m generally;\n"
                       "4. The length-width ratio of layout should be less than 3:1 generally;\n"
                       "5. If the above steps do not solve your problem, please click exit one  key calibration, "
                       "and the last calibration result will be stored in the anchor or console that initiates one "
                       "key calibration;\n"
                       "6. If the calibration results are roughly in line with the actual situation, the automatic "
                       "calibration is completed; if there is a large discrepancy between the calibration results "
                       "and the actual situation, please determine the anchor coordinates through other measurement "
                       "methods, and write the parameters after entering the anchor coordinates.\n"
                       "Do you want to Exit one key calibration?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    // A closed port or page ends the measurement anyway: the question goes.
    const QMetaObject::Connection abort = connect(this, &WidgetSetting::waitsAborted, &box, &QMessageBox::reject);
    const int answer = box.exec();
    disconnect(abort);
    return answer == QMessageBox::Yes;
}

void WidgetSetting::updateUi()
{
    ProtocolParameter::me->updateUi();
    wirelessView_->handleCurrentRoleChanged(LPSMode(appModeItem_->localModeStored()), roleItem_->currentRole());
    const LPSMode localMode = LPSMode(appModeItem_->localModeOfUI());
    const Role role = roleItem_->currentRole();
    for (auto it = items_.constBegin(); it != items_.constEnd(); ++it) {
        if (ProtocolParameter::skDefaultItemVisibles_.value(it.key(), false))
            continue;
        it.value()->setVisible(
            ProtocolParameter::skItemVisiblesWithModeRole_.value(localMode).value(role).value(it.key(), false));
    }
    adjustSizeLater();
}

WidgetNode* WidgetSetting::nodeConnectedDirectly() const
{
    const Role role = roleItem_->roleOfNodeConnectedDirectly();
    const int id = idItem_->idOfNodeConnectedDirectly();
    if (!NodeWidgetCache::me || quint8(role) >= kRoleAcronyms.size() || id < 0)
        return nullptr;
    return NodeWidgetCache::me->node(role, id);
}

} // namespace Pellaron
