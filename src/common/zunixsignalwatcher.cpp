#include "common/zunixsignalwatcher.h"

#include "common/zlog.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] is read by the notifier, [1] written by the handler. Made once and
// never closed: a handler may run at any moment, and a closed descriptor's
// number could meanwhile belong to another file.
int socketPair[2] = {-1, -1};

extern "C" void writeSignalNumber(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Non-blocking: when nobody reads any more and the buffer is full, the
    // signal is dropped.
    const ssize_t written = ::write(socketPair[1], &byte, 1);
    (void)written;
    errno = savedErrno;
}

bool setFlags(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

bool makeSocketPair()
{
    if (socketPair[0] >= 0)
        return true;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return false;
    if (!setFlags(fds[0]) || !setFlags(fds[1])) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    socketPair[0] = fds[0];
    socketPair[1] = fds[1];
    return true;
}

bool installHandler(int signalNumber)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls of the program go on.
    action.sa_flags = SA_RESTART;
    return ::sigaction(signalNumber, &action, nullptr) == 0;
}

} // namespace

ZUnixSignalWatcher::ZUnixSignalWatcher(QObject* parent)
    : QObject(parent)
{
    if (!makeSocketPair()) {
        zWarning().noquote() << "signals cannot be watched:" << QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    notifier_ = new QSocketNotifier(socketPair[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ZUnixSignalWatcher::readSignals);
    for (int signalNumber : watchedSignals()) {
        if (!installHandler(signalNumber))
            zWarning().noquote() << signalName(signalNumber) << "cannot be watched:"
                                 << QString::fromLocal8Bit(std::strerror(errno));
    }
}

ZUnixSignalWatcher::~ZUnixSignalWatcher() = default;

QList<int> ZUnixSignalWatcher::watchedSignals()
{
    return {SIGTERM, SIGINT, SIGHUP};
}

QString ZUnixSignalWatcher::signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QString::number(signalNumber);
    }
}

void ZUnixSignalWatcher::readSignals()
{
    unsigned char bytes[64];
    for (;;) {
        const ssize_t count = ::read(socketPair[0], bytes, sizeof bytes);
        if (count <= 0)
            return; // drained (EAGAIN), or interrupted: the notifier comes again
        for (ssize_t i = 0; i < count; ++i) {
            if (!firstSignal_)
                firstSignal_ = bytes[i];
            emit received(bytes[i]);
        }
    }
}
