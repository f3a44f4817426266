/*
 * Builds the rate lists at program start and, in init, ties the one port and its terminal window
 * to the interface manager. Calls of the mix-ins travel through the manager into the three handles
 * set here; the port's opening and closing travels back over statusChanged. The handles are empty
 * until init has run.
 */
#include "device_link/serial/zserialportcommon.h"

#include "device_link/serial/zreplywindow.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zserialportinterfacemanager.h"
#include "device_link/serial/zuiserialportassistant.h"

#include <QPointer>

QStringList ZSerialPortCommon::toStrings(const QVector<int>& values)
{
    QStringList texts;
    texts.reserve(values.size());
    for (int value : values)
        texts << QString::number(value);
    return texts;
}

const QVector<int> ZSerialPortCommon::baudRates = {
    1200,   2400,   4800,    9600,    19200,   38400,   57600,   100000,  115200,
    230400, 460800, 921600, 1000000, 1200000, 1500000, 2000000, 3000000, 3500000,
};
// Static objects of one source file are constructed from top to bottom, so each text list must
// stay below the number list it is made from.
const QStringList ZSerialPortCommon::baudRateStrings = toStrings(ZSerialPortCommon::baudRates);
const QVector<int> ZSerialPortCommon::refreshRates = {1, 2, 4, 5, 10, 20, 25, 40, 50, 100, 200, 250, 500, 1000, 2000};
const QStringList ZSerialPortCommon::refreshRateStrings = toStrings(ZSerialPortCommon::refreshRates);

void ZSerialPortCommon::init(QWidget* parent)
{
    ZUiSerialPortAssistant* terminal = ZUiSerialPortAssistant::createInstance(parent);
    ZSerialPort* port = terminal->serialPortHandle();
    ZSerialPortInterfaceManager* manager = ZSerialPortInterfaceManager::instance();

    // The port and the terminal go at shut-down while the manager waits for
    // its deferred deletion; the handles must not reach them then.
    const QPointer<ZSerialPort> livePort(port);
    const QPointer<ZUiSerialPortAssistant> liveTerminal(terminal);
    manager->sendDataHandle = [livePort](const QByteArray& bytes) {
        if (!livePort || !livePort->isOpen())
            return false;
        livePort->write(bytes);
        return true;
    };
    manager->msWaitReturnInfoHandle = [livePort](int bytes, int extraMs) {
        // The rate is read at each call, so a changed rate counts from the next reply on. For
        // example 96 bytes at 9600 baud take 100 ms on the wire; doubled and with extraMs 50 the
        // wait is 250 ms.
        const int rate = livePort ? livePort->baudRate(QSerialPort::AllDirections) : 0;
        return ZSerialPort::msWaitReturnInfo(rate, bytes, extraMs);
    };
    manager->setBaudRateHandle([liveTerminal](int rate) {
        if (liveTerminal)
            liveTerminal->setCurrentBaudrate(rate, false);
    });
    // A reply that came within its time counts, however busy the program.
    ZReplyWindow::install(port);

    QObject::connect(port, &ZSerialPort::statusChanged, manager,
                     &ZSerialPortInterfaceManager::handleConnectionStatusChanged);
    // The manager's destructor clears its static pointer, so a call of instance() after that makes
    // a new manager whose handles are empty.
    QObject::connect(terminal, &QObject::destroyed, manager, &QObject::deleteLater);
}
