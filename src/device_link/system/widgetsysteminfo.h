#pragma once

#include "device_link/serial/zserialportinterface.h"

#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QLabel;
class QToolButton;
class ZColorTextLabel;

// Device recognition: sends the system read command at the baud rates the
// devices use until a system frame answers that is not the echo of the
// command, hands the answer's product type and series to the product
// registry, and shows the series and versions of the recognised device, or
// "Recognize failed". The "Recognize" action (first in the row) starts a
// scan while the port is open; while it runs, the row shows the rate being
// tried. The rate of the last success is kept in "RecognizedBaudrate" and
// tried first next time. A scan stops as soon as the port closes under it
// (the device was lost): the row says so, and the saved rate stays for the
// next scan.
//
// GUI thread; the scan waits in nested event loops, so the window stays live.
class WidgetSystemInfo : public QWidget, public ZSerialPortInterface
{
    Q_OBJECT
public:
    static WidgetSystemInfo* me;
    static WidgetSystemInfo* createInstance(QWidget* parent);
    ~WidgetSystemInfo() override;

    QAction* actionRecognize() const { return actionRecognize_; }
    QToolButton* recognizeButton() const { return recognizeButton_; }
    ZColorTextLabel* failureLabel() const { return failureLabel_; }
    QWidget* infoBox() const { return infoBox_; }
    QLabel* seriesLabel() const { return seriesLabel_; }
    QLabel* hardwareLabel() const { return hardwareLabel_; }
    QLabel* firmwareLabel() const { return firmwareLabel_; }
    // Shown while a scan runs: the rate being tried.
    QLabel* scanLabel() const { return scanLabel_; }
    bool isRecognizing() const { return recognizing_; }

    // The full scan: true when a device answered and its product handle is
    // current. A scan asked for while one runs is refused (false); one whose
    // port is closed, or closes while it runs, stops there (false).
    bool recognizeDevice();
    // One try at one rate; on success the result has been applied. False
    // also when the device answered but no product handle serves it (the
    // failure is applied then).
    bool recognize(int baudrate);
    // Applies a result; with true, the last system frame selects the product
    // handle. Returns the result applied: false when no handle serves the
    // recognised product.
    bool updateRecognizeStatus(bool recognized);
    // Waits up to ms for data from the port, then 1000 ms, then scans.
    bool recognizeDeviceAfterReceivedData(int ms);

    // The rates a scan tries: the saved rate first when it is one of
    // Product::kBaudrates, then all of them in order.
    static QList<int> baudratesToTry(int savedBaudrate);

    // Enables the recognize action while the port is open; a closed port
    // also takes the last result off the row.
    void handleConnectionStatusChanged(bool isOpen) override;

    static const QString kRecognizedBaudrateKey; // "RecognizedBaudrate"
    static constexpr int kReplyExtraMs = 300;
    static constexpr int kDelayBeforeScanMs = 1000;

private:
    explicit WidgetSystemInfo(QWidget* parent);

    // The port closed before or during a scan that was trying rate (0:
    // before the first try): the port goes back to the terminal's rate, the
    // saved rate stays, the row says why the scan failed and the observers
    // hear that no device is recognised.
    void stopOnClosedPort(int rate);
    // Whether the port the scan talks through is open.
    static bool isPortOpen();

    QAction* actionRecognize_ = nullptr;
    QToolButton* recognizeButton_ = nullptr;
    ZColorTextLabel* failureLabel_ = nullptr;
    QWidget* infoBox_ = nullptr;
    QLabel* seriesLabel_ = nullptr;
    QLabel* hardwareLabel_ = nullptr;
    QLabel* firmwareLabel_ = nullptr;
    QLabel* scanLabel_ = nullptr;
    bool recognizing_ = false;
    // Set when a device answered whose product no handle serves: the scan
    // ends there.
    bool unservedAnswer_ = false;
};
