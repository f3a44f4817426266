#pragma once

#include "common/widgets/zkeptvalue.h"
#include "common/widgets/zmainwindow.h"
#include "device_link/serial/zserialportinterface.h"
#include "products/quenvira/protocolparameter.h"

#include <QMap>
#include <QStringList>

class QButtonGroup;
class QComboBox;
class QHideEvent;
class QLabel;
class QSpinBox;
class QToolButton;

namespace Quenvira {

// "Quenvira Setting": reads the sensor's parameter frame and shows it, lets
// the user edit id, interface, output, range, bit rate and field of view,
// writes them back and checks the reply field by field. Outcomes go to the
// window's status bar for 6000 ms.
//
// Every reply makes the sensor's output protocol current, which takes every
// protocol out of reading, this window's own included. So read and write
// both register the parameter protocol before they send, and it is
// registered again after each reply while the window is visible; when the
// window closes or hides it is taken out. GUI thread.
class WidgetSetting : public ZMainWindow, public ZSerialPortInterface
{
    Q_OBJECT
public:
    // Rate texts of the Baudrate box before any interface is applied.
    static const QStringList kInitialBaudrates;
    static constexpr int kNoInterface = 255;
    static constexpr int kReadExtraMs = 3000;
    static constexpr int kWriteExtraMs = 100;

    explicit WidgetSetting(QWidget* parent = nullptr);

    // Reads the parameter frame; empty on success, else the error text.
    QString readParameter();
    // Writes the edited fields and checks the reply; empty on success, else
    // the error text (the captions of the fields the sensor did not take).
    QString writeParameter();
    // Shows a frame in the editors; a mode, rate or number the window does
    // not offer is logged and shown as the sensor's current value, which a
    // write sends back unchanged unless the user picks another.
    void updateUI(const ProtocolParameter::Frame_t& frame);
    // Applies an interface's rate list to the Baudrate box (nothing when it
    // is the one applied last); the selected rate stays when the new list
    // has it.
    void updateBaudrates(int interface);

    void handleConnectionStatusChanged(bool connected) override;

    // The bit-rate lists per interface: 0 UART, 1 CAN.
    QMap<int, QStringList> baudrates_;
    // The interface whose list the Baudrate box shows (kNoInterface: none yet).
    int appliedInterface_ = kNoInterface;

    QToolButton* readButton() const { return readButton_; }
    QToolButton* writeButton() const { return writeButton_; }
    QLabel* localTimeLabel() const { return localTime_; }
    QSpinBox* idBox() const { return id_; }
    QComboBox* baudrateBox() const { return baudrate_; }
    QButtonGroup* interfaceGroup() const { return interface_; }
    QButtonGroup* outputGroup() const { return output_; }
    QButtonGroup* rangeGroup() const { return range_; }
    QSpinBox* fovXBox() const { return fovX_; }
    QSpinBox* fovXOffsetBox() const { return fovXOffset_; }
    QSpinBox* fovYBox() const { return fovY_; }
    QSpinBox* fovYOffsetBox() const { return fovYOffset_; }

protected:
    // Registers the parameter protocol for reading while the window is
    // shown, takes it out when the window closes.
    void handleVisibleChanged(bool visible) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Once the reply before has settled, registers the parameter protocol
    // for reading, sends the frame and waits for the signal of a reply
    // stored after the send, up to the time-out; afterwards the protocol
    // stays registered only while the window is visible. The error text ("Time
    // out.", or at once when the port is closed and nothing could be sent),
    // empty when the signal came.
    template <typename Signal>
    QString exchange(const QByteArray& command, int waitMs, Signal signal);
    void keepReading();
    // Runs an operation with its button disabled and shows the outcome.
    void runButton(QToolButton* button, QString (WidgetSetting::*operation)(), const QString& failed,
                   const QString& succeeded);

    QToolButton* readButton_ = nullptr;
    QToolButton* writeButton_ = nullptr;
    QLabel* localTime_ = nullptr;
    ZKeptValueSpinBox* id_ = nullptr;
    QComboBox* baudrate_ = nullptr;
    QButtonGroup* interface_ = nullptr;
    QButtonGroup* output_ = nullptr;
    QButtonGroup* range_ = nullptr;
    ZKeptValueSpinBox* fovX_ = nullptr;
    ZKeptValueSpinBox* fovXOffset_ = nullptr;
    ZKeptValueSpinBox* fovY_ = nullptr;
    ZKeptValueSpinBox* fovYOffset_ = nullptr;
    // The sensor's frame the editors show, once one was.
    ProtocolParameter::Frame_t shownFrame_;
    bool frameShown_ = false;
};

} // namespace Quenvira
