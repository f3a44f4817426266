/*
 * Plays a serial device on a virtual port, so that a program can be tested against nodes whose
 * answers and faults a test sets. Received bytes are gathered and cut into frames by a table of
 * kinds, each a header, a length rule and a handler; a frame whose sum holds goes to the cable
 * node, and a relay frame carries another frame on to remote nodes. Handlers read and change the
 * frames stored in the node and return the answer, empty for none, which then goes out at once,
 * delayed, repeated or held back. One running clock, elapsed_, times booting, erasing and quiet
 * spells. The functions that turn the cable node into another product, or add a bootloader or a
 * network, replace entries in the same tables, so they have to run before the traffic they are
 * meant for.
 */
#include "scriptabledevice.h"

#include <QPair>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <utility>

namespace {

constexpr int kParameterLength = 128;
constexpr int kSystemLength = 32;
constexpr int kCalibrationLength = 32;
// Bytes ahead of a relay's payload. With the closing sum byte, a relay of n payload bytes is 10 +
// n + 1 long.
constexpr int kRelayHeaderLength = 10;

// Parameter fields by name: offset and length (little-endian).
const QMap<QString, QPair<int, int>>& parameterFields()
{
    // Byte 17 (appMode) holds two modes in its halves, see setModes(). The coordinates are not
    // listed: they fill ten slots of 9 bytes from byte 37 up to byte 126, just before the sum at
    // 127.
    static const QMap<QString, QPair<int, int>> fields = {
        {"role", {3, 1}},         {"model", {4, 1}},         {"baudRate", {5, 3}},   {"systemNum", {8, 1}},
        {"id", {9, 1}},           {"refreshRate", {10, 2}},  {"systemID", {12, 1}},  {"onOffControl", {14, 1}},
        {"filterFactor", {16, 1}}, {"appMode", {17, 1}},     {"protocol", {19, 1}},  {"txPower", {20, 1}},
        {"nodeCapacity", {24, 1}}, {"systemTime", {27, 4}},  {"coordinateGroup", {36, 1}},
    };
    return fields;
}

// The fields a write takes (the node keeps its clock and answers with the
// group asked for).
const QStringList& writableFields()
{
    // Each name here must also stand in parameterFields(): writeParameter() uses the offset
    // without checking for the -1 of an unknown name.
    static const QStringList names = {"role",         "model",      "baudRate",  "systemNum", "id",
                                      "refreshRate",  "systemID",   "onOffControl", "filterFactor",
                                      "appMode",      "protocol",   "txPower",   "nodeCapacity"};
    return names;
}

const QMap<QString, QPair<int, int>>& calibrationFields()
{
    // handleCalibration() copies each of these from a write, so a field added here becomes
    // writable at once.
    static const QMap<QString, QPair<int, int>> fields = {
        {"offsetType", {3, 1}},     {"xtrim", {4, 2}},     {"antennaTxDelay", {6, 2}},
        {"antennaRxDelay", {8, 2}}, {"aoaOffset", {10, 2}},
    };
    return fields;
}

// The fields an angle-of-arrival node takes from a write.
const QStringList& angleOfArrivalWritableFields()
{
    // Lacks model, appMode and nodeCapacity of writableFields(), so a parameter write leaves the
    // modes of such a node alone; the mode switch command still changes the running one.
    static const QStringList names = {"role",      "baudRate",     "systemNum",    "id",       "refreshRate",
                                      "systemID",  "onOffControl", "filterFactor", "protocol", "txPower"};
    return names;
}

// A length rule for kinds of one size. It answers before the whole frame has come; handleBytes()
// then waits for the remaining bytes.
int fixedLength(const QByteArray& /*buffer*/, int length)
{
    return length;
}

constexpr int kTimeOfFlightLength = 32;
constexpr int kImuLength = 32;
constexpr int kImuRunningMode = 9; // AHRS_MODE
constexpr int kTimeOfFlightOutputLength = 16;

// Time-of-flight parameter fields by name: offset and length.
const QMap<QString, QPair<int, int>>& timeOfFlightFields()
{
    // Offsets into Node::tof, not into the parameter frame: id is at 4 here but at 9 there, so the
    // two tables must not be mixed.
    static const QMap<QString, QPair<int, int>> fields = {
        {"id", {4, 1}},    {"localTime", {5, 4}},  {"mode", {9, 1}},        {"baudRate", {12, 3}},
        {"fovX", {15, 1}}, {"fovY", {16, 1}},      {"fovXOffset", {17, 1}}, {"fovYOffset", {18, 1}},
    };
    return fields;
}

} // namespace

// ------------------------------------------------------------------ wire

QByteArray ScriptableDevice::freshParameterFrame()
{
    // The written part covers bytes 0 to 35, and zeros fill the rest up to 128. The sum is left at
    // zero, as parameterAnswer() works it out on the copy it sends.
    QByteArray frame = QByteArray::fromHex("540000000000000000000000" "00ff00ff0000ffff00ffff00" "000000000000"
                                           "00ffffffffff");
    frame.append(QByteArray(kParameterLength - frame.size(), '\0'));
    return frame;
}

// Appends the place of the sum first, because writeSum() overwrites the last byte. Pass the bytes
// without a sum.
QByteArray ScriptableDevice::withSum(QByteArray bytes)
{
    bytes.append('\0');
    writeSum(bytes);
    return bytes;
}

// The sum is the low byte of all bytes before the last added up: 0x54 + 0xF1 = 0x145 needs 0x45.
// Fewer than two bytes never pass.
bool ScriptableDevice::sumIsGood(const QByteArray& frame)
{
    if (frame.size() < 2)
        return false;
    quint32 sum = 0;
    for (int i = 0; i < frame.size() - 1; ++i)
        sum += quint8(frame.at(i));
    return quint8(sum & 0xFF) == quint8(frame.at(frame.size() - 1));
}

// Has to be the last step after any change to a frame. The last byte is taken as the sum's place,
// whatever it held; an empty frame is left as it is.
void ScriptableDevice::writeSum(QByteArray& frame)
{
    if (frame.isEmpty())
        return;
    quint32 sum = 0;
    for (int i = 0; i < frame.size() - 1; ++i)
        sum += quint8(frame.at(i));
    frame[frame.size() - 1] = char(sum & 0xFF);
}

// Goes from the highest byte down, shifting as it goes: 00 10 0E gives 0x0E1000 = 921600. The
// caller makes sure that offset + length lies within the bytes; the result has room for four.
quint32 ScriptableDevice::le(const QByteArray& bytes, int offset, int length)
{
    quint32 value = 0;
    for (int i = length - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(offset + i));
    return value;
}

// Bits above the given length are dropped, so a value too large for its field is cut without
// notice.
void ScriptableDevice::setLe(QByteArray& bytes, int offset, int length, quint32 value)
{
    for (int i = 0; i < length; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

// Extends the sign of a 24-bit value by flipping its top bit and taking that bit's weight off
// again: 0xFFFFFF becomes 0x7FFFFF - 0x800000 = -1, while 0x000005 stays 5.
qint32 ScriptableDevice::int24(const QByteArray& bytes, int offset)
{
    const qint32 raw = qint32(le(bytes, offset, 3));
    return (raw ^ 0x800000) - 0x800000;
}

// An unknown name gives offset -1 and length 0; field() and setField() test for the negative
// offset.
QPair<int, int> ScriptableDevice::fieldOffset(const QString& name)
{
    return parameterFields().value(name, {-1, 0});
}

// Succeeds only when the size fits the length told in bytes 8 and 9 exactly: a payload of 32 bytes
// needs a frame of 43. On failure the relay is left untouched. Neither the relay's sum nor the
// payload is checked here.
bool ScriptableDevice::Relay::parse(const QByteArray& frame, Relay* relay)
{
    if (frame.size() < kRelayHeaderLength + 1 || quint8(frame.at(0)) != 0x54 || quint8(frame.at(1)) != 0xF1)
        return false;
    const int n = int(le(frame, 8, 2));
    if (frame.size() != kRelayHeaderLength + n + 1)
        return false;
    relay->type = quint8(frame.at(2));
    relay->role = quint8(frame.at(6));
    relay->id = quint8(frame.at(7));
    relay->payload = frame.mid(kRelayHeaderLength, n);
    return true;
}

// ------------------------------------------------------------------ nodes

quint8 ScriptableDevice::Node::role() const
{
    // Read from the stored parameter frame, so a write that changes the role also changes how
    // remote() and relays find the node. The same holds for the id.
    return quint8(parameter.at(3));
}

quint8 ScriptableDevice::Node::id() const
{
    return quint8(parameter.at(9));
}

quint32 ScriptableDevice::Node::systemTime() const
{
    // Milliseconds in 32 bits, which wrap around. The base carries what timePasses() added and is
    // cleared by a restart.
    return clockBase + quint32(clock.isValid() ? clock.elapsed() : 0);
}

// The clock begins again at zero and the running mode falls back to the local one. The node goes
// on hearing frames meanwhile; the deaf time while booting is set by restart().
void ScriptableDevice::Node::restartByItself()
{
    clockBase = 0;
    clock.restart();
    setModes(localMode(), localMode());
}

// An unknown name reads as 0, the same as a field that holds zero.
quint32 ScriptableDevice::Node::field(const QString& name) const
{
    const QPair<int, int> at = fieldOffset(name);
    return at.first < 0 ? 0 : le(parameter, at.first, at.second);
}

// Changes only the stored frame and ignores an unknown name. Setting baudRate, for one, does not
// touch the port's rate.
void ScriptableDevice::Node::setField(const QString& name, quint32 value)
{
    const QPair<int, int> at = fieldOffset(name);
    if (at.first >= 0)
        setLe(parameter, at.first, at.second, value);
}

// Reads 0 as long as the node has no time-of-flight frame, which becomeTimeOfFlightSensor() gives
// to the cable node.
quint32 ScriptableDevice::Node::tofField(const QString& name) const
{
    const QPair<int, int> at = tofFieldOffset(name);
    return at.first < 0 || tof.size() < kTimeOfFlightLength ? 0 : le(tof, at.first, at.second);
}

// Does nothing on a node without a time-of-flight frame, so it has to come after
// becomeTimeOfFlightSensor().
void ScriptableDevice::Node::setTofField(const QString& name, quint32 value)
{
    const QPair<int, int> at = tofFieldOffset(name);
    if (at.first >= 0 && tof.size() >= kTimeOfFlightLength)
        setLe(tof, at.first, at.second, value);
}

// Packs both modes into byte 17, the local one in the high half: local 3 and running 9 give 0x39.
// Values above 15 lose their upper bits.
void ScriptableDevice::Node::setModes(int localMode, int runningMode)
{
    parameter[17] = char(((localMode & 0x0F) << 4) | (runningMode & 0x0F));
}

int ScriptableDevice::Node::localMode() const
{
    return quint8(parameter.at(17)) >> 4;
}

int ScriptableDevice::Node::runningMode() const
{
    return quint8(parameter.at(17)) & 0x0F;
}

namespace {

// How far the time line ran on at once (see timePasses()).
qint64 timeLineAhead = 0;

} // namespace

// Builds a node with working defaults. Its stored frames are templates: clock and sum are filled
// in as an answer is made.
ScriptableDevice::Node ScriptableDevice::makeNode(quint8 role, quint8 id)
{
    Node node;
    node.parameter = freshParameterFrame();
    node.setField("role", role);
    node.setField("id", id);
    node.setField("baudRate", 921600);
    node.setField("systemNum", 1);
    node.setField("refreshRate", 10);
    node.setField("onOffControl", 1);
    node.setField("filterFactor", 100);
    node.setModes(0, 0);
    // Role 1 gets protocol 0, role 2 gets 1 and any other role 2.
    node.setField("protocol", role == 1 ? 0 : role == 2 ? 1 : 2);
    node.setField("txPower", 20);
    node.setField("nodeCapacity", 10);

    // Holds 32 bytes, with the version at 7 to 10 (lowest part first, here 1.2.3 build 0), the
    // baud rate at 19, role at 22, id at 23, clock at 24, flags at 30 and the sum at 31.
    // systemAnswer() overwrites baud rate, role, id, clock and sum.
    node.system = QByteArray::fromHex("5200000100" "0001" "00030201" "ffffffffffffffff" "000000" "0000"
                                      "00000000" "0000" "00" "00");
    node.imu = imuStatusFrame(0, 0, 0);
    node.calibration = QByteArray::fromHex("540300" "00" "d204" "1040" "1040" "0000" "ffffffffffffffffffffffffffffff"
                                           "00000000" "00");
    // Every node made goes on from one time line (the test's): a node put
    // in another's place without an unplug, as tests do, never shows a
    // clock behind the one before, nor one that ran faster than time.
    static const QElapsedTimer timeLine = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    node.clock = timeLine;
    // Time skipped before this node was made counts for it too: after timePasses(5000) a new node
    // starts 5000 ms ahead, level with the older ones that have not restarted.
    node.clockBase += quint32(timeLineAhead);
    return node;
}

// Moves the clocks the nodes tell without waiting, and remembers the step for nodes made later.
// elapsed_ does not move, so boot and erase times, delayed answers and waitQuiet() still take real
// time.
void ScriptableDevice::timePasses(qint64 ms)
{
    timeLineAhead += ms;
    cable_->clockBase += quint32(ms);
    for (const std::shared_ptr<Node>& node : qAsConst(remotes_))
        node->clockBase += quint32(ms);
}

// ------------------------------------------------------------------ device

ScriptableDevice::ScriptableDevice(quint8 cableRole, quint8 cableId, QObject* parent)
    : QObject(parent)
    , cable_(new Node(makeNode(cableRole, cableId)))
{
    // Started before the port is connected, because each frame is stamped with this clock and
    // compared with the boot times.
    elapsed_.start();
    const auto fixed = [](int length) { return [length](const QByteArray& buffer) { return fixedLength(buffer, length); }; };
    setFrameKind(QByteArray::fromHex("5400"), fixed(kParameterLength),
                 [this](Request& request) { return handleParameter(request); });
    setFrameKind(QByteArray::fromHex("5200"), fixed(kSystemLength),
                 [this](Request& request) { return handleSystem(request); });
    setFrameKind(QByteArray::fromHex("5403"), fixed(kCalibrationLength),
                 [this](Request& request) { return handleCalibration(request); });
    // A relay's length stands in its bytes 8 and 9, so the rule returns 0, not known yet, until
    // the ten header bytes have come.
    setFrameKind(
        QByteArray::fromHex("54f1"),
        [](const QByteArray& buffer) {
            if (buffer.size() < kRelayHeaderLength)
                return 0;
            return kRelayHeaderLength + int(le(buffer, 8, 2)) + 1;
        },
        [this](Request& request) { return handleRelay(request); });

    // Reading: byte 36 of the request names the group of ten coordinates wanted, and the answer
    // brings that group.
    setParameterCommand(0x01, [this](Request& request) {
        return parameterAnswer(*request.node, 0x01, quint8(request.frame.at(36)));
    });
    // Only the default write; becomeAngleOfArrivalNode() puts its own in its place.
    setParameterCommand(0x00, [this](Request& request) { return writeParameter(request); });
    setParameterCommand(0x02, [this](Request& request) { return switchMode(request); });
    setParameterCommand(0x08, [this](Request& request) { return restart(request); });
    // Command 0x20 changes nothing and is answered with the current frame and the first group.
    setParameterCommand(0x20, [this](Request& request) { return parameterAnswer(*request.node, 0x20, 0); });

    connect(&port_, &VirtualSerialDevice::bytesReceived, this, &ScriptableDevice::handleBytes);
}

ScriptableDevice::~ScriptableDevice() = default;

// Sets the cable node only, and the setting stays on for later answers. Returns false, with
// nothing changed, for a fault it does not know.
bool ScriptableDevice::injectFault(const QString& fault, int unplugAfterMs, int lateMs)
{
    Node& node = cable();
    if (fault == QLatin1String("unplug")) {
        // Holds the answer back for 400 ms, so that with a shorter unplugAfterMs the port goes
        // away while the program is still waiting.
        node.replyDelayMs = 400;
        QTimer::singleShot(unplugAfterMs, this, [this] { port_.unplug(); });
    } else if (fault == QLatin1String("silent")) {
        node.silent = true;
    } else if (fault == QLatin1String("twice")) {
        node.repeatAfterMs = 20;
    } else if (fault == QLatin1String("late")) {
        node.replyDelayMs = lateMs;
    } else if (fault == QLatin1String("another node")) {
        // Bytes 3 and 9 are role and id in a parameter answer. Only the answer is changed; the
        // stored frame keeps the real ones, so the node is still found under them.
        node.answerOverrides.insert(3, QByteArray(1, char(2))); // TAG
        node.answerOverrides.insert(9, QByteArray(1, char(7)));
    } else {
        return false;
    }
    return true;
}

// Calling it again replaces the source and restarts the one timer. An empty result sends nothing
// for that tick, and only frames the port took are counted.
void ScriptableDevice::setStream(int ms, std::function<QByteArray()> next)
{
    if (!stream_) {
        stream_ = new QTimer(this);
        stream_->setTimerType(Qt::PreciseTimer);
        connect(stream_, &QTimer::timeout, this, [this] {
            const QByteArray bytes = streamNext_ ? streamNext_() : QByteArray();
            if (!bytes.isEmpty() && port_.write(bytes))
                ++streamedFrames_;
        });
    }
    streamNext_ = std::move(next);
    // At least 1 ms, since a timer of 0 would fire on each turn of the event loop.
    stream_->start(qMax(1, ms));
}

// May be called before any stream was set. The source is kept, but nothing here starts it again;
// setStream() does.
void ScriptableDevice::stopStream()
{
    if (stream_)
        stream_->stop();
}

// The reference stays good while more nodes are added, as each node lies on the heap and the list
// holds only pointers. A second node with the same role and id is accepted, but remote() finds the
// first.
ScriptableDevice::Node& ScriptableDevice::addRemote(quint8 role, quint8 id)
{
    remotes_.append(std::make_shared<Node>(makeNode(role, id)));
    return *remotes_.last();
}

// Compares the role and id as they are now, after any write. Returns null when no node matches.
ScriptableDevice::Node* ScriptableDevice::remote(quint8 role, quint8 id)
{
    for (const std::shared_ptr<Node>& node : qAsConst(remotes_)) {
        if (node->role() == role && node->id() == id)
            return node.get();
    }
    return nullptr;
}

// Pointers and references from addRemote(), addNetwork() and remote() must not be used after this.
void ScriptableDevice::removeRemotes()
{
    remotes_.clear();
}

// A known header has its rule and handler replaced in place, so the order of the table, which
// decides when several headers match, stays the same.
void ScriptableDevice::setFrameKind(const QByteArray& header, LengthRule length, Handler handler)
{
    for (Kind& kind : kinds_) {
        if (kind.header == header) {
            kind.length = std::move(length);
            kind.handler = std::move(handler);
            return;
        }
    }
    kinds_.append({header, std::move(length), std::move(handler)});
}

// An empty handler is allowed and makes the device leave that command unanswered.
void ScriptableDevice::setParameterCommand(quint8 command, Handler handler)
{
    parameterCommands_.insert(command, std::move(handler));
}

void ScriptableDevice::setSystemWriteHandler(Handler handler)
{
    systemWrite_ = std::move(handler);
}

// Empties the record as it hands it over, so waitForFrames() counts from zero again.
QList<ScriptableDevice::Frame> ScriptableDevice::takeFrames()
{
    QList<Frame> out;
    out.swap(frames_);
    return out;
}

// Searches the frames since the last takeFrames(), including those the node ignored or whose sum
// was wrong.
QList<QByteArray> ScriptableDevice::framesWithHeader(const QByteArray& header) const
{
    QList<QByteArray> out;
    for (const Frame& frame : frames_) {
        if (frame.bytes.startsWith(header))
            out << frame.bytes;
    }
    return out;
}

// Runs the event loop while waiting, which is what lets the frames arrive. The count covers all
// frames since takeFrames(), not just new ones.
bool ScriptableDevice::waitForFrames(int count, int ms)
{
    return QTest::qWaitFor([&] { return frames_.size() >= count; }, ms);
}

// Quiet means that no delayed answer is still due and that the last one went out at least quietMs
// ago. Streamed frames and answers held back do not count.
bool ScriptableDevice::waitQuiet(int quietMs, int ms)
{
    return QTest::qWaitFor(
        [&] { return delayedAnswers_ == 0 && elapsed_.elapsed() - lastAnswerAtMs_ >= quietMs; }, ms);
}

// The first matching header in the table wins. Bytes shorter than a header do not match it;
// handleBytes() deals with that case.
const ScriptableDevice::Kind* ScriptableDevice::kindOf(const QByteArray& frame) const
{
    for (const Kind& kind : kinds_) {
        if (frame.startsWith(kind.header))
            return &kind;
    }
    return nullptr;
}

// Bytes may come in pieces or with several frames at once, so what is left over stays in pending_
// for the next call and the loop runs until a frame is incomplete.
void ScriptableDevice::handleBytes(const QByteArray& bytes)
{
    pending_ += bytes;
    while (!pending_.isEmpty()) {
        const Kind* kind = kindOf(pending_);
        if (!kind) {
            // Wait for a second byte when the first may begin a header.
            bool mayBegin = false;
            for (const Kind& k : qAsConst(kinds_))
                mayBegin = mayBegin || (pending_.size() < k.header.size() && k.header.startsWith(pending_));
            if (mayBegin)
                return;
            // No header can begin here, so one byte is dropped and the search goes on from the
            // next; this finds the next frame after noise.
            pending_.remove(0, 1);
            ++skippedBytes_;
            continue;
        }
        const int length = kind->length(pending_);
        // A length of 0 means that the rule needs more bytes, so both cases wait.
        if (length == 0 || pending_.size() < length)
            return;
        // A negative length is the rule's way to refuse the header. One byte is dropped, as a real
        // frame may begin inside what looked like one.
        if (length < 0) {
            pending_.remove(0, 1);
            ++skippedBytes_;
            continue;
        }
        const QByteArray frame = pending_.left(length);
        pending_.remove(0, length);
        // Recorded before the checks below, so a test also sees frames with a wrong sum and those
        // sent to a silent or booting node.
        frames_.append({elapsed_.elapsed(), frame});
        if (!sumIsGood(frame)) {
            ++badFrames_;
            continue;
        }
        if (!hears(*cable_))
            continue;
        if (onFrameHeard)
            onFrameHeard(frame);
        // Before the new answer is made, so that answers held back until this frame go out ahead
        // of it.
        releaseHeld(*cable_, frame);
        deliver(*cable_, runOn(*cable_, frame, false));
    }
}

// Runs a frame on a node, with an empty result for no answer. In the bootloader, system reads,
// parameter frames and relays are left unanswered; a system write passes only with more than 30
// bytes, because the update request is marked in byte 30.
QByteArray ScriptableDevice::runOn(Node& node, const QByteArray& frame, bool relayed)
{
    // A node in its bootloader hears update requests and firmware frames only.
    if (node.bootloader.active && !frame.startsWith(QByteArray::fromHex("5201"))
        && !(frame.startsWith(QByteArray::fromHex("5200")) && frame.size() > 30 && !(quint8(frame.at(2)) & 0x01)))
        return QByteArray();
    const Kind* kind = kindOf(frame);
    if (!kind || !kind->handler)
        return QByteArray();
    Request request{&node, frame, relayed};
    return kind->handler(request);
}

// Call it once for each frame, as it uses up one of skipRequests. Frames that come while the node
// is silent or booting do not use them up.
bool ScriptableDevice::hears(Node& node)
{
    if (node.silent || elapsed_.elapsed() < node.bootUntilMs)
        return false;
    if (node.skipRequests > 0) {
        --node.skipRequests;
        return false;
    }
    return true;
}

// The condition is asked only once something is held; a frame that comes earlier cannot release
// anything.
void ScriptableDevice::releaseHeld(Node& node, const QByteArray& frame)
{
    if (!node.holdAnswersUntil || node.heldAnswers.isEmpty() || !node.holdAnswersUntil(frame))
        return;
    // Cleared before delivering, or deliver() would put the answers straight back on hold. Later
    // answers go out without being held.
    node.holdAnswersUntil = nullptr;
    const QList<QByteArray> held = std::exchange(node.heldAnswers, {});
    for (const QByteArray& answer : held)
        deliver(node, answer);
}

// Sends through the port for remote nodes as well, so their answers arrive without a relay frame
// around them.
void ScriptableDevice::deliver(Node& node, const QByteArray& answer)
{
    if (answer.isEmpty())
        return;
    if (node.holdAnswersUntil) {
        node.heldAnswers.append(answer);
        return;
    }
    const auto send = [this, answer](int afterMs) {
        if (afterMs <= 0) {
            port_.write(answer);
            lastAnswerAtMs_ = elapsed_.elapsed();
            return;
        }
        QPointer<ScriptableDevice> self(this);
        // Counted until the timer fires, so waitQuiet() does not take the gap before a late answer
        // for quiet.
        ++delayedAnswers_;
        QTimer::singleShot(afterMs, this, [self, answer] {
            if (!self)
                return;
            self->port_.write(answer);
            self->lastAnswerAtMs_ = self->elapsed_.elapsed();
            --self->delayedAnswers_;
        });
    };
    send(node.replyDelayMs);
    // The repeat is timed from the first sending: a delay of 400 and a repeat after 20 send at 400
    // and 420 ms. A repeat after 0 is raised to 1 so that it still comes second; a negative value
    // means none.
    if (node.repeatAfterMs >= 0)
        send(qMax(node.replyDelayMs, 0) + qMax(node.repeatAfterMs, 1));
}

// ------------------------------------------------------------------ kinds

QByteArray ScriptableDevice::handleParameter(Request& request)
{
    const quint8 command = quint8(request.frame.at(2));
    const auto handler = parameterCommands_.constFind(command);
    if (handler == parameterCommands_.constEnd() || !handler.value())
        return QByteArray();
    return handler.value()(request);
}

// Works on a copy of the stored frame, so clock, group and overrides do not remain in the node.
QByteArray ScriptableDevice::parameterAnswer(Node& node, quint8 command, quint8 group)
{
    QByteArray answer = node.parameter;
    answer[2] = char(command);
    setLe(answer, 27, 4, node.systemTime());
    answer[36] = char(group);
    for (int slot = 0; slot < 10; ++slot) {
        // Group 2, slot 3 is anchor 23, and its x, y and z start at bytes 64, 67 and 70. An anchor
        // the node does not have is told with kUnusedCoordinate on all three axes.
        const int number = 10 * group + slot;
        const bool present = node.anchors.contains(number);
        const Anchor anchor = node.anchors.value(number);
        const qint32 values[3] = {anchor.x, anchor.y, anchor.z};
        for (int axis = 0; axis < 3; ++axis)
            setLe(answer, 37 + 9 * slot + 3 * axis, 3, quint32(present ? values[axis] : kUnusedCoordinate) & 0xFFFFFF);
    }
    // Overrides come after the other fields, so they win, but before the sum, so the changed
    // answer still passes the program's check.
    for (auto it = node.answerOverrides.constBegin(); it != node.answerOverrides.constEnd(); ++it)
        answer.replace(it.key(), it.value().size(), it.value());
    writeSum(answer);
    return answer;
}

// Takes the fields over byte for byte, without judging their values. A field in ignoredFields
// keeps its old value, and the answer shows that, as it is built from the node after the write.
QByteArray ScriptableDevice::writeParameter(Request& request)
{
    Node& node = *request.node;
    const QByteArray& frame = request.frame;
    for (const QString& name : writableFields()) {
        if (node.ignoredFields.contains(name))
            continue;
        const QPair<int, int> at = fieldOffset(name);
        node.parameter.replace(at.first, at.second, frame.mid(at.first, at.second));
    }
    const quint8 group = quint8(frame.at(36));
    if (!node.ignoredFields.contains(QStringLiteral("coordinates"))) {
        for (int slot = 0; slot < 10; ++slot) {
            const int number = 10 * group + slot;
            const Anchor anchor{int24(frame, 37 + 9 * slot), int24(frame, 40 + 9 * slot), int24(frame, 43 + 9 * slot)};
            // One unused axis is enough to remove the anchor. The write covers only the ten
            // numbers of its own group; other groups stay.
            if (anchor.x == kUnusedCoordinate || anchor.y == kUnusedCoordinate || anchor.z == kUnusedCoordinate)
                node.anchors.remove(number);
            else
                node.anchors.insert(number, anchor);
        }
    }
    return parameterAnswer(node, 0x00, group);
}

// Takes only the low half of byte 17 and keeps the local mode, so a restart can go back to it:
// from 0x33 a switch to 9 gives 0x39, and a restart gives 0x33 again. Either of the two names in
// ignoredFields blocks the switch.
QByteArray ScriptableDevice::switchMode(Request& request)
{
    Node& node = *request.node;
    if (!node.ignoredFields.contains(QStringLiteral("runningMode"))
        && !node.ignoredFields.contains(QStringLiteral("appMode")))
        node.setModes(node.localMode(), quint8(request.frame.at(17)) & 0x0F);
    return parameterAnswer(node, 0x02, 0);
}

// With a boot time the node is deaf for that long and the command stays unanswered; without one it
// answers at once with its clock near zero. With restartKeepsClock nothing restarts, but the
// command is still answered.
QByteArray ScriptableDevice::restart(Request& request)
{
    Node& node = *request.node;
    if (!node.restartKeepsClock) {
        node.restartByItself();
        node.bootUntilMs = elapsed_.elapsed() + node.bootMs;
    }
    return node.bootMs > 0 && !node.restartKeepsClock ? QByteArray() : parameterAnswer(node, 0x08, 0);
}

QByteArray ScriptableDevice::systemAnswer(Node& node) const
{
    QByteArray answer = node.system;
    // The lowest bit of byte 2 marks a read request, so it is cleared in the answer.
    answer[2] = char(quint8(answer.at(2)) & 0xFE);
    // A time-of-flight sensor keeps its baud rate in its own frame, and the one in the parameter
    // frame is then not told.
    setLe(answer, 19, 3, node.tof.isEmpty() ? node.field("baudRate") : node.tofField("baudRate"));
    answer[22] = char(node.role());
    answer[23] = char(node.id());
    setLe(answer, 24, 4, node.systemTime());
    writeSum(answer);
    return answer;
}

// Writes go to the handler set by setSystemWriteHandler(), which enableBootloader() uses; without
// one they get no answer.
QByteArray ScriptableDevice::handleSystem(Request& request)
{
    if (quint8(request.frame.at(2)) & 0x01)
        return systemAnswer(*request.node);
    return systemWrite_ ? systemWrite_(request) : QByteArray();
}

QByteArray ScriptableDevice::calibrationAnswer(Node& node) const
{
    QByteArray answer = node.calibration;
    writeSum(answer);
    return answer;
}

// Reads and writes are both answered with the stored frame, after a write has changed it.
QByteArray ScriptableDevice::handleCalibration(Request& request)
{
    Node& node = *request.node;
    if (!(quint8(request.frame.at(2)) & 0x01)) {
        const QMap<QString, QPair<int, int>>& fields = calibrationFields();
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
            if (!node.ignoredFields.contains(it.key()))
                node.calibration.replace(it.value().first, it.value().second,
                                         request.frame.mid(it.value().first, it.value().second));
        }
        // Kept in the stored frame, so later answers to reads carry this byte as well.
        node.calibration[2] = request.frame.at(2);
    }
    return calibrationAnswer(node);
}

// The payload is a whole frame with its own sum, and it must be of a known kind. An unknown node,
// or one that does not hear, simply leaves the program without an answer.
QByteArray ScriptableDevice::handleRelay(Request& request)
{
    Relay relay;
    if (!Relay::parse(request.frame, &relay) || !sumIsGood(relay.payload) || !kindOf(relay.payload))
        return QByteArray();
    if (relay.type == 0xA1) {
        if (Node* node = remote(relay.role, relay.id)) {
            if (hears(*node)) {
                releaseHeld(*node, relay.payload);
                deliver(*node, runOn(*node, relay.payload, true));
            }
        }
    } else if (relay.type == 0xA0) {
        // A copy, so that the loop and its nodes stay valid even if a handler changes the list of
        // remotes.
        const QList<std::shared_ptr<Node>> nodes = remotes_;
        for (const std::shared_ptr<Node>& node : nodes) {
            // What runOn() returns is dropped on purpose: a broadcast takes effect on each hearing
            // node of the role, but none answers.
            if (node->role() == relay.role && hears(*node))
                runOn(*node, relay.payload, true);
        }
    }
    return QByteArray(); // the cable node itself does not answer a relay
}

// ------------------------------------------------------------------ time of flight

QByteArray ScriptableDevice::freshTimeOfFlightFrame()
{
    // Bytes 0 to 18 are written out, twelve of 0xFF follow, and the sum ends the 32 bytes. Bytes
    // 15 and 16 are the two fields of view.
    QByteArray frame = QByteArray::fromHex("542000ff" "00" "00000000" "00" "ffff" "000000" "00000000");
    frame.append(QByteArray(12, '\xff'));
    frame.append('\0');
    setLe(frame, 12, 3, 921600);
    frame[15] = char(27);
    frame[16] = char(27);
    writeSum(frame);
    return frame;
}

QPair<int, int> ScriptableDevice::tofFieldOffset(const QString& name)
{
    return timeOfFlightFields().value(name, {-1, 0});
}

// Builds one measurement of 16 bytes. The distance is cut to 24 bits in two's complement, so -1
// goes out as FF FF FF.
QByteArray ScriptableDevice::timeOfFlightFrame(quint32 systemTime, qint32 distanceMm, quint8 status, quint16 strength)
{
    QByteArray frame(kTimeOfFlightOutputLength, '\0');
    frame[0] = char(0x57);
    frame[1] = char(0x00);
    frame[2] = char(0xA5); // not interpreted
    frame[3] = char(0x5A);
    setLe(frame, 4, 4, systemTime);
    setLe(frame, 8, 3, quint32(distanceMm) & 0xFFFFFF);
    frame[11] = char(status);
    setLe(frame, 12, 2, strength);
    frame[14] = char(0xC3); // not interpreted
    writeSum(frame);
    return frame;
}

// Only the cable node gets the sensor's frame; a remote node has none and does not answer this
// kind. The parameter kind stays in the table.
void ScriptableDevice::becomeTimeOfFlightSensor()
{
    Node& node = cable();
    node.tof = freshTimeOfFlightFrame();
    node.system[3] = char(0); // series
    node.system[4] = char(3); // product type
    setFrameKind(QByteArray::fromHex("5420"),
                 [](const QByteArray& buffer) { return fixedLength(buffer, kTimeOfFlightLength); },
                 [this](Request& request) { return handleTimeOfFlight(request); });
}

QByteArray ScriptableDevice::timeOfFlightAnswer(Node& node, quint8 command) const
{
    QByteArray answer = node.tof;
    answer[2] = char(command);
    setLe(answer, 5, 4, node.systemTime());
    for (auto it = node.answerOverrides.constBegin(); it != node.answerOverrides.constEnd(); ++it)
        answer.replace(it.key(), it.value().size(), it.value());
    // An override that reaches past the end makes the frame longer. Cutting it back puts the sum
    // at byte 31, where it belongs.
    answer.truncate(kTimeOfFlightLength);
    writeSum(answer);
    return answer;
}

QByteArray ScriptableDevice::handleTimeOfFlight(Request& request)
{
    Node& node = *request.node;
    if (node.tof.size() != kTimeOfFlightLength)
        return QByteArray();
    const quint8 command = quint8(request.frame.at(2));
    // The lowest bit of the command tells a read from a write. A write takes the fields in the
    // table except localTime, which the node keeps itself.
    if (!(command & 0x01)) {
        const QMap<QString, QPair<int, int>>& fields = timeOfFlightFields();
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
            if (it.key() != QLatin1String("localTime") && !node.ignoredFields.contains(it.key()))
                node.tof.replace(it.value().first, it.value().second,
                                 request.frame.mid(it.value().first, it.value().second));
        }
    }
    return timeOfFlightAnswer(node, command);
}

// ------------------------------------------------------------------ inertial unit

QByteArray ScriptableDevice::imuStatusFrame(quint8 gyroState, quint8 accFlags, quint8 magFlags)
{
    // Only the states differ between frames; the other bytes stay zero, apart from the header and
    // byte 5.
    QByteArray frame(kImuLength, '\0');
    frame[0] = char(0x53);
    frame[4] = char(gyroState);
    frame[5] = char(6); // no accelerometer command
    frame[6] = char(accFlags);
    frame[8] = char(magFlags);
    writeSum(frame);
    return frame;
}

void ScriptableDevice::enableImuCalibration()
{
    setFrameKind(QByteArray::fromHex("5300"), [](const QByteArray& buffer) { return fixedLength(buffer, kImuLength); },
                 [this](Request& request) { return handleImu(request); });
}

QByteArray ScriptableDevice::handleImu(Request& request)
{
    Node& node = *request.node;
    // The unit answers only in running mode 9, so the mode has to be switched first; a restart
    // back to another local mode ends the answers. The request's contents are not looked at.
    if (node.runningMode() != kImuRunningMode || node.imu.size() != kImuLength)
        return QByteArray();
    QByteArray answer = node.imu;
    // The sum is made anew for each answer, so a test can change single bytes of node.imu without
    // keeping it right.
    writeSum(answer);
    return answer;
}

// ------------------------------------------------------------------ angle of arrival

void ScriptableDevice::becomeAngleOfArrivalNode(quint8 series)
{
    // Changes the cable node's identity, but the write handler belongs to the whole device:
    // relayed parameter writes to remote nodes go through it too.
    Node& node = cable();
    node.system[3] = char(series);
    node.system[4] = char(0); // product type: the UWB family
    node.setField("protocol", 7);
    setParameterCommand(0x00, [this](Request& request) { return writeAngleOfArrivalParameter(request); });
}

// Leaves the coordinates out: those in the request are not read, and the answer always brings
// group 0.
QByteArray ScriptableDevice::writeAngleOfArrivalParameter(Request& request)
{
    Node& node = *request.node;
    for (const QString& name : angleOfArrivalWritableFields()) {
        if (node.ignoredFields.contains(name))
            continue;
        const QPair<int, int> at = fieldOffset(name);
        node.parameter.replace(at.first, at.second, request.frame.mid(at.first, at.second));
    }
    return parameterAnswer(node, 0x00, 0);
}

// A negative count or length puts in the true value; any other is written as given, which lets a
// test build a frame that contradicts itself. Two blocks make 21 + 2 * 11 + 1 = 44 bytes.
QByteArray ScriptableDevice::aoaNodeFrame(quint8 role, quint8 id, quint32 localTime, quint32 systemTime,
                                          quint16 millivolts, const QList<AoaBlock>& blocks, int count, int length)
{
    QByteArray frame(21, '\0');
    frame[0] = char(0x55);
    frame[1] = char(0x07);
    frame[4] = char(role);
    frame[5] = char(id);
    setLe(frame, 6, 4, localTime);
    setLe(frame, 10, 4, systemTime);
    setLe(frame, 14, 4, 0xA5C3A5C3); // not interpreted
    setLe(frame, 18, 2, millivolts);
    frame[20] = char(count >= 0 ? count : blocks.size());
    for (const AoaBlock& block : blocks) {
        QByteArray bytes(11, '\0');
        bytes[0] = char(block.role);
        bytes[1] = char(block.id);
        setLe(bytes, 2, 3, quint32(block.disMm) & 0xFFFFFF);
        setLe(bytes, 5, 2, quint16(block.angleCentiDegrees));
        bytes[7] = char(block.fpRssi);
        bytes[8] = char(block.rxRssi);
        bytes[9] = char(0x5A); // not interpreted
        bytes[10] = char(0x5A);
        frame += bytes;
    }
    frame.append('\0');
    // Set after the place of the sum was appended, because the length counts that byte too, and
    // before the sum, which covers the length.
    setLe(frame, 2, 2, quint32(length >= 0 ? length : frame.size()));
    writeSum(frame);
    return frame;
}

// ------------------------------------------------------------------ network

QList<ScriptableDevice::Node*> ScriptableDevice::addNetwork(quint8 role, const QList<int>& ids)
{
    // Needed for the broadcast rule in handleNetworkRelay(), which lets nodes made here keep their
    // ids.
    installNetworkRelay();
    QList<Node*> nodes;
    for (int id : ids)
        nodes << &addRemote(role, quint8(id));
    return nodes;
}

// Role and id are packed into one key: role 2, id 7 is 0x0207. The node that answers instead must
// exist among the remotes, or nobody answers.
void ScriptableDevice::misroute(quint8 role, quint8 id, quint8 byRole, quint8 byId)
{
    installNetworkRelay();
    misroutes_.insert((role << 8) | id, (byRole << 8) | byId);
}

// The version lies lowest part first: 1.2.3 build 4 is stored as 04 03 02 01.
void ScriptableDevice::setFirmware(Node& node, quint8 major, quint8 minor, quint8 patch, quint8 build)
{
    node.system[7] = char(build);
    node.system[8] = char(patch);
    node.system[9] = char(minor);
    node.system[10] = char(major);
}

// Reads the record since the last takeFrames(). Relays appear as the program sent them, with the
// address they had before any misrouting.
QList<ScriptableDevice::Relay> ScriptableDevice::relays() const
{
    QList<Relay> out;
    for (const Frame& frame : frames_) {
        Relay relay;
        if (Relay::parse(frame.bytes, &relay))
            out << relay;
    }
    return out;
}

// Swaps the handler and keeps the length rule. Calling it again changes nothing more.
void ScriptableDevice::installNetworkRelay()
{
    const QByteArray header = QByteArray::fromHex("54f1");
    const Kind* relay = kindOf(header);
    if (!relay)
        return;
    // The rule is passed by value, so it is copied before setFrameKind() overwrites the very entry
    // that relay points to.
    setFrameKind(header, relay->length, [this](Request& request) { return handleNetworkRelay(request); });
}

QByteArray ScriptableDevice::handleNetworkRelay(Request& request)
{
    Relay relay;
    if (!Relay::parse(request.frame, &relay))
        return QByteArray();
    if (relay.type == 0xA1 && misroutes_.contains((relay.role << 8) | relay.id)) {
        const int by = misroutes_.value((relay.role << 8) | relay.id);
        // A copy is redirected, so the caller's request keeps its address. Its sum is renewed
        // because bytes 6 and 7 changed.
        Request redirected = request;
        redirected.frame[6] = char(by >> 8);
        redirected.frame[7] = char(by & 0xFF);
        writeSum(redirected.frame);
        return handleRelay(redirected);
    }
    // A parameter write to a whole role carries one id for all, and taking it would leave the
    // nodes with the same address.
    const bool broadcastWrite = relay.type == 0xA0 && relay.payload.startsWith(QByteArray::fromHex("5400"))
        && relay.payload.size() > 2 && quint8(relay.payload.at(2)) == 0x00;
    if (!broadcastWrite)
        return handleRelay(request);
    // Collected before the write, as it may change both the id and the role by which the nodes are
    // found.
    QList<QPair<Node*, quint8>> ids;
    for (const std::shared_ptr<Node>& node : qAsConst(remotes_)) {
        if (node->role() == relay.role)
            ids << qMakePair(node.get(), node->id());
    }
    const QByteArray answer = handleRelay(request);
    for (const auto& kept : qAsConst(ids))
        kept.first->setField(QStringLiteral("id"), kept.second);
    return answer;
}

// ------------------------------------------------------------------ bootloader

void ScriptableDevice::Bootloader::clearRecord()
{
    // Clears what was recorded, but not how the bootloader is set to behave, such as its rates,
    // erase time and the lists of answers to drop or refuse.
    active = complete = false;
    // Negative means that no size was announced, which turns the size check off.
    announcedKb = -1;
    announcedVersion.clear();
    requestRates.clear();
    handshakeAnswers = 0;
    image.clear();
    addresses.clear();
    flags.clear();
    chunks.clear();
    lastChunk = -1;
    nextOffset = 0;
    eraseUntilMs = 0;
    heard = 0;
    errors.clear();
}

// Takes over all system writes and adds the firmware kind. A node takes part only if its
// bootloader is marked as present.
void ScriptableDevice::enableBootloader()
{
    setFrameKind(QByteArray::fromHex("5201"), [](const QByteArray&) { return kFirmwareFrameLength; },
                 [this](Request& request) { return handleFirmwareFrame(request); });
    setSystemWriteHandler([this](Request& request) { return handleUpdateRequest(request); });
}

QByteArray ScriptableDevice::bootloaderAnswer(Node& node, quint8 flags) const
{
    QByteArray answer = systemAnswer(node);
    answer[30] = char(flags);
    // systemAnswer() has already made a sum, but byte 30 changed after it.
    writeSum(answer);
    return answer;
}

// The first request enters the bootloader and gets no answer; those that follow are handshakes
// over the cable and are answered with the state. Requests with bit 0 of byte 30 clear are not
// update requests.
QByteArray ScriptableDevice::handleUpdateRequest(Request& request)
{
    Node& node = *request.node;
    Bootloader& boot = node.bootloader;
    const QByteArray& frame = request.frame;
    if (!boot.present || !(quint8(frame.at(30)) & 0x01))
        return QByteArray();
    // Noted before any reason to stay silent, so the record also shows requests sent at a wrong
    // rate.
    boot.requestRates << port_.baudRate();
    if (!boot.active) {
        // Into the bootloader; the request says how much comes, and over
        // the air which version it is.
        boot.active = true;
        boot.complete = false;
        boot.announcedKb = int(le(frame, 28, 2));
        boot.announcedVersion = frame.mid(7, 4);
        boot.image.clear();
        boot.chunks.clear();
        boot.lastChunk = -1;
        boot.nextOffset = 0;
        // Until then firmware frames that come by relay are lost.
        boot.eraseUntilMs = elapsed_.elapsed() + boot.eraseMs;
        return QByteArray();
    }
    // Over the air there is no handshake; a repeated request neither answers nor starts the update
    // again.
    if (request.relayed)
        return QByteArray();
    if (boot.requiredRate > 0 && port_.baudRate() != boot.requiredRate)
        return QByteArray();
    // A positive number counts down, so 2 leaves two handshakes unanswered and answers the third.
    // A negative one stays as it is and keeps the bootloader silent.
    if (boot.silentHandshakes != 0) {
        if (boot.silentHandshakes > 0)
            --boot.silentHandshakes;
        return QByteArray();
    }
    ++boot.handshakeAnswers;
    if (boot.notReadyAnswers > 0) {
        --boot.notReadyAnswers;
        return bootloaderAnswer(node, 0x00);
    }
    return bootloaderAnswer(node, 0x02);
}

// Checks a frame, stores its payload and decides the answer. Most breaches of the protocol are
// only noted in errors and the payload is kept; a wrong rate or address stops the frame. By cable
// frames come in order and are acknowledged one by one; by relay they may be lost and get no
// answer.
QByteArray ScriptableDevice::handleFirmwareFrame(Request& request)
{
    Node& node = *request.node;
    Bootloader& boot = node.bootloader;
    if (!boot.active)
        return QByteArray();
    const QByteArray& frame = request.frame;
    const bool cable = !request.relayed;
    if (cable && boot.requiredRate > 0 && port_.baudRate() != boot.requiredRate) {
        boot.errors << QStringLiteral("frame at %1 bit/s").arg(port_.baudRate());
        return QByteArray();
    }
    if (!cable) {
        if (elapsed_.elapsed() < boot.eraseUntilMs)
            return QByteArray();
        // Counts only frames after the erase time: with lossEvery 3 the third, sixth and ninth are
        // lost.
        if (boot.lossEvery > 0 && ++boot.heard % boot.lossEvery == 0)
            return QByteArray();
    }

    const quint32 address = le(frame, 7, 4);
    const quint8 flags = quint8(frame.at(2));
    // Worked out in 64 bits, so an address below the base gives a negative offset instead of a
    // huge one.
    const qint64 offset = qint64(address) - qint64(kFlashBase);
    if (frame.mid(3, 4) != QByteArray(4, '\0'))
        boot.errors << QStringLiteral("reserved bytes %1").arg(QString::fromLatin1(frame.mid(3, 4).toHex()));
    if (flags & ~0x03)
        boot.errors << QStringLiteral("flags %1").arg(flags, 2, 16, QLatin1Char('0'));
    if (offset < 0 || offset % kFirmwarePayload != 0) {
        boot.errors << QStringLiteral("address %1").arg(address, 8, 16, QLatin1Char('0'));
        return cable ? bootloaderAnswer(node, 0x00) : QByteArray();
    }
    // With 10 KB announced, offset 10240 is the first one beyond.
    if (boot.announcedKb >= 0 && offset >= qint64(boot.announcedKb) * 1024)
        boot.errors << QStringLiteral("offset %1 beyond the %2 KB announced").arg(offset).arg(boot.announcedKb);
    const int index = int(offset / kFirmwarePayload);
    if (cable) {
        // A repeat is a frame with the address of the one stored last, and its retransmission flag
        // has to say the same.
        const bool again = !boot.addresses.isEmpty() && boot.addresses.last() == address;
        if (bool(flags & 0x01) != again)
            boot.errors << QStringLiteral("retransmission flag %1 on frame %2 (%3)")
                               .arg(flags & 0x01)
                               .arg(index)
                               .arg(again ? "sent again" : "sent first");
        if (!again && offset != boot.nextOffset)
            boot.errors << QStringLiteral("frame %1 at offset %2, expected %3").arg(index).arg(offset).arg(boot.nextOffset);
        // Goes on from the frame that came, even if it was out of place, so one gap is noted once
        // and not again for each later frame.
        if (!again)
            boot.nextOffset = int(offset) + kFirmwarePayload;
    }
    boot.addresses << address;
    boot.flags << flags;
    // A later chunk may come before an earlier one; chunks then tells which parts of the image
    // have really arrived.
    if (boot.image.size() < offset + kFirmwarePayload)
        boot.image.resize(int(offset) + kFirmwarePayload);
    boot.image.replace(int(offset), kFirmwarePayload, frame.mid(11, kFirmwarePayload));
    boot.chunks.insert(index);
    if (flags & 0x02)
        boot.lastChunk = index;
    // Called once the payload is stored but before the answer is chosen, so it can still change
    // how this frame is acknowledged.
    if (boot.onFrame)
        boot.onFrame(index);

    if (!cable) {
        // Complete only when the last chunk is known and none before it is missing: with last
        // chunk 4 and chunk 2 lost, the node stays in the bootloader until 2 comes.
        bool whole = boot.lastChunk >= 0;
        for (int chunk = 0; whole && chunk <= boot.lastChunk; ++chunk)
            whole = boot.chunks.contains(chunk);
        if (whole) {
            boot.active = false;
            boot.complete = true;
            node.system.replace(7, 4, boot.announcedVersion);
        }
        return QByteArray();
    }

    // Uses up one of the failures planned for this frame: an entry of 2 for frame 5 hits its first
    // two sendings, and the third goes through.
    const auto spend = [index](QMap<int, int>& sends) {
        auto left = sends.find(index);
        if (left == sends.end() || left.value() <= 0)
            return false;
        --left.value();
        return true;
    };
    // Dropped, refused, corrupted: the first that applies is used and the others wait for the next
    // sending. The payload is stored already, so the program's repeat counts as sent again.
    if (spend(boot.dropAcks))
        return QByteArray();
    if (spend(boot.refuseAcks))
        return bootloaderAnswer(node, 0x00);
    QByteArray answer = bootloaderAnswer(node, 0x04);
    if (spend(boot.corruptAcks)) {
        // The inverted byte can never equal the right sum. Returning here also keeps the node in
        // the bootloader after the last frame, so that its repeat is still heard.
        answer[31] = char(~quint8(answer.at(31)));
        return answer;
    }
    if (flags & 0x02) {
        // The whole image is there: the node boots into it.
        boot.active = false;
        boot.complete = true;
        if (boot.firmwareAfter.size() == 4)
            node.system.replace(7, 4, boot.firmwareAfter);
        // The node is deaf while it boots, but the acknowledgement below still goes out, as only
        // received frames are held to this time.
        node.bootUntilMs = elapsed_.elapsed() + node.bootMs;
    }
    return answer;
}
