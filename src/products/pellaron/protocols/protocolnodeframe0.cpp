/*
 * Splits a data-transmission frame into its tagged blocks and watches that the expected nodes keep
 * sending. handleData walks the blocks, queues a record, notifies the window item and, while the
 * check is on, restarts the timer of each watched id it saw. A periodic tick in checkDT compares
 * those timers with the period. checkMutex_ keeps the timers consistent between decoding and the
 * check's controls.
 */
#include "products/pellaron/protocols/protocolnodeframe0.h"

#include "common/zlog.h"
#include "products/pellaron/protocols/decoderwindowitem.h"
#include "products/pellaron/protocols/framewindows.h"
#include "products/pellaron/protocols/pellaron.h"
#include "products/pellaron/protocols/uwbframe.h"

#include <QMutexLocker>
#include <QTimer>

#include <cstring>

namespace Pellaron {

ProtocolNodeFrame0::ProtocolNodeFrame0(QObject* parent)
    : ProtocolBase(kFullProtocolNames.value(kProtocolNodeFrame0), parent)
    , dataQueue_(name_)
{
    frame_.header = 0x55;
    frame_.mark = 0x02;
    isFixedLength_ = true;
    header_ = QByteArray("\x55\x02", 2);
    minLength_ = kHeadSize;
    length_ = qMax(length_, minLength_);
    specialItem_ = FrameWindows::createItem(name_, this);
}

ProtocolNodeFrame0::~ProtocolNodeFrame0()
{
    withdrawFromReading();
}

bool ProtocolNodeFrame0::updateLength(const char* data, unsigned long available)
{
    return updateVariableLength(*this, data, available);
}

void ProtocolNodeFrame0::generateStaticResource()
{
    if (specialItem_)
        specialItem_->generateResource();
}

void ProtocolNodeFrame0::handleData(const QByteArray& frame)
{
    const int size = frame.size();
    if (size < kHeadSize) {
        logIncompleteFrame(name_, frame);
        return;
    }
    const char* bytes = frame.constData();
    Frame_t head;
    std::memcpy(&head, bytes, kHeadSize);

    QList<Node_t> nodes;
    nodes.reserve(head.nodeCount);
    int at = kHeadSize;
    // Blocks vary in length, so each is found by walking past the one before. With data of 10 and
    // 5 bytes, at goes 11, 15, 25, 29, 34. Both the block head and its data are bounds-checked
    // before they are read.
    for (int i = 0; i < head.nodeCount; ++i) {
        Node_t node;
        if (at + int(sizeof(Node_t::Head)) > size) {
            logIncompleteFrame(name_, frame);
            return;
        }
        std::memcpy(&node.head, bytes + at, sizeof(Node_t::Head));
        at += int(sizeof(Node_t::Head));
        const int length = node.head.length.value();
        if (at + length > size) {
            logIncompleteFrame(name_, frame);
            return;
        }
        node.data = frame.mid(at, length);
        at += length;
        nodes.append(node);
    }
    // Taken over after the whole walk succeeded, so a dropped frame leaves the previous head in
    // place and queues nothing.
    frame_ = head;

    auto record = QSharedPointer<Data>::create();
    record->localTime = localTimeOfDay();
    record->rawData = frame;
    record->frame = frame_;
    record->nodes = nodes;
    dataQueue_.append(record);
    if (specialItem_)
        specialItem_->setUpdated();

    // Locked after queuing, so the mutex is held for the timer update and not for parsing.
    QMutexLocker locker(&checkMutex_);
    if (!isChecking_)
        return;
    for (const Node_t& node : qAsConst(nodes)) {
        if (node.head.id < checkNodeCount_ && node.head.id < nodeTimers_.size())
            nodeTimers_[node.head.id].restart();
    }
}

void ProtocolNodeFrame0::setIsChecking(bool on)
{
    QMutexLocker locker(&checkMutex_);
    if (!on) {
        if (checkTimer_)
            checkTimer_->stop();
        isChecking_ = false;
        return;
    }
    // Created at the first switch-on and kept afterwards; switching off merely stops it.
    if (!checkTimer_) {
        checkTimer_ = new QTimer(this);
        checkTimer_->setTimerType(Qt::PreciseTimer);
        connect(checkTimer_, &QTimer::timeout, this, [this] { checkDT(); });
    }
    checkTimer_->start(checkPeried_);
    // Without this restart, time that passed while the check was off would count as silence at the
    // first tick.
    for (QElapsedTimer& timer : nodeTimers_)
        timer.restart();
    isChecking_ = true;
}

void ProtocolNodeFrame0::setCheckNodeCount(int count)
{
    count = qMax(0, count);
    QMutexLocker locker(&checkMutex_);
    checkNodeCount_ = count;
    // An unchanged count keeps the running times, so setting the same value again does not hide a
    // silent node.
    if (count == nodeTimers_.size())
        return;
    nodeTimers_.resize(count);
    for (QElapsedTimer& timer : nodeTimers_)
        timer.restart();
}

void ProtocolNodeFrame0::setCheckPeried(int ms)
{
    // At least 1 ms, because a QTimer with interval 0 fires on every pass of the event loop.
    // Before the timer exists the value is just stored, and setIsChecking starts with it.
    checkPeried_ = qMax(1, ms);
    QMutexLocker locker(&checkMutex_);
    if (checkTimer_)
        checkTimer_->setInterval(checkPeried_);
}

void ProtocolNodeFrame0::checkDT()
{
    QString report;
    int offline = 0;
    {
        QMutexLocker locker(&checkMutex_);
        const int count = qMin(checkNodeCount_, nodeTimers_.size());
        for (int id = 0; id < count; ++id) {
            const qint64 elapsed = nodeTimers_.at(id).elapsed();
            // With a period of 1200 ms, a node last heard 100 ms after a tick shows 1100 at the
            // next tick and passes, then 2300 at the one after and is reported.
            if (elapsed > checkPeried_) {
                report += QStringLiteral("\nDT of node %1 is offline, time elapsed: %2 ms").arg(id).arg(elapsed);
                ++offline;
            }
        }
    }
    // Logged outside the locked scope, so slow log output cannot hold up handleData. When no node
    // is overdue, nothing is logged.
    if (!report.isEmpty())
        zCritical().noquote() << QStringLiteral("offline nodes: %1%2").arg(offline).arg(report);
}

bool ProtocolNodeFrame0::isChecking() const
{
    QMutexLocker locker(&checkMutex_);
    return isChecking_;
}

int ProtocolNodeFrame0::checkNodeCount() const
{
    QMutexLocker locker(&checkMutex_);
    return checkNodeCount_;
}

} // namespace Pellaron
