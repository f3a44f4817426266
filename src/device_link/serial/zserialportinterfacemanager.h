#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>

class ZSerialPortInterface;

// Connects the ZSerialPortInterface mix-ins to the one serial port: keeps
// every live mix-in, tells them of each open and close, and holds the
// handles through which they write, compute reply times and change the rate.
// GUI thread only. Deleted when the serial terminal window goes.
class ZSerialPortInterfaceManager : public QObject
{
    Q_OBJECT
public:
    static ZSerialPortInterfaceManager* me;

    // Makes the manager (without parent) on the first call.
    static ZSerialPortInterfaceManager* instance();
    ~ZSerialPortInterfaceManager() override;

    bool isConnected() const { return connected_; }

    void setBaudRateHandle(const std::function<void(int)>& handle);
    const std::function<void(int)>& baudRateHandle() const { return baudRateHandle_; }

    void registerInterface(ZSerialPortInterface* interface);
    // Removes the first occurrence.
    void unregisterInterface(ZSerialPortInterface* interface);
    QList<ZSerialPortInterface*> interfaces() const { return interfaces_; }

    // Writes the bytes to the port when it is open; whether it was open.
    std::function<bool(const QByteArray&)> sendDataHandle;
    // Reply time in ms for (bytes, extraMs).
    std::function<int(int bytes, int extraMs)> msWaitReturnInfoHandle;

public slots:
    // Stores the state, then tells every registered mix-in in registration
    // order.
    void handleConnectionStatusChanged(bool isOpen);

private:
    ZSerialPortInterfaceManager();

    QList<ZSerialPortInterface*> interfaces_;
    bool connected_ = false;
    std::function<void(int)> baudRateHandle_;
};
