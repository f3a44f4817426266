#include "device_link/serial/zserialport.h"

#include "common/zlog.h"
#include "common/ztimermanager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMetaEnum>
#include <QSerialPortInfo>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {
// The device file behind a port name: a path stays as it is, a bare name
// lives in /dev.
QString deviceFile(const QString& name)
{
    return name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
}

#ifdef Q_OS_UNIX
// Whether the effective user, who opens the port, may read and write file.
bool mayReadAndWriteFile(const QString& file)
{
    return faccessat(AT_FDCWD, QFile::encodeName(file).constData(), R_OK | W_OK, AT_EACCESS) == 0;
}
#endif

// The enumerator key of a port error, e.g. "ResourceError".
QString errorKey(QSerialPort::SerialPortError error)
{
    const QMetaObject& meta = QSerialPort::staticMetaObject;
    const QMetaEnum errors = meta.enumerator(meta.indexOfEnumerator("SerialPortError"));
    return QString::fromLatin1(errors.valueToKey(error));
}
} // namespace

ZSerialPort::ZSerialPort(QObject* parent)
    : QSerialPort(parent)
{
    {
        QDebug line = zDebug() << "supported baudrates:";
        line << QSerialPortInfo::standardBaudRates();
    }

    connect(this, &QSerialPort::readyRead, this, &ZSerialPort::handleReadyRead);
    connect(this, &QSerialPort::aboutToClose, this, &ZSerialPort::handleAboutToClose);
    connect(this, &QSerialPort::errorOccurred, this, &ZSerialPort::handleErrorClosing);

    deviceWatcher_ = new QFileSystemWatcher(this);
    connect(deviceWatcher_, &QFileSystemWatcher::directoryChanged, this, &ZSerialPort::handleDeviceFolderChanged);
    watchDeviceFolder(QStringLiteral("/dev"));
    settleTimer_ = new QTimer(this);
    settleTimer_->setSingleShot(true);
    settleTimer_->setInterval(kSettleScanMs);
    connect(settleTimer_, &QTimer::timeout, this, [this] {
        if (isOpen())
            return;
        updatePortList(enumerateWhenSettled_);
        checkGivenUpPort(true);
    });

    scanTimer_ = new QTimer(this);
    connect(scanTimer_, &QTimer::timeout, this, &ZSerialPort::scanExistPorts);
    scanTimer_->start(scanIntervalMs());
    // The ports that are there already are listed as soon as the event loop
    // runs, when the receivers of the port's signals are connected; the
    // periodic scan would find them only seconds later.
    QMetaObject::invokeMethod(this, &ZSerialPort::scanWhileClosed, Qt::QueuedConnection);

    failureClock_.start();
    probeTimer_ = new QTimer(this);
    probeTimer_->setSingleShot(true);
    connect(probeTimer_, &QTimer::timeout, this, [this] { checkGivenUpPort(); });
    handoverTimer_ = new QTimer(this);
    handoverTimer_->setSingleShot(true);
    handoverTimer_->setInterval(kProbeHandoverMs);
    connect(handoverTimer_, &QTimer::timeout, this, &ZSerialPort::handleHandoverOver);

    statisticsTimer_ = new QTimer(this);
    statisticsTimer_->setTimerType(Qt::PreciseTimer);
    statisticsTimer_->setInterval(kStatisticsIntervalMs);
    connect(statisticsTimer_, &QTimer::timeout, this, &ZSerialPort::updateStatistics);

    connect(this, &QSerialPort::errorOccurred, this, &ZSerialPort::handleErrorLogging);
    connect(this, &QSerialPort::dataTerminalReadyChanged, this, [](bool set) {
        zInfo().noquote() << "dataTerminalReadyChanged:" << (set ? "true" : "false");
    });
    connect(this, &QSerialPort::requestToSendChanged, this, [](bool set) {
        zInfo().noquote() << "requestToSendChanged:" << (set ? "true" : "false");
    });
}

ZSerialPort::~ZSerialPort()
{
    if (isOpen())
        close();
    closeProbe();
    reportHeldBackErrors();
}

bool ZSerialPort::open(int count, bool untilHeld)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // A port found held before refuses again as long as it stays held; the
    // log told it once.
    quietHeldRefusals_ = isHeldByAnotherProgram();
    bool opened = false;
    bool held = false;
    for (int i = 0; i < count; ++i) {
        if (QSerialPort::open(QIODevice::ReadWrite)) {
            zInfo().noquote() << elapsed.elapsed() << "ms elapsed after open serialport";
            opened = true;
            break;
        }
        held = error() == QSerialPort::PermissionError && mayReadAndWrite();
        if (held && untilHeld)
            break;
        ZTimerManager::delay(kOpenRetryMs);
    }
    if (!(held && quietHeldRefusals_))
        printError(QStringLiteral("open"));
    quietHeldRefusals_ = false;
    heldPort_ = held && !opened ? portName() : QString();
    if (opened) {
        // The refusals of a port that was held are told now that it opened.
        reportHeldBackErrors();
        readFailures_.clear();
        answeredPort_.clear();
        forgetGivenUpPort();
        // Open now, the port keeps the line up by itself.
        closeProbe();
        scanTimer_->stop();
        statisticsTimer_->start();
        emit statusChanged(true);
    }
    return opened;
}

qint64 ZSerialPort::write(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return 0;
    sentBytes_ += quint64(bytes.size());
    const qint64 written = QSerialPort::write(bytes);
    if (written < bytes.size())
        zCritical().noquote()
            << QStringLiteral("serialport write data missing,need %1 actually %2").arg(bytes.size()).arg(written);
    flush();
    printError(QStringLiteral("write"));
    return written;
}

bool ZSerialPort::setBaudRate(int rate, QSerialPort::Directions directions)
{
    if (rate < 1)
        return false;
    const qint32 oldRate = baudRate(QSerialPort::AllDirections);
    if (rate == oldRate)
        return true;
    const bool wasOpen = isOpen();
    if (bytesToWrite() > 0)
        zDebug().noquote() << bytesToWrite() << " bytes wait Write before change baudrate to " << rate;
    const bool result = QSerialPort::setBaudRate(rate, directions);
    if (error() != QSerialPort::NoError)
        zCritical().noquote().nospace() << "try change baudrate from " << oldRate << " to " << rate
                                        << ",error occured:" << errorName();
    if (wasOpen)
        ZTimerManager::delay(kBaudSettleMs);
    return result;
}

void ZSerialPort::clearStatistics()
{
    receivedBytes_ = receivedAtLastTick_ = receivedPerSecond_ = 0;
    sentBytes_ = sentAtLastTick_ = sentPerSecond_ = 0;
    emit statisticsUpdated();
}

void ZSerialPort::updateStatistics()
{
    receivedPerSecond_ = receivedBytes_ - receivedAtLastTick_;
    receivedAtLastTick_ = receivedBytes_;
    sentPerSecond_ = sentBytes_ - sentAtLastTick_;
    sentAtLastTick_ = sentBytes_;
    emit statisticsUpdated();
}

void ZSerialPort::scanExistPorts()
{
    updatePortList(true);
}

void ZSerialPort::updatePortList(bool enumerate)
{
    if (enumerate) {
        enumeratedPorts_.clear();
        const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
        for (const QSerialPortInfo& info : ports) {
            if (!info.portName().isEmpty())
                enumeratedPorts_ << info.portName();
        }
    }
    QStringList names = enumeratedPorts_;
    for (const QString& name : qAsConst(unlistedPorts_)) {
        if (!names.contains(name) && QFileInfo::exists(deviceFile(name)))
            names << name;
    }
    if (names == portNames_)
        return;
    emit existedPortsChanged(names);
    if (names.size() == 1 && portNames_.isEmpty())
        emit singlePortInserted();
    portNames_ = names;
}

void ZSerialPort::printError(const QString& where)
{
    if (error() == QSerialPort::NoError)
        return;
    zCritical().noquote() << QStringLiteral("in %1 ,error occured:%2").arg(where, errorName());
}

QString ZSerialPort::errorName() const
{
    return errorKey(error());
}

QString ZSerialPort::deviceFileName() const
{
    return deviceFile(portName());
}

bool ZSerialPort::isHeldByAnotherProgram() const
{
    return !heldPort_.isEmpty() && heldPort_ == portName();
}

bool ZSerialPort::mayReadAndWrite() const
{
#ifdef Q_OS_UNIX
    return mayReadAndWriteFile(deviceFileName());
#else
    // Elsewhere a port that another program holds is the usual cause of a
    // refused open.
    return true;
#endif
}

void ZSerialPort::addUnlistedPort(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || unlistedPorts_.contains(trimmed))
        return;
    unlistedPorts_ << trimmed;
    watchDeviceFolder(QFileInfo(deviceFile(trimmed)).absolutePath());
    if (!isOpen())
        scanExistPorts();
}

int ZSerialPort::scanIntervalMs() const
{
    return isWatchingDevices() ? kWatchedScanIntervalMs : kScanIntervalMs;
}

bool ZSerialPort::isWatchingDevices() const
{
    return deviceWatcher_->directories().contains(QStringLiteral("/dev"));
}

void ZSerialPort::watchDeviceFolder(const QString& folder)
{
    if (deviceWatcher_->directories().contains(folder) || !QFileInfo(folder).isDir())
        return;
    const bool wasWatching = isWatchingDevices();
    if (!deviceWatcher_->addPath(folder))
        zWarning().noquote() << "device folder" << folder << "cannot be watched; ports are scanned every"
                             << kScanIntervalMs << "ms";
    // Watching /dev has just begun (or failed): the scan follows suit.
    if (scanTimer_ && wasWatching != isWatchingDevices() && scanTimer_->isActive())
        scanTimer_->start(scanIntervalMs());
}

void ZSerialPort::scanWhileClosed()
{
    if (!isOpen())
        scanExistPorts();
}

void ZSerialPort::handleDeviceFolderChanged(const QString& folder)
{
    if (isOpen())
        return;
    // The ports the system enumerates live in /dev. Another watched folder
    // (that of a port named by path, such as /dev/pts, where every terminal
    // opened on the machine comes and goes) concerns the named ports alone,
    // which are checked without the costly enumeration.
    const bool enumerate = folder == QLatin1String("/dev");
    // A burst of changes (a device node, then its links) costs a scan at its
    // start and one when it has settled.
    if (settleTimer_->isActive()) {
        enumerateWhenSettled_ = enumerateWhenSettled_ || enumerate;
        return;
    }
    updatePortList(enumerate);
    enumerateWhenSettled_ = enumerate;
    settleTimer_->start();
}

int ZSerialPort::msWaitReturnInfo(int baudRate, int bytes, int extraMs)
{
    if (baudRate < 1) {
        zWarning() << "no reply time for the baud rate" << baudRate;
        return extraMs;
    }
    const qint64 bits = qint64(bytes) * 2000;
    return int(extraMs + double(bits) * 10.0 / baudRate + 0.5);
}

void ZSerialPort::handleReadyRead()
{
    // What has been read from the device, taken at its size (readAll() makes
    // a block of 16 KB for it and cuts it down again).
    const QByteArray chunk = read(bytesAvailable());
    if (chunk.isEmpty())
        return;
    readFailures_.clear();
    receivedBytes_ += quint64(chunk.size());
    emit dataArrived(chunk);
}

void ZSerialPort::handleAboutToClose()
{
    // The port may have closed because its device went away: the list is
    // brought up to date in a moment, once the closing is over.
    enumerateWhenSettled_ = true;
    settleTimer_->start();
    scanTimer_->start(scanIntervalMs());
    statisticsTimer_->stop();
    clearRates();
    readFailures_.clear();
    // An error that closes the port reports the held-back count itself.
    if (!closingOnError_)
        reportHeldBackErrors();
    emit statusChanged(false);
}

void ZSerialPort::clearRates()
{
    // Nothing moves over a closed port; the totals stay.
    receivedAtLastTick_ = receivedBytes_;
    sentAtLastTick_ = sentBytes_;
    receivedPerSecond_ = sentPerSecond_ = 0;
    emit statisticsUpdated();
}

bool ZSerialPort::noteReadFailure()
{
    const qint64 now = failureClock_.elapsed();
    readFailures_.append(now);
    int old = 0;
    while (old < readFailures_.size() && now - readFailures_.at(old) > kReadFailureWindowMs)
        ++old;
    readFailures_.remove(0, old);
    return readFailures_.size() >= kReadFailuresToGiveUp;
}

void ZSerialPort::handleErrorClosing(QSerialPort::SerialPortError error)
{
    // The device was unplugged or taken away: give the port up. A line that
    // hung up (a USB adapter that lost its device, a pseudo terminal whose
    // other side closed) fails every read at every turn of the event loop
    // instead, whether its node is gone or still there; reads that fail
    // again and again within a moment with nothing read between mean the
    // same. One that fails now and then on a quiet line does not.
    const bool readFailed = error == QSerialPort::ReadError && isOpen();
    const bool hungUp = readFailed && noteReadFailure();
    const bool taken = error == QSerialPort::PermissionError || error == QSerialPort::ResourceError;
    const bool nodeGone = readFailed && !QFileInfo::exists(deviceFile(portName()));
    if (!(taken || nodeGone || hungUp) || !isOpen())
        return;
    if (hungUp && !nodeGone)
        zWarning().noquote() << QStringLiteral("%1: %2 reads in a row failed with nothing read, the device is gone")
                                    .arg(portName())
                                    .arg(readFailures_.size());
    // Whatever the reason, the device may come back on this port; the port
    // list alone would not tell (a node that stays, or one among others).
    closeProbe();
    givenUpPort_ = portName();
    givenUpNodeWent_ = false;
    probeIntervalMs_ = kProbeIntervalMs;
    closingOnError_ = true;
    close();
    updateProbeTimer();
}

void ZSerialPort::setProbingGivenUpPort(bool on)
{
    if (on && !probing_)
        probeIntervalMs_ = kProbeIntervalMs;
    probing_ = on;
    updateProbeTimer();
}

void ZSerialPort::updateProbeTimer()
{
    const bool run = probing_ && !givenUpPort_.isEmpty() && !isOpen();
    if (!run) {
        probeTimer_->stop();
        // An answer waits for the port to open; nothing else keeps the line.
        if (!handoverTimer_->isActive())
            closeProbe();
        return;
    }
    if (!probeTimer_->isActive() && !probeRunning_)
        probeTimer_->start(probeIntervalMs_);
}

void ZSerialPort::scheduleProbe(bool backOff)
{
    if (backOff)
        probeIntervalMs_ = qMin(2 * probeIntervalMs_, int(kProbeMaxIntervalMs));
    probeTimer_->start(probeIntervalMs_);
}

void ZSerialPort::forgetGivenUpPort()
{
    givenUpPort_.clear();
    givenUpNodeWent_ = false;
    updateProbeTimer();
}

bool ZSerialPort::isGivenUpNodePresent() const
{
#ifdef Q_OS_UNIX
    // There, and set up for this user (a node that has just come back may
    // not be yet).
    return mayReadAndWriteFile(deviceFile(givenUpPort_));
#else
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (info.portName() == givenUpPort_ || info.systemLocation() == givenUpPort_)
            return true;
    }
    return false;
#endif
}

void ZSerialPort::checkGivenUpPort(bool watcherOnly)
{
    if (!probing_ || givenUpPort_.isEmpty() || isOpen() || probeRunning_)
        return;
    // Another port chosen meanwhile: nothing to watch.
    if (portName() != givenUpPort_) {
        forgetGivenUpPort();
        return;
    }
    if (!isGivenUpNodePresent()) {
        // Gone: nothing is opened until the node is back.
        if (!givenUpNodeWent_)
            closeProbe();
        givenUpNodeWent_ = true;
        if (!watcherOnly) {
            scheduleProbe(true);
        } else if (probeTimer_->remainingTime() > kProbeIntervalMs) {
            // The device folders changed: the node may be on its way.
            probeIntervalMs_ = kProbeIntervalMs;
            probeTimer_->start(probeIntervalMs_);
        }
        return;
    }
    if (givenUpNodeWent_) {
        // A node that went and came back is likely a device plugged in
        // again; whether it works yet (a node may come before its device is
        // set up) its line tells, asked at once. Later checks back off anew.
        givenUpNodeWent_ = false;
        probeIntervalMs_ = kProbeIntervalMs;
        startProbe();
        return;
    }
    // A node that stayed shows nothing of its device; the line is asked on
    // the timer's turn alone.
    if (!watcherOnly)
        startProbe();
}

void ZSerialPort::watchForDevice()
{
    if (isOpen() || portName().isEmpty())
        return;
    givenUpPort_ = portName();
    givenUpNodeWent_ = false;
    // The failed opening was a check of its own: the next one backs off.
    if (probing_ && !probeRunning_)
        scheduleProbe(true);
}

#ifdef Q_OS_UNIX

void ZSerialPort::startProbe()
{
    // Without taking the terminal as the program's own; the modem lines are
    // raised as by any opening (a first one) and, while the last side
    // opening stays open, never dropped.
    const int fd = ::open(QFile::encodeName(deviceFile(givenUpPort_)).constData(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        scheduleProbe(true);
        return;
    }
    // A node that opens but is no terminal (not yet one, or something else
    // put in its place) would refuse the port's own opening.
    termios line{};
    if (::tcgetattr(fd, &line) != 0) {
        ::close(fd);
        scheduleProbe(true);
        return;
    }
    closeProbe();
    probeFd_ = fd;
    probeRunning_ = true;
    QTimer::singleShot(kProbeSettleMs, this, &ZSerialPort::finishProbe);
}

bool ZSerialPort::probeAnswers()
{
    if (probeFd_ < 0)
        return false;
    // A line that hung up again meanwhile tells so without a byte read.
    pollfd line{probeFd_, POLLIN, 0};
    return ::poll(&line, 1, 0) >= 0 && !(line.revents & (POLLHUP | POLLERR | POLLNVAL));
}

void ZSerialPort::closeProbe()
{
    handoverTimer_->stop();
    if (probeFd_ >= 0)
        ::close(probeFd_);
    probeFd_ = -1;
}

#else

void ZSerialPort::startProbe()
{
    closeProbe();
    probe_ = new QSerialPort(givenUpPort_, this);
    probeFailed_ = false;
    connect(probe_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError
            || error == QSerialPort::PermissionError)
            probeFailed_ = true;
    });
    if (!probe_->open(QIODevice::ReadWrite)) {
        closeProbe();
        scheduleProbe(true);
        return;
    }
    probeRunning_ = true;
    QTimer::singleShot(kProbeSettleMs, this, &ZSerialPort::finishProbe);
}

bool ZSerialPort::probeAnswers()
{
    // Read at the last turn of the event loop: a hung-up line fails there.
    const bool answers = probe_ && !probeFailed_ && probe_->isOpen();
    closeProbe();
    return answers;
}

void ZSerialPort::closeProbe()
{
    handoverTimer_->stop();
    if (!probe_)
        return;
    probe_->close();
    probe_->deleteLater();
    probe_ = nullptr;
}

#endif

void ZSerialPort::finishProbe()
{
    if (!probeRunning_)
        return;
    probeRunning_ = false;
    const bool answers = probeAnswers();
    if (!probing_ || isOpen() || givenUpPort_.isEmpty()) {
        updateProbeTimer();
        return;
    }
    if (!answers) {
        scheduleProbe(true);
        return;
    }
    announceGivenUpPort();
}

void ZSerialPort::announceGivenUpPort()
{
    // The node of a port that another program holds opens all the same;
    // only the port's own opening tells whether it is still held.
    if (!isHeldByAnotherProgram())
        zInfo().noquote() << givenUpPort_ << "is back";
    answeredPort_ = givenUpPort_;
    givenUpPort_.clear();
    givenUpNodeWent_ = false;
    probeTimer_->stop();
    // A side opening keeps the line up until the port opens.
    handoverTimer_->start();
    emit givenUpPortAnswers();
}

void ZSerialPort::handleHandoverOver()
{
    const QString answered = answeredPort_;
    answeredPort_.clear();
    // Nobody opened the port on its answer (its opening failed, or waited
    // for another to end): the port is watched until its device is read.
    if (givenUpPort_.isEmpty() && !isOpen() && !answered.isEmpty() && portName() == answered) {
        givenUpPort_ = answered;
        givenUpNodeWent_ = false;
    }
    if (probing_ && !givenUpPort_.isEmpty() && !isOpen()) {
        // Watched on: the side opening stays until the next check's.
        if (!probeTimer_->isActive() && !probeRunning_)
            scheduleProbe(true);
        return;
    }
    closeProbe();
}

void ZSerialPort::handleErrorLogging(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError)
        return;
    // An error that closed the port is logged whatever came just before.
    const bool closing = closingOnError_;
    closingOnError_ = false;
    const bool repeated = error == lastLoggedError_
                          && ((lastErrorLine_.isValid() && lastErrorLine_.elapsed() < kErrorLogIntervalMs)
                              || (quietHeldRefusals_ && error == QSerialPort::PermissionError));
    if (repeated && !closing) {
        ++heldBackErrors_;
        return;
    }
    QString line = QStringLiteral("serialport error occurred: ") + errorKey(error);
    if (heldBackErrors_ > 0)
        line += QStringLiteral(" (held back since the last line: %1 %2)")
                    .arg(heldBackErrors_)
                    .arg(errorKey(lastLoggedError_));
    zCritical().noquote() << line;
    heldBackErrors_ = 0;
    lastLoggedError_ = error;
    lastErrorLine_.start();
}

void ZSerialPort::reportHeldBackErrors()
{
    if (heldBackErrors_ == 0)
        return;
    zCritical().noquote() << QStringLiteral("serialport errors held back since the last line: %1 %2")
                                 .arg(heldBackErrors_)
                                 .arg(errorKey(lastLoggedError_));
    heldBackErrors_ = 0;
}
