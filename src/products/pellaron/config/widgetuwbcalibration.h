#pragma once

#include "device_link/serial/zserialportinterface.h"
#include "products/pellaron/config/protocoluwbcalibration.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class QToolButton;
class ZColorTextLabel;

// The calibration-offset panel of one UWB node: pick the offset type
// (xtrim, antenna delay, AOA), read the node's offsets, edit the value of
// that type and write all of them back; a write is compared with the node's
// echo. Values are rounded to the nearest unit of their field and refused
// when they do not fit it. Each outcome is shown on the panel's status line
// (and logged). Both buttons wait while a request is under way; they are
// enabled only while the port is open. Embedded by a settings window; GUI
// thread.
class WidgetUwbCalibration : public QWidget, public ZSerialPortInterface
{
    Q_OBJECT
public:
    explicit WidgetUwbCalibration(QWidget* parent = nullptr);

    void handleConnectionStatusChanged(bool connected) override;

    // Reads the node's offsets; an empty text on success, else the failure.
    QString read();
    // Writes the editors' values; an empty text on success, else the failure.
    QString write();

    QToolButton* readButton() const { return readButton_; }
    QToolButton* writeButton() const { return writeButton_; }
    QComboBox* offsetType() const { return offsetType_; }
    QDoubleSpinBox* xtrim() const { return xtrim_; }
    QSpinBox* antennaTxDelay() const { return antennaTxDelay_; }
    QSpinBox* antennaRxDelay() const { return antennaRxDelay_; }
    QDoubleSpinBox* aoa() const { return aoa_; }
    ZColorTextLabel* statusLine() const { return statusLine_; }

    static constexpr int kReplyWaitMs = 3000;

private:
    using Frame = ProtocolUwbCalibration::Frame_t;

    // Sends the command (sum written) with both buttons waiting and the
    // protocol reading; false when no reply came in time.
    bool exchange(Frame command, Frame* reply);
    // Logs the text at the level, shows it as a failure, returns it.
    QString fail(const QString& text, QtMsgType level);
    // Enables the editors of the offset type, disables the others.
    void applyOffsetType(int type);
    void setBusy(bool busy);
    void showOutcome(const QString& text, bool good);

    QToolButton* readButton_ = nullptr;
    QToolButton* writeButton_ = nullptr;
    QComboBox* offsetType_ = nullptr;
    QDoubleSpinBox* xtrim_ = nullptr;
    QSpinBox* antennaTxDelay_ = nullptr;
    QSpinBox* antennaRxDelay_ = nullptr;
    QDoubleSpinBox* aoa_ = nullptr;
    ZColorTextLabel* statusLine_ = nullptr;
    bool busy_ = false;
};
