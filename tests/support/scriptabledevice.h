#pragma once

#include "virtualserialdevice.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

// A UWB network behind a pseudo-terminal: the node on the cable and any
// number of remote nodes, answering the program's requests as the wire
// formats describe them. It is written from those formats alone (no program
// code), so that a fault in the program's frames shows as a wrong answer or
// none. Everything runs in the test's thread: the device reads and answers
// while the program waits in its nested event loops.
//
// Frames in
//   The bytes the program sends are cut into frames by the table of frame
//   kinds: two header bytes -> length rule -> handler. Unknown bytes are
//   skipped one at a time (skippedBytes()); a frame whose last byte is not
//   the 8-bit sum of the others is logged and counted (badFrames()) and
//   otherwise ignored, as a node would. Built-in kinds:
//     54 00  parameter frame, 128 bytes (handled by command byte, below)
//     52 00  system frame, 32 bytes: a read (bit 0 of byte 2) is answered
//            with the node's system frame; a write goes to the system-write
//            handler (none: no answer)
//     54 F1  relay frame, 10 + n + 1 bytes (n = bytes 8-9): its payload, a
//            complete frame of another kind, runs on remote nodes: A1
//            (addressed) on the remote node of role byte 6 and id byte 7,
//            which answers; A0 (broadcast) on every remote node of that
//            role, none answers. No such node, or a silent one: no answer.
//     54 03  UWB calibration frame, 32 bytes: 01 read, 00 write (echoed)
//   Parameter commands (byte 2) through their own table:
//     00 write: every field the node does not ignore is taken, anchors of
//        the group included; the answer is the full frame after the write
//     01 read: the full frame with the anchors of group byte 36
//     02 switch mode: running mode (low nibble of byte 17) taken unless
//        "runningMode" (or "appMode") is ignored; full frame
//     08 restart: clock begins again (unless restartKeepsClock), running
//        mode back to the local one, silent for bootMs; full frame
//     20 coordinate measure: full frame with group 0
//   Every parameter answer carries the node's clock in bytes 27-30, then
//   its answerOverrides, then the sum.
//
// Nodes
//   cable() is the node on the cable; addRemote(role, id) adds a remote
//   node. A node is addressed by the role and id its parameter frame holds
//   now (a write that changes them moves it). Knobs per node: silent (hears
//   nothing), replyDelayMs (slow), repeatAfterMs (every answer comes twice),
//   skipRequests (the next n requests go unheard), bootMs,
//   restartKeepsClock, ignoredFields (written fields it keeps: parameter
//   field names of fieldOffset(), "coordinates", "runningMode", or
//   calibration fields "offsetType", "xtrim",
//   "antennaTxDelay", "antennaRxDelay", "aoaOffset"), answerOverrides
//   (bytes forced into every parameter answer: a wrong role, an unknown
//   protocol, the role and id of another node).
//
// Log
//   frames() holds every frame received from the program, with its arrival
//   time in ms since the device was made; relayed payloads are not logged
//   apart (Relay::parse takes them out of a relay frame).
//
// Extending
//   setFrameKind(header, length, handler) adds or replaces a kind (IMU
//   calibration 53 00, firmware 52 01, time-of-flight parameter 54 20 ...);
//   setParameterCommand(command, handler) replaces one parameter command;
//   setSystemWriteHandler(handler) answers system writes (the firmware
//   update request). A handler gets the node the frame is meant for and
//   returns the answer bytes (empty for none); the device sends them after
//   the node's reply delay unless the node is silent. parameterAnswer(),
//   systemAnswer() and calibrationAnswer() give the standard answers.
//   setStream(ms, next) sends next() unasked every ms milliseconds (output
//   frames of a streaming device); stopStream() ends it.
//
// Network
//   addNetwork(role, ids) adds remote nodes in bulk and installs the
//   network's relay: a broadcast parameter write leaves every node its own
//   id (a whole role is written with one frame), and misroute(role, id,
//   byRole, byId) makes the node (byRole, byId) run the addressed requests
//   meant for (role, id) and answer them as itself, so that its reply
//   reaches the program for another node's request (clearMisroutes() ends
//   them; removeRemotes() does not). setFirmware(node, ...)
//   gives a node another firmware version; silent, replyDelayMs (slow) and
//   answerOverrides are the node knobs above. relays() lists the relay
//   frames received (type, role, id, payload).
//
// Time-of-flight sensor
//   becomeTimeOfFlightSensor() turns the cable node into the distance
//   sensor: system frame of product type 3 (series 0), and the 32-byte
//   parameter frame (Node::tof, header 54 20) with its own kind: a read
//   (bit 0 of byte 2) is answered with the frame, a write takes id, mode,
//   baudRate, fovX, fovY, fovXOffset and fovYOffset (unless named in
//   ignoredFields) and is answered with the frame after the write. Every
//   answer carries the node's clock in bytes 5-8, then its answerOverrides
//   (offsets of the 32-byte frame), then the sum; the system frame reports
//   the sensor's bit rate. timeOfFlightFrame() builds its 16-byte output
//   frame (57 00) for setStream().
//
// Inertial unit
//   enableImuCalibration() adds the node's 32-byte IMU calibration frame
//   (53 00) as a frame kind. The node hears it only while it runs
//   AHRS_MODE (running mode 9) and answers every such frame with its status
//   (Node::imu: gyroscope state byte 4, accelerometer flags byte 6,
//   magnetometer flags byte 8; the test sets them), the sum written.
//   imuStatusFrame() builds a status frame, for sendRaw() when the node
//   reports unasked.
//
// Bootloader
//   enableBootloader() lets the nodes take a firmware update: the update
//   request (a system write with bit 0 of byte 30) and the 984-byte
//   firmware frames (52 01, flags byte 2, flash address bytes 7-10 from
//   0x08020000, 972 payload bytes, sum).
//   Over the cable: the first request takes the cable node into its
//   bootloader (no answer); there it answers every request heard at
//   Bootloader::requiredRate with its system frame, byte 30 = 02 (ready),
//   and every firmware frame with byte 30 = 04 (taken). It checks what it
//   receives (Bootloader::errors): the rate, the reserved bytes, the flags,
//   the address (the next chunk, or the same again with the retransmission
//   flag, and only then), the announced size. Knobs: notReadyAnswers and
//   silentHandshakes (handshake), dropAcks, corruptAcks and refuseAcks
//   (frame number -> sends whose answer is lost, carries a wrong sum, or
//   lacks 04), onFrame (called with the frame number of every frame heard),
//   firmwareAfter (bytes 7-10 the node reports once the last frame was
//   taken; it then boots for Node::bootMs). replyDelayMs delays the answers.
//   Over the air: a broadcast request takes every node of the role into its
//   bootloader (announced size and version kept), which erases for eraseMs
//   (frames meanwhile go unheard) and then collects the broadcast frames
//   (lossEvery: every n-th goes unheard); once it holds every chunk up to
//   the one with the last-frame flag it runs the announced version. No
//   answers. A node with present = false ignores updates.
//   What arrived is kept per node: image (flash from 0x08020000 on),
//   addresses and flags of the frames, the rates of the requests.
//
// Angle-of-arrival node
//   becomeAngleOfArrivalNode(series) turns the cable node into an
//   angle-of-arrival node of model 15 or 16: system frame of product type 0
//   with that series, output protocol 7 (AOA_Node_Frame0) in its parameter
//   frame, and a write (command 00) that takes only what such a node has:
//   role, baudRate, systemNum, id, refreshRate, systemID, onOffControl,
//   filterFactor, protocol and txPower (unless named in ignoredFields);
//   read, restart and the answers are the UWB node's. aoaNodeFrame() builds
//   its output frame (55 07) for setStream().
class ScriptableDevice : public QObject
{
    Q_OBJECT
public:
    struct Anchor
    {
        qint32 x = 0;
        qint32 y = 0;
        qint32 z = 0; // mm
    };

    struct Bootloader
    {
        // Knobs.
        bool present = true;
        int requiredRate = 921600; // 0: any
        int notReadyAnswers = 0;
        int silentHandshakes = 0; // -1: all
        QMap<int, int> dropAcks;
        QMap<int, int> corruptAcks;
        QMap<int, int> refuseAcks;
        std::function<void(int frame)> onFrame;
        QByteArray firmwareAfter; // 4 bytes, bytes 7-10 of the system frame
        int eraseMs = 0;
        int lossEvery = 0;

        // What happened.
        bool active = false;
        bool complete = false;
        int announcedKb = -1;
        QByteArray announcedVersion; // bytes 7-10 of the request
        QList<int> requestRates;
        int handshakeAnswers = 0;
        QByteArray image;
        QList<quint32> addresses;
        QList<quint8> flags;
        QSet<int> chunks;
        int lastChunk = -1;
        int nextOffset = 0;
        qint64 eraseUntilMs = 0;
        int heard = 0;
        QStringList errors;

        // Back to the application, every record cleared (knobs stay).
        void clearRecord();
    };

    struct Node
    {
        QByteArray parameter;   // 128 bytes; the sum is written on every answer
        QByteArray system;      // 32 bytes; role, id, baud rate and time follow the parameter frame
        QByteArray calibration; // 32 bytes
        QByteArray tof;         // 32 bytes; empty unless the node is a time-of-flight sensor
        QByteArray imu;         // 32 bytes: the inertial unit's status (see enableImuCalibration)
        QMap<int, Anchor> anchors; // anchor number -> position

        bool silent = false;
        int replyDelayMs = 0;
        int repeatAfterMs = -1; // >= 0: every answer goes out once more that long after the first
        int skipRequests = 0;
        int bootMs = 0;
        bool restartKeepsClock = false;
        QSet<QString> ignoredFields;
        QMap<int, QByteArray> answerOverrides; // offset -> bytes
        // While set, the node's answers are held back; the first frame the
        // node hears (a remote node: the payload of a relay addressed to
        // it) while an answer is held for which it returns true sends them
        // (before that frame's own answer) and clears it. Shows an order by events: an
        // answer that is still on its way when the program sends another
        // frame.
        std::function<bool(const QByteArray& frame)> holdAnswersUntil;
        QList<QByteArray> heldAnswers;
        Bootloader bootloader;

        // The node's clock: clockBase at the last (re)start, then running.
        // A node made anew runs on the time line every node made shares
        // (clockBase then at the time line's start).
        quint32 clockBase = 100000;
        QElapsedTimer clock;
        qint64 bootUntilMs = 0; // device time

        quint8 role() const;
        quint8 id() const;
        quint32 systemTime() const;
        // What a restart does, without a command (a watchdog, a brown-out):
        // the clock begins again and the node runs its local mode.
        void restartByItself();
        quint32 field(const QString& name) const;
        void setField(const QString& name, quint32 value);
        void setModes(int localMode, int runningMode);
        int localMode() const;
        int runningMode() const;
        // Fields of the time-of-flight parameter frame by name (see
        // tofFieldOffset).
        quint32 tofField(const QString& name) const;
        void setTofField(const QString& name, quint32 value);
    };

    struct Frame
    {
        qint64 atMs = 0;
        QByteArray bytes;
    };

    // A frame meant for one node; the handler returns the answer (or none).
    struct Request
    {
        Node* node = nullptr;
        QByteArray frame;
        bool relayed = false;
    };
    using Handler = std::function<QByteArray(Request& request)>;
    // Frame length from the buffered bytes starting with the header: the
    // length, 0 while more bytes are needed, or -1 when the bytes cannot be
    // a frame (the first byte is skipped).
    using LengthRule = std::function<int(const QByteArray& buffer)>;

    struct Relay
    {
        quint8 type = 0;
        quint8 role = 0;
        quint8 id = 0;
        QByteArray payload;
        // The parts of a relay frame; false when it is none.
        static bool parse(const QByteArray& frame, Relay* relay);
    };

    // The cable node starts as role/id with the default frames (see
    // makeNode).
    explicit ScriptableDevice(quint8 cableRole = 1, quint8 cableId = 0, QObject* parent = nullptr);
    ~ScriptableDevice() override;

    QString portPath() const { return port_.portPath(); }
    VirtualSerialDevice& port() { return port_; }

    Node& cable() { return *cable_; }
    Node& addRemote(quint8 role, quint8 id);
    // The remote node that now holds role and id; null when none does.
    Node* remote(quint8 role, quint8 id);
    void removeRemotes();

    void setFrameKind(const QByteArray& header, LengthRule length, Handler handler);
    void setParameterCommand(quint8 command, Handler handler);
    void setSystemWriteHandler(Handler handler);

    // Bytes to the program as they are (unsolicited frames, noise).
    bool sendRaw(const QByteArray& bytes) { return port_.write(bytes); }
    // Sends next() every ms milliseconds until stopStream() (or another
    // setStream); an empty result sends nothing that time.
    void setStream(int ms, std::function<QByteArray()> next);
    void stopStream();
    // Frames sent by the stream so far.
    int streamedFrames() const { return streamedFrames_; }

    // A fault of the cable node from now on: "unplug" (answers delayed
    // 400 ms, the plug pulled unplugAfterMs from now, so while a request
    // waits), "silent", "twice" (every answer again 20 ms later), "late"
    // (every answer after lateMs), "another node" (parameter answers name
    // TAG 7). False for an unknown name.
    bool injectFault(const QString& fault, int unplugAfterMs = 150, int lateMs = 3300);

    // The cable node becomes a time-of-flight sensor (see above).
    void becomeTimeOfFlightSensor();
    // Nodes answer IMU calibration frames (see above).
    void enableImuCalibration();
    // Nodes take firmware updates (see above).
    void enableBootloader();
    static constexpr quint32 kFlashBase = 0x08020000;
    static constexpr int kFirmwareFrameLength = 984;
    static constexpr int kFirmwarePayload = 972;
    // The cable node becomes an angle-of-arrival node of that series (see
    // above).
    void becomeAngleOfArrivalNode(quint8 series);

    // Network (see above).
    QList<Node*> addNetwork(quint8 role, const QList<int>& ids);
    void misroute(quint8 role, quint8 id, quint8 byRole, quint8 byId);
    void clearMisroutes() { misroutes_.clear(); }
    static void setFirmware(Node& node, quint8 major, quint8 minor, quint8 patch, quint8 build = 0);
    QList<Relay> relays() const;

    QList<Frame> frames() const { return frames_; }
    QList<Frame> takeFrames();
    // Called with every well-formed frame the cable node hears, before it
    // answers.
    std::function<void(const QByteArray& frame)> onFrameHeard;
    QList<QByteArray> framesWithHeader(const QByteArray& header) const;
    // Waits (serving events) until count frames are logged or ms passed.
    bool waitForFrames(int count, int ms = 5000);
    // Serves events until no answer is due and the last one went out at
    // least quietMs ago, so that the program has read it: answers of one
    // test do not reach the requests of the next.
    bool waitQuiet(int quietMs = 100, int ms = 5000);
    int badFrames() const { return badFrames_; }
    int skippedBytes() const { return skippedBytes_; }
    qint64 elapsedMs() const { return elapsed_.elapsed(); }

    // Standard answers of a node.
    QByteArray parameterAnswer(Node& node, quint8 command, quint8 group);
    QByteArray systemAnswer(Node& node) const;
    QByteArray calibrationAnswer(Node& node) const;
    QByteArray timeOfFlightAnswer(Node& node, quint8 command) const;

    // A node as it leaves the factory: parameter frame fresh but for role,
    // id, baud 921600, channel 1, refresh 10 Hz, indicator on, filter 100,
    // LP_MODE0 local and running, protocol by role (ANCHOR Anchor_Frame0,
    // TAG Tag_Frame0, else Node_Frame0), tx gain 10 dB, capacity 10; system
    // frame of product 0 series 1, hardware 1.0, firmware 1.2.3.
    static Node makeNode(quint8 role, quint8 id);
    // The nodes' clocks run on by ms at once, and so do those of nodes
    // made later: the computer slept that long, the test's own timers and
    // the program's did not run meanwhile.
    void timePasses(qint64 ms);

    // Wire helpers.
    static QByteArray freshParameterFrame();
    static QByteArray withSum(QByteArray bytesWithoutSum);
    static bool sumIsGood(const QByteArray& frame);
    static void writeSum(QByteArray& frame);
    static quint32 le(const QByteArray& bytes, int offset, int length);
    static void setLe(QByteArray& bytes, int offset, int length, quint32 value);
    static qint32 int24(const QByteArray& bytes, int offset);
    // Offset and length of a named parameter field; (-1, 0) when unknown.
    static QPair<int, int> fieldOffset(const QString& name);

    static constexpr qint32 kUnusedCoordinate = -8388000; // 60 02 80

    // Time-of-flight wire: the parameter frame as it leaves the factory
    // (id 0, UART, ACTIVE, SHORT, 921600 bit/s, field of view 27 x 27, no
    // offsets; the bytes nobody interprets as the defaults 54 20 00 FF ..
    // FF FF .. twelve FF), the offset and length of its named fields ("id",
    // "localTime", "mode", "baudRate", "fovX", "fovY", "fovXOffset",
    // "fovYOffset"; (-1, 0) when unknown), and an output frame.
    static QByteArray freshTimeOfFlightFrame();
    static QPair<int, int> tofFieldOffset(const QString& name);
    static QByteArray timeOfFlightFrame(quint32 systemTime, qint32 distanceMm, quint8 status, quint16 strength);

    // IMU wire: a status frame 53 00 00 00 g 06 a 00 m, zeros, sum.
    static QByteArray imuStatusFrame(quint8 gyroState, quint8 accFlags, quint8 magFlags);
    // Angle-of-arrival wire: one node block of the output frame, and the
    // frame: head of 21 bytes (55 07, length, role, id, local time, system
    // time, 4 bytes nobody interprets, voltage in mV, node count), 11 bytes
    // per block (role, id, distance in mm, angle in 0.01 deg, the two signal
    // levels in -0.5 dB, 2 bytes nobody interprets), the sum. count < 0: the
    // number of blocks; length < 0: the frame's own.
    struct AoaBlock
    {
        quint8 role = 0;
        quint8 id = 0;
        qint32 disMm = 0;
        qint16 angleCentiDegrees = 0;
        quint8 fpRssi = 0;
        quint8 rxRssi = 0;
    };
    static QByteArray aoaNodeFrame(quint8 role, quint8 id, quint32 localTime, quint32 systemTime, quint16 millivolts,
                                   const QList<AoaBlock>& blocks, int count = -1, int length = -1);

private:
    struct Kind
    {
        QByteArray header;
        LengthRule length;
        Handler handler;
    };

    void handleBytes(const QByteArray& bytes);
    const Kind* kindOf(const QByteArray& frame) const;
    // Whether the node hears a request now (counts skipped requests).
    bool hears(Node& node);
    // Sends the node's held answers when frame, heard by it, ends the hold.
    void releaseHeld(Node& node, const QByteArray& frame);
    void deliver(Node& node, const QByteArray& answer);
    QByteArray runOn(Node& node, const QByteArray& frame, bool relayed);

    QByteArray handleParameter(Request& request);
    QByteArray handleSystem(Request& request);
    QByteArray handleRelay(Request& request);
    QByteArray handleCalibration(Request& request);
    QByteArray handleTimeOfFlight(Request& request);
    QByteArray handleImu(Request& request);
    QByteArray handleUpdateRequest(Request& request);
    QByteArray handleFirmwareFrame(Request& request);
    QByteArray bootloaderAnswer(Node& node, quint8 flags) const;

    void installNetworkRelay();
    QByteArray handleNetworkRelay(Request& request);

    QByteArray writeParameter(Request& request);
    QByteArray writeAngleOfArrivalParameter(Request& request);
    QByteArray switchMode(Request& request);
    QByteArray restart(Request& request);

    VirtualSerialDevice port_;
    QElapsedTimer elapsed_;
    std::unique_ptr<Node> cable_;
    QList<std::shared_ptr<Node>> remotes_;
    QList<Kind> kinds_;
    QMap<quint8, Handler> parameterCommands_;
    Handler systemWrite_;
    QByteArray pending_;
    QList<Frame> frames_;
    int badFrames_ = 0;
    qint64 lastAnswerAtMs_ = -1000000;
    int delayedAnswers_ = 0;
    int skippedBytes_ = 0;
    QTimer* stream_ = nullptr;
    std::function<QByteArray()> streamNext_;
    int streamedFrames_ = 0;

    // Network: (role << 8 | id) of a request -> of the node that takes it.
    QMap<int, int> misroutes_;
};
