#pragma once

#include "seriallinkrig.h"
#include "virtualserialdevice.h"

#include "device_link/system/protocolsystem.h"

#include <QList>
#include <QObject>
#include <QTest>

#include <functional>

// The program's serial side as recognition meets it (SerialLinkRig), with a
// device at the other end that sees every 32-byte command together with the
// rate the port was set to when it was sent, and answers what reply()
// returns (nothing for an empty answer). A 128-byte parameter frame (54 00)
// that a product handle sends after recognition is taken in silence.
class RecognitionRig
{
public:
    RecognitionRig()
    {
        QObject::connect(&device_, &VirtualSerialDevice::bytesReceived, &device_,
                         [this](const QByteArray& bytes) { handleReceived(bytes); });
    }

    ZUiSerialPortAssistant* terminal() const { return link_.terminal(); }
    ZSerialPort* port() const { return link_.port(); }

    // Lists the pseudo-terminal, selects it and opens the port.
    bool open() { return link_.open(device_.portPath()); }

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
        while (pending_.size() >= 2) {
            // A product's parameter read after recognition (128 bytes, 54 00)
            // goes unanswered and uncounted.
            if (pending_.startsWith(QByteArray::fromHex("5400"))) {
                if (pending_.size() < 128)
                    return;
                pending_.remove(0, 128);
                continue;
            }
            if (pending_.size() < 32)
                return;
            const QByteArray command = pending_.left(32);
            pending_.remove(0, 32);
            const int rate = int(port()->baudRate());
            rates_ << rate;
            const QByteArray out = reply ? reply(command, rate) : QByteArray();
            if (!out.isEmpty())
                device_.write(out);
        }
    }

    VirtualSerialDevice device_; // outlives the link, as a device outlives the program's port
    SerialLinkRig link_;
    QByteArray pending_;
    QList<int> rates_;
};
