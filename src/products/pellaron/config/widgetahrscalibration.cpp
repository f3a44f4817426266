#include "products/pellaron/config/widgetahrscalibration.h"

#include "common/widgets/zfitscrollarea.h"
#include "common/widgets/ztoolbar.h"
#include "common/ziconsmanager.h"
#include "common/zlog.h"
#include "common/ztimermanager.h"
#include "device_link/protocol/insidereadwriteprotocol.h"
#include "products/pellaron/config/protocolparameter.h"
#include "products/pellaron/config/runningmodeswitches.h"
#include "products/pellaron/config/widgetsensor.h"

#include <QHideEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace Pellaron {

namespace {

using Protocol = ProtocolAhrsCalibration;

constexpr int kAccOrientations = 6;
constexpr int kMagAxes = 3;

} // namespace

WidgetAHRSCalibration* WidgetAHRSCalibration::me = nullptr;

WidgetAHRSCalibration* WidgetAHRSCalibration::createInstance(QWidget* parent)
{
    if (!me)
        me = new WidgetAHRSCalibration(parent);
    return me;
}

WidgetAHRSCalibration::WidgetAHRSCalibration(QWidget* parent)
    : ZMainWindow(ZIconsManager::schemeIcon(EIconGeneral::kAhrsCalibration), tr("AHRS Calibration"), parent)
{
    me = this;
    // Everything stands in the panels; the window's own tool bar stays empty.
    toolBar()->hide();

    // The panels scroll where the screen is lower than they are (a large
    // font, a scaled desktop).
    auto* area = new ZFitScrollArea(centralWidget());
    auto* central = new QWidget(area);
    gyro_ = new WidgetSensor(ZIconsManager::schemeIcon(EIconGeneral::kGyro), tr("Gyro"),
                             {ZIconsManager::schemeIcon(EIconGeneral::kStatic)}, {tr("Keep Static")}, central);
    connect(gyro_, &WidgetSensor::operationRequest, this, [this](int) { handleGyroRequest(); });

    acc_ = new WidgetSensor(ZIconsManager::schemeIcon(EIconGeneral::kAccelerometer), tr("Acc"),
                            {ZIconsManager::schemeIcon(EIconGeneral::kAccXPlus),
                             ZIconsManager::schemeIcon(EIconGeneral::kAccXMinus),
                             ZIconsManager::schemeIcon(EIconGeneral::kAccYPlus),
                             ZIconsManager::schemeIcon(EIconGeneral::kAccYMinus),
                             ZIconsManager::schemeIcon(EIconGeneral::kAccZPlus),
                             ZIconsManager::schemeIcon(EIconGeneral::kAccZMinus)},
                            {tr("Keep Axis X+ upward"), tr("Keep Axis X- upward"), tr("Keep Axis Y+ upward"),
                             tr("Keep Axis Y- upward"), tr("Keep Axis Z+ upward"), tr("Keep Axis Z- upward")},
                            central);
    connect(acc_, &WidgetSensor::operationRequest, this, &WidgetAHRSCalibration::handleAccRequest);

    mag_ = new WidgetSensor(ZIconsManager::schemeIcon(EIconGeneral::kMag), tr("Mag"),
                            {ZIconsManager::schemeIcon(EIconGeneral::kMagX),
                             ZIconsManager::schemeIcon(EIconGeneral::kMagY),
                             ZIconsManager::schemeIcon(EIconGeneral::kMagZ)},
                            {tr("Rotating around axis X uniformly"), tr("Rotating around axis Y uniformly"),
                             tr("Rotating around axis Z uniformly")},
                            central);
    connect(mag_, &WidgetSensor::operationRequest, this, [this](int) { handleMagRequest(); });

    resetButton_ = new QPushButton(tr("Reset All"), central);
    connect(resetButton_, &QPushButton::clicked, this, &WidgetAHRSCalibration::resetAll);

    auto* layout = new QVBoxLayout(central);
    layout->addWidget(gyro_);
    layout->addWidget(acc_);
    layout->addWidget(mag_);
    layout->addWidget(resetButton_);
    // The sensors, steps and statuses stand in columns.
    QList<int> widths = {0, 0, 0};
    for (WidgetSensor* panel : {gyro_, acc_, mag_}) {
        const QList<int> natural = panel->naturalColumnWidths();
        for (int column = 0; column < widths.size(); ++column)
            widths[column] = qMax(widths.at(column), natural.value(column));
    }
    for (WidgetSensor* panel : {gyro_, acc_, mag_})
        panel->setColumnWidths(widths);
    area->setWidget(central);
    auto* outer = new QVBoxLayout(centralWidget());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);

    protocol_ = Protocol::createInstance(this);
    protocol_->emitParseFinished_ = true;
    // Emitted in the frame-processing thread: the evaluation runs queued here.
    connect(protocol_, &ProtocolBase::dataParseFinished, this, &WidgetAHRSCalibration::handleCalibrationResponse);
    followParameterReplies();

    handleConnectionStatusChanged(isConnected());
}

WidgetAHRSCalibration::~WidgetAHRSCalibration()
{
    if (me == this)
        me = nullptr;
}

void WidgetAHRSCalibration::followParameterReplies()
{
    // Emitted in the frame-processing thread once a reply was handled, the
    // protocol switch included: runs queued here, after the switch.
    if (ProtocolParameter* parameter = ProtocolParameter::me)
        connect(parameter, &ProtocolBase::dataParseFinished, this, &WidgetAHRSCalibration::keepReadingCalibration,
                Qt::UniqueConnection);
}

bool WidgetAHRSCalibration::switch2AHRSMode(bool toAhrsMode)
{
    followParameterReplies();
    bool switched = false;
    const int closes = closes_;
    if (ProtocolParameter* parameter = ProtocolParameter::me) {
        // The local mode of the node on the cable (a remote node's reply,
        // relayed by it, tells another node's).
        const LPSMode mode = toAhrsMode ? kAHRSMode : LPSMode(parameter->cableFrame().localMode());
        // Into AHRS_MODE only while the window is open: its close ends the
        // attempts, and its switch back is the last word.
        switched = parameter->switchPureAppMode(mode, [this, closes, toAhrsMode] {
            return !toAhrsMode || closes == closes_;
        });
    } else {
        zWarning() << "no parameter protocol to switch the running mode with";
    }
    // The node's answer may have switched the current protocol.
    keepReadingCalibration();
    if (toAhrsMode && closes != closes_)
        return false;
    if (!switched && !ZTimerManager::isClosing())
        showMessageBox(tr("Switch mode failed."));
    return switched;
}

void WidgetAHRSCalibration::setOpen(bool open)
{
    protocol_->setIsUsingForRead(open);
    if (ProtocolParameter::me)
        ProtocolParameter::me->runningModeSwitches().setUsedByWindow(kAHRSMode, open);
}

void WidgetAHRSCalibration::leaveAhrsMode()
{
    ProtocolParameter* parameter = ProtocolParameter::me;
    if (!parameter)
        return;
    const ProtocolParameter::Frame_t cable = parameter->cableFrame();
    const quint8 local = cable.localMode();
    const bool inAhrsMode =
        parameter->runningModeSwitches().modeLeft(cable.role, cable.id, local, cable.runningMode()) == kAHRSMode;
    // While the program closes the settings page's close may have asked
    // the node back already: not again.
    if (!inAhrsMode
        || (ZTimerManager::isClosing() && parameter->runningModeSwitches().isAskedBack(cable.role, cable.id)))
        return;
    const QString node = roleIdText(Role(cable.role), cable.id);
    const QString localName = kModeNames.value(local, QString::number(local));
    if (!isConnected()) {
        zWarning().noquote() << tr("The AHRS Calibration window closed with the port closed: %1 is switched back to "
                                   "its local mode %2 when it is found in AHRS_MODE")
                                    .arg(node, localName);
        showMessageBox(tr("Switch mode failed."));
        return;
    }
    // The port closed since the node on the cable last replied: the node
    // there now may be another, and nothing built from what the earlier one
    // showed (its local mode) goes to it before it was read.
    if (parameter->portClosedSinceCableReply()) {
        zWarning().noquote() << tr("The AHRS Calibration window closed: the node on the cable was not read since "
                                   "the port opened again (%1 was read before), nothing was sent to it")
                                    .arg(node);
        showMessageBox(tr("Switch mode failed."));
        return;
    }
    if (switch2AHRSMode(false)) {
        zInfo().noquote() << tr("The AHRS Calibration window closed: %1 runs its local mode %2 again").arg(node, localName);
    } else if (!ZTimerManager::isClosing()) {
        zWarning().noquote() << tr("The AHRS Calibration window closed: %1 did not confirm the switch back to its "
                                   "local mode %2; it is switched back when it is found in AHRS_MODE")
                                    .arg(node, localName);
    }
}

void WidgetAHRSCalibration::sendCommand(Protocol::Frame_t frame)
{
    frame.updateCheckSum();
    // After the switch of a parameter reply still on its way, which would
    // take the calibration protocol out of reading again.
    InsideReadWriteProtocol::waitUntilSettled();
    keepReadingCalibration();
    sendData(frame.toByteArray());
}

void WidgetAHRSCalibration::sendGyroCommand(Protocol::CaliCMD command)
{
    Protocol::Frame_t frame;
    frame.gyroCommand = command;
    sendCommand(frame);
}

void WidgetAHRSCalibration::sendAccCommand(Protocol::AccCaliCMD command)
{
    Protocol::Frame_t frame;
    frame.accCommand = command;
    sendCommand(frame);
}

void WidgetAHRSCalibration::sendMagCommand(Protocol::CaliCMD command)
{
    Protocol::Frame_t frame;
    frame.magCommand = command;
    sendCommand(frame);
}

void WidgetAHRSCalibration::initStep()
{
    state_ = kStateIdle;
    magAxis_ = 0;
    for (WidgetSensor* panel : {gyro_, acc_, mag_})
        panel->setCurrentStep(0);
}

void WidgetAHRSCalibration::initStatus()
{
    for (WidgetSensor* panel : {gyro_, acc_, mag_})
        panel->setCurrentStatus(kNodeStatusIdle);
}

void WidgetAHRSCalibration::handleConnectionStatusChanged(bool connected)
{
    centralWidget()->setEnabled(connected);
}

void WidgetAHRSCalibration::handleVisibleChanged(bool visible)
{
    setOpen(visible);
    if (visible)
        return;
    // A switch into AHRS_MODE still waiting for its answer stops.
    ++closes_;
    leaveAhrsMode();
}

void WidgetAHRSCalibration::hideEvent(QHideEvent* event)
{
    ZMainWindow::hideEvent(event);
    // Hidden by the program (another product became current): as closed,
    // but nothing is sent (the node on the cable is another product's; the
    // UWB node's switch stays recorded for when it is back). A minimized
    // window stays open.
    if (!event->spontaneous()) {
        ++closes_;
        setOpen(false);
    }
}

void WidgetAHRSCalibration::keepReadingCalibration()
{
    if (isVisible())
        protocol_->setIsUsingForRead(true);
}

void WidgetAHRSCalibration::showOutcome(const QString& text, int ms)
{
    statusBar()->showMessage(text, ms);
}

void WidgetAHRSCalibration::handleGyroRequest()
{
    if (!switch2AHRSMode(true))
        return;
    state_ = kStateGyroRunning;
    sendGyroCommand(Protocol::kCaliStart);
}

void WidgetAHRSCalibration::handleAccRequest(int step)
{
    if (step < 0 || step >= kAccOrientations)
        return;
    if (step == 0 && !switch2AHRSMode(true))
        return;
    state_ = step;
    sendAccCommand(Protocol::AccCaliCMD(step));
}

void WidgetAHRSCalibration::handleMagRequest()
{
    if (!switch2AHRSMode(true))
        return;
    state_ = kStateMagRunning;
    sendMagCommand(Protocol::kCaliStart);
}

void WidgetAHRSCalibration::resetAll()
{
    initStep();
    initStatus();
}

void WidgetAHRSCalibration::handleCalibrationResponse()
{
    const QList<Protocol::Frame_t> replies = protocol_->takeReceivedFrames();
    for (const Protocol::Frame_t& reply : replies)
        evaluate(reply);
}

void WidgetAHRSCalibration::evaluate(const Protocol::Frame_t& reply)
{
    if (state_ >= 0 && state_ < kAccOrientations)
        evaluateAcc(reply.accFlags);
    else if (state_ == kStateGyroRunning)
        evaluateGyro(reply.gyroState);
    else if (state_ == kStateMagRunning)
        evaluateMag(reply.magFlags);
}

void WidgetAHRSCalibration::evaluateAcc(quint8 flags)
{
    const int orientation = state_;
    if (flags & Protocol::kAccNotStill) {
        acc_->setCurrentStatus(kNodeStatusError);
        showOutcome(tr("Accelerometer calibration failed, please keep still"), kFailureMessageMs);
    } else if (flags & Protocol::kAccWrongOrientation) {
        acc_->setCurrentStatus(kNodeStatusError);
        showOutcome(tr("Accelerometer calibration failed, please align the direction"), kFailureMessageMs);
    } else if (!(flags & (1u << orientation))) {
        return;
    } else if (orientation < kAccOrientations - 1) {
        state_ = orientation + 1;
        showOutcome(tr("Current axis calibration succeeded!"), kSuccessMessageMs);
        acc_->setCurrentStatus(kNodeStatusBusy);
        acc_->setCurrentStep(orientation + 1);
    } else {
        state_ = kStateAccComplete;
        sendAccCommand(Protocol::kAccCaliFinish);
        showOutcome(tr("Accelerometer calibration succeeded!"), kSuccessMessageMs);
        acc_->setCurrentStatus(kNodeStatusNormal);
        initStep();
    }
}

void WidgetAHRSCalibration::evaluateGyro(quint8 gyroState)
{
    if (gyroState == Protocol::kGyroNotLevel) {
        showOutcome(tr("Gyroscope calibration error, please set it horizontally"), kFailureMessageMs);
        gyro_->setCurrentStatus(kNodeStatusError);
    } else if (gyroState == Protocol::kGyroSucceeded) {
        state_ = kStateGyroComplete;
        sendGyroCommand(Protocol::kCaliFinish);
        gyro_->setCurrentStatus(kNodeStatusNormal);
    } else {
        gyro_->setCurrentStatus(kNodeStatusBusy);
    }
}

void WidgetAHRSCalibration::evaluateMag(quint8 flags)
{
    if (flags & Protocol::kMagFailed) {
        mag_->setCurrentStatus(kNodeStatusError);
        showOutcome(tr("Magnetometer calibration failed, please try again"), kFailureMessageMs);
        initStep();
    } else if (!(flags & (1u << magAxis_))) {
        // The axis expected now is not done yet (later ones do not count).
        return;
    } else if (magAxis_ < kMagAxes - 1) {
        ++magAxis_;
        mag_->setCurrentStep(magAxis_);
    } else {
        magAxis_ = 0;
        sendMagCommand(Protocol::kCaliFinish);
        showOutcome(tr("Magnetometer calibration succeeded!"), kSuccessMessageMs);
        initStep();
        mag_->setCurrentStatus(kNodeStatusNormal);
    }
}

} // namespace Pellaron
