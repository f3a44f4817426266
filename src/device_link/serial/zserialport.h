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
// now and then is no reason. While asked to (auto-connect), the port watches
// for the device of a line given up, whatever the reason, and of a port
// whose opening failed, and tells when it is back: its node is opened on the
// side, at once when a node that went has come back (a device plugged in
// again), and the device counts as back when the node is a terminal whose
// line has not hung up a moment later. A node that is there but refuses to
// open, or is no terminal yet, is watched on, and so is a port that is back
// but not opened on it. The checks back off from once a second to once every
// few seconds while the device stays away, and one side opening is kept
// until the next has opened the line, so that the line never closes between
// checks and its modem lines stay as the first check set them: a board that
// resets on DTR is not reset by every check. A port error that repeats
// within a second is counted instead of logged, and so are the refusals of a
// port that another program holds; the next line logged says how many.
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
    // With untilHeld the attempts end at the first that finds the port held
    // by another program, which will not let it go within the attempts'
    // few seconds as a device setting up may.
    bool open(int count, bool untilHeld = false);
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
    // Whether the last opening of the port failed because another program
    // holds it. Its refusals while it stays held are counted, not logged.
    bool isHeldByAnotherProgram() const;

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

    // Whether a line given up is watched until its device is back
    // (givenUpPortAnswers). Off at construction.
    void setProbingGivenUpPort(bool on);
    bool isProbingGivenUpPort() const { return probing_; }
    // The port given up, until its device is back, it is opened or another
    // port is chosen; empty with none.
    QString givenUpPort() const { return givenUpPort_; }
    // Watches the chosen port for its device as a line given up: an opening
    // failed, and the device may answer later (a node that is there before
    // its device works, a port another program lets go).
    void watchForDevice();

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
    // The device of a line given up is looked for kProbeIntervalMs after the
    // line went, then at twice the last interval, up to kProbeMaxIntervalMs.
    // A node that stayed is opened on the side and counts as answering when
    // its line has not hung up kProbeSettleMs later; the side opening is
    // kept until the port opens, for at most kProbeHandoverMs.
    static constexpr int kProbeIntervalMs = 1000;
    static constexpr int kProbeMaxIntervalMs = 4000;
    static constexpr int kProbeSettleMs = 100;
    static constexpr int kProbeHandoverMs = 5000;
    // A port error repeated within this time is held back and counted.
    static constexpr int kErrorLogIntervalMs = 1000;

signals:
    void dataArrived(QByteArray byteArray);
    void statusChanged(bool isOpen);
    void existedPortsChanged(QStringList portNames);
    void singlePortInserted();
    void statisticsUpdated();
    // The device of the port given up is back (only while probing): its
    // node opened as a terminal whose line answers. The port is not opened
    // here; when it is not opened within kProbeHandoverMs, it is watched on.
    // For a port held by another program the answer says only that the
    // lock may be gone: it is not logged, and one attempt tells.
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
    // The watch over the given-up port: the next check, with or without
    // backing off, or none.
    void updateProbeTimer();
    void scheduleProbe(bool backOff);
    // Looks for the device of the given-up port; asked by the device
    // watcher, only for a node that went and has come back.
    void checkGivenUpPort(bool watcherOnly = false);
    // Whether the given-up port's device node is there for this user.
    bool isGivenUpNodePresent() const;
    void startProbe();
    void finishProbe();
    // The verdict on the side opening of a running probe.
    bool probeAnswers();
    void announceGivenUpPort();
    // The side opening kept after an answer was not taken over by the port.
    void handleHandoverOver();
    void forgetGivenUpPort();
    // Closes the side opening of the last probe, if any.
    void closeProbe();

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
    // The given-up port's node was missing at the last check.
    bool givenUpNodeWent_ = false;
    int probeIntervalMs_ = kProbeIntervalMs;
    QTimer* probeTimer_ = nullptr;
    QTimer* handoverTimer_ = nullptr;
    // The side opening of the last probe. Kept until the next probe has
    // opened the line anew, so that the line is never closed in between
    // (its last closing would drop the modem lines), and after an answer
    // until the port opens.
#ifdef Q_OS_UNIX
    int probeFd_ = -1;
#else
    QSerialPort* probe_ = nullptr;
    bool probeFailed_ = false;
#endif
    bool probeRunning_ = false; // from the side opening until the verdict
    // The port whose device answered last, until the port opens or the
    // handover is over.
    QString answeredPort_;
    // The port that the last failed opening found held by another program.
    QString heldPort_;
    // Set while an opening tries a port already found held.
    bool quietHeldRefusals_ = false;
    // Set while the port closes itself on an error, until that error is logged.
    bool closingOnError_ = false;
    QSerialPort::SerialPortError lastLoggedError_ = QSerialPort::NoError;
    QElapsedTimer lastErrorLine_;
    int heldBackErrors_ = 0;
};
