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
    // frames, each a request of its own waited for 200 ms, as long as
    // goOn() (when given) says so; true only when a reply that answers the
    // switch (see CableRequest) reports that running mode. A reply that
    // cannot be placed ends the attempts: the node is read (askPlaced()),
    // and true when the read shows the mode. A switch into a temporary
    // mode is kept in runningModeSwitches() like the page's. Registered for
    // reading during each attempt; afterwards as it was before. While the
    // program closes the frame goes out once and nothing is waited for.
    bool switchPureAppMode(LPSMode mode, const std::function<bool()>& goOn = nullptr);

    // The node's clock as the replies placed for sure show it. Its system
    // time counts milliseconds in 32 bits: it wraps after 2^32 ms (about
    // 49.7 days) and begins again as the node restarts, so it orders two
    // replies only within one run of it. The computer's own clock (now(),
    // which counts the time the computer slept: the node's count runs on
    // meanwhile) bounds it: since the newest reply placed the node's count
    // can have run on by no more than the time the computer measured since
    // that reply's request went out, and by no less than the time from
    // when that reply came to when the next request went out, each with
    // the same margin (drift()) for the link, the node's handling and a
    // node clock a few percent slow or fast; since a restart by no more
    // than the time since it. A count outside
    // that window was made before the newest reply, or in another run of
    // the clock. A new run begins as the port closes (another node may be
    // there when it opens: nothing is known of its clock), and as a reply
    // to a request shows it: after a restart the program sent (which begins
    // a new run unless the reply shows the count running on), or where the
    // node restarted by itself (a reply to a request that cannot be placed,
    // which the next reply the program asks for, going on from it,
    // confirms).
    struct NodeClock
    {
        quint64 run = 0;
        // The time in the newest reply placed in this run; none yet.
        std::optional<quint32> newest;
        // The computer's times (see now()) the newest reply was made after
        // (when what it answers went out) and came at.
        qint64 newestSince = 0;
        qint64 newestAt = 0;
        // A restart the program sent, at the computer's time: no reply to a
        // request made since showed yet whether the node took it.
        std::optional<qint64> restartSentAt;
        // A reply to a request that could not be placed, and when its
        // request went out: the node may have begun a run by itself.
        std::optional<quint32> candidate;
        qint64 candidateSince = 0;
        qint64 candidateAt = 0;
        quint64 candidateRequest = 0;

        // How far the node's count can have run on in `elapsed` ms of the
        // computer's clock: elapsed and drift(elapsed).
        static qint64 window(qint64 elapsed);
        // By how much the node's count can have run on more or less than
        // the computer's clock in `elapsed` ms: 1 s, and 5 %.
        static qint64 drift(qint64 elapsed);
        // Whether the node made a reply at `time` after one at `than`
        // within `window` ms: the count runs on across a wrap.
        static bool isWithin(quint32 time, quint32 than, qint64 window)
        {
            return qint64(quint32(time - than)) <= window;
        }
        // Where a reply made at `made`, come at the computer's time `now`,
        // stands: in this run after the newest (a reply to a request that
        // went out at `askedAt` also no earlier than the count can have
        // reached by then); in a new run (only such a reply, after the
        // restart or the candidate); surely before the newest (too large
        // for a restart since); or elsewhere (ahead of the window, or
        // behind and small enough for a restart since, or a restart not
        // settled yet).
        enum class Place { kInRun, kNewRun, kBefore, kElsewhere };
        // A request as the clock knows it: when it went out, and which it is.
        struct Asking
        {
            qint64 at = 0;
            quint64 request = 0;
        };
        Place place(quint32 made, qint64 now, std::optional<Asking> asking = std::nullopt) const;
        // Whether a reply made at `made` can have been made after a request
        // that went out at the computer's time `askedAt`: the count had run
        // on from `since`, made by the computer's time `sinceAt`, by the
        // time gone between (less the drift); as for the newest reply.
        static bool isMadeAfter(quint32 made, quint32 since, qint64 sinceAt, qint64 askedAt);
        bool isMadeAfter(quint32 made, qint64 askedAt) const;
        // A reply made at `made` after `since`, come at `now`, was placed
        // there.
        void take(Place place, quint32 made, qint64 since, qint64 now);
        // A reply to a request could not be placed: it may be the first of
        // a run the program did not see (the node restarted by itself),
        // which the reply to another request, going on from it, confirms.
        void noteElsewhere(quint32 made, qint64 now, const Asking& asking);
        // Nothing is known of the clock (the port closed).
        void beginRun();
        // The program sent a restart at `at`.
        void restartSent(qint64 at);
        bool isUnsettled() const { return restartSentAt.has_value() || candidate.has_value(); }
    };
    // The computer's time the node's replies are placed by, in ms: its
    // clock since it started, counting the time it slept
    // (computerClock()), unless a time source was given.
    static qint64 now();
    static qint64 computerClock();
    // Another source of the computer's time (a test's, which lets the
    // computer sleep); none: computerClock() again. Any thread.
    using TimeSource = std::function<qint64()>;
    static void setTimeSource(TimeSource source);

    // What a request to the node on the cable asks of it, as far as its
    // reply can show it: the running mode it asks the node to run (a
    // switch, a write; -1 for none: a read, a poll), for a switch the mode
    // of the switch before it (unanswered, or not undone;
    // RunningModeSwitches::kNoMode with none), for a read the anchor group
    // (-1: any), and for a write the frame written. With it, the node's
    // clock as the replies placed showed it when the request was made, and
    // the computer's time then (set as a CableRequest is made).
    struct Asked
    {
        int runningMode = -1;
        quint8 earlier = RunningModeSwitches::kNoMode;
        int group = -1;
        std::optional<Frame_t> written;
        NodeClock madeAfter;
        // The computer's time the request went out at (see now()), and
        // which request it is (each CableRequest a number of its own).
        qint64 sentAt = 0;
        quint64 serial = 0;
        NodeClock::Asking asking() const { return {sentAt, serial}; }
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
    // the node made it (its system time, placed by NodeClock against the
    // computer's clock `now`) tell. A reply changes what the program
    // believes of the node (the running mode shown, the record of switches
    // outstanding, the clock later replies are compared with) only when it
    // is placed for sure: taken for what it answers and made in the node's
    // present run after every reply already placed.
    //  - A reply that may answer the awaited switch (see awaitSwitchAnswer();
    //    with a request waiting, only one showing the mode the switch asked
    //    for: the node shows it only once it took the switch) and that is
    //    placed in the run the switch went out in is the switch's answer;
    //    when the waiting request asked just what the reply shows (a read,
    //    a poll, a write of that running mode whose fields it holds as
    //    written) it is the request's as well: the node runs that mode
    //    whichever of the two it answers.
    //  - Else it is the waiting request's when it may answer it and is
    //    placed (a switch's is not the late answer of the switch before).
    //  - An answer to the awaited switch made after it went out, in its
    //    run, but surely before a reply placed since, or in a run of the
    //    clock that ended since, is passed over (kStale): the node moved on.
    //  - A reply that may answer something but is not placed (made before
    //    the switch went out, in another run, in doubt after a restart) is
    //    kUnplaced; one that answers nothing is kNone. Neither changes what
    //    the program believes: the program asks the node.
    enum class ReplyFor { kRequest, kSwitch, kBoth, kStale, kNone, kUnplaced };
    static ReplyFor replyFor(const Frame_t& reply, const std::optional<Asked>& awaited, const Asked* waiting,
                             const NodeClock& clock, qint64 now, NodeClock::Place* placed = nullptr);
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

        // Its wait is over: a reply that comes now is not handed to it.
        void endWait();
        // Replies handed to the request so far, and the last of them; any
        // thread.
        int replies() const;
        std::optional<Frame_t> reply() const;
        // Replies that may have answered it but could not be placed (see
        // replyFor()): none was handed to it; any thread.
        int unplacedReplies() const;
        // Whether a reply was handed to it, or came for it and could not be
        // placed; any thread.
        bool hasReplies() const;

    private:
        friend class ProtocolParameter;
        QPointer<ProtocolParameter> protocol_;
        Asked asked_;
        // Guarded by the protocol's frameMutex_.
        bool awaiting_ = true;
        int replies_ = 0;
        int unplaced_ = 0;
        Frame_t reply_;
    };
    // Whether a request to the node on the cable waits now; any thread.
    bool isRequestWaiting() const;
    // Asks the node on the cable what `asked` asks: sendAndWait(request)
    // sends the command and waits (false when nothing could be sent); a
    // reply that cannot be placed is asked for once more, a request of its
    // own, so that the node's next reply shows whether its clock began a
    // run the program did not see. The reply placed; none when none was.
    static std::optional<Frame_t> askPlaced(const Asked& asked,
                                            const std::function<bool(CableRequest&)>& sendAndWait);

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
    // A copy of the last reply of the node on the cable placed for sure
    // (see replyFor()): one that came while the directly-connected flag was
    // set, or that carries the role and id of such a reply (its answers to
    // mode switches). Replies of remote nodes, relayed through it, leave it
    // alone; until the node on the cable answered with the flag set, every
    // reply counts. The running mode and the stored local mode of the node
    // on the cable come from here.
    Frame_t cableFrame() const;
    // Whether the port closed since a reply of the node on the cable was
    // last stored: cableFrame() is then that of a node that was there
    // before, and nothing built from it may go to the node there now.
    bool portClosedSinceCableReply() const;
    // The last reply of the node on the cable taken for what it answers
    // (see replyFor()): what it runs as far as the program knows, which a
    // switch's answer come late is compared with.
    Frame_t lastTakenReply() const;
    // A restart that can reach the node on the cable goes out now (the
    // settings page's Restart Node, Restart all of its role, the Restart of
    // its tile, the reboot after a firmware update): its clock may begin a
    // new run, which the next reply to a request shows; until then no
    // answer of a switch sent before is placed. Tells beliefInDoubt().
    void restartSent();
    // Whether a restart sent, or a reply behind the newest, is not settled
    // by a reply to a request yet.
    bool isClockUnsettled() const;
    // The switches into a temporary running mode sent to the nodes on the
    // cable, until a reply of the node placed for sure shows it in its
    // local mode again (taken here as it is stored).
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
    // A reply of the node on the cable was stored, or came and could not be
    // placed (see CableRequest::unplacedReplies()).
    void dataFrameReceived();
    // Every reply of the node on the cable (see cableFrame()) with a valid
    // role, as it was stored, whoever asked and whether the directly-
    // connected flag is set: emitted in the frame-processing thread, so
    // that a receiver connected directly sees each reply, not only the
    // last one when it gets to look.
    void cableReplyStored(const QByteArray& frame);
    // A reply stored as the last one decoded (receivedFrame()): of a remote
    // node, or of the node on the cable placed or for no request;
    // frame-processing thread.
    void replyStored(const QByteArray& frame);
    // A reply of the node on the cable taken for the answer of the awaited
    // switch (see replyFor()); frame-processing thread, after
    // cableReplyStored, with the running mode the switch asked for. A
    // stale answer is passed over, not stored.
    void switchAnswerStored(const QByteArray& frame, int askedMode);
    // The last request to the node on the cable that waited ended; GUI
    // thread.
    void cableRequestsEnded();
    // What the program believes of the node on the cable is in doubt: a
    // reply of it could not be placed (see replyFor()), or a restart that
    // can reach it went out. The node is to be read. Any thread.
    void beliefInDoubt();

private:
    explicit ProtocolParameter(QObject* parent);

    static QByteArray command(quint8 command, quint8 appMode = 0, quint8 group = 0);
    // The log's line for a reply of the node on the cable that changes
    // nothing: one not placed, or one for no request.
    static QString notPlacedText(const Frame_t& reply, bool unplaced);
    // Whether a reply made at `made` is within the window after the
    // newest reply of `clock`.
    static bool isWithinSince(const NodeClock& clock, quint32 made, qint64 now);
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
    quint64 requestsMade_ = 0;                // guarded by frameMutex_
};

} // namespace Pellaron
