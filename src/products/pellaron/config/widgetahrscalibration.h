#pragma once

#include "common/widgets/zmainwindow.h"
#include "common/zmessagemanager.h"
#include "device_link/serial/zserialportinterface.h"
#include "products/pellaron/config/protocolahrscalibration.h"

class QHideEvent;
class QPushButton;

namespace Pellaron {

class WidgetSensor;

// "AHRS Calibration": leads the user through the calibration of a UWB
// node's inertial unit, one panel per sensor:
//  - gyroscope: one step, the node kept still;
//  - accelerometer: six steps, each axis upward in turn (X+, X-, Y+, Y-,
//    Z+, Z-), confirmed one by one;
//  - magnetometer: one request, then the node rotated about X, Y and Z,
//    confirmed in that order.
// Before a gyroscope, magnetometer or first accelerometer step the node is
// switched to AHRS_MODE through the parameter protocol ("Switch mode
// failed." in a warning box when it does not answer, and nothing is sent).
// AHRS_MODE is a temporary mode the window uses while it is open (see
// RunningModeSwitches): nothing else takes the node out of it meanwhile, and
// the window's close (the program's close included) switches the node back
// to its local mode when its last reply, or the switch sent to it, shows it
// in AHRS_MODE; a node left so (the port closed, a kill) is switched back
// when the settings page next finds it with the window closed.
// The commands go out once; the node's calibration frames (read while the
// window is shown) move the steps on and colour the panels, with the
// outcome in the status bar. "Reset All" returns every panel to its first
// step, waiting, and sends nothing.
//
// The calibration state: 0 to 5 accelerometer waiting for orientation k,
// 6 accelerometer complete (in passing), 8 idle, 9 gyroscope running, 10
// gyroscope complete, 12 magnetometer running. GUI thread only.
class WidgetAHRSCalibration : public ZMainWindow, public ZSerialPortInterface, public ZMessageManager
{
    Q_OBJECT
public:
    enum State : int {
        kStateAccComplete = 6,
        kStateIdle = 8,
        kStateGyroRunning = 9,
        kStateGyroComplete = 10,
        kStateMagRunning = 12,
    };

    static constexpr int kFailureMessageMs = 4000;
    static constexpr int kSuccessMessageMs = 5000;

    static WidgetAHRSCalibration* me;
    // Makes the window on the first call (without parent it is a window of
    // its own) and returns it.
    static WidgetAHRSCalibration* createInstance(QWidget* parent);
    ~WidgetAHRSCalibration() override;

    // Switches the node on the cable to AHRS_MODE (true; not once the
    // window closed meanwhile) or back to the local mode it last reported
    // (false); shows "Switch mode failed." and gives false when the node
    // did not answer (nothing is shown while the program closes).
    bool switch2AHRSMode(bool toAhrsMode);

    // One command frame each, sent once; nothing is awaited.
    void sendGyroCommand(ProtocolAhrsCalibration::CaliCMD command);
    void sendAccCommand(ProtocolAhrsCalibration::AccCaliCMD command);
    void sendMagCommand(ProtocolAhrsCalibration::CaliCMD command);

    // Idle, magnetometer back at X, every panel at its first step.
    void initStep();
    // Every panel waiting for calibration.
    void initStatus();

    void handleConnectionStatusChanged(bool connected) override;

    int state() const { return state_; }
    int magnetometerAxis() const { return magAxis_; }
    WidgetSensor* gyroscopePanel() const { return gyro_; }
    WidgetSensor* accelerometerPanel() const { return acc_; }
    WidgetSensor* magnetometerPanel() const { return mag_; }
    QPushButton* resetButton() const { return resetButton_; }

signals:
    void calibrationSucceeded();

public slots:
    // Evaluates every calibration frame received since the last call, in
    // order, against the calibration state.
    void handleCalibrationResponse();

protected:
    void handleVisibleChanged(bool visible) override;
    void hideEvent(QHideEvent* event) override;

private:
    explicit WidgetAHRSCalibration(QWidget* parent);

    void handleGyroRequest();
    void handleAccRequest(int step);
    void handleMagRequest();
    void resetAll();
    void evaluate(const ProtocolAhrsCalibration::Frame_t& reply);
    void evaluateAcc(quint8 flags);
    void evaluateGyro(quint8 gyroState);
    void evaluateMag(quint8 flags);
    // Sends a command frame (its sum written) once.
    void sendCommand(ProtocolAhrsCalibration::Frame_t frame);
    // Registers the calibration protocol for reading again while the window
    // is shown: a switch of the current protocol (which a reply of the node
    // on the cable causes) takes every protocol out of reading. Done after
    // each mode switch, before each command and after each parameter reply.
    void keepReadingCalibration();
    // Connects the parameter protocol's replies to keepReadingCalibration
    // (once; the protocol may come after the window).
    void followParameterReplies();
    // Open: the calibration frames read, AHRS_MODE in use by the window.
    void setOpen(bool open);
    // Closed: the node on the cable back to its local mode when its last
    // reply or the switch sent to it shows it in AHRS_MODE; told.
    void leaveAhrsMode();
    void showOutcome(const QString& text, int ms);

    int state_ = kStateIdle;
    int magAxis_ = 0;
    WidgetSensor* gyro_ = nullptr;
    WidgetSensor* acc_ = nullptr;
    WidgetSensor* mag_ = nullptr;
    QPushButton* resetButton_ = nullptr;
    ProtocolAhrsCalibration* protocol_ = nullptr;
    int closes_ = 0;
};

} // namespace Pellaron
