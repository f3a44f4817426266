#pragma once

#include "device_link/protocol/insidereadwriteprotocol.h"
#include "device_link/serial/zserialportinterface.h"
#include "device_link/system/pellaronrole.h"
#include "products/pellaron/protocols/littleendian.h"
#include "products/pellaron/config/runningmodeswitches.h"
#include "products/pellaron/protocols/pellaron.h"

#include <QByteArray>
#include <QMap>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

class ZConfigItemInterface;

namespace Pellaron {

class WidgetNode;

// Ids of the setting items: keys of the item map and of the visibility tables.
enum ConfigItemId : int {
    kItemSystemChannel = 0,
    kItemSystemId = 1,
    kItemTxPower = 2,
    kItemAppMode = 3,
    kItemRole = 4,
    kItemId = 5,
    kItemProtocolType = 6,
    kItemBaudrate = 7,
    kItemNodeCapacity = 8,
    kItemRefreshRate = 9,
    kItemOnOff = 10,
    kItemFilterFactor = 11,
    kItemMathModel = 12,
    kItemCoordinate = 13,
};

// The 128-byte parameter frame of a UWB node (header 54 00): it builds every
// parameter command the program sends, decodes every parameter reply of the
// node on the cable and, relayed, of remote nodes, and keeps three working
// copies of the frame:
//  - the received frame: the last reply, written in the frame-processing
//    thread and handed to the GUI as a copy under its lock (receivedFrame());
//  - the displayed frame: what the setting items show and edit (GUI only);
//  - the outgoing frame: what a write sends, filled by the items (GUI only).
// It also checks replies to writes and restarts (resultHandlers_), and
// holds the tables of which setting items apply in which mode and role.
//
// A reply whose role is not a role (7 or more) is kept as it came, marks
// the received frame invalid and blocks writes until a valid reply came.
class ProtocolParameter : public InsideReadWriteProtocol, public ZSerialPortInterface
{
    Q_OBJECT
public:
    enum Command : quint8 {
        kCommandWrite = 0x00,
        kCommandRead = 0x01, // bit 0 is the read flag
        kCommandSwitchMode = 0x02,
        kCommandRestart = 0x08,
        kCommandCoordinateMeasure = 0x20,
    };

    // Keys of resultHandlers_.
    enum ResultKey : int {
        kReadResult = 0,     // read of one node: always good
        kWriteResult = 1,    // write to one node: read-back and id compared
        kRestartResult = 2,  // restart: the node's clock began again
        kWriteAllResult = 3, // write to a whole role: read-back compared
    };

    // Each coordinate of a slot without an anchor: bytes 60 02 80.
    static constexpr qint32 kUnusedCoordinate = -8388000;
    static constexpr int kAnchorSlots = 10;

#pragma pack(push, 1)
    struct Frame_t
    {
        quint8 header = 0x54;
        quint8 mark = 0x00;
        quint8 command = 0x00;
        quint8 role = 0;
        quint8 model = 0;                    // math model 0 to 2
        LeUInt24 baudRate = {};              // bit/s
        quint8 systemNum = 0;                // system channel
        quint8 id = 0;
        LeUInt16 refreshRate = {};           // Hz
        quint8 systemID = 0;
        quint8 reserved13 = 0xFF;
        quint8 onOffControl = 0;             // bit 0 indicator light; bits 1, 2 carried
        quint8 reserved15 = 0xFF;
        quint8 filterFactor = 0;
        quint8 appMode = 0;                  // high nibble local mode, low nibble running mode
        quint8 reserved18 = 0xFF;
        quint8 protocol = 0xFF;              // ProtocolType the node streams
        quint8 txPower = 0;                  // gain in dB x 2
        quint8 reserved21[2] = {0xFF, 0xFF};
        quint8 reserved23 = 0;
        quint8 nodeCapacity = 0;
        quint8 reserved25[2] = {0, 0};
        LeUInt32 systemTime = {};            // ms since the node started
        quint8 reserved31[5] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        quint8 coordinateGroup = 0;          // anchors 10g to 10g + 9 follow
        LeInt24 anchorCoordinates[30] = {};  // slot k: x, y, z at 3k, 3k + 1, 3k + 2; mm
        quint8 checkSum = 0;

        QByteArray toByteArray() const;
        // The first 128 bytes; a shorter array leaves the rest fresh.
        static Frame_t fromByteArray(const QByteArray& bytes);
        void updateCheckSum();

        quint8 localMode() const { return quint8(appMode >> 4); }
        quint8 runningMode() const { return quint8(appMode & 0x0F); }
    };
#pragma pack(pop)
    static_assert(sizeof(Frame_t) == 128, "the parameter frame is 128 bytes");

    using ResultCheck = std::function<bool(QString& error)>;
    using ItemVisibles = QMap<int, bool>;

    static const QString kProtocolName; // "Zolta_Pellaron_Parameter"
    // The exclusive reading group of the protocols that decode a parameter
    // frame 54 00 (this one and the angle-of-arrival node's).
    static const QString kReadingGroup;

    static ProtocolParameter* me;
    static ProtocolParameter* createInstance(QObject* parent);
    ~ProtocolParameter() override;

    // One verified reply (frame-processing thread): stored; for the node on
    // the cable also its baud rate saved, dataFrameReceived, and its output
    // protocol made current.
    void handleData(const QByteArray& frame) override;

    // Read command (byte 2 = 01); with a group, anchors of that group.
    QByteArray updateReadCommand() override;
    QByteArray updateReadCoordinateCommand(int group) const;
    // Write command from the items (their updateData() in id order). Empty,
    // logged, while writes are refused (see writeRefusal()).
    QByteArray updateWriteCommand() override;
    // The write command for every node of a role ("Setting all"): as
    // updateWriteCommand(), but running the local mode it writes, so that
    // every node written runs what it keeps: never the wireless-setting
    // mode the node on the cable runs for now, nor a mode the page read
    // before (the cable node's, a remote node's). Empty when writes are
    // refused.
    QByteArray updateWriteAllCommand();
    QByteArray commandRestart() const;
    // Switch of the running mode: the node's stored local mode (high nibble
    // of the received appMode) with the running mode requested on the page
    // (the running-mode item's requestedRunningMode()).
    QByteArray commandSwitchMode(quint8 requestedRunningMode) const;
    QByteArray commandCoordinateMeasure() const;

    // Puts the node on the cable into running mode `mode`: up to 5 switch
    // frames, each waited for 200 ms, as long as goOn() (when given) says
    // so; true only when a reply that answers the switch (see
    // CableRequest) reports that running mode. A switch into a temporary
    // mode is kept in runningModeSwitches() like the page's. Registered for
    // reading during each attempt; afterwards as it was before. While the
    // program closes the frame goes out once and nothing is waited for.
    bool switchPureAppMode(LPSMode mode, const std::function<bool()>& goOn = nullptr);

    // The node's clock as the replies taken for what they answer show it.
    // Its system time counts milliseconds in 32 bits: it wraps after 2^32 ms
    // (about 49.7 days) and begins again as the node restarts, so it orders
    // two replies only within one run of it. A new run begins as the program
    // restarts the node on the cable or the port closes (another node may be
    // there when it opens), and as a reply taken shows the count behind the
    // last one taken (the node restarted by itself).
    struct NodeClock
    {
        quint64 run = 0;
        // The time in the last reply taken in this run; none yet.
        std::optional<quint32> newest;
        // Whether the node made a reply at `time` after one at `than` in one
        // run of its clock: the count runs on across a wrap.
        static bool isLater(quint32 time, quint32 than) { return static_cast<qint32>(time - than) > 0; }
        // A reply made at `time` was taken.
        void take(quint32 time);
        void beginRun();
    };

    // What a request to the node on the cable asks of it, as far as its
    // reply can show it: the running mode it asks the node to run (a
    // switch, a write; -1 for none: a read, a poll), for a switch the mode
    // of the switch before it (unanswered, or not undone;
    // RunningModeSwitches::kNoMode with none), for a read the anchor group
    // (-1: any), and for a write the frame written. With it, the node's
    // clock as the replies taken showed it when the request was made (set
    // as a CableRequest is made).
    struct Asked
    {
        int runningMode = -1;
        quint8 earlier = RunningModeSwitches::kNoMode;
        int group = -1;
        std::optional<Frame_t> written;
        NodeClock madeAfter;
        // A switch into mode after the one into earlier.
        static Asked switchTo(quint8 mode, quint8 earlier = RunningModeSwitches::kNoMode);
        // The reply may be the answer: any reply, but for a switch one
        // showing the mode of the switch before, which is that switch's
        // answer come late.
        bool isAnsweredBy(const Frame_t& reply) const;
        // The reply shows what was asked: the running mode, the group and,
        // for a write, every field the read-back compares as written.
        bool isShownBy(const Frame_t& reply) const;
    };
    class CableRequest;
    // The switch whose wait gave up, its answer still to come: the request
    // of the switch, whose wait ends here, is kept for reading until the
    // answer came and was handed on, another switch went out or the port
    // closed. False, and nothing kept, when a reply was handed to the
    // request meanwhile (request.reply()). GUI thread.
    bool awaitSwitchAnswer(CableRequest& request);
    void stopAwaitingSwitchAnswer();
    std::optional<Asked> awaitedSwitch() const;

    // Whose a reply of the node on the cable is: the one rule for every
    // reply, as it is stored. The reply's command byte tells nothing (a
    // node need not echo it); what it shows, what is outstanding and when
    // the node made it (its system time, within a run of its clock: see
    // NodeClock) tell.
    //  - A reply that may answer the awaited switch (see awaitSwitchAnswer();
    //    with a request waiting, only one showing the mode the switch asked
    //    for: the node shows it only once it took the switch) and that the
    //    node made in the run of its clock the switch went out in, after it
    //    went out, is passed over (kStale) when the node moved on since: a
    //    reply taken since (`clock`) was made later, or a new run of the
    //    clock began. A time behind the switch's is of a clock that began
    //    again since (a restart the program did not make): the reply shows
    //    what the node runs now. After a new run began that the switch went
    //    out before, no other reply answers it (the node forgot it at its
    //    restart). Otherwise it is the switch's answer; when the
    //    waiting request asked just what the reply shows (a read, a poll, a
    //    write of that running mode whose fields it holds as written) it is
    //    the request's as well: the node runs that mode whichever of the
    //    two it answers.
    //  - Else it is the waiting request's when it may answer it (a switch's
    //    is not the late answer of the switch before: kNone).
    // Only a reply taken for what it answers (kRequest, kSwitch, kBoth)
    // moves the clock later replies are compared with.
    enum class ReplyFor { kRequest, kSwitch, kBoth, kStale, kNone };
    static ReplyFor replyFor(const Frame_t& reply, const std::optional<Asked>& awaited, const Asked* waiting,
                             const NodeClock& clock);
    // Logs that the answer to the switch sent came late and is passed
    // over: the node runs what `now`, made later, shows.
    static void passOverSwitchAnswer(const Asked& sent, const Frame_t& answer, const Frame_t& now);

    // A request to the node on the cable, awaiting its reply from before
    // its command is sent until a reply was handed to it or its wait
    // ended. The node answers in the order it was asked: each reply of the
    // node goes to the request sent first of those awaiting one (a request
    // made during another's wait comes after it), or to the awaited switch,
    // as replyFor() decides; in the frame-processing thread, as the reply
    // is stored. The waits take a reply only once it was handed to them.
    class CableRequest
    {
    public:
        CableRequest(); // asks nothing of the running mode (a read, a poll)
        explicit CableRequest(const Asked& asked);
        ~CableRequest();
        CableRequest(const CableRequest&) = delete;
        CableRequest& operator=(const CableRequest&) = delete;

        // The command goes out again (a poll, another attempt): awaiting a
        // reply again, after those it had.
        void awaitAnother();
        // Its wait is over: a reply that comes now is not handed to it.
        void endWait();
        // Replies handed to the request so far, and the last of them; any
        // thread.
        int replies() const;
        std::optional<Frame_t> reply() const;

    private:
        friend class ProtocolParameter;
        QPointer<ProtocolParameter> protocol_;
        Asked asked_;
        // Guarded by the protocol's frameMutex_.
        bool awaiting_ = true;
        int replies_ = 0;
        Frame_t reply_;
    };
    // Whether a request to the node on the cable waits now; any thread.
    bool isRequestWaiting() const;

    // updateUI() of every registered item in ascending id.
    void updateUi();

    // An item without a valid value for the write command being built keeps
    // the value read and says so here (logged as a warning). The list holds
    // the notes of the last write command; the settings page shows them with
    // the write's outcome.
    void noteKeptValue(const QString& text);
    QStringList keptValueNotes() const { return keptValueNotes_; }

    // A copy of the last reply, taken under its lock.
    Frame_t receivedFrame() const;
    // A copy of the last reply of the node on the cable: one that came
    // while the directly-connected flag was set, or that carries the role
    // and id of such a reply (its answers to mode switches). Replies of
    // remote nodes, relayed through it, leave it alone; until the node on
    // the cable answered with the flag set, every reply counts. The running
    // mode and the stored local mode of the node on the cable come from here.
    Frame_t cableFrame() const;
    // Whether the port closed since a reply of the node on the cable was
    // last stored: cableFrame() is then that of a node that was there
    // before, and nothing built from it may go to the node there now.
    bool portClosedSinceCableReply() const;
    // The last reply of the node on the cable taken for what it answers
    // (see replyFor()): what it runs as far as the program knows, which a
    // switch's answer come late is compared with.
    Frame_t lastTakenReply() const;
    // A restart went out to the node on the cable: its clock begins a new
    // run, and the answer of a switch sent before, should it come, was
    // made before the restart.
    void restartSent();
    // The switches into a temporary running mode sent to the nodes on the
    // cable, until a reply of the node shows it in its local mode again
    // (every reply of the node on the cable is taken here as it is stored).
    RunningModeSwitches& runningModeSwitches() { return runningModeSwitches_; }
    const RunningModeSwitches& runningModeSwitches() const { return runningModeSwitches_; }
    // False while the last reply carried a role that is no role.
    bool isReceivedFrameValid() const;
    // Why writes are refused now, or an empty text when they are allowed.
    QString writeRefusal() const;

    // Whether the read-back of a write compares the item in this local
    // mode and role (the mode/role table alone; absent counts as not).
    static bool isItemCompared(quint8 localMode, quint8 role, int itemId);
    // The items whose fields the reply to a write does not hold as written,
    // in the order of the read-back comparison (the id last, when asked
    // for); the first one is the check's "%1 error".
    static QList<int> mismatchedItems(const Frame_t& received, const Frame_t& outgoing, bool compareId);
    // A field of an item the write command being built changes although
    // the user did not (the displayed frame holds the node's value as in
    // shownReply_, the outgoing frame another): what the items could not keep after the
    // user's other changes. Item id, the node's value and the value to be
    // written, as texts.
    struct UnaskedChange
    {
        int itemId = -1;
        QString nodeValue;
        QString writtenValue;
    };
    QList<UnaskedChange> unaskedChanges() const;
    // The one restart rule: a node restarted when its clock now shows less
    // than before.
    static bool hasRestarted(quint32 newSystemTime, quint32 oldSystemTime);
    // Empty when the clock shows a restart; else why not, with both times:
    // "currentSystemTime(new) > prevSystemTime(old)" ("==" for a clock that
    // stood still). The settings windows report it after a restart.
    static QString restartCheckText(quint32 newSystemTime, quint32 oldSystemTime);

    // Where the values the setting items show were read.
    enum class ShownFrom {
        kNothing,    // no reply shown yet
        kCable,      // the node on the cable, through the cable
        kOverTheAir, // a node of the network, relayed by the node on the cable
    };
    // A reply becomes what the setting items show: the displayed frame and
    // the node's own values (shownReply_) both become the reply, read from
    // the node it names as `from` says.
    void showReply(const Frame_t& reply, ShownFrom from = ShownFrom::kCable)
    {
        displayedFrame_ = reply;
        shownReply_ = reply;
        shownFrom_ = from;
        portClosedSinceShown_ = false;
    }
    ShownFrom shownFrom() const { return shownFrom_; }
    // The port closed since the values shown were read: the node on the
    // cable, and the network behind it, may be others now.
    bool portClosedSinceShown() const { return portClosedSinceShown_; }
    // The port closed: the switch's answer awaited will not come, the
    // values shown are no longer known to be those of a node on the cable,
    // and the node there when it opens again has a clock of its own.
    void handleConnectionStatusChanged(bool isOpen) override;
    // A write moved the node whose values are shown to another role or id:
    // the values shown are the node's under its new pair.
    void moveShownNode(quint8 role, quint8 id)
    {
        shownReply_.role = role;
        shownReply_.id = id;
    }
    // Empty when the values shown were read from the node (role, id), from
    // the node on the cable through the cable when onTheCable, since the
    // port last opened; else why they must not be written to it ("read
    // <node> first: ...").
    QString foreignValuesRefusal(quint8 role, int id, bool onTheCable) const;
    // Empty when the values shown may go to every node of a role through
    // the node on the cable ("Setting all"): read, from whichever node,
    // since the port last opened; else why not. The same refusal as for a
    // write to the node they were read from.
    QString setAllRefusal() const;

    Frame_t outgoingFrame_;  // GUI thread only
    Frame_t displayedFrame_; // GUI thread only
    // The reply the displayed frame was last made from: what the node whose
    // values the page shows holds, before the user's edits. A field of the
    // displayed frame equal to it is one the user did not change. GUI only.
    Frame_t shownReply_;
    QMap<int, ResultCheck> resultHandlers_;
    QMap<int, ZConfigItemInterface*> configItems_; // not owned
    // Set by the settings page while it waits for the node on the cable.
    std::atomic<bool> nodeConnectedDirectly_{false};

    static const ItemVisibles skDefaultItemVisibles_;
    static const QMap<LPSMode, QMap<Role, ItemVisibles>> skItemVisiblesWithModeRole_;

signals:
    // A reply of the node on the cable was stored.
    void dataFrameReceived();
    // Every reply of the node on the cable (see cableFrame()) with a valid
    // role, as it was stored, whoever asked and whether the directly-
    // connected flag is set: emitted in the frame-processing thread, so
    // that a receiver connected directly sees each reply, not only the
    // last one when it gets to look.
    void cableReplyStored(const QByteArray& frame);
    // A reply of the node on the cable taken for the answer of the awaited
    // switch (see replyFor()); frame-processing thread, after
    // cableReplyStored, with the running mode the switch asked for. A
    // stale answer is passed over, not stored.
    void switchAnswerStored(const QByteArray& frame, int askedMode);
    // The last request to the node on the cable that waited ended; GUI
    // thread.
    void cableRequestsEnded();

private:
    explicit ProtocolParameter(QObject* parent);

    static QByteArray command(quint8 command, quint8 appMode = 0, quint8 group = 0);
    // The tile of the node that answered, when there is a tile registry.
    static WidgetNode* tileOf(const Frame_t& frame);

    bool checkRead(QString& error);
    bool checkWrite(QString& error, bool compareId);
    bool checkRestart(QString& error);
    // First mismatch of the compared fields, as "<field> error"; empty when
    // all match.
    static QString compareReadBack(const Frame_t& received, const Frame_t& outgoing);

    QStringList keptValueNotes_; // GUI thread only
    ShownFrom shownFrom_ = ShownFrom::kNothing; // GUI thread only
    bool portClosedSinceShown_ = false;          // GUI thread only
    mutable QMutex frameMutex_;
    Frame_t receivedFrame_;        // guarded by frameMutex_
    Frame_t cableFrame_;           // guarded by frameMutex_
    bool cableKnown_ = false;      // guarded by frameMutex_
    bool receivedFrameValid_ = true; // guarded by frameMutex_
    quint8 invalidRole_ = 0;       // guarded by frameMutex_
    RunningModeSwitches runningModeSwitches_; // locks itself
    std::optional<Asked> awaitedSwitch_; // guarded by frameMutex_
    NodeClock clock_;                    // guarded by frameMutex_
    Frame_t lastTaken_;                  // guarded by frameMutex_
    bool portClosedSinceCableReply_ = false; // guarded by frameMutex_
    QList<CableRequest*> cableRequests_;      // guarded by frameMutex_; in the order they were made
};

} // namespace Pellaron
