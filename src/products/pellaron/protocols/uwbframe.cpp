/*
 * Helper functions that serve a UWB frame at successive stages: finding its length, checking its
 * blocks, obtaining model items, stamping the time and logging rejects. They keep no state, except
 * that localTimeOfDay caches the UTC offset in two atomics shared by all callers.
 */
#include "products/pellaron/protocols/uwbframe.h"

#include "ModelView/Model/modelmanager.h"
#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "common/zlog.h"
#include "common/zmessagehandler.h"
#include "device_link/protocol/protocolbase.h"

#include <QDateTime>
#include <QTime>

#include <atomic>
#include <limits>

namespace Pellaron {

bool updateVariableLength(ProtocolBase& protocol, const char* data, unsigned long available)
{
    // The length occupies bytes 2 and 3, so four bytes must have arrived before it can be read.
    if (available < 4)
        return false;
    // The unsigned casts stop bytes of 0x80 and above from being sign-extended: 2C 01 gives 44 +
    // 256 = 300.
    const int declared = int(quint8(data[2])) | (int(quint8(data[3])) << 8);
    if (declared >= protocol.minLength_)
        protocol.length_ = declared;
    return true;
}

bool blocksFit(int frameSize, int headSize, int blockSize, int count)
{
    if (frameSize < headSize + 1 || count < 0)
        return false;
    // Computed in 64 bits so the product cannot overflow. With a 21-byte head and 7-byte blocks, a
    // 43-byte frame holds three (42 <= 42) but not four (49).
    return qint64(headSize) + qint64(blockSize) * count <= qint64(frameSize) - 1;
}

BaseResourceItem* requestResource(ModelManager* model, ResourceType type, const QString& belong, const QString& name,
                                  bool isUsed, DataWidgetBaseFactory* factory)
{
    if (!model) {
        // Without a model nobody takes over the factory, so it is freed here; deleting null does
        // nothing.
        delete factory;
        return nullptr;
    }
    return model->getResourceItem(type, belong, name, isUsed, factory, false);
}

qint32 localTimeOfDay()
{
    // Asking for the local time zone costs a look at the zone file on every
    // call; the offset from UTC is therefore taken again once a second only.
    static std::atomic<qint64> offsetTakenAt{std::numeric_limits<qint64>::min()};
    static std::atomic<qint64> offsetMs{0};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 takenAt = offsetTakenAt.load(std::memory_order_relaxed);
    // The unset marker is tested first, because subtracting it from now would overflow. A clock
    // that was set back also forces a new offset.
    if (takenAt == std::numeric_limits<qint64>::min() || now < takenAt || now - takenAt >= 1000) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(now);
        // Returns before the cache is touched, so the next call tries again.
        if (!local.isValid() || !local.time().isValid())
            return 0;
        offsetMs.store(qint64(local.offsetFromUtc()) * 1000, std::memory_order_relaxed);
        offsetTakenAt.store(now, std::memory_order_relaxed);
        return local.time().msecsSinceStartOfDay();
    }
    constexpr qint64 kDayMs = 24 * 3600 * 1000;
    // 23:30 UTC with an offset of two hours gives 91800000 ms, which wraps to 5400000, or 01:30.
    qint64 ms = (now + offsetMs.load(std::memory_order_relaxed)) % kDayMs;
    // The remainder takes the sign of the sum, so a time before 1970 needs one day added.
    if (ms < 0)
        ms += kDayMs;
    return qint32(ms);
}

QString hexText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

// Both lines below come with every such frame: the hex dump is built only
// when Debug lines are shown at all.
void logInvalidRole(qint8 role, quint8 id, const QByteArray& frame)
{
    if (!ZMessageHandler::isDebugOutputEnabled())
        return;
    zDebug().noquote() << QStringLiteral("Invalid node role encountered,role:%1,id:%2,raw data:%3")
                              .arg(int(role))
                              .arg(int(id))
                              .arg(hexText(frame));
}

void logIncompleteFrame(const QString& protocolName, const QByteArray& frame)
{
    if (!ZMessageHandler::isDebugOutputEnabled())
        return;
    zDebug().noquote() << protocolName + QStringLiteral(" verify successed,but length not enough:") << hexText(frame);
}

} // namespace Pellaron
