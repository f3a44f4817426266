#pragma once

#include "virtualserialdevice.h"

#include "common/zthreadmanager.h"
#include "common/ztimermanager.h"
#include "device_link/protocol/protocolframeextraction.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zserialportcommon.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "device_link/system/protocolsystem.h"

#include <QComboBox>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QTest>

#include <functional>

// The program's serial side as recognition meets it: worker threads with the
// frame extraction and the timer manager, the serial terminal with its port
// open on a pseudo-terminal, and a device at the other end that sees every
// 32-byte command together with the rate the port was set to when it was
// sent, and answers what reply() returns (nothing for an empty answer).
class RecognitionRig
{
public:
    RecognitionRig()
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
        QObject::connect(&device_, &VirtualSerialDevice::bytesReceived, &device_,
                         [this](const QByteArray& bytes) { handleReceived(bytes); });
    }

    ~RecognitionRig()
    {
        extraction_->isEnabled_ = false;
        delete terminal_;
        delete threads_; // joins the workers, which delete what lives there
    }

    ZUiSerialPortAssistant* terminal() const { return terminal_; }
    ZSerialPort* port() const { return port_; }

    // Lists the pseudo-terminal, selects it and opens the port.
    bool open()
    {
        QComboBox* names = terminal_->cmbPortName();
        port_->addUnlistedPort(device_.portPath());
        if (!QTest::qWaitFor([&] { return names->findText(device_.portPath()) >= 0; }, 3000))
            return false;
        names->setCurrentIndex(names->findText(device_.portPath()));
        return terminal_->changeStatus(true);
    }

    // Bytes from the device to the program.
    bool send(const QByteArray& bytes) { return device_.write(bytes); }
    // Pulls the device's plug; it does not come back.
    void unplug() { device_.unplug(); }

    // The device's answer to a command sent at a rate.
    std::function<QByteArray(const QByteArray& command, int rate)> reply;

    // The rates of the commands seen since the last call.
    QList<int> takeRates()
    {
        const QList<int> rates = rates_;
        rates_.clear();
        return rates;
    }

    // A system frame answer: product type, series, versions, reported rate.
    static QByteArray answer(int productType, int series, int reportedBaud, const QByteArray& hardware = "0001",
                             const QByteArray& firmware = "00020103")
    {
        ProtocolSystem::Frame_t frame;
        frame.productType = quint8(productType);
        frame.series = quint8(series);
        const QByteArray hw = QByteArray::fromHex(hardware);
        const QByteArray fw = QByteArray::fromHex(firmware);
        for (int i = 0; i < 2 && i < hw.size(); ++i)
            frame.hardwareVersion[i] = quint8(hw.at(i));
        for (int i = 0; i < 4 && i < fw.size(); ++i)
            frame.firmwareVersion[i] = quint8(fw.at(i));
        frame.setBaudRate(quint32(reportedBaud));
        frame.role = 1;
        frame.id = 7;
        frame.updateCheckSum();
        return frame.toByteArray();
    }

private:
    void handleReceived(const QByteArray& bytes)
    {
        pending_ += bytes;
        while (pending_.size() >= 32) {
            const QByteArray command = pending_.left(32);
            pending_.remove(0, 32);
            const int rate = int(port_->baudRate());
            rates_ << rate;
            const QByteArray out = reply ? reply(command, rate) : QByteArray();
            if (!out.isEmpty())
                device_.write(out);
        }
    }

    ZThreadManager* threads_ = nullptr;
    ProtocolFrameExtraction* extraction_ = nullptr;
    ZUiSerialPortAssistant* terminal_ = nullptr;
    ZSerialPort* port_ = nullptr;
    VirtualSerialDevice device_;
    QByteArray pending_;
    QList<int> rates_;
};
