#include "device_link/serial/zreplywindow.h"

#include "device_link/protocol/protocoldataprocessor.h"
#include "device_link/protocol/protocolframeextraction.h"
#include "device_link/serial/zserialport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <memory>

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace {

// Set while a thread catches up: its own waits then end as they are.
thread_local bool tCatchingUp = false;

// Whether bytes have come that the port has not handed on yet.
bool inputPending(ZSerialPort* port)
{
    if (port->bytesAvailable() > 0)
        return true;
#ifdef Q_OS_UNIX
    // poll, not FIONREAD: on a terminal it first moves what the line has
    // delivered into the reading side.
    pollfd fd{int(port->handle()), POLLIN, 0};
    return ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);
#else
    return false;
#endif
}

// One catching up: its waits end when the awaited signal comes, and all of
// them together within ZReplyWindow::kMaxCatchUpMs.
class CatchUp
{
public:
    explicit CatchUp(const ZTimerManager::SignalConnector& awaited)
        : awaited_(awaited)
        , came_(std::make_shared<std::atomic<bool>>(false))
    {
        clock_.start();
    }

    bool came() const { return came_->load(); }
    bool overdue() const { return clock_.elapsed() >= ZReplyWindow::kMaxCatchUpMs; }

    // Waits up to ms for the awaited signal alone; whether it came.
    bool waitForReply(int ms)
    {
        ZTimerManager::waitFor(ms, connector(Progress()));
        return came();
    }

    // Waits until done() holds, checked at once and whenever sender emits
    // signal (in the emitting thread), or the awaited signal comes; whether
    // that came.
    template <typename Sender, typename Signal>
    bool waitUntil(const Sender* sender, Signal signal, const std::function<bool()>& done)
    {
        if (came() || done())
            return came();
        const Progress progress = [sender, signal, done](const std::function<void()>& wake) {
            const QMetaObject::Connection connection = QObject::connect(sender, signal, [done, wake] {
                if (done())
                    wake();
            });
            // What happened before the connection was made.
            if (done())
                wake();
            return connection;
        };
        const qint64 left = ZReplyWindow::kMaxCatchUpMs - clock_.elapsed();
        if (left > 0)
            ZTimerManager::waitFor(int(left), connector(progress));
        return came();
    }

private:
    using Progress = std::function<QMetaObject::Connection(const std::function<void()>& wake)>;

    ZTimerManager::SignalConnector connector(const Progress& progress) const
    {
        const ZTimerManager::SignalConnector awaited = awaited_;
        const std::shared_ptr<std::atomic<bool>> came = came_;
        return [awaited, came, progress](const std::function<void()>& wake) {
            ZTimerManager::WaitConnection result = awaited([came, wake] {
                came->store(true);
                wake();
            });
            if (!result.connection || !progress)
                return result;
            const QMetaObject::Connection moved = progress(wake);
            const std::function<void()> release = result.release;
            result.release = [release, moved] {
                if (release)
                    release();
                QObject::disconnect(moved);
            };
            return result;
        };
    }

    const ZTimerManager::SignalConnector awaited_;
    const std::shared_ptr<std::atomic<bool>> came_;
    QElapsedTimer clock_;
};

} // namespace

void ZReplyWindow::install(ZSerialPort* port)
{
    const QPointer<ZSerialPort> livePort(port);
    ZTimerManager::setOverdueHook([livePort](int ms, const ZTimerManager::SignalConnector& awaited) {
        ZSerialPort* port = livePort.data();
        if (!port || QThread::currentThread() != port->thread() || !port->isOpen())
            return false;
        return catchUp(port, ms, awaited);
    });
}

bool ZReplyWindow::catchUp(ZSerialPort* port, int ms, const ZTimerManager::SignalConnector& awaited)
{
    if (tCatchingUp)
        return false;
    tCatchingUp = true;
    struct Done
    {
        ~Done() { tCatchingUp = false; }
    } done;
    CatchUp catchUp(awaited);
    const QPointer<ZSerialPort> livePort(port);

    // 1. The request has not left yet: its time has not begun.
    if (port->bytesToWrite() > 0) {
        if (catchUp.waitUntil(port, &QSerialPort::bytesWritten, [livePort] {
                return !livePort || livePort->bytesToWrite() == 0;
            }))
            return true;
        if (!livePort || catchUp.overdue() || livePort->bytesToWrite() > 0)
            return false;
        if (catchUp.waitForReply(ms))
            return true;
    }

    // 2. What came while this thread was kept from reading it.
    // A device of this thread answers in the first turn, the port reads the
    // answer in the next.
    for (int turn = 0; turn < kServingTurns && !catchUp.came(); ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!livePort || !livePort->isOpen() || (turn > 0 && !inputPending(livePort)))
            break;
    }
    if (catchUp.came())
        return true;

    // 3. Every byte read by now through the frame pipeline.
    ProtocolFrameExtraction* extraction = ProtocolFrameExtraction::me;
    if (extraction && extraction->isEnabled_.load()) {
        const qint64 bytes = extraction->appendedBytes();
        if (catchUp.waitUntil(extraction, &ProtocolFrameExtraction::passFinished, [extraction, bytes] {
                return extraction->examinedBytes() >= bytes || !extraction->isEnabled_.load();
            }))
            return true;
        if (ProtocolDataProcessor* processor = ProtocolDataProcessor::me) {
            const qint64 frames = processor->queuedFrames();
            if (catchUp.waitUntil(processor, &ProtocolDataProcessor::framesFinished,
                                  [processor, frames] { return processor->finishedFrames() >= frames; }))
                return true;
        }
        // What a decoder handed on to this thread.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return catchUp.came();
}
