/*
 * Plays the device end of a Linux pseudo-terminal, so that a test can talk to a program's serial
 * port without hardware. The constructor opens both ends; bytes from the program arrive at the
 * master, where readMaster() collects them in received_ and emits bytesReceived(), while write()
 * feeds the other direction. The remaining methods change what the program meets: the link to the
 * node, the lock file, refused openings, a hang-up. A masterFd_ of -1 marks a device that failed
 * to open or was unplugged, and write(), linkIn() and holdLockOf() then do nothing.
 */
#include "virtualserialdevice.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <QPair>
#include <QSerialPort>
#include <QSet>
#include <QSocketNotifier>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

VirtualSerialDevice::VirtualSerialDevice(QObject* parent)
    : QObject(parent)
{
    char name[256] = {};
    if (::openpty(&masterFd_, &slaveFd_, name, nullptr, nullptr) != 0) {
        qWarning("openpty failed: %s", strerror(errno));
        masterFd_ = slaveFd_ = -1;
        return;
    }
    slavePath_ = QString::fromLocal8Bit(name);

    // Raw mode stops the line discipline from echoing or translating bytes, so binary data passes
    // unchanged. The master is also non-blocking, because readMaster() reads until nothing is left
    // and would otherwise hang on its last read.
    termios tio {};
    ::tcgetattr(slaveFd_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slaveFd_, TCSANOW, &tio);
    ::tcgetattr(masterFd_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(masterFd_, TCSANOW, &tio);
    ::fcntl(masterFd_, F_SETFL, ::fcntl(masterFd_, F_GETFL) | O_NONBLOCK);

    notifier_ = new QSocketNotifier(masterFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &VirtualSerialDevice::readMaster);
}

VirtualSerialDevice::~VirtualSerialDevice()
{
    unplug();
}

QString VirtualSerialDevice::portName() const
{
    return QFileInfo(slavePath_).fileName();
}

bool VirtualSerialDevice::write(const QByteArray& bytes)
{
    if (masterFd_ < 0)
        return false;
    qint64 done = 0;
    // The three seconds cover the whole call, not each chunk. A false result can therefore come
    // after part of the bytes went out.
    QDeadlineTimer deadline(3000);
    while (done < bytes.size()) {
        const ssize_t n = ::write(masterFd_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (deadline.hasExpired())
                return false;
            // Serves events while the terminal is full, so a port living in this same thread gets
            // the chance to read and make room.
            QTest::qWait(1);
        } else {
            return false;
        }
    }
    return true;
}

void VirtualSerialDevice::setReading(bool on)
{
    if (notifier_)
        notifier_->setEnabled(on);
}

QByteArray VirtualSerialDevice::takeReceived()
{
    QByteArray out;
    out.swap(received_);
    return out;
}

bool VirtualSerialDevice::waitForReceived(int count, int timeoutMs)
{
    // Reads the master directly as well as serving events, so it takes bytes even after
    // setReading(false). The count includes bytes already waiting in received_, but not those
    // removed by takeReceived().
    return QTest::qWaitFor([&] { readMaster(); return received_.size() >= count; }, timeoutMs);
}

QString VirtualSerialDevice::linkIn(const QString& folder, const QString& name)
{
    // One link per plug: a second call returns the first path and ignores its arguments.
    if (masterFd_ < 0 || !linkPath_.isEmpty())
        return linkPath_;
    const QString path = QDir(folder).filePath(name);
    if (!QFile::link(slavePath_, path))
        return QString();
    linkPath_ = path;
    return linkPath_;
}

void VirtualSerialDevice::unplug()
{
    letGoOfLock();
    if (!linkPath_.isEmpty()) {
        QFile::remove(linkPath_);
        linkPath_.clear();
    }
    // The notifier goes before the descriptor it watches is closed, so it never watches a closed
    // or reused number. Resetting the members lets the destructor run this again after an explicit
    // call.
    if (notifier_) {
        notifier_->setEnabled(false);
        delete notifier_;
        notifier_ = nullptr;
    }
    if (masterFd_ >= 0)
        ::close(masterFd_);
    if (slaveFd_ >= 0)
        ::close(slaveFd_);
    masterFd_ = slaveFd_ = -1;
}

bool VirtualSerialDevice::hangUp()
{
    if (slaveFd_ < 0)
        return false;
    if (::ioctl(slaveFd_, TIOCVHANGUP) != 0) {
        qWarning("the terminal cannot be hung up: %s", strerror(errno));
        return false;
    }
    // The hang-up took this end's descriptor as well; a fresh one keeps the
    // terminal open from the device side, as before.
    ::close(slaveFd_);
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    slaveFd_ = ::open(slavePath_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (slaveFd_ < 0) {
        qWarning("the terminal cannot be opened again: %s", strerror(errno));
        return false;
    }
    return true;
}

bool VirtualSerialDevice::setRefusingOpens(bool on)
{
    int lock = on ? 1 : 0;
    if (masterFd_ < 0 || ::ioctl(masterFd_, TIOCSPTLCK, &lock) != 0) {
        qWarning("the terminal cannot be %s: %s", on ? "locked" : "unlocked", strerror(errno));
        return false;
    }
    return true;
}

bool VirtualSerialDevice::setNodeIsTerminal(bool on)
{
    if (linkPath_.isEmpty())
        return false;
    // Made beside the link, then moved over it in one step.
    const QString standIn = linkPath_ + QStringLiteral(".new");
    // A leftover from an earlier attempt would make QFile::link() fail, since it does not
    // overwrite.
    QFile::remove(standIn);
    bool made = false;
    if (on) {
        made = QFile::link(slavePath_, standIn);
    } else {
        QFile file(standIn);
        made = file.open(QIODevice::WriteOnly) && file.write("no terminal") > 0;
    }
    // rename() replaces the link itself and does not follow it, so the terminal behind it is
    // untouched.
    if (!made || ::rename(QFile::encodeName(standIn).constData(), QFile::encodeName(linkPath_).constData()) != 0) {
        qWarning("the node cannot be replaced: %s", strerror(errno));
        QFile::remove(standIn);
        return false;
    }
    return true;
}

int VirtualSerialDevice::programOpenings() const
{
    if (slavePath_.isEmpty())
        return 0;
    int count = 0;
    const QFileInfoList descriptors = QDir(QStringLiteral("/proc/self/fd"))
                                          .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& descriptor : descriptors) {
        if (descriptor.symLinkTarget() == slavePath_)
            ++count;
    }
    // With the device's own slave end and one program port open, two descriptors point at
    // slavePath_ and the result is 1.
    return slaveFd_ >= 0 ? count - 1 : count;
}

namespace {
// The lock files the process holds open (QLockFile keeps its file open
// while it holds the lock).
QSet<QString> lockFilesHeld()
{
    QSet<QString> held;
    const QFileInfoList descriptors = QDir(QStringLiteral("/proc/self/fd"))
                                          .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& descriptor : descriptors) {
        const QString target = descriptor.symLinkTarget();
        if (QFileInfo(target).fileName().startsWith(QLatin1String("LCK..")))
            held << target;
    }
    return held;
}
} // namespace

bool VirtualSerialDevice::holdLockOf(const QString& path)
{
    if (masterFd_ < 0 || lock_)
        return false;
    // Where the lock lives and how it is named is the serial port's own
    // business: a port opened on the path shows it.
    const QSet<QString> before = lockFilesHeld();
    QString lockFile;
    {
        QSerialPort port(path);
        if (!port.open(QIODevice::ReadWrite)) {
            qWarning("the terminal cannot be opened to find its lock: %s", qPrintable(port.errorString()));
            return false;
        }
        // Comparing before and after leaves out locks of other ports already open. Anything but
        // exactly one new file leaves lockFile empty and ends in failure.
        const QSet<QString> taken = lockFilesHeld() - before;
        if (taken.size() == 1)
            lockFile = *taken.cbegin();
    }
    if (lockFile.isEmpty()) {
        qWarning("no lock file of the terminal was found");
        return false;
    }
    // The probing port went out of scope above and gave up its lock, which has to happen before
    // the same file can be locked here.
    lock_ = std::make_unique<QLockFile>(lockFile);
    if (!lock_->tryLock()) {
        qWarning("the lock file %s cannot be taken", qPrintable(lockFile));
        lock_.reset();
        return false;
    }
    return true;
}

void VirtualSerialDevice::letGoOfLock()
{
    lock_.reset();
}

int VirtualSerialDevice::baudRate() const
{
    // Terminal settings belong to the terminal and not to a descriptor, so the device's slave end
    // shows what the program set on its own.
    termios tio {};
    if (slaveFd_ < 0 || ::tcgetattr(slaveFd_, &tio) != 0)
        return 0;
    static const QList<QPair<speed_t, int>> rates = {
        {B9600, 9600},       {B19200, 19200},     {B38400, 38400},     {B57600, 57600},
        {B115200, 115200},   {B230400, 230400},   {B460800, 460800},   {B921600, 921600},
        {B1000000, 1000000}, {B1500000, 1500000}, {B2000000, 2000000}, {B3000000, 3000000},
    };
    const speed_t speed = ::cfgetospeed(&tio);
    for (const auto& rate : rates) {
        if (rate.first == speed)
            return rate.second;
    }
    return 0;
}

void VirtualSerialDevice::readMaster()
{
    if (masterFd_ < 0)
        return;
    char buffer[4096];
    QByteArray chunk;
    for (;;) {
        const ssize_t n = ::read(masterFd_, buffer, sizeof buffer);
        if (n > 0)
            chunk.append(buffer, int(n));
        else
            break;
    }
    // The chunk is stored before the signal, so a slot already finds it in received(). However
    // many reads it took, one call emits at most one signal.
    if (!chunk.isEmpty()) {
        received_.append(chunk);
        emit bytesReceived(chunk);
    }
}
