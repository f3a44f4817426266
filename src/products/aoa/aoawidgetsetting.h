#pragma once

#include "common/widgets/zkeptvalue.h"
#include "common/widgets/zmainwindow.h"
#include "device_link/serial/zserialportinterface.h"
#include "device_link/system/systeminfoobserver.h"
#include "products/aoa/aoaprotocolparameter.h"

#include <QString>

#include <functional>

class HidedFeature;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QHideEvent;
class QSpinBox;
class QToolButton;
class WidgetUwbCalibration;

namespace Pellaron {

// "AOA Setting": reads, writes and restarts the angle-of-arrival node on
// the cable. The roles offered follow the node's model as recognition
// reports it (series 15: ANCHOR and MONITOR, series 16: TAG); a write
// without a chosen role is refused. A value the node reports that a field
// does not offer (a baud rate outside the list, a role its model is not
// offered, a number outside a box's range) is shown as the node's current
// one and written back unchanged unless the user picks another. A write is
// checked against the node's reply field by field (the fields it did not
// take are named by their captions); a restart is proven by the node's
// clock beginning again. Behind a hidden feature the window also shows the UWB
// calibration-offset panel. Outcomes go to the status bar for 6000 ms.
//
// Every reply makes the node frame current, which takes every protocol out
// of reading, this window's own included. So each operation registers the
// parameter protocol before it sends, and it is registered again after
// each reply while the window is visible; when the window closes or hides
// it is taken out. A request takes only a reply stored after it was sent.
// GUI thread.
class AoaWidgetSetting : public ZMainWindow, public ZSerialPortInterface, public SystemInfoObserver
{
    Q_OBJECT
public:
    static const QString kCalibrationFeatureCode;
    static const QStringList kUpdateRates; // Hz
    static constexpr int kReadExtraMs = 3000;
    static constexpr int kWriteExtraMs = 2000;
    static constexpr int kRestartSettleMs = 100;
    static constexpr int kRestartDataWaitMs = 5000;

    explicit AoaWidgetSetting(QWidget* parent = nullptr);

    // Each returns an empty text on success, else the error text. One
    // operation at a time: another one started meanwhile (a button of the
    // window, the product's read) is refused.
    QString readParameter();
    QString writeParameter();
    QString restart();

    // Shows a frame in the fields.
    void updateUI(const AoaProtocolParameter::Frame_t& frame);

    void handleConnectionStatusChanged(bool connected) override;
    void handleSystemInfoChanged(bool recognized, const ProtocolSystem::Frame_t& frame) override;

    // The series whose roles the role list offers; -1 before any.
    int lastSeries() const { return lastSeries_; }

    QToolButton* readButton() const { return readButton_; }
    QToolButton* writeButton() const { return writeButton_; }
    QToolButton* restartButton() const { return restartButton_; }
    QSpinBox* systemChBox() const { return systemCh_; }
    QSpinBox* systemIdBox() const { return systemId_; }
    QDoubleSpinBox* txGainBox() const { return txGain_; }
    QComboBox* roleBox() const { return role_; }
    QSpinBox* idBox() const { return id_; }
    QComboBox* protocolBox() const { return protocol_; }
    QComboBox* baudrateBox() const { return baudrate_; }
    QComboBox* updateRateBox() const { return updateRate_; }
    QToolButton* indicatorButton() const { return indicator_; }
    QSpinBox* filterFactorBox() const { return filterFactor_; }
    QFormLayout* systemForm() const { return systemForm_; }
    QFormLayout* nodeForm() const { return nodeForm_; }
    WidgetUwbCalibration* calibrationPanel() const { return calibration_; }

protected:
    // Registers the parameter protocol for reading and reads the node when
    // the window is shown; takes the protocol out when it closes.
    void handleVisibleChanged(bool visible) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString exclusively(const std::function<QString()>& operation);
    QString read();
    QString write();
    QString restartNode();
    // Once the reply before has settled, registers the parameter protocol,
    // sends the command and waits for the signal of a reply stored after
    // the send, up to waitMs; afterwards the
    // protocol stays registered only while the window is visible. "Time
    // out.", or at once "Serial port is not open." when nothing was sent.
    template <typename Signal>
    QString exchange(const QByteArray& command, int waitMs, Signal signal);
    void keepReading();
    // Shows and hides the "ID" and "Update Rate" rows for the role chosen.
    void handleRoleChanged(int index);
    // Runs an operation with its button disabled and shows the outcome.
    void runButton(QToolButton* button, QString (AoaWidgetSetting::*operation)(), const QString& failed,
                   const QString& succeeded);

    QToolButton* readButton_ = nullptr;
    QToolButton* writeButton_ = nullptr;
    QToolButton* restartButton_ = nullptr;
    ZKeptValueSpinBox* systemCh_ = nullptr;
    ZKeptValueSpinBox* systemId_ = nullptr;
    ZKeptValueDoubleSpinBox* txGain_ = nullptr;
    QComboBox* role_ = nullptr;
    ZKeptValueSpinBox* id_ = nullptr;
    QComboBox* protocol_ = nullptr;
    QComboBox* baudrate_ = nullptr;
    QComboBox* updateRate_ = nullptr;
    QToolButton* indicator_ = nullptr;
    ZKeptValueSpinBox* filterFactor_ = nullptr;
    // The frame the fields show (the last read or write reply): what the
    // user did not change is written back from it.
    AoaProtocolParameter::Frame_t shownFrame_ = AoaProtocolParameter::blankFrame();
    int lastSeries_ = -1;
    bool restarting_ = false; // between the restart command and the read after it
    bool busy_ = false;       // an operation is under way
    bool readOnShowQueued_ = false;

    QFormLayout* systemForm_ = nullptr;
    QFormLayout* nodeForm_ = nullptr;
    WidgetUwbCalibration* calibration_ = nullptr;
};

} // namespace Pellaron
