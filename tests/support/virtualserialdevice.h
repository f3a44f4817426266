#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QLockFile;
class QSocketNotifier;

// A serial device on a pseudo-terminal. The program opens portPath() with
// QSerialPort; the test plays the device: write() sends bytes to the program,
// received()/waitForReceived() see what the program sent.
class VirtualSerialDevice : public QObject
{
    Q_OBJECT
public:
    explicit VirtualSerialDevice(QObject* parent = nullptr);
    ~VirtualSerialDevice() override;

    bool isOpen() const { return masterFd_ >= 0; }
    QString portPath() const { return slavePath_; }
    // The name QSerialPortInfo lists for the path (its file name).
    QString portName() const;

    // Sends bytes to the program. False when the device is unplugged.
    bool write(const QByteArray& bytes);

    // Everything the program sent so far that the test has not taken.
    QByteArray received() const { return received_; }
    QByteArray takeReceived();
    // Waits (serving events) until at least count bytes arrived or the time ran out.
    bool waitForReceived(int count, int timeoutMs = 3000);

    // Stops or resumes taking what the program sends: while the device does
    // not read, the line fills up and the program's port keeps the rest of a
    // long write.
    void setReading(bool on);

    // The line rate the program set on its end of the terminal (a pseudo-
    // terminal keeps the setting, though it does not pace the bytes); 0
    // when unplugged or not a standard rate.
    int baudRate() const;

    // A path of the test's own for the terminal: a link in folder named
    // name, which goes with the plug. Terminal numbers are shared by every
    // process of the machine, and another test may take this one's as soon
    // as it is unplugged; a test that checks a port is gone checks the link.
    // Empty when the link cannot be made.
    QString linkIn(const QString& folder, const QString& name = QStringLiteral("ttyLinked"));

    // Pulls the plug: the link (if any) goes, both ends of the terminal
    // close.
    void unplug();

    // Hangs the line up, as a USB adapter that loses its device or a modem
    // that loses its carrier does, while the node stays: every read on the
    // program's open end then fails (QSerialPort reports ReadError at each
    // turn of the event loop) until the program closes it. The device is
    // back at once: the port opens again on the same node and the bytes
    // flow as before. False where the system does not allow a hang-up (it
    // takes CAP_SYS_ADMIN).
    bool hangUp();

    // While on, every new opening of the terminal fails with an I/O error
    // (QSerialPort's ResourceError), as a node that is there before its
    // device works refuses them; what is open stays open. False where the
    // system does not allow it.
    bool setRefusingOpens(bool on);

    // Puts a regular file in the place of the link made by linkIn(), or the
    // link back: the node stays, but is no terminal meanwhile. The change is
    // atomic, so the path never goes. False without a link.
    bool setNodeIsTerminal(bool on);

    // How many times the test's own process (the program under test) holds
    // the terminal open, the device's own end not counted.
    int programOpenings() const;

    // Holds the lock file that a serial port opening path takes, as another
    // program that has the port open holds it: the program's port then
    // refuses to open (QSerialPort's PermissionError) while the node still
    // opens. False when the lock cannot be found or taken. The lock goes
    // with letGoOfLock() or the plug.
    bool holdLockOf(const QString& path);
    void letGoOfLock();

signals:
    void bytesReceived(const QByteArray& bytes);

private:
    void readMaster();

    int masterFd_ = -1;
    int slaveFd_ = -1;
    QString slavePath_;
    QString linkPath_;
    QByteArray received_;
    QSocketNotifier* notifier_ = nullptr;
    std::unique_ptr<QLockFile> lock_;
};

// A device on a path of the test's own, a link in a folder of its own:
// terminal numbers are shared by every process of the machine, and another
// test may take this one's as soon as it is free. The link is empty when it
// cannot be made.
struct LinkedSerialDevice
{
    QTemporaryDir folder;
    VirtualSerialDevice device;
    const QString link = device.linkIn(folder.path());
};
