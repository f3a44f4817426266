#pragma once

#include <QElapsedTimer>
#include <QSerialPort>
#include <QStringList>
#include <QVector>

class QFileSystemWatcher;
class QTimer;

// The program's one serial connection. Lives in the GUI thread. Every chunk
// read is forwarded at once and whole as dataArrived; framing is left to the
// receivers. While open the byte statistics tick every 1000 ms.
//
// While closed the list of ports is kept current: the ports are scanned at
// the first turn of the event loop after construction, the device folders
// (/dev and the folders of the ports named by path) are watched, and a
// change in one of them scans the ports at once and again a moment later,
// when the system has finished setting a new device up (a change outside
// /dev checks only the ports named by path); a slow scan catches what a
// notice may have missed. Where the folders cannot be watched the ports are
// scanned every 100 ms instead.
//
// A device that goes away is given up: the port closes itself (which tells
// every listener and resumes the scan) on a resource or permission error,
// and on reads that fail again and again within a moment with no byte
// between, as on a line that hung up while its node stays; a read that fails
// now and then is no reason. While asked to (auto-connect), the port probes
// a line given up so whose node stayed, once a second, and tells when it
// answers again: the watcher sees no new port there. A port error that
// repeats within a second is counted instead of logged; the next line
// logged says how many.
class ZSerialPort : public QSerialPort
{
    Q_OBJECT
public:
    explicit ZSerialPort(QObject* parent = nullptr);
    // Closes an open port while this object is still whole, so the closing
    // reaches the status listeners (QSerialPort's own destructor would close
    // it only after this part is gone).
    ~ZSerialPort() override;

    // A single attempt with an open mode, as QSerialPort has it.
    using QSerialPort::open;
    // Up to count attempts to open for reading and writing, 100 ms apart.
    bool open(int count);
    // Writes the bytes and returns the count written (0 for empty input).
    qint64 write(const QByteArray& bytes);
    // Changes the line rate; false for a rate below 1 or when the port
    // refuses it. Waits 100 ms after a change on an open port.
    bool setBaudRate(int rate, QSerialPort::Directions directions = QSerialPort::AllDirections);

    void clearStatistics();
    void updateStatistics();
    void scanExistPorts();
    // Logs the pending port error, if any, as having happened in where.
    void printError(const QString& where);
    // The current error's enumerator key, e.g. "ResourceError".
    QString errorName() const;
    // The device file of the port (a bare name lives in /dev).
    QString deviceFileName() const;
    // Whether this user may read and write the port's device file. A port
    // that refuses to open with a PermissionError although this holds is
    // held by another program (its lock file, or an exclusive open).
    bool mayReadAndWrite() const;

    // Ports that the system's enumeration does not list (pseudo terminals,
    // ports of unusual drivers) but that the user named by path. The scan
    // lists them after the enumerated ports as long as their device exists.
    void addUnlistedPort(const QString& name);
    QStringList unlistedPorts() const { return unlistedPorts_; }

    QStringList portNames() const { return portNames_; }
    quint64 receivedBytes() const { return receivedBytes_; }
    quint64 receivedPerSecond() const { return receivedPerSecond_; }
    quint64 sentBytes() const { return sentBytes_; }
    quint64 sentPerSecond() const { return sentPerSecond_; }

    // Time in ms to wait for a reply of bytes bytes at baudRate: twice the
    // wire time at ten bits a byte, rounded half up, plus extraMs.
    static int msWaitReturnInfo(int baudRate, int bytes, int extraMs);

    // The interval of the scan that runs while the port is closed: slow while
    // the device folders are watched, every 100 ms when they cannot be.
    int scanIntervalMs() const;
    // Whether a change in the device folders starts a scan.
    bool isWatchingDevices() const;

    // Whether a line given up while its node stays is probed until it
    // answers (givenUpPortAnswers). Off at construction.
    void setProbingGivenUpPort(bool on);
    bool isProbingGivenUpPort() const { return probing_; }
    // The port given up while its node stayed, until it answers, is opened,
    // goes away or another port is chosen; empty with none.
    QString givenUpPort() const { return givenUpPort_; }

    static constexpr int kScanIntervalMs = 100;
    static constexpr int kWatchedScanIntervalMs = 5000;
    static constexpr int kSettleScanMs = 50;
    static constexpr int kStatisticsIntervalMs = 1000;
    static constexpr int kOpenRetryMs = 100;
    static constexpr int kBaudSettleMs = 100;
    // Reads failing this many times within kReadFailureWindowMs with no
    // byte between mean the device is gone, whether or not its node is
    // still there.
    static constexpr int kReadFailuresToGiveUp = 10;
    static constexpr int kReadFailureWindowMs = 2000;
    // A line given up while its node stays is opened on the side this often
    // and counts as answering when no read fails for kProbeSettleMs.
    static constexpr int kProbeIntervalMs = 1000;
    static constexpr int kProbeSettleMs = 100;
    // A port error repeated within this time is held back and counted.
    static constexpr int kErrorLogIntervalMs = 1000;

signals:
    void dataArrived(QByteArray byteArray);
    void statusChanged(bool isOpen);
    void existedPortsChanged(QStringList portNames);
    void singlePortInserted();
    void statisticsUpdated();
    // The port given up while its node stayed answers again (only while
    // probing); it is not opened here.
    void givenUpPortAnswers();

private:
    void handleReadyRead();
    void handleAboutToClose();
    // The per-second rates drop to 0 when the port closes.
    void clearRates();
    void handleErrorClosing(QSerialPort::SerialPortError error);
    void handleErrorLogging(QSerialPort::SerialPortError error);
    // Logs how many errors were held back since the last error line, if any.
    void reportHeldBackErrors();
    // The ports enumerated (enumerating them again when asked), then the
    // ports named by path whose device exists; a changed list is reported.
    void updatePortList(bool enumerate);
    void scanWhileClosed();
    void handleDeviceFolderChanged(const QString& folder);
    void watchDeviceFolder(const QString& folder);
    // Whether this read failure makes kReadFailuresToGiveUp within the window.
    bool noteReadFailure();
    // The probe of the given-up port: starts it, or ends it with its verdict.
    void updateProbeTimer();
    void startProbe();
    void finishProbe();
    void forgetGivenUpPort();

    QStringList portNames_;
    // The ports the system listed at the last enumeration.
    QStringList enumeratedPorts_;
    QTimer* scanTimer_ = nullptr;
    QTimer* statisticsTimer_ = nullptr;
    QFileSystemWatcher* deviceWatcher_ = nullptr;
    QTimer* settleTimer_ = nullptr;
    // Whether the scan when a burst of folder changes has settled enumerates.
    bool enumerateWhenSettled_ = false;
    quint64 receivedBytes_ = 0;
    quint64 receivedAtLastTick_ = 0;
    quint64 receivedPerSecond_ = 0;
    quint64 sentBytes_ = 0;
    quint64 sentAtLastTick_ = 0;
    quint64 sentPerSecond_ = 0;
    QStringList unlistedPorts_;
    // When the reads failed since the last byte read (or the opening) did,
    // in ms of failureClock_, the last kReadFailureWindowMs only.
    QVector<qint64> readFailures_;
    QElapsedTimer failureClock_;
    bool probing_ = false;
    QString givenUpPort_;
    QTimer* probeTimer_ = nullptr;
    QSerialPort* probe_ = nullptr; // open while a probe runs
    bool probeFailed_ = false;
    // Set while the port closes itself on an error, until that error is logged.
    bool closingOnError_ = false;
    QSerialPort::SerialPortError lastLoggedError_ = QSerialPort::NoError;
    QElapsedTimer lastErrorLine_;
    int heldBackErrors_ = 0;
};
