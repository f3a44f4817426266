#pragma once

class QByteArray;

// Mix-in of every object that converses with the device. Constructing one
// registers it with ZSerialPortInterfaceManager, destroying one unregisters
// it. The send, reply-time and baud-rate operations go through the handles
// that ZSerialPortCommon::init installs; calling them before that throws
// std::bad_function_call.
class ZSerialPortInterface
{
public:
    ZSerialPortInterface();
    virtual ~ZSerialPortInterface();

    ZSerialPortInterface(const ZSerialPortInterface&) = delete;
    ZSerialPortInterface& operator=(const ZSerialPortInterface&) = delete;

    // Writes the bytes while the port is open; whether it was open. Once
    // the program closes (ZTimerManager::isClosing()) nothing is written,
    // except within a ClosingSends scope.
    bool sendData(const QByteArray& bytes);

    // While one lives, the program's close still sends: what the windows'
    // own closes send (a node asked back into its local mode). GUI thread.
    class ClosingSends
    {
    public:
        ClosingSends();
        ~ClosingSends();
        ClosingSends(const ClosingSends&) = delete;
        ClosingSends& operator=(const ClosingSends&) = delete;
    };
    // The last open/closed state reported by the port.
    bool isConnected() const;
    // Time in ms to wait for a reply of bytes bytes: extraMs plus twice the
    // wire time at the port's current rate.
    int msWaitReturnInfo(int bytes, int extraMs);
    // Changes the port's rate without touching the terminal's choice.
    void setBaudRate(int rate);

    // Called on every mix-in when the port opens or closes.
    virtual void handleConnectionStatusChanged(bool isOpen);
};
