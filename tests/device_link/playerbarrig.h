#pragma once

// The recording, replay and export bar over the running frame pipeline, the
// serial port feeding the frame extraction as the main window connects it,
// and on demand a device on a pseudo-terminal that the port is open on. Made
// in a test's initTestCase; its end takes the bar, the pipeline, the port's
// services and the device with it.

#include "virtualserialdevice.h"

#include "common/zthreadmanager.h"
#include "common/ztimermanager.h"
#include "device_link/protocol/protocolframeextraction.h"
#include "device_link/recording/widgetdataplayerbar.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zserialportcommon.h"
#include "device_link/serial/zuiserialportassistant.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

class PlayerBarRig
{
public:
    // The worker threads with the extraction in its own, the timers, the
    // port's services and the bar; then the threads run, the passes are on
    // and the port's bytes go to the extraction.
    PlayerBarRig()
    {
        ZThreadManager* threads = ZThreadManager::createInstance();
        auto* extraction = ProtocolFrameExtraction::createInstance(nullptr);
        ZThreadManager::moveObjectToThread(extraction, ZThreadManager::kThreadFrameExtraction);
        ZThreadManager::moveObjectToThread(ZTimerManager::createInstance(nullptr), ZThreadManager::kThreadTimer);
        ZSerialPortCommon::init(nullptr);
        bar_ = WidgetDataPlayerBar::createInstance(nullptr);
        threads->startAll();
        extraction->isEnabled_ = true;

        port_ = ZUiSerialPortAssistant::me->serialPortHandle();
        QObject::connect(port_, &ZSerialPort::dataArrived, extraction, &ProtocolFrameExtraction::appendNewData,
                         Qt::DirectConnection);
    }

    ~PlayerBarRig()
    {
        bar_->quitReplayMode();
        delete bar_;
        ProtocolFrameExtraction::me->isEnabled_ = false;
        ZThreadManager::me->quitAll();
        delete ZUiSerialPortAssistant::me;
        device_.reset();
        delete ZThreadManager::me;
    }

    PlayerBarRig(const PlayerBarRig&) = delete;
    PlayerBarRig& operator=(const PlayerBarRig&) = delete;

    WidgetDataPlayerBar* bar() const { return bar_; }
    ZSerialPort* port() const { return port_; }

    // A device for the port, which opens on it.
    void plugDevice()
    {
        device_ = std::make_unique<VirtualSerialDevice>();
        port_->setPortName(device_->portPath());
        QVERIFY(port_->open(1));
    }

    // Sends bytes from the device and waits until the port has read them.
    void sendFromDevice(const QByteArray& bytes)
    {
        QSignalSpy arrived(port_, &ZSerialPort::dataArrived);
        QVERIFY(device_->write(bytes));
        const auto arrivedBytes = [&arrived] {
            int total = 0;
            for (const QList<QVariant>& call : arrived)
                total += call.at(0).toByteArray().size();
            return total;
        };
        QTRY_VERIFY(arrivedBytes() >= bytes.size());
    }

private:
    WidgetDataPlayerBar* bar_ = nullptr;
    ZSerialPort* port_ = nullptr;
    std::unique_ptr<VirtualSerialDevice> device_;
};
