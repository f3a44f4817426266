#include "products/pellaron/config/zappmodeitem.h"

#include "common/hidedfeature.h"
#include "common/ziconsmanager.h"
#include "common/zlog.h"
#include "common/zmessagehandler.h"
#include "common/ztimermanager.h"
#include "products/pellaron/config/configitemsupport.h"
#include "products/pellaron/config/zroleitem.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPointer>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pellaron {

namespace {
constexpr int kRunningModes = 15;
constexpr int kButtonsPerColumn = 4;
constexpr quint8 kNoMode = 0xFF;
} // namespace

ZAppModeItem* ZAppModeItem::me = nullptr;
const QString ZAppModeItem::kLPMode2FeatureCode = QStringLiteral("7e3b5f16-a0d4-4c97-b2e8-19f6c0a3d752");
const QString ZAppModeItem::kLPMode3FeatureCode = QStringLiteral("c96e0a24-5d71-4b3f-8e05-7a2d9c14f6b8");
const QList<quint8> ZAppModeItem::kLocalModes = {kLPMode0, kLPMode1, kLPMode2, kLPMode3, kLPMode4, kLPMode5,
                                                 kLPMode6, kDRMode0, kDTMode0, kDTMode1, kDTMode2};

ZAppModeItem::ZAppModeItem(ZRoleItem* roleItem, QWidget* parent)
    : QGroupBox(tr("Mode"), parent)
    , roleItem_(roleItem)
    , localModeGroup_(new QButtonGroup(this))
    , runningModeGroup_(new QButtonGroup(this))
{
    me = this;
    QFont bold = font();
    bold.setWeight(75);
    setFont(bold);
    QFont normal = bold;
    normal.setWeight(QFont::Normal);

    auto* columns = new QHBoxLayout(this);
    QVBoxLayout* column = nullptr;
    for (int i = 0; i < kLocalModes.size(); ++i) {
        if (i % kButtonsPerColumn == 0) {
            column = new QVBoxLayout;
            column->setAlignment(Qt::AlignTop);
            columns->addLayout(column);
        }
        const quint8 mode = kLocalModes.at(i);
        auto* button = new QRadioButton(kModeNames.at(mode), this);
        button->setFont(normal);
        localModeGroup_->addButton(button, mode);
        column->addWidget(button);
    }

    for (int mode = 0; mode < kRunningModes; ++mode) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setText(kModeNames.at(mode));
        button->hide();
        runningModeGroup_->addButton(button, mode);
    }
    wirelessButton_ = runningModeButton(kDTMode0);
    wirelessButton_->setIcon(ZIconsManager::schemeIcon(EIconGeneral::kWirelessSetting));
    wirelessButton_->setText(tr("Wireless Setting"));
    wirelessButton_->setToolTip(
        tr("Automatic networking in the wireless setting state, can operate multiple nodes together"));
    wirelessButton_->show();
    oneKeyButton_ = runningModeButton(kCMMode);
    oneKeyButton_->setIcon(ZIconsManager::schemeIcon(EIconGeneral::kAutoRecognize));
    oneKeyButton_->setText(tr("One Key Setup"));
    oneKeyButton_->setToolTip(tr("After anchors is arranged, connect any anchor for automatic coordinate measurement"));
    oneKeyButton_->show();

    // The registry keeps the features beyond this item.
    QPointer<QRadioButton> lpMode2 = localModeButton(kLPMode2);
    new HidedFeature(kLPMode2FeatureCode, [lpMode2](bool enabled) {
        if (lpMode2)
            lpMode2->setVisible(enabled);
    });
    QPointer<QRadioButton> lpMode3 = localModeButton(kLPMode3);
    new HidedFeature(kLPMode3FeatureCode, [lpMode3](bool enabled) {
        if (lpMode3)
            lpMode3->setVisible(enabled);
    });

    // The two stand on the page's tool bar, each a Tab stop of its own: a
    // button of a group that takes the focus takes the Tab stop of the
    // others (one stop for a group of radio buttons), given back here.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != wirelessButton_ && now != oneKeyButton_)
            return;
        for (QToolButton* button : tempModeButtons())
            button->setFocusPolicy(Qt::TabFocus);
    });

    connect(localModeGroup_, &QButtonGroup::idClicked, this, &ZAppModeItem::handleLocalModeClicked);
    connect(runningModeGroup_, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this, &ZAppModeItem::handleRunningButtonClicked);
}

ZAppModeItem::~ZAppModeItem()
{
    if (me == this)
        me = nullptr;
}

QRadioButton* ZAppModeItem::localModeButton(quint8 mode) const
{
    return qobject_cast<QRadioButton*>(localModeGroup_->button(mode));
}

QToolButton* ZAppModeItem::runningModeButton(quint8 mode) const
{
    return qobject_cast<QToolButton*>(runningModeGroup_->button(mode));
}

void ZAppModeItem::uncheckAll(QButtonGroup* group)
{
    QAbstractButton* checked = group->checkedButton();
    if (!checked)
        return;
    group->setExclusive(false);
    checked->setChecked(false);
    group->setExclusive(true);
}

void ZAppModeItem::handleLocalModeClicked(int id)
{
    ProtocolParameter::Frame_t& displayed = displayedFrame();
    displayed.appMode = quint8((id << 4) | (displayed.appMode & 0x0F));
    emit localModeChanged(LPSMode(id & 0x0F));
}

void ZAppModeItem::handleRunningButtonClicked(QAbstractButton* button)
{
    const int id = runningModeGroup_->id(button);
    if (ZMessageHandler::isDebugOutputEnabled())
        zDebug().noquote() << QStringLiteral("running button(%1) clicked:%2").arg(id).arg(button->isChecked() ? 1 : 0);
    if (currentRunningButton_)
        currentRunningButton_->setChecked(true);
    const bool leavesTempMode =
        button == currentRunningButton_ && RunningModeSwitches::kTemporaryModes.contains(quint8(id));
    request(leavesTempMode ? localModeStored() : quint8(id));
}

void ZAppModeItem::request(quint8 mode)
{
    requestedRunningMode_ = mode;
    emit runningModeRequired(LPSMode(mode));
}

void ZAppModeItem::updateUI()
{
    const quint8 local = displayedFrame().localMode();
    if (QAbstractButton* button = localModeGroup_->button(local)) {
        button->setChecked(true);
    } else {
        zCritical() << "error local mode :" << int(local);
        uncheckAll(localModeGroup_);
    }

    // The running mode of the node on the cable, also while the page shows
    // a remote node read through it.
    const quint8 running = cableFrame().runningMode();
    if (QAbstractButton* button = runningModeGroup_->button(running)) {
        if (local != kDTMode0 && button != currentRunningButton_)
            emit runningModeChanged(LPSMode(running));
        currentRunningButton_ = button;
        button->setChecked(true);
    } else {
        zCritical() << "error running mode :" << int(running);
        currentRunningButton_ = nullptr;
        uncheckAll(runningModeGroup_);
    }
    updateVisibleOfRunningButtons();
}

void ZAppModeItem::updateData()
{
    const quint8 read = displayedFrame().appMode;
    quint8 local = read >> 4;
    quint8 running = read & 0x0F;
    if (localModeGroup_->checkedId() >= 0)
        local = quint8(localModeGroup_->checkedId());
    else
        noteKeptValue(this, tr("Mode"), local);
    // The running-mode buttons are the node on the cable's: a node read
    // over the air keeps the running mode it reported.
    if (!isShownOverTheAir()) {
        if (runningModeGroup_->checkedId() >= 0)
            running = quint8(runningModeGroup_->checkedId() & 0x0F);
        else
            noteKeptValue(this, tr("Running mode"), running);
    }
    outgoingFrame().appMode = quint8((local << 4) | running);
}

quint8 ZAppModeItem::localModeOfUI() const
{
    return quint8(localModeGroup_->checkedId());
}

quint8 ZAppModeItem::localModeStored() const
{
    return cableFrame().localMode();
}

quint8 ZAppModeItem::runningMode() const
{
    return quint8(runningModeGroup_->checkedId());
}

bool ZAppModeItem::isTempInDTMode0() const
{
    return runningMode() == kDTMode0 && localModeStored() != kDTMode0;
}

QMap<Role, int> ZAppModeItem::currentNodeLimits() const
{
    return kWirelessNodeLimits.value(LPSMode(localModeOfUI()));
}

QList<QToolButton*> ZAppModeItem::tempModeButtons() const
{
    return {wirelessButton_, oneKeyButton_};
}

bool ZAppModeItem::isButtonMode(quint8 mode) const
{
    const QAbstractButton* button = runningModeGroup_->button(mode);
    return button && (button == wirelessButton_ || button == oneKeyButton_);
}

void ZAppModeItem::switchToWirelessMode()
{
    if (!wirelessButton_->isChecked())
        wirelessButton_->click();
}

void ZAppModeItem::resetToLocalMode()
{
    const ProtocolParameter::Frame_t cable = cableFrame();
    const quint8 stored = cable.localMode();
    if (!runningModeGroup_->button(stored)) {
        zCritical() << "set error running mode:" << int(stored);
        return;
    }
    // What the node last reported (a temporary mode), and the switches sent
    // to it: one that went out is asked back whether its answer came, came
    // after the wait gave up, or never came. A mode another window uses
    // while it is open is that window's to leave.
    const quint8 left = runningModeSwitches().modeLeft(cable.role, cable.id, stored, cable.runningMode());
    if (left == RunningModeSwitches::kNoMode || runningModeSwitches().isUsedByWindow(left))
        return;
    // The program closes and another window's close asked the node back
    // already: its answer is not waited for, nor sent for again.
    if (ZTimerManager::isClosing() && runningModeSwitches().isAskedBack(cable.role, cable.id))
        return;
    // Asked for as data, not by a click: an operation under way has the
    // buttons disabled, and a disabled button ignores a click.
    request(stored);
}

void ZAppModeItem::updateVisibleOfRunningButtons()
{
    const Role cable = roleItem_ ? roleItem_->roleOfNodeConnectedDirectly() : Role(kNoMode);
    const quint8 run = runningMode();
    static const QList<quint8> kTempModesAllowed = {kLPMode0, kLPMode1, kLPMode2, kLPMode3, kLPMode4,
                                                    kLPMode5, kLPMode6, kDTMode0, kCMMode,  kAHRSMode};
    bool wireless = false;
    bool oneKey = false;
    if (run == kDTMode0 && localModeStored() == kDTMode0) {
        // in the wireless-setting mode for good: nothing to leave
    } else if ((cable == kRoleAnchor || cable == kRoleConsole) && kTempModesAllowed.contains(run)) {
        wireless = true;
        oneKey = true;
    } else if (cable == kRoleNode) {
        wireless = run == kDRMode0 || run == kDTMode0;
    }
    wirelessButton_->setVisible(wireless);
    oneKeyButton_->setVisible(oneKey);
}

} // namespace Pellaron
