#pragma once

#include "common/widgets/zmainwindow.h"

#include <QMessageBox>
#include <QSettings>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextDecoder;
class QToolButton;
class PlainTextEditWithFile;
class WidgetMultiSend;
class ZComboBox;
class ZComboBoxEditable;
class ZSerialPort;
class ZTransmitDataWidget;

// The serial terminal: chooses, configures, opens and closes the program's
// one serial port, shows the bytes that arrive and the byte statistics,
// sends data and computes byte-sum checksums. It owns the port; the rest of
// the program reaches it through serialPortHandle() or the
// ZSerialPortInterface mix-in. The line settings live under "SerialPort/".
class ZUiSerialPortAssistant : public ZMainWindow
{
    Q_OBJECT
public:
    static ZUiSerialPortAssistant* me;

    // Makes the window on the first call; later calls return it. The parent
    // is not used: the window is always top-level.
    static ZUiSerialPortAssistant* createInstance(QWidget* parent);
    ~ZUiSerialPortAssistant() override;

    ZSerialPort* serialPortHandle() const { return port_; }
    QComboBox* cmbPortName() const;
    QComboBox* cmbBaudRate() const;
    QAction* actionConnect() const { return actionConnect_; }

    // Opens the port with the chosen settings (30 attempts), or closes it.
    // A failure to open is shown in an error box; the port is watched for
    // its device meanwhile and after (with auto-connect on).
    bool changeStatus(bool open);
    // Opens the port as changeStatus(true) does, for auto-connect: nobody
    // asked for it, so a failure is told in the status bar and the log, once
    // until the port opens (again when the failure changes), instead of in a
    // box, and a port that another program holds is tried once. An open port
    // stays as it is; while another opening runs (or its box is up), this
    // one follows it when it fails. After any failed opening the port is
    // watched for its device (which answers with givenUpPortAnswers).
    bool connectAutomatically();
    // Sets the port's rate; with updateUi also selects the rate in the
    // baud-rate choice, adding it when it is missing.
    bool setCurrentBaudrate(int rate, bool updateUi);
    // Sets the port's rate back to the rate chosen in the window.
    void restoreBaudrate();

    static constexpr int kOpenAttempts = 30;
    // The widest the port-name box grows, in characters.
    static constexpr int kPortBoxCharacters = 28;

public slots:
    void handleArrivedData(QByteArray data);
    void handlePortsChanged(QStringList portNames);
    void handleStatusChanged(bool isOpen);
    void updateStatistics();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ZUiSerialPortAssistant(QWidget* parent);

    void buildWidgets();
    QWidget* buildSingleTransmitTab();
    QWidget* buildCheckSumTab();
    void calculateCheckSum();
    // What the box of a failed open says: why the port refused, where that
    // can be told, and the port's error code.
    QString openFailureText() const;
    // Lets the user name a port that the system does not list.
    void askUnlistedPort();
    // Opens the port with the chosen settings; a failure is told as the
    // user asked for the opening or not.
    bool openPort(bool userAsked);
    // Tells a failure to open: in a box to a user who asked, else in the
    // status bar and the log once until the port opens.
    void tellOpenFailure(const QString& text, bool userAsked, QMessageBox::Icon icon);

    ZSerialPort* port_ = nullptr;
    std::unique_ptr<QTextDecoder> decoder_;
    QToolButton* switch_ = nullptr;
    QAction* actionConnect_ = nullptr;
    ZComboBox* cmbPortName_ = nullptr;
    ZComboBoxEditable* cmbBaudRate_ = nullptr;
    QComboBox* cmbDataBits_ = nullptr;
    QComboBox* cmbStopBits_ = nullptr;
    QComboBox* cmbParity_ = nullptr;
    QComboBox* cmbFlowControl_ = nullptr;
    QLabel* receivedBytes_ = nullptr;
    QLabel* receivedPerSecond_ = nullptr;
    QLabel* sentBytes_ = nullptr;
    QLabel* sentPerSecond_ = nullptr;
    QPushButton* clearStatistics_ = nullptr;
    PlainTextEditWithFile* receivePane_ = nullptr;
    QCheckBox* hexBox_ = nullptr;
    QPushButton* clearReceived_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QPlainTextEdit* singleSendEdit_ = nullptr;
    ZTransmitDataWidget* singleSendPanel_ = nullptr;
    WidgetMultiSend* multiSendPanel_ = nullptr;
    QPlainTextEdit* checkSumInput_ = nullptr;
    QLineEdit* checkSumResult_ = nullptr;
    QLabel* checkSumCount_ = nullptr;
    QSettings settings_;
    // While opening, a port scan must not give the switch back.
    bool opening_ = false;
    // What was told of the automatic openings that failed since the port
    // was last open.
    QString automaticFailureTold_;
    // Auto-connect asked while another opening ran.
    bool connectWhenOpeningEnds_ = false;
};
