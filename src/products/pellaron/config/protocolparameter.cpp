#include "products/pellaron/config/protocolparameter.h"

#include "ModelView/View/currentmodelmanager.h"
#include "common/dothem.h"
#include "common/zlog.h"
#include "common/zmessagehandler.h"
#include "common/ztimermanager.h"
#include "device_link/protocol/packedframe.h"
#include "device_link/protocol/protocolswitchhook.h"
#include "device_link/system/widgetsysteminfo.h"
#include "products/pellaron/config/nodewidgetcache.h"
#include "products/pellaron/config/producthandle.h"
#include "products/pellaron/config/widgetnode.h"
#include "products/pellaron/config/zconfigiteminterface.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QSettings>

#if defined(Q_OS_UNIX)
#include <time.h>
#elif defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace Pellaron {

namespace {

constexpr int kSwitchAttempts = 5;
constexpr int kSwitchWaitMs = 200;

ProtocolParameter::ItemVisibles defaultItemVisibles()
{
    ProtocolParameter::ItemVisibles visibles;
    for (int id = kItemSystemChannel; id <= kItemCoordinate; ++id)
        visibles.insert(id, false);
    for (int id : {kItemSystemChannel, kItemSystemId, kItemTxPower, kItemAppMode, kItemRole, kItemOnOff})
        visibles[id] = true;
    return visibles;
}

// Built in this order, which gives each mode and role its set.
QMap<LPSMode, QMap<Role, ProtocolParameter::ItemVisibles>> itemVisiblesWithModeRole(
    const ProtocolParameter::ItemVisibles& d)
{
    ProtocolParameter::ItemVisibles a = d;
    for (int id : {kItemId, kItemProtocolType, kItemBaudrate, kItemRefreshRate, kItemCoordinate})
        a[id] = true;

    QMap<LPSMode, QMap<Role, ProtocolParameter::ItemVisibles>> table;
    table[kLPMode0] = {{kRoleAnchor, a}, {kRoleTag, a}, {kRoleConsole, a}};
    table[kDTMode0] = {{kRoleMaster, d}, {kRoleSlave, d}};
    table[kDRMode0] = {{kRoleNode, a}};
    table[kLPMode0][kRoleTag][kItemMathModel] = true;
    table[kLPMode0][kRoleTag][kItemFilterFactor] = true;
    for (LPSMode mode : {kLPMode1, kLPMode2, kLPMode3, kLPMode4, kLPMode5, kLPMode6})
        table[mode] = table[kLPMode0];
    table[kDTMode0][kRoleMaster][kItemBaudrate] = true;
    table[kDTMode0][kRoleSlave][kItemBaudrate] = true;
    table[kDTMode1] = table[kDTMode0];
    table[kDTMode2] = table[kDTMode0];
    table[kDTMode0][kRoleSlave][kItemId] = true;
    table[kDRMode0][kRoleNode][kItemNodeCapacity] = true;
    table[kDRMode0][kRoleNode][kItemCoordinate] = false;
    return table;
}

// The fields a write's read-back compares, in this order.
struct ComparedField
{
    int itemId;
    int offset;
    int length;
    quint8 mask; // for one-byte fields
    const char* name;
};

const ComparedField kComparedFields[] = {
    {kItemSystemChannel, 8, 1, 0xFF, "systemNum"},
    {kItemSystemId, 12, 1, 0xFF, "systemID"},
    {kItemAppMode, 17, 1, 0xFF, "appMode"},
    {kItemRole, 3, 1, 0xFF, "role"},
    {kItemProtocolType, 19, 1, 0xFF, "protocol"},
    {kItemBaudrate, 5, 3, 0xFF, "baudRate"},
    {kItemRefreshRate, 10, 2, 0xFF, "refreshRate"},
    {kItemOnOff, 14, 1, 0x07, "onOffControl"},
    {kItemFilterFactor, 16, 1, 0xFF, "filterFactor"},
    {kItemMathModel, 4, 1, 0xFF, "model"},
};

// Every field an item writes: the compared ones, then the gain, the id and
// the capacity, which the read-back does not compare.
const ComparedField kOwnedFields[] = {
    {kItemSystemChannel, 8, 1, 0xFF, "systemNum"},  {kItemSystemId, 12, 1, 0xFF, "systemID"},
    {kItemTxPower, 20, 1, 0xFF, "txPower"},         {kItemAppMode, 17, 1, 0xFF, "appMode"},
    {kItemRole, 3, 1, 0xFF, "role"},                {kItemId, 9, 1, 0xFF, "id"},
    {kItemProtocolType, 19, 1, 0xFF, "protocol"},   {kItemBaudrate, 5, 3, 0xFF, "baudRate"},
    {kItemNodeCapacity, 24, 1, 0xFF, "nodeCapacity"}, {kItemRefreshRate, 10, 2, 0xFF, "refreshRate"},
    {kItemOnOff, 14, 1, 0x07, "onOffControl"},      {kItemFilterFactor, 16, 1, 0xFF, "filterFactor"},
    {kItemMathModel, 4, 1, 0xFF, "model"},
};

quint32 fieldValue(const ProtocolParameter::Frame_t& frame, const ComparedField& field)
{
    const auto* bytes = reinterpret_cast<const quint8*>(&frame);
    quint32 value = 0;
    for (int i = field.length - 1; i >= 0; --i)
        value = (value << 8) | (bytes[field.offset + i] & field.mask);
    return value;
}

// A field's value as the page shows it.
QString fieldText(int itemId, quint32 value)
{
    switch (itemId) {
    case kItemProtocolType: {
        const QString name = kProtocolNames.value(ProtocolType(value));
        return name.isEmpty() ? QString::number(value) : name;
    }
    case kItemRole:
        return value < quint32(kRoleStrings.size()) ? QObject::tr(qPrintable(kRoleStrings.at(int(value))))
                                                    : QString::number(value);
    case kItemTxPower:
        return QString::number(value * 0.5, 'f', 1);
    case kItemAppMode:
        return QStringLiteral("0x%1").arg(value, 2, 16, QLatin1Char('0'));
    default:
        return QString::number(value);
    }
}

QString errorText(const char* field)
{
    return ProtocolParameter::tr("%1 error").arg(QLatin1String(field));
}

} // namespace

const QString ProtocolParameter::kProtocolName = QStringLiteral("Zolta_Pellaron_Parameter");
const QString ProtocolParameter::kReadingGroup = QStringLiteral("parameter frame 54 00");
const ProtocolParameter::ItemVisibles ProtocolParameter::skDefaultItemVisibles_ = defaultItemVisibles();
const QMap<LPSMode, QMap<Role, ProtocolParameter::ItemVisibles>> ProtocolParameter::skItemVisiblesWithModeRole_ =
    itemVisiblesWithModeRole(ProtocolParameter::skDefaultItemVisibles_);
ProtocolParameter* ProtocolParameter::me = nullptr;

// ------------------------------------------------------------------ frame

QByteArray ProtocolParameter::Frame_t::toByteArray() const
{
    return packedFrameBytes(*this);
}

ProtocolParameter::Frame_t ProtocolParameter::Frame_t::fromByteArray(const QByteArray& bytes)
{
    return packedFrameFrom<Frame_t>(bytes);
}

void ProtocolParameter::Frame_t::updateCheckSum()
{
    updateFrameCheckSum(*reinterpret_cast<char(*)[128]>(this));
}

// ------------------------------------------------------------------ protocol

ProtocolParameter* ProtocolParameter::createInstance(QObject* parent)
{
    if (!me)
        me = new ProtocolParameter(parent);
    return me;
}

ProtocolParameter::ProtocolParameter(QObject* parent)
    : InsideReadWriteProtocol(kProtocolName, parent)
{
    isFixedLength_ = true;
    length_ = int(sizeof(Frame_t));
    minLength_ = int(sizeof(Frame_t));
    header_ = QByteArray("\x54\x00", 2);
    emitParseFinished_ = true;
    exclusiveReadingGroup_ = kReadingGroup;

    resultHandlers_.insert(kReadResult, [this](QString& error) { return checkRead(error); });
    resultHandlers_.insert(kWriteResult, [this](QString& error) { return checkWrite(error, true); });
    resultHandlers_.insert(kRestartResult, [this](QString& error) { return checkRestart(error); });
    resultHandlers_.insert(kWriteAllResult, [this](QString& error) { return checkWrite(error, false); });
}

ProtocolParameter::~ProtocolParameter()
{
    withdrawFromReading();
    if (me == this)
        me = nullptr;
}

void ProtocolParameter::handleData(const QByteArray& frame)
{
    const Frame_t received = Frame_t::fromByteArray(frame);
    const bool valid = received.role < 7;
    if (!valid)
        zCritical() << "error role received:" << int(received.role);
    const bool direct = nodeConnectedDirectly_;
    const qint64 at = now();
    bool fromCable = false;
    ReplyFor replyFor = ReplyFor::kNone;
    std::optional<Asked> answered;
    bool doubt = false;
    bool stored = false;
    Frame_t newest;
    {
        QMutexLocker locker(&frameMutex_);
        fromCable = direct || !cableKnown_ || (received.role == cableFrame_.role && received.id == cableFrame_.id);
        // Handed to the request it answers, each reply as it is stored (one
        // without a valid role answers no switch).
        CableRequest* waiting = nullptr;
        NodeClock::Place place = NodeClock::Place::kElsewhere;
        if (fromCable) {
            for (CableRequest* request : qAsConst(cableRequests_)) {
                if (request->awaiting_) {
                    waiting = request;
                    break;
                }
            }
            const Asked* asked = waiting ? &waiting->asked_ : nullptr;
            if (valid) {
                replyFor = ProtocolParameter::replyFor(received, awaitedSwitch_, asked, clock_, at, &place);
            } else if (waiting) {
                // Placed by its time as a reply to the request.
                place = clock_.place(received.systemTime.value(), at, asked->asking());
                replyFor = place == NodeClock::Place::kInRun || place == NodeClock::Place::kNewRun
                    ? ReplyFor::kRequest
                    : ReplyFor::kUnplaced;
            }
            if (replyFor == ReplyFor::kSwitch || replyFor == ReplyFor::kBoth || replyFor == ReplyFor::kStale)
                answered = std::exchange(awaitedSwitch_, std::nullopt);
            if (replyFor == ReplyFor::kRequest || replyFor == ReplyFor::kBoth) {
                waiting->awaiting_ = false;
                ++waiting->replies_;
                waiting->reply_ = received;
            }
            // Not handed on: the request waits on for its own reply. Behind
            // the newest, it may be the first reply of a run the node began
            // by itself, which the next reply asked for shows.
            if (replyFor == ReplyFor::kUnplaced && waiting && waiting->asked_.isAnsweredBy(received)) {
                ++waiting->unplaced_;
                clock_.noteElsewhere(received.systemTime.value(), at, waiting->asked_.asking());
            }
        }
        newest = lastTaken_;
        // What the program believes of the node on the cable moves with a
        // reply placed for sure alone.
        if (replyFor == ReplyFor::kRequest || replyFor == ReplyFor::kSwitch || replyFor == ReplyFor::kBoth) {
            qint64 since = 0;
            if (replyFor != ReplyFor::kSwitch)
                since = waiting->asked_.sentAt;
            if (answered)
                since = qMax(since, answered->sentAt);
            clock_.take(place, received.systemTime.value(), since, at);
            lastTaken_ = received;
            cableFrame_ = received;
            cableKnown_ = cableKnown_ || direct;
            portClosedSinceCableReply_ = false;
        }
        const bool placed =
            replyFor == ReplyFor::kRequest || replyFor == ReplyFor::kSwitch || replyFor == ReplyFor::kBoth;
        // A reply for no request, or one not placed, is in doubt where it
        // shows the node otherwise than the newest reply placed.
        doubt = fromCable && cableKnown_
            && (replyFor == ReplyFor::kUnplaced
                || (replyFor == ReplyFor::kNone
                    && (received.role != lastTaken_.role || received.id != lastTaken_.id
                        || received.appMode != lastTaken_.appMode)));
        // The last reply decoded, which the checks of the network
        // operations read; a reply of the node on the cable not placed is
        // not kept (a reply of a remote node is never placed).
        stored = placed || !fromCable || replyFor == ReplyFor::kNone;
        if (stored) {
            receivedFrame_ = received;
            receivedFrameValid_ = valid;
            if (!valid)
                invalidRole_ = received.role;
        }
    }
    // On its way until the end of this decoding (the protocol switch below
    // included).
    noteReplyStored();
    if (stored)
        emit replyStored(frame.left(int(sizeof(Frame_t))));
    // The answer came: no longer kept for reading for it (in the GUI
    // thread, unless another switch is awaited by then).
    if (answered)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!awaitedSwitch())
                    setKeptForReading(false);
            },
            Qt::QueuedConnection);
    if (replyFor == ReplyFor::kStale) {
        passOverSwitchAnswer(*answered, received, newest);
        return;
    }
    if (fromCable && (replyFor == ReplyFor::kUnplaced || replyFor == ReplyFor::kNone)) {
        if (replyFor == ReplyFor::kUnplaced || doubt)
            zWarning().noquote() << notPlacedText(received, replyFor == ReplyFor::kUnplaced);
        if (doubt)
            emit beliefInDoubt();
        // A request of the page waiting for the node on the cable learns
        // that a reply came that it could not take.
        if (direct && replyFor == ReplyFor::kUnplaced)
            emit dataFrameReceived();
        return;
    }
    // Whenever it comes (also an answer to a switch that came after its
    // wait gave up): a node on the cable back in its local mode has nothing
    // left to undo.
    if (fromCable && valid)
        runningModeSwitches_.replied(received.role, received.id, received.localMode(), received.runningMode());
    if (fromCable && valid) {
        const QByteArray stored = frame.left(int(sizeof(Frame_t)));
        emit cableReplyStored(stored);
        if (answered)
            emit switchAnswerStored(stored, answered->runningMode);
    }

    if (direct) {
        QSettings().setValue(WidgetSystemInfo::kRecognizedBaudrateKey, received.baudRate.value());
        emit dataFrameReceived();

        const ProtocolType type = ProtocolType(received.protocol);
        if (!kFullProtocolNames.contains(type)) {
            zCritical() << "error protocol value received:" << int(received.protocol);
            return;
        }
        QElapsedTimer elapsed;
        elapsed.start();
        switchCurrentProtocol(kFullProtocolNames.value(type), ProductHandle::me);
        if (const qint64 ms = elapsed.elapsed())
            zInfo().noquote().nospace() << ms << " ms elapsed after change protocol";
        modelManager_ = currentModelManager();
    }

    if (ZMessageHandler::isDebugOutputEnabled())
        zDebug() << "parameter received:"
                 << "localMode:" << int(received.localMode()) << "  runningMode:" << int(received.runningMode());
}

QString ProtocolParameter::notPlacedText(const Frame_t& reply, bool unplaced)
{
    const QString node = roleIdText(Role(reply.role), reply.id);
    const QString mode = kModeNames.value(reply.runningMode(), QString::number(reply.runningMode()));
    return unplaced ? tr("%1 replied running %2 at %3 ms of its clock, which cannot be placed after the replies "
                         "taken: nothing is taken from it, the node is read")
                          .arg(node, mode)
                          .arg(reply.systemTime.value())
                    : tr("%1 replied running %2 for no request: nothing is taken from it, the node is read")
                          .arg(node, mode);
}

QByteArray ProtocolParameter::command(quint8 command, quint8 appMode, quint8 group)
{
    Frame_t frame;
    frame.command = command;
    frame.appMode = appMode;
    frame.coordinateGroup = group;
    frame.updateCheckSum();
    return frame.toByteArray();
}

QByteArray ProtocolParameter::updateReadCommand()
{
    return updateReadCoordinateCommand(0);
}

QByteArray ProtocolParameter::updateReadCoordinateCommand(int group) const
{
    return command(kCommandRead, 0, quint8(group));
}

QByteArray ProtocolParameter::updateWriteCommand()
{
    const QString refusal = writeRefusal();
    if (!refusal.isEmpty()) {
        zCritical().noquote() << refusal;
        return QByteArray();
    }
    keptValueNotes_.clear();
    outgoingFrame_.command &= quint8(~kCommandRead);
    for (ZConfigItemInterface* item : qAsConst(configItems_)) {
        if (item)
            item->updateData();
    }
    outgoingFrame_.updateCheckSum();
    return outgoingFrame_.toByteArray();
}

QByteArray ProtocolParameter::updateWriteAllCommand()
{
    if (updateWriteCommand().isEmpty())
        return QByteArray();
    // Every node written runs the local mode it is given: neither the mode
    // the node on the cable runs or keeps, nor that of a node read over the
    // air.
    const quint8 local = outgoingFrame_.localMode();
    outgoingFrame_.appMode = quint8((local << 4) | local);
    outgoingFrame_.updateCheckSum();
    return outgoingFrame_.toByteArray();
}

QByteArray ProtocolParameter::commandRestart() const
{
    return command(kCommandRestart);
}

QByteArray ProtocolParameter::commandSwitchMode(quint8 requestedRunningMode) const
{
    const quint8 localMode = cableFrame().localMode();
    const quint8 runningMode = requestedRunningMode & 0x0F;
    zInfo() << "parameter send:"
            << "localMode:" << int(localMode) << "  runningMode:" << int(runningMode);
    return command(kCommandSwitchMode, quint8((localMode << 4) | runningMode));
}

QByteArray ProtocolParameter::commandCoordinateMeasure() const
{
    return command(kCommandCoordinateMeasure);
}

bool ProtocolParameter::switchPureAppMode(LPSMode mode, const std::function<bool()>& goOn)
{
    // A reply of the node on the cable may switch the current protocol,
    // which takes every protocol out of reading: each request waits until
    // the reply before is settled and registers again. The end gives back
    // the registration found (a request waiting around this one keeps its
    // own).
    const bool wasReading = isUsingForRead();
    DoThem guard([] {}, [this, wasReading] { setIsUsingForRead(wasReading); });
    const quint8 wanted = quint8(mode) & 0x0F;
    const QByteArray frame = command(kCommandSwitchMode, wanted);
    const Frame_t cable = cableFrame();
    Asked asked;
    asked.runningMode = wanted;
    const auto sendAndWait = [this](const QByteArray& bytes, CableRequest& request, int ms) {
        waitUntilSettled();
        setIsUsingForRead(true);
        const bool sent = sendData(bytes);
        // The program closes: the frame went out (or not), its answer is
        // not waited for.
        if (!ZTimerManager::isClosing())
            ZTimerManager::waitForSignalIf(ms, this, &ProtocolBase::dataParseFinished,
                                           [&request] { return request.hasReplies(); });
        return sent;
    };
    for (int attempt = 0; attempt < kSwitchAttempts && (!goOn || goOn()); ++attempt) {
        // Each attempt a request of its own: a reply that cannot be placed
        // for one is not confirmed by the next one's.
        CableRequest request(asked);
        // Kept until the node is seen in its local mode again, whatever
        // becomes of the answer.
        if (sendAndWait(frame, request, kSwitchWaitMs))
            runningModeSwitches_.sent(cable.role, cable.id, cable.localMode(), wanted);
        request.endWait();
        // The program closes: the switch goes out once (a close's switch
        // back), its answer is not waited for.
        if (ZTimerManager::isClosing())
            return false;
        if (!request.hasReplies())
            continue;
        if (ZMessageHandler::isDebugOutputEnabled())
            zDebug() << "writeParameter" << attempt;
        if (const std::optional<Frame_t> answer = request.reply()) {
            if (answer->runningMode() == wanted)
                return true;
            continue;
        }
        // A reply that cannot be placed decides nothing, nor does the
        // switch go out again on it: the node is read, and what the read
        // shows tells whether it took the switch.
        const std::optional<Frame_t> read = askPlaced(Asked(), [&](CableRequest& reading) {
            return sendAndWait(updateReadCommand(), reading, kSwitchWaitMs);
        });
        return read && read->runningMode() == wanted;
    }
    return false;
}

std::optional<ProtocolParameter::Frame_t> ProtocolParameter::askPlaced(
    const Asked& asked, const std::function<bool(CableRequest&)>& sendAndWait)
{
    // The node's next reply shows whether its clock began a run the program
    // did not see.
    for (int attempt = 0; attempt < 2; ++attempt) {
        CableRequest request(asked);
        const bool sent = sendAndWait(request);
        request.endWait();
        if (const std::optional<Frame_t> reply = request.reply())
            return reply;
        if (!sent || request.unplacedReplies() == 0)
            break;
    }
    return std::nullopt;
}

bool ProtocolParameter::awaitSwitchAnswer(CableRequest& request)
{
    {
        QMutexLocker locker(&frameMutex_);
        request.awaiting_ = false;
        if (request.replies_ > 0)
            return false;
        awaitedSwitch_ = request.asked_;
    }
    // Whatever request ends meanwhile, the answer is decoded when it comes.
    setKeptForReading(true);
    return true;
}

void ProtocolParameter::stopAwaitingSwitchAnswer()
{
    {
        QMutexLocker locker(&frameMutex_);
        awaitedSwitch_.reset();
    }
    setKeptForReading(false);
}

std::optional<ProtocolParameter::Asked> ProtocolParameter::awaitedSwitch() const
{
    QMutexLocker locker(&frameMutex_);
    return awaitedSwitch_;
}

bool ProtocolParameter::isWithinSince(const NodeClock& clock, quint32 made, qint64 now)
{
    return clock.newest && NodeClock::isWithin(made, *clock.newest, NodeClock::window(now - clock.newestSince));
}

void ProtocolParameter::handleConnectionStatusChanged(bool isOpen)
{
    if (isOpen)
        return;
    // Nothing more comes from the device that was there.
    stopAwaitingSwitchAnswer();
    portClosedSinceShown_ = true;
    QMutexLocker locker(&frameMutex_);
    portClosedSinceCableReply_ = true;
    clock_.beginRun();
}

void ProtocolParameter::restartSent()
{
    {
        QMutexLocker locker(&frameMutex_);
        clock_.restartSent(now());
    }
    emit beliefInDoubt();
}

bool ProtocolParameter::isClockUnsettled() const
{
    QMutexLocker locker(&frameMutex_);
    return clock_.isUnsettled();
}

qint64 ProtocolParameter::computerClock()
{
#if defined(Q_OS_LINUX)
    // CLOCK_MONOTONIC, which QElapsedTimer reads, stands still while the
    // computer sleeps.
    timespec time{};
    clock_gettime(CLOCK_BOOTTIME, &time);
    return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
#elif defined(Q_OS_DARWIN)
    // Counts the time asleep there.
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
#elif defined(Q_OS_WIN)
    // Counts the time asleep.
    return qint64(GetTickCount64());
#else
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
#endif
}

namespace {

QMutex timeSourceMutex;
ProtocolParameter::TimeSource timeSource; // guarded by timeSourceMutex

} // namespace

void ProtocolParameter::setTimeSource(TimeSource source)
{
    QMutexLocker locker(&timeSourceMutex);
    timeSource = std::move(source);
}

qint64 ProtocolParameter::now()
{
    {
        QMutexLocker locker(&timeSourceMutex);
        if (timeSource)
            return timeSource();
    }
    return computerClock();
}

qint64 ProtocolParameter::NodeClock::drift(qint64 elapsed)
{
    // A second for the link, the clocks' ticks and the node's handling
    // (it may stamp its reply as the request comes or as the reply goes),
    // and 5 % for a node clock that runs slow or fast.
    const qint64 ms = qMax<qint64>(elapsed, 0);
    return qMin<qint64>(1000 + ms / 20, 0x7FFFFFFF);
}

qint64 ProtocolParameter::NodeClock::window(qint64 elapsed)
{
    const qint64 ms = qMax<qint64>(elapsed, 0);
    return qMin<qint64>(ms + drift(ms), 0x7FFFFFFF);
}

ProtocolParameter::NodeClock::Place ProtocolParameter::NodeClock::place(quint32 made, qint64 now,
                                                                        std::optional<Asking> asking) const
{
    const std::optional<qint64> askedAt = asking ? std::optional<qint64>(asking->at) : std::nullopt;
    // A reply to a request was made after the request went out.
    const auto madeAfterAsked = [&](quint32 since, qint64 at) {
        return !askedAt || isMadeAfter(made, since, at, *askedAt);
    };
    const bool inWindow = newest && isWithin(made, *newest, window(now - newestSince)) && madeAfterAsked(*newest, newestAt);
    if (restartSentAt) {
        // A restart the program sent: a reply to a request made since
        // shows whether the clock began again (its count no more than the
        // time since the restart) or ran on; nothing else is placed
        // meanwhile.
        if (askedAt && *askedAt >= *restartSentAt) {
            if (qint64(made) <= window(now - *restartSentAt))
                return Place::kNewRun;
            if (!newest || inWindow)
                return Place::kInRun;
        }
    } else if (!newest || inWindow) {
        // Nothing known of the clock yet: nothing to be made before.
        return Place::kInRun;
    }
    // Asked again after a reply that could not be placed, the node shows
    // that reply's run going on: a run the program did not see.
    if (candidate && asking && asking->request != candidateRequest && asking->at >= candidateSince
        && isWithin(made, *candidate, window(now - candidateSince))
        && madeAfterAsked(*candidate, candidateAt))
        return Place::kNewRun;
    if (restartSentAt)
        return Place::kElsewhere;
    // Behind the newest and too large for a restart since it: made before.
    const bool behind = static_cast<qint32>(*newest - made) > 0;
    if (behind && qint64(made) > window(now - newestSince))
        return Place::kBefore;
    return Place::kElsewhere;
}

bool ProtocolParameter::NodeClock::isMadeAfter(quint32 made, quint32 since, qint64 sinceAt, qint64 askedAt)
{
    // By then the count had run on from `since` by the computer's time
    // gone, less as much as it can run on more (see window()).
    const qint64 gone = askedAt - sinceAt;
    return qint64(quint32(made - since)) >= gone - drift(gone);
}

bool ProtocolParameter::NodeClock::isMadeAfter(quint32 made, qint64 askedAt) const
{
    return !newest || isMadeAfter(made, *newest, newestAt, askedAt);
}

void ProtocolParameter::NodeClock::take(Place place, quint32 made, qint64 since, qint64 now)
{
    newestAt = now;
    if (place == Place::kNewRun) {
        ++run;
        newestSince = since;
    } else {
        newestSince = qMax(newestSince, since);
    }
    newest = made;
    restartSentAt.reset();
    candidate.reset();
}

void ProtocolParameter::NodeClock::noteElsewhere(quint32 made, qint64 now, const Asking& asking)
{
    candidate = made;
    candidateSince = asking.at;
    candidateAt = now;
    candidateRequest = asking.request;
}

void ProtocolParameter::NodeClock::beginRun()
{
    ++run;
    newest.reset();
    newestSince = 0;
    newestAt = 0;
    restartSentAt.reset();
    candidate.reset();
}

void ProtocolParameter::NodeClock::restartSent(qint64 at)
{
    restartSentAt = at;
    candidate.reset();
}

ProtocolParameter::Asked ProtocolParameter::Asked::switchTo(quint8 mode, quint8 earlier)
{
    Asked asked;
    asked.runningMode = mode;
    asked.earlier = earlier;
    return asked;
}

bool ProtocolParameter::Asked::isAnsweredBy(const Frame_t& reply) const
{
    return earlier == RunningModeSwitches::kNoMode || reply.runningMode() == runningMode
        || reply.runningMode() != earlier;
}

bool ProtocolParameter::Asked::isShownBy(const Frame_t& reply) const
{
    return (runningMode < 0 || reply.runningMode() == runningMode)
        && (group < 0 || reply.coordinateGroup == group)
        && (!written || compareReadBack(reply, *written).isEmpty());
}

ProtocolParameter::ReplyFor ProtocolParameter::replyFor(const Frame_t& reply, const std::optional<Asked>& awaited,
                                                        const Asked* waiting, const NodeClock& clock, qint64 now,
                                                        NodeClock::Place* placed)
{
    if (placed)
        *placed = NodeClock::Place::kElsewhere;
    // With a request waiting, only a reply showing the mode the switch
    // asked for is its answer: the node shows it only once it took the
    // switch, and answers in order.
    const bool forSwitch =
        awaited && awaited->isAnsweredBy(reply) && (!waiting || reply.runningMode() == awaited->runningMode);
    const bool forRequest = waiting && waiting->isAnsweredBy(reply);
    if (!forSwitch && !forRequest)
        return ReplyFor::kNone;
    const quint32 made = reply.systemTime.value();
    // The switch's answer was made after the switch went out, in the run
    // it went out in (a node that restarted since forgot it); the request's
    // reply after the request went out.
    const NodeClock::Place forTheSwitch = forSwitch ? clock.place(made, now) : NodeClock::Place::kElsewhere;
    const NodeClock::Place forTheRequest =
        forRequest ? clock.place(made, now, waiting->asking()) : NodeClock::Place::kElsewhere;
    const NodeClock& sent = forSwitch ? awaited->madeAfter : clock;
    // An answer the node made before the switch went out is none of its.
    const bool madeAfterSwitch = forSwitch && clock.isMadeAfter(made, awaited->sentAt);
    const bool switchPlaced = forTheSwitch == NodeClock::Place::kInRun && sent.run == clock.run && madeAfterSwitch;
    const bool requestPlaced =
        forTheRequest == NodeClock::Place::kInRun || forTheRequest == NodeClock::Place::kNewRun;
    if (placed)
        *placed = switchPlaced ? forTheSwitch : forTheRequest;
    if (switchPlaced)
        return requestPlaced && waiting->isShownBy(reply) ? ReplyFor::kBoth : ReplyFor::kSwitch;
    if (requestPlaced)
        return ReplyFor::kRequest;
    // Placed, but neither the switch's (sent in a run that ended) nor a
    // request's.
    if (forTheSwitch == NodeClock::Place::kInRun && madeAfterSwitch)
        return ReplyFor::kNone;
    // The switch's answer, made after it went out, but before a reply
    // placed since, or in a run of the clock that ended since: the node
    // moved on.
    if (forSwitch) {
        const bool afterSwitch = !sent.newest || isWithinSince(sent, made, now);
        if (afterSwitch && (forTheSwitch == NodeClock::Place::kBefore || (sent.run != clock.run && sent.newest)))
            return ReplyFor::kStale;
    }
    return ReplyFor::kUnplaced;
}

void ProtocolParameter::passOverSwitchAnswer(const Asked& sent, const Frame_t& answer, const Frame_t& now)
{
    const auto name = [](int mode) { return kModeNames.value(mode, QString::number(mode)); };
    zWarning().noquote() << tr("%1 answered the switch to %2 late, running %3; it runs %4 since")
                                .arg(roleIdText(Role(answer.role), answer.id), name(sent.runningMode),
                                     name(answer.runningMode()), name(now.runningMode()));
}

ProtocolParameter::CableRequest::CableRequest()
    : CableRequest(Asked())
{
}

ProtocolParameter::CableRequest::CableRequest(const Asked& asked)
    : protocol_(ProtocolParameter::me)
    , asked_(asked)
{
    if (!protocol_)
        return;
    QMutexLocker locker(&protocol_->frameMutex_);
    asked_.madeAfter = protocol_->clock_;
    asked_.sentAt = now();
    asked_.serial = ++protocol_->requestsMade_;
    protocol_->cableRequests_.append(this);
}

ProtocolParameter::CableRequest::~CableRequest()
{
    if (!protocol_)
        return;
    bool last = false;
    {
        QMutexLocker locker(&protocol_->frameMutex_);
        protocol_->cableRequests_.removeOne(this);
        last = protocol_->cableRequests_.isEmpty();
    }
    if (last)
        emit protocol_->cableRequestsEnded();
}

void ProtocolParameter::CableRequest::endWait()
{
    if (!protocol_)
        return;
    QMutexLocker locker(&protocol_->frameMutex_);
    awaiting_ = false;
}

int ProtocolParameter::CableRequest::replies() const
{
    if (!protocol_)
        return replies_;
    QMutexLocker locker(&protocol_->frameMutex_);
    return replies_;
}

std::optional<ProtocolParameter::Frame_t> ProtocolParameter::CableRequest::reply() const
{
    if (!protocol_)
        return std::nullopt;
    QMutexLocker locker(&protocol_->frameMutex_);
    return replies_ > 0 ? std::optional<Frame_t>(reply_) : std::nullopt;
}

int ProtocolParameter::CableRequest::unplacedReplies() const
{
    if (!protocol_)
        return unplaced_;
    QMutexLocker locker(&protocol_->frameMutex_);
    return unplaced_;
}

bool ProtocolParameter::CableRequest::hasReplies() const
{
    if (!protocol_)
        return replies_ > 0 || unplaced_ > 0;
    QMutexLocker locker(&protocol_->frameMutex_);
    return replies_ > 0 || unplaced_ > 0;
}

bool ProtocolParameter::isRequestWaiting() const
{
    QMutexLocker locker(&frameMutex_);
    return !cableRequests_.isEmpty();
}

void ProtocolParameter::updateUi()
{
    for (ZConfigItemInterface* item : qAsConst(configItems_)) {
        if (item)
            item->updateUI();
    }
}

void ProtocolParameter::noteKeptValue(const QString& text)
{
    zWarning().noquote() << text;
    keptValueNotes_ << text;
}

ProtocolParameter::Frame_t ProtocolParameter::receivedFrame() const
{
    QMutexLocker locker(&frameMutex_);
    return receivedFrame_;
}

ProtocolParameter::Frame_t ProtocolParameter::cableFrame() const
{
    QMutexLocker locker(&frameMutex_);
    return cableFrame_;
}

bool ProtocolParameter::portClosedSinceCableReply() const
{
    QMutexLocker locker(&frameMutex_);
    return portClosedSinceCableReply_;
}

ProtocolParameter::Frame_t ProtocolParameter::lastTakenReply() const
{
    QMutexLocker locker(&frameMutex_);
    return lastTaken_;
}

bool ProtocolParameter::isReceivedFrameValid() const
{
    QMutexLocker locker(&frameMutex_);
    return receivedFrameValid_;
}

QString ProtocolParameter::writeRefusal() const
{
    QMutexLocker locker(&frameMutex_);
    if (receivedFrameValid_)
        return QString();
    return tr("Invalid role %1 received, read the parameters again before writing").arg(invalidRole_);
}

QString ProtocolParameter::foreignValuesRefusal(quint8 role, int id, bool onTheCable) const
{
    const bool fromCable = shownFrom_ == ShownFrom::kCable;
    if (shownFrom_ != ShownFrom::kNothing && !portClosedSinceShown_ && shownReply_.role == role
        && shownReply_.id == id && (fromCable || !onTheCable))
        return QString();
    const QString target = role < kRoleAcronyms.size() && id >= 0 && id <= 0xFF
        ? roleIdText(Role(role), quint8(id))
        : tr("the node");
    const QString node = onTheCable ? tr("%1 on the cable").arg(target) : target;
    if (shownFrom_ == ShownFrom::kNothing)
        return tr("read %1 first: the page shows no values read from a node").arg(node);
    const QString shown = roleIdText(Role(shownReply_.role), shownReply_.id);
    // Another node may be on the cable now, whatever it is called.
    if (portClosedSinceShown_)
        return tr("read %1 first: the port closed since the page read %2")
            .arg(onTheCable ? tr("the node on the cable") : target, shown);
    return tr("read %1 first: the page shows %2").arg(node,
                                                      fromCable ? tr("%1 read on the cable").arg(shown)
                                                                : tr("%1 read over the air").arg(shown));
}

QString ProtocolParameter::setAllRefusal() const
{
    // Through the node on the cable, whichever node the values were read
    // from.
    if (shownFrom_ == ShownFrom::kNothing)
        return foreignValuesRefusal(0xFF, -1, true);
    return foreignValuesRefusal(shownReply_.role, shownReply_.id, shownFrom_ == ShownFrom::kCable);
}

bool ProtocolParameter::isItemCompared(quint8 localMode, quint8 role, int itemId)
{
    return skItemVisiblesWithModeRole_.value(LPSMode(localMode)).value(Role(role)).value(itemId, false);
}

bool ProtocolParameter::hasRestarted(quint32 newSystemTime, quint32 oldSystemTime)
{
    return newSystemTime < oldSystemTime;
}

QString ProtocolParameter::restartCheckText(quint32 newSystemTime, quint32 oldSystemTime)
{
    if (hasRestarted(newSystemTime, oldSystemTime))
        return QString();
    // The clock did not begin again: it went on, or stood still.
    const QString relation = newSystemTime > oldSystemTime ? QStringLiteral(">") : QStringLiteral("==");
    return QStringLiteral("currentSystemTime(%1) %2 prevSystemTime(%3)")
        .arg(newSystemTime)
        .arg(relation)
        .arg(oldSystemTime);
}

// ------------------------------------------------------------------ checks

WidgetNode* ProtocolParameter::tileOf(const Frame_t& frame)
{
    return NodeWidgetCache::me ? NodeWidgetCache::me->node(Role(frame.role), frame.id) : nullptr;
}

QString ProtocolParameter::compareReadBack(const Frame_t& received, const Frame_t& outgoing)
{
    for (const ComparedField& field : kComparedFields) {
        if (isItemCompared(outgoing.localMode(), outgoing.role, field.itemId)
            && fieldValue(received, field) != fieldValue(outgoing, field))
            return errorText(field.name);
    }
    return QString();
}

QList<int> ProtocolParameter::mismatchedItems(const Frame_t& received, const Frame_t& outgoing, bool compareId)
{
    QList<int> items;
    for (const ComparedField& field : kComparedFields) {
        if (isItemCompared(outgoing.localMode(), outgoing.role, field.itemId)
            && fieldValue(received, field) != fieldValue(outgoing, field))
            items << field.itemId;
    }
    if (compareId && isItemCompared(outgoing.localMode(), outgoing.role, kItemId) && received.id != outgoing.id)
        items << kItemId;
    return items;
}

QList<ProtocolParameter::UnaskedChange> ProtocolParameter::unaskedChanges() const
{
    const Frame_t& node = shownReply_;
    QList<UnaskedChange> changes;
    for (const ComparedField& field : kOwnedFields) {
        const quint32 held = fieldValue(node, field);
        const quint32 written = fieldValue(outgoingFrame_, field);
        if (configItems_.contains(field.itemId) && fieldValue(displayedFrame_, field) == held && written != held)
            changes << UnaskedChange{field.itemId, fieldText(field.itemId, held), fieldText(field.itemId, written)};
    }
    return changes;
}

bool ProtocolParameter::checkRead(QString& error)
{
    error.clear();
    const Frame_t received = receivedFrame();
    if (WidgetNode* tile = tileOf(received)) {
        tile->setStatusInfo(error);
        tile->setStatusIcon(kNodeStatusNormal);
        tile->setSystemTime(received.systemTime.value());
        tile->setUsed(true);
    }
    return true;
}

bool ProtocolParameter::checkWrite(QString& error, bool compareId)
{
    error.clear();
    const Frame_t received = receivedFrame();
    WidgetNode* tile = tileOf(received);
    if (tile)
        tile->setSystemTime(received.systemTime.value());
    error = compareReadBack(received, outgoingFrame_);
    if (error.isEmpty() && compareId && isItemCompared(outgoingFrame_.localMode(), outgoingFrame_.role, kItemId)
        && received.id != outgoingFrame_.id)
        error = errorText("id");
    const bool good = error.isEmpty();
    if (tile) {
        tile->setStatusInfo(error);
        tile->setStatusIcon(good ? kNodeStatusNormal : kNodeStatusError);
    }
    if (good && ZMessageHandler::isDebugOutputEnabled())
        zDebug().noquote() << "write checked:" << roleIdText(Role(received.role), received.id) << "role"
                           << int(received.role) << "id" << int(received.id) << "systemTime"
                           << received.systemTime.value();
    return good;
}

bool ProtocolParameter::checkRestart(QString& error)
{
    error.clear();
    const Frame_t received = receivedFrame();
    WidgetNode* tile = tileOf(received);
    const quint32 now = received.systemTime.value();
    const bool known = tile && tile->hasSystemTime();
    const quint32 before = tile ? tile->systemTime() : 0;
    const bool restarted = known && hasRestarted(now, before);
    if (ZMessageHandler::isDebugOutputEnabled())
        zDebug() << "checkSystemTimeWhenRead" << now << before << int(received.role) << int(received.id);
    if (!tile) {
        error = tr("restart failed");
        return false;
    }
    tile->setSystemTime(now);
    if (tile->status() == kNodeStatusNormal)
        return true;
    if (!restarted)
        error = tr("restart failed");
    tile->setStatusInfo(error);
    tile->setStatusIcon(restarted ? kNodeStatusNormal : kNodeStatusError);
    return restarted;
}

} // namespace Pellaron
