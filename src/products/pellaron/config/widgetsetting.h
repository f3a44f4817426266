#pragma once

#include "common/widgets/zmainwindow.h"
#include "common/ztimermanager.h"
#include "device_link/serial/zserialportinterface.h"
#include "products/pellaron/config/protocolparameter.h"
#include "products/pellaron/protocols/pellaron.h"

#include <QMap>
#include <QStringList>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QHideEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class ZFitScrollArea;
class ZFlowLayout;
class ZVToolBarWidget;

namespace Pellaron {

class WidgetNode;
class ZAppModeItem;
class ZCoordinateItem;
class ZIdItem;
class ZIWirelessView;
class ZRoleItem;

// "Pellaron Setting": the settings window of the UWB node on the cable. It
// reads the node's parameter frame into the setting items, writes them back
// (checked field by field, then the device is recognised again), restarts
// the node, switches its running mode, runs the one-key measurement of the
// anchor coordinates ("One Key Setup", CM_MODE) and, while the node runs
// the wireless-setting mode (DT_MODE0), shows the wireless-setting view
// beside the settings. Outcomes go to the status bar.
//
// Every device operation registers the parameter protocol for reading while
// it runs and waits in a nested event loop for the reply or its time-out;
// a wait also ends, as a time-out, when the port closes (an unplugged
// device included) or the page closes or hides, and at once while the
// program closes (no loop sends more then). Closing the page, also as part
// of the program's close, takes the node back to its stored local mode,
// whatever operation runs (an update over the air is cut short first). GUI
// thread only.
class WidgetSetting : public ZMainWindow, public ZSerialPortInterface
{
    Q_OBJECT
public:
    static constexpr int kFrameBytes = 128;
    static constexpr int kStatusMs = 6000;        // read, write, restart, search, measurement
    static constexpr int kSwitchStatusMs = 4000;  // running-mode switch
    static constexpr int kReadExtraMs = 3000;
    static constexpr int kWriteWaitMs = 2000;
    static constexpr int kSwitchExtraMs = 5000;
    static constexpr int kRecognizeWaitMs = 6000; // for the first bytes after a write
    static constexpr int kRestartSettleMs = 100;
    static constexpr int kRestartDataWaitMs = 5000;
    static constexpr int kCoordinateWaitMs = 100;
    static constexpr int kCoordinatePauseMs = 100;
    static constexpr int kOneKeyQuestionMs = 60000;
    static constexpr int kFindNodesMs = 2000;
    static constexpr int kAdjustSizeDelayMs = 100;

    static WidgetSetting* me;
    // Makes the page on the first call (without parent: it is a window of
    // its own) and returns it.
    static WidgetSetting* createInstance(QWidget* parent);
    ~WidgetSetting() override;

    // Reads the node on the cable, with that anchor group (kGroupShown: the
    // group of the page the node shows, as far as its last reply tells, so
    // that one reply fills it); the displayed frame becomes the reply and
    // every item is refreshed. A reply that cannot be placed (see
    // ProtocolParameter::replyFor()) is no reply: the node is asked once
    // more, and its next reply shows whether its clock began a run the
    // program did not see. When the coordinate page the reply shows is
    // of another group, that group is read as well, and the page of the
    // first stays. The error text ("time out"), empty on success.
    QString readParameterOfNodeConnected(int groupIndex);
    static constexpr int kGroupShown = -1;
    // Writes the items' values and checks the reply; then the device is
    // recognised again. The group of coordinates to write is read first
    // when it was not read; values the node could not keep after the
    // user's changes are asked about first (confirmUnaskedChanges). Nothing
    // is sent while the page shows values not read from the node on the
    // cable (a node read over the air). The error text ("time out", "check
    // error: the node did not take" with the captions of the fields it did
    // not take, or why nothing was sent), empty on success. A reply that
    // cannot be placed (see ProtocolParameter::replyFor()) is settled by a
    // read (settleByRead()), whose fields are the write's outcome; where no
    // reply of the read can be placed either, the outcome is not known: the
    // text returned is then the whole outcome (outcomeUnknown_), told as no
    // failure.
    QString writeParameterOfNodeConnected();
    // Reads, restarts and reads again; the node restarted when its clock
    // now shows less than before. The restart begins a new run of the
    // node's clock (ProtocolParameter::restartSent()): a switch's answer
    // made before it is passed over when it comes. The error text, empty on
    // success.
    QString restart();
    // Asks the node on the cable to run `mode` now; true only when its
    // answer reports that running mode. A reply is matched to the switch it
    // answers by ProtocolParameter::replyFor(): one showing the mode of the
    // switch before (unanswered, or not undone), come late, is that
    // switch's and is passed over. Shows the outcome, a failure with the
    // mode's name. A reply that cannot be placed decides nothing: the node
    // is read (settleByRead()), and the switch is told from what the read
    // shows. No answer within the wait is no failure: the answer
    // counts when it comes, as long as no other switch is sent, the port
    // stays open and the node made no reply taken since nor restarted (the
    // page then shows what the mode gives, or, closed, switches a temporary
    // mode back). A switch into a temporary mode is kept as sent
    // until the node is seen in its local mode again (ProtocolParameter::
    // runningModeSwitches()); none is sent while the page is closed (nor
    // one the page's close overtook before it was sent), nor, with the port
    // open, before the node on the cable was read since the port opened
    // again: the switch would be built from what the node there before
    // showed (told in the log, and the status bar).
    bool switchApplication(Pellaron::LPSMode mode);
    // Reads the node on the cable as a device is recognised or comes back
    // (readParameterOfNodeConnected with the group shown). While the page is
    // closed nothing uses a temporary mode (RunningModeSwitches::
    // isTemporary()): a node found running one, or the mode of a switch the
    // program sent and could not undo yet (the device was away), is
    // switched back to its local mode, and the user is told in the status
    // bar and the log (the main window's log view). The read's error text,
    // empty on success.
    QString readNodeFound();
    // The one-key measurement of the anchor coordinates: polls the node
    // while it runs CM_MODE, refreshing the coordinates; every
    // oneKeyQuestionMs_ it asks whether to stop. Each poll is a request of
    // its own; a reply to one that cannot be placed is not polled on: the
    // node is read, and the measurement ends unless the read shows CM_MODE.
    void getCoordinate();
    // When the node runs DT_MODE0 only for now, asks whether to restart it
    // anyway (it then first returns to its stored local mode); false when
    // the user cancels.
    bool confirmRestart();
    // When the write being built changes values the user did not (the
    // items could not keep them after the user's other changes), tells
    // which and asks whether to write anyway; true when there are none or
    // the user agrees.
    bool confirmUnaskedChanges(const QList<ProtocolParameter::UnaskedChange>& changes);
    // Every item from the displayed frame, the items shown for the page's
    // local mode and role, the wireless-setting view told of both.
    void updateUi();
    // The window as large as the page would like, as far as the screen has
    // room; the items and the anchor table wrapped under each other on a
    // narrow screen, as high as they then are. The tool bar's buttons show
    // their icons alone where only that lets the table stand beside the
    // items (see fitToolBarToScreen). Without the wireless-setting view
    // only; a change of the shown items calls it after a moment.
    void fitToContent();
    // The tile of the node on the cable (made when there is none); null
    // before a read told its role and id.
    WidgetNode* nodeConnectedDirectly() const;

    // The central widget is enabled exactly while the port is open; a close
    // ends the waits. An open while a switch is not undone, or with the page
    // open on values read before the port closed, reads the node
    // (readNodeFound(), or "Read Parameter" with the page open): the node
    // may be back, or another one in its place.
    void handleConnectionStatusChanged(bool connected) override;

    static bool isMeasuring() { return skMeasuring_; }

    // A device operation of the wireless-setting view or the remote node
    // menu (see NetworkOperation). While one runs, the page's controls wait
    // (the central widget is disabled) and the status bar shows what runs,
    // its progress and "Cancel", which ends every wait (waitsAborted()).
    // Operations nest; the outermost one's end takes the display away and
    // enables the controls again while the port is open.
    void beginOperation(const QString& text);
    // Progress of the running operation: done of total steps; a total of 0
    // shows it as busy. An empty text keeps the text shown.
    void setOperationProgress(int done, int total, const QString& text = QString());
    void endOperation();
    bool isOperationRunning() const { return operationDepth_ > 0; }
    // Whether the running operation was cancelled: by "Cancel", or by the
    // port or the page closing (whatever emits waitsAborted()).
    bool operationCancelled() const { return operationDepth_ > 0 && operationCancelled_; }
    // Ends every wait of the page now running, as "Cancel" does.
    void cancelOperation();
    // Another window (the firmware update) no longer talks to the node on
    // the cable: what the page left for then (a late answer to follow, the
    // node to read) is done now.
    void nodeFreeAgain();
    QWidget* operationBar() const { return operationBar_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    // Waits for the signal, at most ms; true when it did not come (time
    // out, or the wait was ended by waitsAborted()).
    template <typename Sender, typename Signal>
    bool waitFailed(int ms, const Sender* sender, Signal signal);
    // Waits, at most ms, for an emission of the signal that taken(its
    // arguments) accepts (called in the emitting thread: the reply signals
    // come from the frame-processing thread); true when one came, false on
    // time out or when waitsAborted() ended the wait.
    // An emission that came before the signal was connected counts where
    // already() (when given) holds once it is.
    template <typename Sender, typename Signal, typename Taken>
    bool waitTaken(int ms, const Sender* sender, Signal signal, Taken taken,
                   const std::function<bool()>& already = nullptr);
    // Waits ms (not at all for 0 or less); false when waitsAborted() or the
    // program's close ended the wait early.
    bool pause(int ms);

    QToolButton* readButton() const { return readButton_; }
    QToolButton* writeButton() const { return writeButton_; }
    QToolButton* restartButton() const { return restartButton_; }
    ZVToolBarWidget* verticalToolBar() const { return toolBar_; }
    ZIWirelessView* wirelessView() const { return wirelessView_; }
    QScrollArea* scrollArea() const { return scrollArea_; }
    QWidget* controlColumn() const { return controlColumn_; }
    QWidget* itemRow() const { return itemRow_; }
    QWidget* coordinateColumn() const { return coordinateColumn_; }
    QWidget* item(int id) const { return items_.value(id); }
    ZAppModeItem* appModeItem() const { return appModeItem_; }
    ZRoleItem* roleItem() const { return roleItem_; }
    ZIdItem* idItem() const { return idItem_; }
    ZCoordinateItem* coordinateItem() const { return coordinateItem_; }

    // How long the measurement polls before it asks whether to stop
    // (kOneKeyQuestionMs; tests shorten it).
    int oneKeyQuestionMs_ = kOneKeyQuestionMs;

signals:
    // Ends every wait of the page now running: the port closed, the page
    // closed or was hidden.
    void waitsAborted();

protected:
    // Shown: reads the node. Closed: ends the waits, then takes the node
    // back to its stored local mode when it runs another or a switch sent
    // to it is not undone.
    void handleVisibleChanged(bool visible) override;
    void hideEvent(QHideEvent* event) override;

private:
    explicit WidgetSetting(QWidget* parent);

    void initUIResource();
    void makeItems();
    void buildLayout();
    // Made here, hidden, as the page's child.
    ZIWirelessView* createWirelessView();
    // Sends the read command with that anchor group to the node on the
    // cable and waits for its reply (ProtocolParameter::CableRequest: the
    // first reply with that group, which may answer a switch come late as
    // well); the reply, none on time out.
    std::optional<ProtocolParameter::Frame_t> requestGroupOfNodeConnected(int groupIndex);
    // A reply of the node on the cable becomes the displayed frame; every
    // item refreshed, the node's tile normal.
    void showReplyOfNodeConnected(const ProtocolParameter::Frame_t& received);

    // The three user actions: the central widget disabled meanwhile, the
    // outcome in the status bar for 6000 ms (after a write with the notes of
    // the values it kept; one whose outcome is not known stays, told as
    // such). Started as InsideReadWriteProtocol::startRequest() starts a
    // request; runUserActionNow() runs it.
    void runUserAction(const std::function<QString()>& operation, const QString& failed, const QString& succeeded,
                       bool withWriteNotes = false);
    void runUserActionNow(const std::function<QString()>& operation, const QString& failed,
                          const QString& succeeded, bool withWriteNotes);
    void handleRunningModeChanged(Pellaron::LPSMode mode);
    // "Read Parameter" as the user clicks it.
    void readByUser();
    // Reads the node on the cable when the page still shows a node read
    // over the air and nothing else runs.
    void showNodeOnTheCable();
    void handleWirelessViewVisibility(bool visible);
    // With the view shown: the scroll area as wide as the items, the window
    // large enough for the arrangement.
    void fitScrollArea();
    void findNodes();
    // The port opened again while a switch is not undone: the node on the
    // cable is read, unless something else talks to it now.
    void readNodeBack();
    // The page closed, the node on the cable last seen running a temporary
    // mode or the mode of a switch not undone: switched back to its local
    // mode, and told.
    void leaveModeNobodyUses();
    // Tells the user what became of a node found running a temporary mode
    // with nobody using it (a mode of the page's own when pageMode): back
    // in its local mode, or the switch back failed.
    void tellLeftMode(const ProtocolParameter::Frame_t& found, bool pageMode, bool back);

    using Asked = ProtocolParameter::Asked;
    // Waits up to ms for a reply to request, handed to it or one that could
    // not be placed (signal: what announces the replies); true when one was
    // handed to it, false when none was: on time out, when waitsAborted()
    // ended the wait, or for a reply that could not be placed
    // (request.unplacedReplies()). The request awaits no reply afterwards.
    template <typename Signal>
    bool waitForReply(int ms, ProtocolParameter::CableRequest& request, Signal signal);
    // The page follows the answer to a switch, whenever it came: the
    // running mode it shows (the wireless-setting view), the node search or
    // the measurement it starts; with the page closed a temporary mode is
    // switched back. A later reply that shows the node in another mode (a
    // request under way when the answer came, a write of the running mode)
    // overtook it: the page follows that one, and the log tells. Tells the
    // outcome; true when the node runs the mode asked for.
    bool takeSwitchAnswer(const Asked& sent, const ProtocolParameter::Frame_t& answer);
    // The late answer came (ProtocolParameter::switchAnswerStored(), after
    // the switch's wait gave up: ProtocolParameter::awaitSwitchAnswer()):
    // taken once nothing of the page talks to the node any more
    // (takeLateAnswer()).
    void handleLateSwitchAnswer(const QByteArray& frame, int askedMode);
    void takeLateAnswer();
    // A reply of the node on the cable could not be placed, or a restart
    // that can reach it went out (ProtocolParameter::beliefInDoubt()): the
    // node is read once nothing of the page talks to it (settleDoubt()),
    // and the page follows the running mode that read shows, the values
    // the user may be editing left as they are; with the page closed a
    // temporary mode is switched back. Read so at most kSettleReadsInARow
    // times while no reply is placed.
    void handleBeliefInDoubt();
    void settleDoubt();
    void readToSettle();
    // Reads the node on the cable and follows the running mode the read
    // shows, as above: how a reply that could not be placed is settled;
    // the read's reply, none when none was placed.
    std::optional<ProtocolParameter::Frame_t> settleByRead();
    static constexpr int kSettleReadsInARow = 3;
    // Whether a request to the node on the cable waits, or a user action,
    // an operation, the measurement or a firmware update runs.
    bool isBusyWithTheNode() const;
    void takeLateAnswerLater();
    // Whether to end the measurement; asked every oneKeyQuestionMs_.
    bool askToExitMeasurement();
    void adjustSizeLater();
    // The tool bar's buttons with their texts under their icons where the
    // screen has the room for the page with them; where it has not, but has
    // for the page with the icons alone (the texts then their tool tips),
    // the icons alone.
    void fitToolBarToScreen();

    // The parameter protocol registered for reading (and, for the node on
    // the cable, its directly-connected flag set) until the guard ends;
    // both go back to what they were.
    class ReadingGuard;
    void makeOperationBar();

    static bool skMeasuring_;

    ZVToolBarWidget* toolBar_ = nullptr;
    QToolButton* readButton_ = nullptr;
    QToolButton* writeButton_ = nullptr;
    QToolButton* restartButton_ = nullptr;

    QMap<int, QWidget*> items_;
    ZAppModeItem* appModeItem_ = nullptr;
    ZRoleItem* roleItem_ = nullptr;
    ZIdItem* idItem_ = nullptr;
    ZCoordinateItem* coordinateItem_ = nullptr;

    QVBoxLayout* centralLayout_ = nullptr;
    QHBoxLayout* upperRow_ = nullptr;
    QVBoxLayout* lowerColumn_ = nullptr;
    QWidget* controlColumn_ = nullptr;
    ZFlowLayout* itemHolder_ = nullptr;
    QWidget* itemRow_ = nullptr;
    QWidget* coordinateColumn_ = nullptr;
    ZFitScrollArea* pageArea_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
    QVBoxLayout* scrollBox_ = nullptr;
    ZIWirelessView* wirelessView_ = nullptr;

    QTimer adjustSizeTimer_;
    // What the items of the last write command kept as read (see
    // ProtocolParameter::keptValueNotes()).
    QStringList writeNotes_;

    QWidget* operationBar_ = nullptr;
    QLabel* operationText_ = nullptr;
    QProgressBar* operationProgress_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    int operationDepth_ = 0;
    bool operationCancelled_ = false;
    bool userActionRunning_ = false; // Read, Write or Restart under way
    bool outcomeUnknown_ = false;    // the running action cannot tell whether the node took it
    int pageCloses_ = 0;
    // The switches sent, counted: a wait that ends after a later switch
    // went out leaves the node to that one.
    quint64 switchesSent_ = 0;
    // The switch whose wait gave up last, its answer to come.
    quint64 lateSwitch_ = 0;
    // The answer of a switch whose wait gave up, come while the page
    // talked to the node: taken after.
    struct LateAnswer
    {
        Asked sent;
        ProtocolParameter::Frame_t reply;
    };
    std::optional<LateAnswer> lateAnswer_;
    // A node found in a temporary mode with nobody using it, switched back,
    // whose answer is still to come: told as it comes.
    struct LeftMode
    {
        ProtocolParameter::Frame_t found;
        bool pageMode = false;
    };
    std::optional<LeftMode> leftToTell_;
    // The node on the cable is to be read (see handleBeliefInDoubt()).
    bool doubtPending_ = false;
    int settleReadsInARow_ = 0;
};

template <typename Sender, typename Signal>
bool WidgetSetting::waitFailed(int ms, const Sender* sender, Signal signal)
{
    return !waitTaken(ms, sender, signal, [](const auto&...) { return true; });
}

template <typename Sender, typename Signal, typename Taken>
bool WidgetSetting::waitTaken(int ms, const Sender* sender, Signal signal, Taken taken,
                              const std::function<bool()>& already)
{
    auto came = std::make_shared<std::atomic<bool>>(false);
    const bool timedOut =
        ZTimerManager::waitFor(ms, [this, sender, signal, taken, came, already](const std::function<void()>& wake) {
            // Direct: in the emitting thread.
            const QMetaObject::Connection reply =
                QObject::connect(sender, signal, [wake, came, taken](const auto&... arguments) {
                    if (!taken(arguments...))
                        return;
                    *came = true;
                    wake();
                });
            const QMetaObject::Connection abort =
                QObject::connect(this, &WidgetSetting::waitsAborted, [wake] { wake(); });
            ZTimerManager::WaitConnection result;
            result.connection = reply;
            result.release = [reply, abort] {
                QObject::disconnect(reply);
                QObject::disconnect(abort);
            };
            if (already && already()) {
                *came = true;
                wake();
            }
            return result;
        });
    return !timedOut && *came;
}

template <typename Signal>
bool WidgetSetting::waitForReply(int ms, ProtocolParameter::CableRequest& request, Signal signal)
{
    const std::function<bool()> came = [&request] { return request.hasReplies(); };
    // Each emission once the reply was handed on.
    waitTaken(ms, ProtocolParameter::me, signal, [came](const auto&...) { return came(); }, came);
    request.endWait();
    return request.replies() > 0;
}

} // namespace Pellaron
