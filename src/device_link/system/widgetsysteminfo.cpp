/*
 * Recognises the connected device by sending the system read command at one baud rate after
 * another, and shows the result in a tool-bar row. recognizeDevice() runs the scan and recognize()
 * makes one try; an answer or an exhausted list leads to updateRecognizeStatus(), a closed port to
 * stopOnClosedPort(). Both set the labels and pass the result to SystemInfoManager for its
 * observers. recognizing_ bars a second scan while one waits, and unservedAnswer_ tells the scan
 * that a device answered but no product handle took it.
 */
#include "device_link/system/widgetsysteminfo.h"

#include "common/dothem.h"
#include "common/widgets/zcolortextlabel.h"
#include "common/ziconsmanager.h"
#include "common/zlog.h"
#include "common/zmessagemanager.h"
#include "common/ztimermanager.h"
#include "device_link/recording/widgetdataplayerbar.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "device_link/system/producthandlebase.h"
#include "device_link/system/protocolsystem.h"
#include "device_link/system/systeminfomanager.h"
#include "device_link/system/ziproductregistry.h"

#include <QAction>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QTime>
#include <QToolButton>

const QString WidgetSystemInfo::kRecognizedBaudrateKey = QStringLiteral("RecognizedBaudrate");
WidgetSystemInfo* WidgetSystemInfo::me = nullptr;

WidgetSystemInfo* WidgetSystemInfo::createInstance(QWidget* parent)
{
    if (!me)
        me = new WidgetSystemInfo(parent);
    return me;
}

WidgetSystemInfo::WidgetSystemInfo(QWidget* parent)
    : QWidget(parent)
{
    actionRecognize_ = new QAction(ZIconsManager::schemeIcon(EIconGeneral::kAutoRecognize), tr("Recognize"), this);
    // Stays disabled until handleConnectionStatusChanged() reports an open port.
    actionRecognize_->setEnabled(false);
    connect(actionRecognize_, &QAction::triggered, this, [this] { recognizeDevice(); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    recognizeButton_ = new QToolButton(this);
    recognizeButton_->setDefaultAction(actionRecognize_);
    recognizeButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    row->addWidget(recognizeButton_);

    failureLabel_ = new ZColorTextLabel(tr("Recognize failed"), Qt::red, this);
    failureLabel_->setChangeColorEnabled(false);
    failureLabel_->hide();
    // At their own height: a full-height label would paint over the tool
    // bar's border.
    row->addWidget(failureLabel_, 0, Qt::AlignVCenter);

    infoBox_ = new QWidget(this);
    auto* info = new QHBoxLayout(infoBox_);
    info->setContentsMargins(0, 0, 0, 0);
    seriesLabel_ = new QLabel(infoBox_);
    hardwareLabel_ = new QLabel(infoBox_);
    hardwareLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    firmwareLabel_ = new QLabel(infoBox_);
    firmwareLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    info->addWidget(seriesLabel_);
    info->addWidget(hardwareLabel_);
    info->addWidget(firmwareLabel_);
    infoBox_->hide();
    row->addWidget(infoBox_, 0, Qt::AlignVCenter);

    scanLabel_ = new QLabel(this);
    scanLabel_->hide();
    row->addWidget(scanLabel_, 0, Qt::AlignVCenter);
}

WidgetSystemInfo::~WidgetSystemInfo()
{
    if (me == this)
        me = nullptr;
}

void WidgetSystemInfo::handleConnectionStatusChanged(bool isOpen)
{
    // The scan gives the action back itself when it ends.
    if (!recognizing_)
        actionRecognize_->setEnabled(isOpen);
    // With the port closed (or the device unplugged) no device is connected:
    // the last result is no longer shown as if it were.
    if (!isOpen) {
        infoBox_->hide();
        failureLabel_->hide();
    }
}

// Puts the rate of the last recognition first, so a device whose rate has not changed is found on
// the first try. That rate also keeps its place in the full list: a saved 921600 gives ten tries,
// 921600 first and again as the fifth, while a saved 0 gives the plain nine.
QList<int> WidgetSystemInfo::baudratesToTry(int savedBaudrate)
{
    QList<int> rates;
    if (Product::kBaudrates.contains(savedBaudrate))
        rates << savedBaudrate;
    for (const int rate : Product::kBaudrates)
        rates << rate;
    return rates;
}

bool WidgetSystemInfo::recognizeDevice()
{
    // The scan waits for replies with recognizing_ set, so a request made during such a wait ends
    // here and leaves the running scan alone.
    if (recognizing_) {
        zWarning().noquote() << "recognition is running already, the request is refused";
        return false;
    }
    if (!ProtocolSystem::me) {
        Z_LOG_FAILED(ProtocolSystem::me);
        return false;
    }
    // Replay cuts the port from the frame extraction: leave it first.
    if (WidgetDataPlayerBar::me)
        WidgetDataPlayerBar::me->quitReplayMode();

    // Pairs the start of the scan with its undoing, so that each return below gives the action
    // back.
    DoThem running(
        [this] {
            recognizing_ = true;
            actionRecognize_->setEnabled(false);
        },
        [this] {
            recognizing_ = false;
            // Asks for the connection anew, because the port may have closed during the scan.
            actionRecognize_->setEnabled(isConnected());
        });
    // The switch of a reply still on its way (the node's parameters read
    // just before) would take the system protocol out of reading for the
    // whole scan.
    InsideReadWriteProtocol::waitUntilSettled();
    // Taken after the wait above, which the protocol may not outlive; the guarded pointer also
    // lets the clean-up below notice if it goes during the scan.
    QPointer<ProtocolSystem> system = ProtocolSystem::me;
    if (!system)
        return false;
    DoThem reading([system] { system->setIsUsingForRead(true); },
                   [system] {
                       if (system)
                           system->setIsUsingForRead(false);
                   });

    // Left set from an earlier scan, it would end this one after the first rate without an answer.
    unservedAnswer_ = false;
    if (!isPortOpen()) {
        // Rate 0 stands for a scan that did not start and selects the matching log and label text.
        stopOnClosedPort(0);
        return false;
    }
    // While the scan runs the row shows the rate being tried in place of
    // the last result.
    infoBox_->hide();
    failureLabel_->hide();
    DoThem showing([this] { scanLabel_->show(); }, [this] { scanLabel_->hide(); });
    // With nothing saved yet the value is 0, which is not in the rate list and so adds no extra
    // try.
    const QList<int> rates = baudratesToTry(QSettings().value(kRecognizedBaudrateKey, 0).toInt());
    for (int i = 0; i < rates.size(); ++i) {
        const int rate = rates.at(i);
        scanLabel_->setText(tr("Recognizing at %1 baud (%2/%3)").arg(rate).arg(i + 1).arg(rates.size()));
        if (recognize(rate))
            return true;
        // A device answered that no product handle serves; the failure is
        // applied already.
        if (unservedAnswer_)
            return false;
        // The device went away: no other rate will reach it.
        if (!isPortOpen()) {
            stopOnClosedPort(rate);
            return false;
        }
    }
    // Reached when every rate went unanswered. This also sets the saved rate to 0, so the next
    // scan starts at the top of the list.
    updateRecognizeStatus(false);
    return false;
}

bool WidgetSystemInfo::isPortOpen()
{
    return ZUiSerialPortAssistant::me && ZUiSerialPortAssistant::me->serialPortHandle()->isOpen();
}

// Ends a scan because of the port, not the device. Unlike updateRecognizeStatus(false) it leaves
// the saved rate alone, so the next scan still starts with the rate that worked last.
void WidgetSystemInfo::stopOnClosedPort(int rate)
{
    if (rate > 0)
        zWarning().noquote() << QStringLiteral("recognition stopped while trying baudrate %1: the serial port closed")
                                    .arg(rate);
    else
        zWarning().noquote() << "recognition not started: the serial port is not open";
    // Takes back the trial rate that recognize() may have set.
    if (ZUiSerialPortAssistant::me)
        ZUiSerialPortAssistant::me->restoreBaudrate();
    infoBox_->hide();
    failureLabel_->setText(rate > 0 ? tr("Recognize failed: the serial port closed, the device was lost")
                                    : tr("Recognize failed: the serial port is not open"));
    failureLabel_->show();
    const ProtocolSystem::Frame_t frame = ProtocolSystem::me ? ProtocolSystem::me->frame() : ProtocolSystem::Frame_t();
    SystemInfoManager::instance()->handleInfoChanged(false, frame);
}

// Makes one try at one rate. False means no answer, an echo, a closed port, or an answer that no
// product handle serves; unservedAnswer_ marks the last case, and the caller checks the port
// itself.
bool WidgetSystemInfo::recognize(int baudrate)
{
    ZUiSerialPortAssistant* terminal = ZUiSerialPortAssistant::me;
    // After the wait this pointer is compared with ProtocolSystem::me before it is used again,
    // since the destructor resets me.
    ProtocolSystem* system = ProtocolSystem::me;
    if (!terminal || !system) {
        Z_LOG_FAILED(!terminal || !system);
        return false;
    }
    terminal->setCurrentBaudrate(baudrate, false);
    const int timeoutMs = msWaitReturnInfo(int(sizeof(ProtocolSystem::Frame_t)), kReplyExtraMs);
    // Kept until after the wait, because an echo is found by comparing the stored frame with these
    // bytes.
    const QByteArray command = system->updateReadCommand();
    // A parameter reply that makes its output protocol current takes every
    // protocol out of reading, this one too, when it comes during the scan
    // (a settings window read meanwhile): each try reads again.
    system->setIsUsingForRead(true);
    zDebug().noquote() << QStringLiteral("send command of reading system info in baudrate:%1,time:%2")
                              .arg(baudrate)
                              .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    sendData(command);
    QElapsedTimer elapsed;
    elapsed.start();
    // The wait ends early when the port closes: no answer can come then.
    ZSerialPort* port = terminal->serialPortHandle();
    // A true result of the wait counts as no answer. The port is checked once more afterwards,
    // since a status change can end the wait too.
    if (!port->isOpen()
        || ZTimerManager::waitForSignalOrStop(timeoutMs, system, &ProtocolBase::dataParseFinished, port,
                                              &ZSerialPort::statusChanged)
        || !port->isOpen())
        return false;
    zInfo().noquote() << QStringLiteral("cnt:%1,try recognize,baudrate:%2, elapsed(ms):%3")
                             .arg(0)
                             .arg(baudrate)
                             .arg(elapsed.elapsed());
    // The command coming back unchanged is an echo (a loop-back), no answer.
    if (ProtocolSystem::me != system || system->frame().toByteArray() == command)
        return false;
    // The result can still be false here, when the answer names a product without a handle.
    return updateRecognizeStatus(true);
}

// Applies the outcome of a scan: labels, terminal rate, saved rate and observers. An answer counts
// as recognised only if a product handle takes it; otherwise it goes down the same path as no
// answer.
bool WidgetSystemInfo::updateRecognizeStatus(bool recognized)
{
    ProtocolSystem* system = ProtocolSystem::me;
    const ProtocolSystem::Frame_t frame = system ? system->frame() : ProtocolSystem::Frame_t();
    ZUiSerialPortAssistant* terminal = ZUiSerialPortAssistant::me;
    int savedBaudrate = 0;
    bool applied = false;

    if (recognized) {
        // The handle's name, versions and rate are read below as they stand, so they have to be up
        // to date when setCurrentProduct() returns.
        ProductHandleBase* handle =
            ZIProductRegistry::me
                ? ZIProductRegistry::me->setCurrentProduct(ProductType(frame.productType), frame.series)
                : nullptr;
        if (!handle) {
            // Nothing may go on as if a product were current.
            zWarning().noquote() << QStringLiteral("no product handle for product type %1, series %2: recognition failed")
                                        .arg(frame.productType)
                                        .arg(frame.series);
            // Stops the scan in recognizeDevice(): the device has been reached, so other rates
            // would not help.
            unservedAnswer_ = true;
        } else {
            applied = true;
            seriesLabel_->setText(handle->seriesName());
            hardwareLabel_->setText(tr("Hardware ") + handle->hardwareVersion_.toString());
            firmwareLabel_->setText(tr("Firmware ") + handle->firmwareVersion_.toString());
            const int actual = terminal ? int(terminal->serialPortHandle()->baudRate(QSerialPort::AllDirections)) : 0;
            // A mismatch is reported but does not fail the recognition. A device that reports
            // 921600 but answered at 115200 is kept at 115200, and 115200 is saved.
            if (actual != handle->baudrate_) {
                zCritical().noquote()
                    << QStringLiteral("recognized baudrate(%1) != actual baudrate(%2)").arg(handle->baudrate_).arg(actual);
                ZMessageManager::showStatus(tr("The device reports the baud rate %1, but it answered at %2")
                                                .arg(handle->baudrate_)
                                                .arg(actual));
            }
            if (terminal)
                terminal->setCurrentBaudrate(actual, true);
            savedBaudrate = actual;
        }
    }
    if (!applied) {
        if (terminal)
            terminal->restoreBaudrate();
        // An answer can be taken in only while the protocol is set to reading, so a failure
        // without that state is logged as an error of its own.
        if (!system || !system->isUsingForRead())
            zCritical().noquote() << "unexpected error,ProtocolSystem should be used when recognize";
        savedBaudrate = 0;
    }

    QSettings().setValue(kRecognizedBaudrateKey, savedBaudrate);
    // Set each time, because stopOnClosedPort() may have left its own text in the label.
    failureLabel_->setText(tr("Recognize failed"));
    infoBox_->setVisible(applied);
    failureLabel_->setVisible(!applied);
    // Comes last, so that observers find the labels, the terminal rate and the saved rate already
    // settled.
    SystemInfoManager::instance()->handleInfoChanged(applied, frame);
    return applied;
}

// Gives a device that has just been connected up to ms milliseconds to send something before the
// scan. The scan starts whether or not data came; without a terminal the wait is skipped.
bool WidgetSystemInfo::recognizeDeviceAfterReceivedData(int ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    if (ZUiSerialPortAssistant::me)
        ZTimerManager::waitForSignal(ms, ZUiSerialPortAssistant::me->serialPortHandle(), &ZSerialPort::dataArrived);
    zInfo().noquote() << QStringLiteral("wait dataArrived for recognize,%1 ms").arg(elapsed.elapsed());
    // Applies in both cases, so the scan does not start straight on the first data.
    ZTimerManager::delay(kDelayBeforeScanMs);
    return recognizeDevice();
}
