#pragma once

// Header only: it needs the device link library (zdevicelink), which the
// test support library does not link; tests of the device link and above
// include it.

#include "common/zthreadmanager.h"
#include "common/ztimermanager.h"
#include "device_link/protocol/protocolframeextraction.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zserialportcommon.h"
#include "device_link/serial/zuiserialportassistant.h"

#include <QComboBox>
#include <QObject>
#include <QString>
#include <QTest>

// The program's serial side as a request/reply protocol meets it: the worker
// threads with the frame extraction (and its processor on the
// frame-processing thread) and the timer manager, and the serial terminal
// with the one port, connected to the extraction as the main window does.
// open(path) lists a pseudo-terminal (a VirtualSerialDevice's or a
// ScriptableDevice's portPath()) and opens the port on it.
class SerialLinkRig
{
public:
    SerialLinkRig()
    {
        threads_ = ZThreadManager::createInstance();
        extraction_ = ProtocolFrameExtraction::createInstance(nullptr);
        ZThreadManager::moveObjectToThread(extraction_, ZThreadManager::kThreadFrameExtraction);
        ZThreadManager::moveObjectToThread(ZTimerManager::createInstance(nullptr), ZThreadManager::kThreadTimer);
        threads_->startAll();
        extraction_->isEnabled_ = true;
        ZSerialPortCommon::init(nullptr);
        terminal_ = ZUiSerialPortAssistant::me;
        port_ = terminal_->serialPortHandle();
        QObject::connect(port_, &ZSerialPort::dataArrived, extraction_, &ProtocolFrameExtraction::appendNewData,
                         Qt::DirectConnection);
    }

    ~SerialLinkRig()
    {
        extraction_->isEnabled_ = false;
        delete terminal_;
        delete threads_; // joins the workers, which delete what lives there
    }

    SerialLinkRig(const SerialLinkRig&) = delete;
    SerialLinkRig& operator=(const SerialLinkRig&) = delete;

    ZUiSerialPortAssistant* terminal() const { return terminal_; }
    ZSerialPort* port() const { return port_; }

    // Lists the pseudo-terminal, selects it and opens the port.
    bool open(const QString& path)
    {
        QComboBox* names = terminal_->cmbPortName();
        port_->addUnlistedPort(path);
        if (!QTest::qWaitFor([&] { return names->findText(path) >= 0; }, 3000))
            return false;
        names->setCurrentIndex(names->findText(path));
        return terminal_->changeStatus(true);
    }

    void close() { terminal_->changeStatus(false); }

private:
    ZThreadManager* threads_ = nullptr;
    ProtocolFrameExtraction* extraction_ = nullptr;
    ZUiSerialPortAssistant* terminal_ = nullptr;
    ZSerialPort* port_ = nullptr;
};
