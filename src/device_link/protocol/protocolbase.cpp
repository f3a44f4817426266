/*
 * Keeps the shared list of protocols that take part in reading and runs the steps for a received
 * frame. Being used and being kept are two separate reasons to be listed, and switching one off
 * leaves a protocol listed while the other holds or the keep feature is on. Each change of the
 * list happens under registryMutex_ and stores the new size in usedForReadCount_ before unlocking.
 * A protocol has to be withdrawn before it is destroyed, as the list and the frame queue refer to
 * it by pointer.
 */
#include "device_link/protocol/protocolbase.h"

#include "device_link/protocol/protocoldataprocessor.h"

#include "ModelView/View/currentmodelmanager.h"
#include "common/hidedfeature.h"
#include "common/zalgo.h"
#include "common/zlog.h"
#include "common/zmessagehandler.h"

#include <QMutexLocker>
#include <QSettings>

#include <atomic>

const QString ProtocolBase::kDiagnosticsFeatureCode = QStringLiteral("b5d09c3e-1fa8-4b62-b0e7-5c1d93f6e80a");
const QString ProtocolBase::kKeepUsedProtocolsFeatureCode = QStringLiteral("e8f3a61d-0c97-4d25-9e4b-a7d2056c31fb");

QMutex ProtocolBase::registryMutex_;
QList<ProtocolBase*> ProtocolBase::allUsedProtocols_;
std::atomic<int> ProtocolBase::usedForReadCount_{0};
HidedFeature* ProtocolBase::keepUsedProtocolsFeature = nullptr;

namespace {
// Set by the keep feature; while true, protocols switched off stay registered.
std::atomic<bool> keepUsedProtocols{false};
} // namespace

ProtocolBase::ProtocolBase(const QString& name, QObject* parent)
    : QObject(parent)
    , name_(name)
{
    // Read at construction; a missing key gives an empty list and leaves diagnostics off.
    const QStringList codes = QSettings().value(QStringLiteral("HidedFeatures")).toStringList();
    isDiagnosticsEnabled_ = codes.contains(kDiagnosticsFeatureCode, Qt::CaseSensitive);
}

// By now the derived parts are gone, so a frame handled meanwhile would meet a half-destroyed
// object. Derived destructors therefore call withdrawFromReading first; withdrawing here is the
// last resort, reported only if the protocol was still listed or had frames queued.
ProtocolBase::~ProtocolBase()
{
    if (withdrawn_)
        return;
    if (withdraw())
        zCritical().noquote() << name_
                              << "was still in the frame pipeline when its destruction began: its class does not "
                                 "withdraw from reading first in its destructor";
}

void ProtocolBase::withdrawFromReading()
{
    withdraw();
}

// Returns whether the protocol was listed or had frames queued. The list comes first: dropping the
// frames before that would let new ones be queued in between.
bool ProtocolBase::withdraw()
{
    withdrawn_ = true;
    isUsingForRead_ = false;
    keptForReading_ = false;
    bool wasInUse = false;
    {
        QMutexLocker locker(&registryMutex_);
        wasInUse = allUsedProtocols_.removeAll(this) > 0;
        usedForReadCount_.store(allUsedProtocols_.size());
    }
    // No pass queues frames of it any more: those queued go now.
    if (ProtocolDataProcessor::me && ProtocolDataProcessor::me->dropFramesOf(this))
        wasInUse = true;
    return wasInUse;
}

// The callback only sets the flag, so turning the feature off does not by itself take protocols
// off the list.
void ProtocolBase::ensureKeepFeature()
{
    if (keepUsedProtocolsFeature)
        return;
    // The hidden-features registry owns the feature.
    keepUsedProtocolsFeature = new HidedFeature(kKeepUsedProtocolsFeatureCode,
                                                [](bool enabled) { keepUsedProtocols = enabled; });
}

void ProtocolBase::setIsUsingForRead(bool on)
{
    // A repeated call changes nothing; in particular it does not push out the others of an
    // exclusive group again.
    if (on == isUsingForRead_)
        return;
    if (on && header_.isEmpty()) {
        zWarning().noquote() << name_ << "has no header bytes and is not registered for reading";
        return;
    }
    isUsingForRead_ = on;
    if (on) {
        QMutexLocker locker(&registryMutex_);
        listLocked();
        return;
    }
    // Needed before the flag is read, as only the feature's callback ever sets it.
    ensureKeepFeature();
    if (keepUsedProtocols || keptForReading_)
        return;
    QMutexLocker locker(&registryMutex_);
    allUsedProtocols_.removeOne(this);
    usedForReadCount_.store(allUsedProtocols_.size());
}

void ProtocolBase::setKeptForReading(bool kept)
{
    if (kept == keptForReading_ || withdrawn_)
        return;
    if (kept && header_.isEmpty()) {
        zWarning().noquote() << name_ << "has no header bytes and is not kept for reading";
        return;
    }
    keptForReading_ = kept;
    // Still in use, so it stays listed for that reason alone.
    if (!kept && isUsingForRead_)
        return;
    ensureKeepFeature();
    if (!kept && keepUsedProtocols)
        return;
    QMutexLocker locker(&registryMutex_);
    if (kept) {
        listLocked();
        return;
    }
    allUsedProtocols_.removeOne(this);
    usedForReadCount_.store(allUsedProtocols_.size());
}

// The caller holds registryMutex_, which is not recursive: locking it here again would deadlock.
// Listing a protocol of an exclusive group switches off the listed others of that group, clearing
// their flags too, so that a later switch-on counts as a change and lists them again.
void ProtocolBase::listLocked()
{
    if (!exclusiveReadingGroup_.isEmpty()) {
        // Backwards, so that removeAt does not shift entries still to be visited.
        for (int i = allUsedProtocols_.size() - 1; i >= 0; --i) {
            ProtocolBase* other = allUsedProtocols_.at(i);
            if (other != this && other->exclusiveReadingGroup_ == exclusiveReadingGroup_) {
                other->isUsingForRead_ = false;
                other->keptForReading_ = false;
                allUsedProtocols_.removeAt(i);
            }
        }
    }
    // A protocol both used and kept comes here twice; a second copy would survive the removeOne of
    // the setters.
    if (!allUsedProtocols_.contains(this))
        allUsedProtocols_.append(this);
    usedForReadCount_.store(allUsedProtocols_.size());
}

// A copy, so the caller can walk it without the lock; it does not keep the protocols alive.
QList<ProtocolBase*> ProtocolBase::allUsedProtocols()
{
    QMutexLocker locker(&registryMutex_);
    return allUsedProtocols_;
}

void ProtocolBase::updateData(const QByteArray& frame)
{
    // With no current manager the one from an earlier frame stays.
    if (ModelManager* current = currentModelManager())
        modelManager_ = current;
    // Done at the first frame; the flag is set first so that a frame handled during the call does
    // not start it again.
    if (!isStaticResourceGenerated_) {
        isStaticResourceGenerated_ = true;
        generateStaticResource();
    }
    // The signal comes after the handling, so directly connected slots find the reply already
    // stored.
    handleData(frame);
    if (emitParseFinished_)
        emit dataParseFinished();
}

bool ProtocolBase::updateLength(const char* data, unsigned long available)
{
    Q_UNUSED(data)
    Q_UNUSED(available)
    return true;
}

// Relies on length_, which must be right for this frame by now and fit in 16 bits.
bool ProtocolBase::verify(const char* data)
{
    return ZAlgo::verifyCheckSum8(data, static_cast<unsigned short>(length_));
}

void ProtocolBase::generateStaticResource()
{
}

namespace {
template <typename Byte>
void fillCheckSum32(Byte (&frame)[32])
{
    // Covers bytes 0 to 30, so an old value in the last byte does not matter. Only the low eight
    // bits are kept: a sum of 0x1F0 is stored as 0xF0.
    const quint64 sum = ZAlgo::getCheckSum(frame, 31);
    if (ZMessageHandler::isDebugOutputEnabled())
        zDebug() << "std::accumulate:" << sum;
    frame[31] = static_cast<Byte>(sum & 0xFF);
}
} // namespace

void updateFrameCheckSum(char (&frame)[32])
{
    fillCheckSum32(frame);
}

void updateFrameCheckSum(quint8 (&frame)[32])
{
    fillCheckSum32(frame);
}
