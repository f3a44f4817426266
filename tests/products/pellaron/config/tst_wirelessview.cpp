// The wireless-setting view of the settings page against a scriptable UWB
// network behind the node on the cable: its tool bar and rows, the search
// for the nodes (answering, silent, slow, misrouted, other firmware), the
// writing and restarting of a whole role with their tile colours, and that
// every long operation shows its progress and ends at once on Cancel, a
// closed port or a closed page. Every switch into the wireless-setting mode
// the page sent is undone: at the page's close after an answer that came
// too late, and as soon as the node is back after the page was closed while
// the device was away.
#include "logcapture.h"
#include "wirelessrig.h"

#include "common/widgets/ztoolbar.h"
#include "products/pellaron/config/operatemenu.h"
#include "products/pellaron/config/wirelesssetting.h"
#include "products/pellaron/config/zappmodeitem.h"
#include "products/pellaron/config/zfilterfactoritem.h"
#include "products/pellaron/config/zifirmwareupdatewindow.h"
#include "products/pellaron/config/zinodemenu.h"
#include "products/pellaron/config/zinodeview.h"

#include <QAccessible>
#include <QAction>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <optional>
#include <utility>

using namespace Pellaron;

namespace {

// A firmware window as the view meets it.
struct FirmwareWindow : ZIFirmwareUpdateWindow
{
    FirmwareWindow() { me = this; }
    void setWirelessUpdateEnabled(bool enabled) override { calls << enabled; }
    QWidget* firmwareWindow() override { return &window; }
    void endUpdateOverTheAir() override { ++ends; }
    QList<bool> calls;
    int ends = 0;
    QWidget window;
};

QStringList actionTexts(const QWidget* bar)
{
    QStringList texts;
    for (QAction* action : bar->actions())
        texts << action->text();
    return texts;
}

} // namespace

class TestWirelessView : public QObject
{
    Q_OBJECT

    std::unique_ptr<WirelessRig> rig_;

    WidgetWirelessSetting* view() const { return rig_->view(); }
    // A hold of the node's answers that no frame ends: the test sends them.
    static bool never(const QByteArray&) { return false; }
    ScriptableDevice& device() { return rig_->device(); }

    // The page's "Wireless Setting" (button 0) or "One Key Setup" (button 1)
    // clicked, a switch to `mode`, the node's answer held back until `until`
    // lets it go: the page waits, gives up and tells that no answer came yet.
    void clickWithAnswerHeld(ScriptableDevice::Node& node, int button, int mode,
                             const std::function<bool(const QByteArray&)>& until)
    {
        node.holdAnswersUntil = until;
        rig_->takeMessages();
        rig_->page()->appModeItem()->tempModeButtons().at(button)->click();
        QCOMPARE(rig_->takeMessages(), QStringList{QString("No answer yet to the switch to %1; it counts when it comes")
                                                       .arg(kModeNames.at(mode))});
    }

    // The node on the cable in its local mode LP_MODE5, read by the page
    // (no wireless-setting view), holds its answers from then on until
    // `until` lets them go (a frame it hears; never: the test sends them).
    // "Wireless Setting" or "One Key Setup" (mode) clicked: the node
    // switches, the page waits, gives up and tells that no answer came yet.
    // With clockAt the node's clock shows that count as it is plugged in
    // anew (the program knows nothing of its clock before).
    ScriptableDevice::Node& switchWithAnswerHeld(int mode, const std::function<bool(const QByteArray&)>& until,
                                                 std::optional<quint32> clockAt = std::nullopt)
    {
        rig_->reset(kLPMode5);
        ScriptableDevice::Node& cable = rig_->cable();
        [&] {
            WidgetSetting* page = rig_->page();
            if (clockAt) {
                cable.clockBase = *clockAt - quint32(cable.clock.elapsed());
                rig_->link().close();
                rig_->takeMessages();
                QVERIFY(rig_->link().open(device().portPath()));
                QStringList shown;
                QTRY_VERIFY_WITH_TIMEOUT((shown += rig_->takeMessages(), shown.contains("Read parameter succeeded")),
                                         10000);
                QTRY_VERIFY(page->centralWidget()->isEnabled());
            }
            QCOMPARE(page->readParameterOfNodeConnected(0), QString());
            QVERIFY(!view()->isVisible());
            clickWithAnswerHeld(cable, mode == kDTMode0 ? 0 : 1, mode, until);
            QCOMPARE(cable.runningMode(), mode);
            QVERIFY(!view()->isVisible());
            QCOMPARE(int(page->appModeItem()->runningMode()), int(kLPMode5));
        }();
        return cable;
    }

    // The node on the cable, ANCHOR 0 in LP_MODE5, on a port path of the
    // test's own in folder (rig_->replug(folder) plugs a device in where it
    // was), read by the page: no wireless-setting view. What it returns
    // puts the device back on a path of its own at the test's end.
    auto readOnALinkedPort(const QTemporaryDir& folder)
    {
        auto plainPath = qScopeGuard([this] { rig_->replug(); });
        [&] {
            QVERIFY(folder.isValid());
            rig_->reset(kLPMode5);
            QVERIFY(rig_->openLinked(folder.path()));
            QCOMPARE(rig_->page()->readParameterOfNodeConnected(0), QString());
            QVERIFY(!view()->isVisible());
        }();
        return plainPath;
    }

    // The device on the port of readOnALinkedPort(folder) is unplugged and
    // another plugged in there, its node made by setUp: the page reads it
    // as the port opens, and the read succeeds or, where the node does not
    // answer (answers false), fails; the page's controls are enabled again.
    ScriptableDevice::Node& plugInAnother(const QTemporaryDir& folder,
                                          const std::function<void(ScriptableDevice::Node&)>& setUp, bool answers)
    {
        [&] {
            device().port().unplug();
            QTRY_VERIFY_WITH_TIMEOUT(!rig_->link().port()->isOpen(), 10000);
            rig_->takeMessages();
            QVERIFY(rig_->replug(folder.path(), setUp));
            const QString read = answers ? "Read parameter succeeded" : "Read parameter failed,time out";
            QStringList shown;
            QTRY_VERIFY_WITH_TIMEOUT((shown += rig_->takeMessages(), shown.contains(read)), 15000);
            QTRY_VERIFY(rig_->page()->centralWidget()->isEnabled());
        }();
        return rig_->cable();
    }

    // After `start`, the measurement polls the node until the page closes:
    // at its first poll, whether the page shows CM_MODE and the
    // wireless-setting view, then the page is closed; waits until the
    // measurement is over. Whether it polled while the page showed CM_MODE
    // without the view.
    bool measuresUntilThePageCloses(const std::function<void()>& start)
    {
        WidgetSetting* page = rig_->page();
        bool polled = false;
        bool shownRight = false;
        device().onFrameHeard = [&](const QByteArray& frame) {
            if (polled || !frame.startsWith(QByteArray::fromHex("5400")) || quint8(frame.at(2)) != 0x20)
                return;
            polled = true;
            shownRight = page->appModeItem()->runningMode() == kCMMode && !view()->isVisible()
                && WidgetSetting::isMeasuring();
            QTimer::singleShot(0, page, &QWidget::close);
        };
        const auto noHook = qScopeGuard([this] { device().onFrameHeard = nullptr; });
        start();
        const bool over = QTest::qWaitFor([&] { return polled && !page->isVisible() && !WidgetSetting::isMeasuring(); },
                                          15000);
        return over && shownRight;
    }

    // The page shows a TAG's parameters: the role set-all and restart act
    // on, read from the remote node through the menu.
    void showTagOnThePage(int id)
    {
        QVERIFY(OperateMenu::me->readParameter(kRoleTag, id));
        QCOMPARE(int(view()->currentRole()), int(kRoleTag));
        QCOMPARE(view()->setAllAction()->text(), QString("Setting all TAG"));
    }

private slots:
    void initTestCase()
    {
        rig_.reset(new WirelessRig);
        QVERIFY(rig_->isOpen());
    }

    void cleanupTestCase() { rig_.reset(); }

    void init()
    {
        rig_->reset();
        if (!rig_->link().port()->isOpen())
            QVERIFY(rig_->link().open(device().portPath()));
        QVERIFY(rig_->enterWireless());
    }

    // The view in the page, its singletons, tool bar, labels and rows.
    void viewAsMade()
    {
        QCOMPARE(rig_->page()->wirelessView(), static_cast<ZIWirelessView*>(view()));
        QCOMPARE(ZINodeView::me, static_cast<ZINodeView*>(view()));
        QVERIFY(OperateMenu::me && ZINodeMenu::me == OperateMenu::me);
        QCOMPARE(view()->minimumHeight(), 250);
        QCOMPARE(actionTexts(view()->toolBar()), (QStringList{"Find all Nodes", "Setting all ANCHOR",
                                                              "Restart all ANCHOR", "Restart all Nodes",
                                                              "Wireless Firmware Update"}));
        QVERIFY(view()->firmwareAction()->isCheckable());
        QCOMPARE(view()->toolBar()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QVERIFY(!view()->toolBar()->isMovable());
        QVERIFY(view()->toolBar()->height() <= 30);
        QCOMPARE(view()->nodesLabel()->nameLabel()->text(), QString("Nodes"));
        QStringList names;
        for (Role role : WidgetWirelessSetting::kWirelessRoles)
            names << view()->roleLabel(role)->nameLabel()->text();
        QCOMPARE(names, (QStringList{"CONSOLE", "NODE", "ANCHOR", "TAG"}));
        QVERIFY(!view()->roleLabel(kRoleMaster));

        // LP_MODE0: anchors, tags and the console count
        QVERIFY(view()->roleLabel(kRoleAnchor)->isVisible());
        QVERIFY(view()->roleLabel(kRoleConsole)->isVisible());
        QVERIFY(!view()->roleLabel(kRoleNode)->isVisible());
        view()->handleCurrentRoleChanged(kDRMode0, kRoleConsole);
        QVERIFY(!view()->setAllAction()->isVisible());
        QVERIFY(!view()->restartRoleAction()->isVisible());
        QVERIFY(view()->roleLabel(kRoleNode)->isVisible());
        QVERIFY(!view()->roleLabel(kRoleAnchor)->isVisible());
        view()->handleCurrentRoleChanged(kLPMode0, kRoleTag);
        QCOMPARE(view()->restartRoleAction()->text(), QString("Restart all TAG"));
        QVERIFY(view()->setAllAction()->isVisible());

        // a local mode with one role only has nothing more to restart
        ZAppModeItem::me->localModeButton(kDRMode0)->click();
        QVERIFY(!view()->restartAllAction()->isVisible());
        ZAppModeItem::me->localModeButton(kLPMode0)->click();
        QVERIFY(view()->restartAllAction()->isVisible());
    }

    // The search probes every pair of the local mode's limits in role
    // order, twice for a silent pair, skipping the node on the cable; it
    // lists each answering node by role with firmware and baud rate.
    void findListsTheAnsweringNodes()
    {
        ScriptableDevice::Node& anchor = device().addRemote(kRoleAnchor, 2);
        anchor.setField("baudRate", 460800);
        ScriptableDevice::setFirmware(device().addRemote(kRoleAnchor, 5), 1, 3, 0);
        device().addNetwork(kRoleTag, {3, 7, 12, 39});
        // T7 answers the first try only once the second is on its way: its
        // answer is late by the order of events, not by a time that a busy
        // program (which reads what came before it calls a try failed) may
        // take longer than
        device().remote(kRoleTag, 7)->holdAnswersUntil = [](const QByteArray&) { return true; };
        device().remote(kRoleTag, 12)->silent = true;
        device().addRemote(kRoleConsole, 0);
        device().addRemote(kRoleMonitor, 1); // not probed in this mode
        view()->handleCurrentRoleChanged(kLPMode0, kRoleAnchor);
        rig_->takeMessages();

        rig_->find();
        // the search ends with its outcome in the page's status bar
        QCOMPARE(rig_->takeMessages().value(0), QString("Found 7 nodes"));

        QCOMPARE(rig_->row(kRoleAnchor), (QStringList{"A0", "A2", "A5"}));
        QCOMPARE(rig_->row(kRoleTag), (QStringList{"T3", "T7", "T39"}));
        QCOMPARE(rig_->row(kRoleConsole), QStringList{"C0"});
        QCOMPARE(rig_->row(kRoleNode), QStringList());
        QCOMPARE(WirelessRig::value(view()->roleLabel(kRoleAnchor)), QString("3"));
        QCOMPARE(WirelessRig::value(view()->roleLabel(kRoleTag)), QString("3"));
        QCOMPARE(WirelessRig::value(view()->roleLabel(kRoleConsole)), QString("1"));
        QCOMPARE(WirelessRig::value(view()->nodesLabel()), QString("7"));

        WidgetNode* local = rig_->tile(kRoleAnchor, 0);

        QVERIFY(local);
        QVERIFY(local->localLabel()->isVisible());
        QVERIFY(local->isUsed());
        WidgetNode* a2 = rig_->tile(kRoleAnchor, 2);
        QVERIFY(a2);
        QVERIFY(!a2->localLabel()->isVisible());
        QCOMPARE(WirelessRig::value(a2->baudrateLabel()), QString("460800"));
        QCOMPARE(WirelessRig::value(a2->firmwareLabel()), QString("1.2.3"));
        QCOMPARE(WirelessRig::value(a2->hardwareLabel()), QString("1.0"));
        QCOMPARE(int(a2->status()), int(kNodeStatusNormal));
        QVERIFY(a2->isUsed());
        WidgetNode* a5 = rig_->tile(kRoleAnchor, 5);
        QVERIFY(a5);
        QCOMPARE(WirelessRig::value(a5->firmwareLabel()), QString("1.3.0"));
        QCOMPARE(a5->statusInfo(), QString("Different firmware"));
        QCOMPARE(int(a5->status()), int(kNodeStatusError));
        QCOMPARE(int(rig_->tile(kRoleTag, 7)->status()), int(kNodeStatusNormal));

        // the probes on the wire: role by role, ids in order, two tries for
        // a pair that stays silent (or answers late), one for a pair that
        // answers; on a loaded machine an answer may miss its first try's
        // time-out, so an answering pair may take its second try too
        QStringList order;
        QList<QPair<int, int>> tries; // fewest, most
        const auto probes = [&](int role, int id, int fewest, int most) {
            order << QStringLiteral("a1 %1 %2 01").arg(role).arg(id);
            tries << qMakePair(fewest, most);
        };
        for (int id = 1; id < 8; ++id)
            id == 2 || id == 5 ? probes(kRoleAnchor, id, 1, 2) : probes(kRoleAnchor, id, 2, 2);
        for (int id = 0; id < 40; ++id)
            id == 3 || id == 39 ? probes(kRoleTag, id, 1, 2) : probes(kRoleTag, id, 2, 2);
        probes(kRoleConsole, 0, 1, 2);
        QStringList seen;
        QList<int> counts;
        for (const QString& relay : rig_->takeRelays()) {
            if (seen.isEmpty() || seen.last() != relay) {
                seen << relay;
                counts << 0;
            }
            ++counts.last();
        }
        QCOMPARE(seen, order);
        for (int i = 0; i < order.size(); ++i) {
            QVERIFY2(counts.at(i) >= tries.at(i).first && counts.at(i) <= tries.at(i).second,
                     qPrintable(QStringLiteral("%1 sent %2 times").arg(order.at(i)).arg(counts.at(i))));
        }
    }

    // An answer that is not the node asked for gives no tile: a node
    // answering for another, a slow node's answer that comes only while
    // the next pair is probed, and a node that answers every probe.
    void findTakesNoAnswerForAnotherNode()
    {
        rig_->reset(kLPMode5); // ANCHOR 0-3, TAG 0-3
        QVERIFY(rig_->enterWireless());
        device().addNetwork(kRoleTag, {0, 2});
        device().misroute(kRoleTag, 1, kRoleTag, 0); // T0 answers for T1
        // Too slow: T2 answers neither of its own probes in their time,
        // but answers while T3 is probed (whatever the machine's pace).
        device().remote(kRoleTag, 2)->skipRequests = 2;
        device().misroute(kRoleTag, 3, kRoleTag, 2);
        device().addRemote(kRoleAnchor, 3);
        const QRegularExpression misrouted(R"(required role:2, id:1 ,but actually received role:2, id:0)");
        const QRegularExpression late(R"(required role:2, id:3 ,but actually received role:2, id:2)");
        QTest::ignoreMessage(QtWarningMsg, misrouted);
        QTest::ignoreMessage(QtWarningMsg, misrouted);
        QTest::ignoreMessage(QtWarningMsg, late);
        QTest::ignoreMessage(QtWarningMsg, late);

        rig_->find();

        QCOMPARE(rig_->row(kRoleTag), QStringList{"T0"});
        QCOMPARE(rig_->row(kRoleAnchor), (QStringList{"A0", "A3"}));
        QVERIFY(!NodeWidgetCache::isNodeExisted(kRoleTag, 1));
        QVERIFY(!NodeWidgetCache::isNodeExisted(kRoleTag, 3));
        QCOMPARE(WirelessRig::value(view()->nodesLabel()), QString("3"));
    }

    // Without an answer of the node on the cable the search cannot start
    // and says so; it ends with no tile, every count 0.
    void findWithoutTheNodeOnTheCable()
    {
        device().addNetwork(kRoleTag, {1});
        rig_->cable().silent = true;
        rig_->takeMessages();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("read systeminfo of nodeConnected failed$"));
        rig_->find();
        QCOMPARE(rig_->takeMessages().value(0),
                 QString("The search could not start: the node on the cable did not answer"));
        QVERIFY(NodeWidgetCache::me->usedResources().isEmpty());
        QCOMPARE(WirelessRig::value(view()->nodesLabel()), QString("0"));
        QCOMPARE(WirelessRig::value(view()->roleLabel(kRoleTag)), QString("0"));
        const QList<QByteArray> reads = device().framesWithHeader(QByteArray::fromHex("5200"));
        QCOMPARE(reads.size(), 2);
        QVERIFY(device().relays().isEmpty());
    }

    // A long search (215 pairs, about 13 s) shows its progress and ends at
    // once, cleanly, on Cancel, on a closed port, on a closed page and when
    // the node leaves the wireless-setting mode (the view hides).
    void longSearchEndsEarly_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("port closed") << "port";
        QTest::newRow("page closed") << "page";
        QTest::newRow("view hidden") << "hidden";
    }

    void longSearchEndsEarly()
    {
        QFETCH(QString, ending);
        rig_->reset(kLPMode2); // ANCHOR 14, TAG 200, CONSOLE 1
        QVERIFY(rig_->enterWireless());
        device().addNetwork(kRoleAnchor, {1, 12});
        device().addNetwork(kRoleTag, {150});
        WidgetSetting* page = rig_->page();
        int total = -1;
        int done = -1;
        bool waiting = false;
        // Ended while ANCHOR 8 is probed.
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (page->findChild<QProgressBar*>()->value() < 8)
                return;
            watch.stop();
            total = page->findChild<QProgressBar*>()->maximum();
            done = page->findChild<QProgressBar*>()->value();
            waiting = page->operationBar()->isVisible() && !page->centralWidget()->isEnabled()
                && page->cancelButton()->isEnabled();
            if (ending == "cancel")
                page->cancelButton()->click();
            else if (ending == "port")
                rig_->link().close();
            else if (ending == "page")
                page->close();
            else
                view()->hide();
        });
        watch.start();
        // the furthest the search got: once ended, it probes no further
        int furthest = -1;
        QObject scope; // the bar outlives this row
        connect(page->findChild<QProgressBar*>(), &QProgressBar::valueChanged, &scope,
                [&](int value) { furthest = qMax(furthest, value); });
        rig_->takeMessages();
        rig_->find();
        // (a closed page asks the node on the cable back into its local
        // mode first)
        const QStringList messages = rig_->takeMessages();
        QCOMPARE(messages.value(0), QString(ending == "page" ? "Switch mode succeeded" : "Search cancelled, 2 found"));
        QVERIFY2(messages.contains("Search cancelled, 2 found"), qPrintable(messages.join('|')));
        QVERIFY2(furthest >= 8 && furthest <= 9, qPrintable(QString::number(furthest)));
        QVERIFY(waiting);
        QCOMPARE(total, 215);
        QCOMPARE(done, 8);
        QVERIFY(!page->isOperationRunning());
        QVERIFY(page->operationBar()->isHidden());
        QCOMPARE(page->centralWidget()->isEnabled(), ending != "port");
        QVERIFY(!ProtocolSystem::me->isUsingForRead());
        // what was found so far stays
        QCOMPARE(rig_->row(kRoleAnchor), (QStringList{"A0", "A1"}));
        QCOMPARE(rig_->row(kRoleTag), QStringList());
        // nothing more is sent
        const int sent = device().frames().size();
        QTest::qWait(200);
        QCOMPARE(device().frames().size(), sent);
    }

    // The page closed while an operation of the view or the node menu runs
    // (the page's buttons disabled meanwhile): the node on the cable is
    // asked back into its stored local mode all the same and runs it, no
    // remote node is left in the wireless-setting mode, and the page opens
    // again in the mode the node reports.
    void closingThePageMidOperationLeavesTheWirelessMode_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("search") << "search";
        QTest::newRow("menu read of a silent node") << "read";
        QTest::newRow("menu write to a node that goes silent") << "write";
        QTest::newRow("Setting all") << "set all";
    }

    void closingThePageMidOperationLeavesTheWirelessMode()
    {
        QFETCH(QString, operation);
        rig_->reset(kLPMode5);
        QVERIFY(rig_->enterWireless());
        WidgetSetting* page = rig_->page();
        QCOMPARE(int(page->appModeItem()->runningMode()), int(kDTMode0));
        for (ScriptableDevice::Node* node : device().addNetwork(kRoleAnchor, {1, 2, 3}))
            node->setModes(kLPMode5, kLPMode5);
        if (operation != "search")
            rig_->find();
        if (operation == "write")
            QVERIFY(OperateMenu::me->readParameter(kRoleAnchor, 3));
        device().remote(kRoleAnchor, 3)->silent = operation == "read" || operation == "write";
        rig_->takeRelays();

        // The close comes with the first frame of the operation's own that
        // the device hears (the search: its third probe).
        int probes = 0;
        bool closed = false;
        device().onFrameHeard = [&](const QByteArray& frame) {
            ScriptableDevice::Relay relay;
            if (closed || !ScriptableDevice::Relay::parse(frame, &relay) || relay.payload.size() < 3)
                return;
            const quint8 command = quint8(relay.payload.at(2));
            const bool systemRead = relay.payload.startsWith(QByteArray::fromHex("5200"));
            const bool due = operation == "search" ? systemRead && ++probes == 3
                : operation == "read"              ? relay.type == 0xA1 && relay.id == 3 && command == 0x01
                : operation == "write"             ? relay.type == 0xA1 && relay.id == 3 && command == 0x00
                                                   : relay.type == 0xA0 && command == 0x00;
            if (!due)
                return;
            closed = true;
            QTimer::singleShot(0, page, &QWidget::close);
        };
        if (operation == "search") {
            rig_->find();
        } else if (operation == "set all") {
            view()->setAllAction()->trigger();
        } else {
            OperateMenu::me->setCurrentNodeRole(kRoleAnchor);
            OperateMenu::me->setCurrentNodeId(3);
            (operation == "read" ? OperateMenu::me->readAction() : OperateMenu::me->writeAction())->trigger();
        }
        QTRY_VERIFY_WITH_TIMEOUT(closed && !page->isVisible() && !page->isOperationRunning(), 30000);
        device().onFrameHeard = nullptr;

        // asked back as data, and the node runs its local mode again
        QTRY_COMPARE_WITH_TIMEOUT(rig_->cable().runningMode(), int(kLPMode5), 10000);
        for (int id : {1, 2, 3})
            QCOMPARE(device().remote(kRoleAnchor, id)->runningMode(), int(kLPMode5));
        QTRY_COMPARE_WITH_TIMEOUT(int(page->appModeItem()->runningMode()), int(kLPMode5), 10000);

        // open again: the page reads the node and shows its mode
        rig_->takeMessages();
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page));
        QStringList messages;
        QTRY_VERIFY2_WITH_TIMEOUT((messages << rig_->takeMessages()).contains("Read parameter succeeded"),
                                  qPrintable(messages.join('|')), 10000);
        QCOMPARE(int(page->appModeItem()->runningMode()), int(kLPMode5));
        QVERIFY(!view()->isVisible());
        QVERIFY(page->readButton()->isEnabled());
    }

    // The node on the cable takes the switch into the wireless-setting mode
    // but answers it only once the page has given up waiting (with the next
    // frame it hears, or never): the page tells that no answer came yet, by
    // the mode's name, and its close asks the node back all the same. The
    // one frame after the close is that switch back, whose own answer is
    // taken (not the late one before it); the node runs its local mode.
    void lateSwitchAnswerIsUndoneAtTheClose_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("with the next frame") << "next";
        QTest::newRow("never") << "never";
    }

    void lateSwitchAnswerIsUndoneAtTheClose()
    {
        QFETCH(QString, answer);
        // "Wireless Setting", every answer held from then on ("next": until
        // the node hears a frame again): the page waits, and gives up
        ScriptableDevice::Node& cable =
            switchWithAnswerHeld(kDTMode0, [answer](const QByteArray&) { return answer == "next"; });
        if (QTest::currentTestFailed())
            return;
        WidgetSetting* page = rig_->page();
        if (answer == "never") {
            QCOMPARE(std::exchange(cable.heldAnswers, {}).size(), 1);
            cable.holdAnswersUntil = nullptr;
        }
        device().takeFrames();

        page->close();

        QTRY_COMPARE(cable.runningMode(), int(kLPMode5));
        const QList<QByteArray> frames = device().framesWithHeader(QByteArray::fromHex("5400"));
        QCOMPARE(frames.size(), 1);
        QCOMPARE(int(quint8(frames.first().at(2))), 0x02);
        QCOMPARE(int(quint8(frames.first().at(17))), (kLPMode5 << 4) | kLPMode5);
        QCOMPARE(rig_->takeMessages(), QStringList{"Switch mode succeeded"});
        QCOMPARE(int(page->appModeItem()->runningMode()), int(kLPMode5));
    }

    // The node on the cable takes "Wireless Setting" or "One Key Setup" and
    // answers only once the page's wait has given up. The page tells that
    // no answer came yet, never that the switch failed, and takes the
    // answer when it comes for what it shows: the wireless-setting view and
    // its search, or the measurement's polls, "Switch mode succeeded". The
    // node runs the mode the page shows; the page's close takes it back to
    // its local mode.
    void lateSwitchAnswerCountsAsDone_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("Wireless Setting") << int(kDTMode0);
        QTest::newRow("One Key Setup") << int(kCMMode);
    }

    void lateSwitchAnswerCountsAsDone()
    {
        QFETCH(int, mode);
        // the page waits for the answer, and gives up
        ScriptableDevice::Node& cable = switchWithAnswerHeld(mode, never);
        if (QTest::currentTestFailed())
            return;
        WidgetSetting* page = rig_->page();
        QStringList shown;

        // the answer comes now
        QVERIFY(rig_->sendHeldAnswers());
        if (mode == kDTMode0) {
            QTRY_VERIFY_WITH_TIMEOUT((shown += rig_->takeMessages(), shown.contains("Found 1 node")), 15000);
            QVERIFY(view()->isVisible());
            QCOMPARE(cable.runningMode(), mode);
            QCOMPARE(int(page->appModeItem()->runningMode()), mode);
            page->close();
        } else {
            // The measurement polls the node, whose answers fill the page;
            // it runs until the page closes, with the second poll.
            int polls = 0;
            bool measuring = false;
            int pageMode = -1;
            int nodeMode = -1;
            device().onFrameHeard = [&](const QByteArray& frame) {
                if (!frame.startsWith(QByteArray::fromHex("5400")) || quint8(frame.at(2)) != 0x20 || ++polls != 2)
                    return;
                measuring = WidgetSetting::isMeasuring();
                pageMode = page->appModeItem()->runningMode();
                nodeMode = cable.runningMode();
                shown += rig_->takeMessages();
                QTimer::singleShot(0, page, &QWidget::close);
            };
            const auto noHook = qScopeGuard([this] { device().onFrameHeard = nullptr; });
            QTRY_VERIFY_WITH_TIMEOUT(polls >= 2 && !page->isVisible() && !WidgetSetting::isMeasuring(), 15000);
            QVERIFY(measuring);
            QCOMPARE(nodeMode, mode);
            QCOMPARE(pageMode, mode);
        }
        QVERIFY2(shown.contains("Switch mode succeeded"), qPrintable(shown.join('|')));
        QCOMPARE(shown.filter("Switch application failed"), QStringList());

        // the page's close took the node back to its local mode
        QTRY_COMPARE(cable.runningMode(), int(kLPMode5));
        QVERIFY(device().waitQuiet());
        QCOMPARE(cable.runningMode(), int(kLPMode5));
        QCOMPARE(int(page->appModeItem()->runningMode()), int(kLPMode5));
        QCOMPARE(rig_->takeMessages().filter("Switch application failed"), QStringList());
    }

    // The node answers "Wireless Setting" only while the switch back at the
    // page's close waits for its own answer, and holds that one until the
    // wait has given up: the late DT_MODE0 answer is not taken for the
    // switch back's, nothing is told failed, and the switch back's answer,
    // when it comes, is taken: the node runs its local mode, and so does
    // the page.
    void lateAnswerDuringTheSwitchBackIsNotItsAnswer()
    {
        ScriptableDevice::Node& cable = switchWithAnswerHeld(kDTMode0, never);
        if (QTest::currentTestFailed())
            return;
        WidgetSetting* page = rig_->page();
        QCOMPARE(cable.heldAnswers.size(), 1);

        // the switch back heard: the answer to the first switch goes now
        bool heard = false;
        device().onFrameHeard = [&](const QByteArray& frame) {
            if (frame.startsWith(QByteArray::fromHex("5400")) && quint8(frame.at(2)) == 0x02
                && quint8(frame.at(17)) == ((kLPMode5 << 4) | kLPMode5) && !heard) {
                heard = true;
                device().sendRaw(cable.heldAnswers.takeFirst());
            }
        };
        const auto noHook = qScopeGuard([this] { device().onFrameHeard = nullptr; });
        page->close();
        QVERIFY(heard);
        QCOMPARE(cable.runningMode(), int(kLPMode5));
        QCOMPARE(rig_->takeMessages(),
                 QStringList{"No answer yet to the switch to LP_MODE5; it counts when it comes"});

        // the switch back's own answer comes now
        QCOMPARE(cable.heldAnswers.size(), 1);
        QVERIFY(rig_->sendHeldAnswers());
        QStringList told;
        QTRY_VERIFY((told += rig_->takeMessages(), !told.isEmpty()));
        QCOMPARE(told, QStringList{"Switch mode succeeded"});
        QCOMPARE(int(page->appModeItem()->runningMode()), int(kLPMode5));
        QCOMPARE(cable.runningMode(), int(kLPMode5));
        QVERIFY(!view()->isVisible());
        // no other switch was sent: the switch back was the last, and the
        // late DT_MODE0 answer, which showed the node otherwise, made the
        // page read it after
        QVERIFY(device().waitQuiet());
        QList<QByteArray> frames = device().framesWithHeader(QByteArray::fromHex("5400"));
        while (!frames.isEmpty() && quint8(frames.last().at(2)) == 0x01)
            frames.removeLast();
        QVERIFY(!frames.isEmpty());
        QCOMPARE(int(quint8(frames.last().at(2))), 0x02);
        QCOMPARE(int(quint8(frames.last().at(17))), (kLPMode5 << 4) | kLPMode5);
    }

    // The node takes "One Key Setup" or "Wireless Setting" and answers only
    // as it hears the page's next request (the answer goes out before that
    // request's own): Write Parameter, Restart Node or Read Parameter
    // clicked after the switch's wait gave up. The answer is the switch's,
    // the request takes its own reply: the write is checked against what it
    // wrote, not against the answer (no check error), the read shows the
    // mode the node runs. Once the request is over the page follows the
    // switch's answer where the node still runs that mode (the
    // wireless-setting view and its search), or the log tells that the
    // request took the node out of it since (the write, which writes the
    // running mode the page shows; the restart): no measurement polls a
    // node that left CM_MODE. Should the switch's answer never come, the
    // read's own reply, taken for it, still shows the read the node.
    void lateSwitchAnswerDuringARequest_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("lost"); // the switch's answer never comes
        QTest::newRow("One Key Setup, Write Parameter")
            << int(kCMMode) << "Write Parameter" << "Write parameter succeeded" << false;
        QTest::newRow("Wireless Setting, Write Parameter")
            << int(kDTMode0) << "Write Parameter" << "Write parameter succeeded" << false;
        QTest::newRow("One Key Setup, Restart Node") << int(kCMMode) << "Restart Node" << "Restart succeeded" << false;
        QTest::newRow("Wireless Setting, Read Parameter")
            << int(kDTMode0) << "Read Parameter" << "Read parameter succeeded" << false;
        QTest::newRow("Wireless Setting answered never, Read Parameter")
            << int(kDTMode0) << "Read Parameter" << "Read parameter succeeded" << true;
    }

    void lateSwitchAnswerDuringARequest()
    {
        QFETCH(int, mode);
        QFETCH(QString, action);
        QFETCH(QString, outcome);
        QFETCH(bool, lost);
        const LogCapture log;
        const quint8 command = action == "Write Parameter" ? 0x00 : 0x01;
        ScriptableDevice::Node& cable = switchWithAnswerHeld(mode, [command](const QByteArray& frame) {
            return frame.startsWith(QByteArray::fromHex("5400")) && quint8(frame.at(2)) == command;
        });
        if (QTest::currentTestFailed())
            return;
        WidgetSetting* page = rig_->page();
        QCOMPARE(cable.heldAnswers.size(), 1);
        if (lost) {
            cable.heldAnswers.clear();
            cable.holdAnswersUntil = nullptr;
        }
        device().takeFrames();
        const auto closePage = qScopeGuard([page] { page->close(); });
        // the node talks after its restart (the restart waits for that)
        if (action == "Restart Node")
            device().setStream(50, [] { return QByteArray("\r\n"); });
        const auto noStream = qScopeGuard([this] { device().stopStream(); });

        QToolButton* button = action == "Write Parameter" ? page->writeButton()
            : action == "Read Parameter"                  ? page->readButton()
                                                          : page->restartButton();
        button->click();
        QVERIFY(cable.heldAnswers.isEmpty());
        QStringList shown = rig_->takeMessages();
        QCOMPARE(shown.value(0), outcome);

        const int local = kLPMode5;
        if (action == "Read Parameter") {
            // the node runs the mode: the page shows it and searches
            QTRY_VERIFY_WITH_TIMEOUT((shown += rig_->takeMessages(), shown.contains("Found 1 node")), 15000);
            QCOMPARE(shown.mid(0, 2), (QStringList{outcome, "Switch mode succeeded"}));
            QVERIFY(view()->isVisible());
            QCOMPARE(cable.runningMode(), mode);
            QCOMPARE(int(page->appModeItem()->runningMode()), mode);
        } else {
            // the request took the node back to its local mode: the log
            // tells, the page shows that mode
            const QString told = QString("A0 answered the switch to %1 late, running %1; it runs LP_MODE5 since")
                                     .arg(kModeNames.at(mode));
            QTRY_VERIFY_WITH_TIMEOUT(!log.containing(told).isEmpty(), 10000);
            QVERIFY(device().waitQuiet());
            QCOMPARE(cable.runningMode(), local);
            QCOMPARE(int(page->appModeItem()->runningMode()), local);
            QVERIFY(!view()->isVisible());
            shown += rig_->takeMessages();
            QCOMPARE(shown, QStringList{outcome});
        }
        QCOMPARE(shown.filter("failed"), QStringList());
        // each request once, no measurement
        QStringList commands;
        for (const QByteArray& frame : device().framesWithHeader(QByteArray::fromHex("5400")))
            commands << QString::number(quint8(frame.at(2)), 16);
        const QStringList expected = action == "Write Parameter" ? QStringList{"0"}
            : action == "Read Parameter"                         ? QStringList{"1"}
                                                                 : QStringList{"1", "8", "1"};
        QCOMPARE(commands.mid(0, expected.size()), expected);
        QVERIFY(!commands.contains("20"));

        // the page's close leaves the node in its local mode
        page->close();
        QTRY_COMPARE(cable.runningMode(), local);
        QVERIFY(device().waitQuiet());
        QCOMPARE(cable.runningMode(), local);
    }

    // The node takes "Wireless Setting" or "One Key Setup", and its answer
    // is under way so long that the user's next request is answered first:
    // the answer arrives after that request's own reply, which the node
    // made later. After Write Parameter (the node back in its local mode)
    // the answer is passed over and the log tells: no wireless-setting
    // view, search or measurement comes to the node running its local
    // mode. So also where the node's clock wrapped meanwhile (its count of
    // milliseconds starts again at 0 after 2^32; an answer made just after
    // the wrap and come right after the write's reply could as well be of
    // a clock begun again since: it cannot be placed, the log tells, and
    // the page reads the node), where Restart Node (read,
    // restart, read: the clock begins again) followed the write, and where
    // a second switch, answered as late, followed the first (the answer of
    // the first, arriving in between, is nobody's and moves nothing the
    // second's is compared with). Read Parameter ends at its own reply
    // (the page shows what the node made last, not the answer arriving
    // after it) and, the node running the mode, the page follows the
    // switch.
    void staleSwitchAnswerIsPassedOver_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("second"); // the mode of a second late switch; -1: none
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("wrap"); // where the node's clock wraps
        const int none = -1;
        QTest::newRow("Wireless Setting, Write Parameter") << int(kDTMode0) << none << "Write Parameter" << "";
        QTest::newRow("One Key Setup, Write Parameter") << int(kCMMode) << none << "Write Parameter" << "";
        QTest::newRow("Wireless Setting, Read Parameter") << int(kDTMode0) << none << "Read Parameter" << "";
        QTest::newRow("Wireless Setting, the clock wrapped before its answer, Write Parameter")
            << int(kDTMode0) << none << "Write Parameter" << "before the answer";
        QTest::newRow("Wireless Setting, the clock wrapped before the write, Write Parameter")
            << int(kDTMode0) << none << "Write Parameter" << "before the write";
        QTest::newRow("Wireless Setting, Write Parameter, Restart Node")
            << int(kDTMode0) << none << "Restart Node" << "";
        QTest::newRow("Wireless Setting, Write Parameter, Restart Node answered at once")
            << int(kDTMode0) << none << "Restart Node answered" << "";
        QTest::newRow("One Key Setup, Wireless Setting, Write Parameter")
            << int(kCMMode) << int(kDTMode0) << "Write Parameter" << "";
    }

    void staleSwitchAnswerIsPassedOver()
    {
        QFETCH(int, mode);
        QFETCH(int, second);
        QFETCH(QString, action);
        QFETCH(QString, wrap);
        const LogCapture log;
        // The node is plugged in with its clock just before the wrap: it
        // wraps while the page waits for the switch's answer (before the
        // write), or, running on a little faster than the computer's clock
        // as the switch is heard, right before the answer is made.
        std::optional<quint32> clockAt;
        if (wrap == "before the write")
            clockAt = 0xFFFFFFFFu - 2500;
        else if (wrap == "before the answer")
            clockAt = 0xFFFFFFFFu - 300;
        device().onFrameHeard = [&](const QByteArray& frame) {
            ScriptableDevice::Node& node = rig_->cable();
            if (wrap == "before the answer" && frame.startsWith(QByteArray::fromHex("5400")) && quint8(frame.at(2)) == 0x02)
                node.clockBase += 600;
        };
        const auto noHook = qScopeGuard([this] { device().onFrameHeard = nullptr; });
        ScriptableDevice::Node& cable = switchWithAnswerHeld(mode, never, clockAt);
        if (QTest::currentTestFailed())
            return;
        WidgetSetting* page = rig_->page();
        const auto closePage = qScopeGuard([page] { page->close(); });
        int answered = mode;
        if (second >= 0) {
            clickWithAnswerHeld(cable, second == kDTMode0 ? 0 : 1, second, never);
            QCOMPARE(cable.runningMode(), second);
            answered = second;
        }
        QCOMPARE(cable.heldAnswers.size(), second >= 0 ? 2 : 1);
        const QList<QByteArray> lates = std::exchange(cable.heldAnswers, {});
        const QByteArray late = lates.last();
        cable.holdAnswersUntil = nullptr;
        const quint32 lateMadeAt = ProtocolParameter::Frame_t::fromByteArray(late).systemTime.value();
        device().takeFrames();

        if (action == "Read Parameter") {
            // the answer comes right after the read's own reply
            bool sent = false;
            device().onFrameHeard = [&](const QByteArray& frame) {
                if (!sent && frame.startsWith(QByteArray::fromHex("5400")) && quint8(frame.at(2)) == 0x01) {
                    sent = true;
                    QTimer::singleShot(0, &device(), [this, late] { device().sendRaw(late); });
                }
            };
            // gone before sent is, ahead of the page's close
            const auto noReadHook = qScopeGuard([this] { device().onFrameHeard = nullptr; });
            page->readButton()->click();
            QVERIFY(sent);
            QStringList shown = rig_->takeMessages();
            QCOMPARE(shown.value(0), QString("Read parameter succeeded"));
            WidgetNode* tile = page->nodeConnectedDirectly();
            QVERIFY(tile);
            QVERIFY2(tile->systemTime() > lateMadeAt,
                     qPrintable(QString("%1 <= %2").arg(tile->systemTime()).arg(lateMadeAt)));
            QTRY_VERIFY_WITH_TIMEOUT((shown += rig_->takeMessages(), shown.contains("Found 1 node")), 15000);
            QVERIFY(view()->isVisible());
            QCOMPARE(int(page->appModeItem()->runningMode()), mode);
            return;
        }

        page->writeButton()->click();
        QCOMPARE(rig_->takeMessages().value(0), QString("Write parameter succeeded"));
        QCOMPARE(cable.runningMode(), int(kLPMode5));
        if (action.startsWith("Restart Node")) {
            // Read, restart, read: the node's clock begins again. Booting,
            // it answers nothing at first, or it answers the restart at once;
            // it talks after its restart (the restart waits for that).
            cable.bootMs = action == "Restart Node" ? 50 : 0;
            device().setStream(50, [] { return QByteArray("\r\n"); });
            const auto noStream = qScopeGuard([this] { device().stopStream(); });
            page->restartButton()->click();
            QCOMPARE(rig_->takeMessages().value(0), QString("Restart succeeded"));
            QVERIFY(cable.systemTime() < lateMadeAt);
        }
        for (const QByteArray& answer : lates)
            QVERIFY(device().sendRaw(answer));
        // Made just after the wrap and come right after the write's reply,
        // the answer could as well be of a clock begun again since: it
        // cannot be placed, and the node is read.
        const QString told = wrap == "before the answer"
            ? QString("A0 replied running %1 at %2 ms of its clock, which cannot be placed after the replies taken: "
                      "nothing is taken from it, the node is read")
                  .arg(kModeNames.at(answered))
                  .arg(lateMadeAt)
            : QString("A0 answered the switch to %1 late, running %1; it runs LP_MODE5 since").arg(kModeNames.at(answered));
        QTRY_VERIFY_WITH_TIMEOUT(!log.containing(told).isEmpty(), 10000);
        QVERIFY(device().waitQuiet());
        QCOMPARE(rig_->takeMessages(), QStringList());
        QVERIFY(!view()->isVisible());
        QVERIFY(!WidgetSetting::isMeasuring());
        QCOMPARE(int(page->appModeItem()->runningMode()), int(kLPMode5));
        QCOMPARE(cable.runningMode(), int(kLPMode5));
        QCOMPARE(rig_->takeRelays(), QStringList());
        for (const QByteArray& frame : device().framesWithHeader(QByteArray::fromHex("5400")))
            QVERIFY(quint8(frame.at(2)) != 0x20);
    }

    // Wireless Setting answered; the switch back and then One Key Setup
    // answered late (the node takes each at once: it runs CM_MODE). The
    // switch back's answer, come after One Key Setup went out, answers
    // nothing: it neither shows the node back in its local mode nor takes
    // the switch to CM_MODE off the record. The log tells, the page reads
    // the node and follows what that read shows (the measurement), and the
    // page's close takes the node back to its local mode.
    void lateAnswerForNoRequestChangesNothing()
    {
        const LogCapture log;
        ScriptableDevice::Node& cable = switchWithAnswerHeld(kDTMode0, never);
        if (QTest::currentTestFailed())
            return;
        WidgetSetting* page = rig_->page();
        const auto closePage = qScopeGuard([page] { page->close(); });
        QVERIFY(rig_->sendHeldAnswers());
        QStringList shown;
        QTRY_VERIFY_WITH_TIMEOUT((shown += rig_->takeMessages(), shown.contains("Found 1 node")), 15000);
        QVERIFY(view()->isVisible());

        clickWithAnswerHeld(cable, 0, kLPMode5, never);
        clickWithAnswerHeld(cable, 1, kCMMode, never);
        QCOMPARE(cable.runningMode(), int(kCMMode));
        QCOMPARE(cable.heldAnswers.size(), 2);
        const QByteArray switchBack = cable.heldAnswers.takeFirst();
        cable.heldAnswers.clear();
        cable.holdAnswersUntil = nullptr;
        device().takeFrames();

        QVERIFY(measuresUntilThePageCloses([&] { QVERIFY(device().sendRaw(switchBack)); }));
        QCOMPARE(
            log.containing("A0 replied running LP_MODE5 for no request: nothing is taken from it, the node is read")
                .size(),
            1);
        const QList<QByteArray> heard = device().framesWithHeader(QByteArray::fromHex("5400"));
        QVERIFY(!heard.isEmpty());
        QCOMPARE(int(quint8(heard.first().at(2))), 0x01);
        // the close took the node back to its local mode
        QTRY_COMPARE(cable.runningMode(), int(kLPMode5));
        QVERIFY(device().waitQuiet());
        QCOMPARE(cable.runningMode(), int(kLPMode5));
    }

    // Wireless Setting and One Key Setup, both answered late (the node takes
    // each at once), then the page's close, whose switch back is answered
    // late as well. The answers come in the order the node made them: the
    // first two, made before the switch back went out, are not its answer
    // (no failure told, no switch sent again); the node is read and found
    // back in its local mode.
    void answersMadeBeforeTheSwitchBackAreNotItsAnswer()
    {
        const LogCapture log;
        ScriptableDevice::Node& cable = switchWithAnswerHeld(kDTMode0, never);
        if (QTest::currentTestFailed())
            return;
        WidgetSetting* page = rig_->page();
        clickWithAnswerHeld(cable, 1, kCMMode, never);
        page->close();
        QCOMPARE(cable.runningMode(), int(kLPMode5));
        const std::optional<ProtocolParameter::Asked> awaited = rig_->protocol()->awaitedSwitch();
        QVERIFY(awaited && awaited->runningMode == kLPMode5);
        QCOMPARE(cable.heldAnswers.size(), 3);
        device().takeFrames();
        rig_->takeMessages();

        QVERIFY(rig_->sendHeldAnswers());
        QTRY_VERIFY_WITH_TIMEOUT(!log.containing("A0 read: it runs LP_MODE5").isEmpty(), 10000);
        QVERIFY(device().waitQuiet());
        QCOMPARE(log.containing("Switch application failed"), QStringList());
        QCOMPARE(rig_->takeMessages().filter("failed"), QStringList());
        for (const QByteArray& frame : device().framesWithHeader(QByteArray::fromHex("5400")))
            QCOMPARE(int(quint8(frame.at(2))), 0x01);
        QCOMPARE(cable.runningMode(), int(kLPMode5));
        QVERIFY(rig_->protocol()->runningModeSwitches().isEmpty());
    }

    // Wireless Setting answered late; Restart Node (the node's clock begins
    // again, it runs its local mode); One Key Setup, its answer lost. The
    // Wireless Setting answer made before the restart comes: far ahead of
    // any count the node's new run can have reached, it answers nothing.
    // The log tells, the page reads the node (it runs CM_MODE) and follows
    // it: the measurement, never the wireless-setting view, no failure.
    void answerMadeBeforeARestartIsNotTaken()
    {
        const LogCapture log;
        ScriptableDevice::Node& cable = switchWithAnswerHeld(kDTMode0, never);
        if (QTest::currentTestFailed())
            return;
        WidgetSetting* page = rig_->page();
        const auto closePage = qScopeGuard([page] { page->close(); });
        const QByteArray late = cable.heldAnswers.takeFirst();
        const quint32 lateMadeAt = ProtocolParameter::Frame_t::fromByteArray(late).systemTime.value();
        cable.holdAnswersUntil = nullptr;

        cable.bootMs = 50;
        device().setStream(50, [] { return QByteArray("\r\n"); });
        page->restartButton()->click();
        device().stopStream();
        QCOMPARE(rig_->takeMessages().value(0), QString("Restart succeeded"));
        QVERIFY(cable.systemTime() < lateMadeAt);

        clickWithAnswerHeld(cable, 1, kCMMode, never);
        cable.heldAnswers.clear();
        cable.holdAnswersUntil = nullptr;
        QVERIFY(!view()->isVisible());
        bool viewShown = false;
        const QMetaObject::Connection shows =
            connect(view(), &ZIWirelessView::visibilityChanged, this, [&viewShown](bool visible) {
                viewShown = viewShown || visible;
            });
        const auto noShows = qScopeGuard([shows] { disconnect(shows); });

        const QString told = QString("A0 replied running DT_MODE0 at %1 ms of its clock, which cannot be placed after "
                                     "the replies taken: nothing is taken from it, the node is read")
                                 .arg(lateMadeAt);
        QVERIFY(measuresUntilThePageCloses([&] { QVERIFY(device().sendRaw(late)); }));
        QVERIFY(!log.containing(told).isEmpty());
        QVERIFY(!viewShown);
        QCOMPARE(rig_->takeMessages().filter("failed"), QStringList());
        QTRY_COMPARE(cable.runningMode(), int(kLPMode5));
    }

    // With the wireless-setting view open, One Key Setup answered late;
    // Restart all ANCHOR, which the node on the cable (ANCHOR 0) hears as
    // well: it restarts and runs its local mode. The CM_MODE answer made
    // before the restart comes: it is not taken (the log tells), no
    // measurement, no "Switch mode succeeded"; the page reads the node
    // after the restart and shows what it runs.
    void restartAllOfTheCableNodesRoleBeginsANewRun()
    {
        const LogCapture log;
        WidgetSetting* page = rig_->page();
        device().addNetwork(kRoleAnchor, {1});
        rig_->find();
        QCOMPARE(view()->restartRoleAction()->text(), QString("Restart all ANCHOR"));
        ScriptableDevice::Node& cable = rig_->cable();
        clickWithAnswerHeld(cable, 1, kCMMode, never);
        QCOMPARE(cable.runningMode(), int(kCMMode));
        const QByteArray late = cable.heldAnswers.takeFirst();
        cable.holdAnswersUntil = nullptr;
        // the broadcast restart of its role restarts the node on the cable
        device().onFrameHeard = [this](const QByteArray& frame) {
            ScriptableDevice::Relay relay;
            if (ScriptableDevice::Relay::parse(frame, &relay) && relay.type == 0xA0 && relay.role == kRoleAnchor
                && relay.payload.size() > 2 && quint8(relay.payload.at(2)) == 0x08) {
                ScriptableDevice::Node& node = rig_->cable();
                node.clockBase = 0;
                node.clock.restart();
                node.setModes(node.localMode(), node.localMode());
            }
        };
        const auto noHook = qScopeGuard([this] { device().onFrameHeard = nullptr; });

        view()->restartRoleAction()->trigger();
        QCOMPARE(cable.runningMode(), int(kLPMode0));
        QVERIFY(device().sendRaw(late));
        QTRY_COMPARE_WITH_TIMEOUT(int(page->appModeItem()->runningMode()), int(kLPMode0), 10000);
        QTRY_VERIFY(!view()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(
            !log.containing("A0 answered the switch to CM_MODE late").isEmpty()
                || !log.containing("which cannot be placed after the replies taken").isEmpty(),
            10000);
        QVERIFY(device().waitQuiet());
        QVERIFY(!WidgetSetting::isMeasuring());
        QVERIFY(!rig_->takeMessages().contains("Switch mode succeeded"));
        for (const QByteArray& frame : device().framesWithHeader(QByteArray::fromHex("5400")))
            QVERIFY(quint8(frame.at(2)) != 0x20);
        QCOMPARE(cable.runningMode(), int(kLPMode0));
    }

    // The page shows ANCHOR 0, read; the device is unplugged and another
    // node is plugged into the same port. Its values are not the page's: the
    // page reads the node now on the cable as the port opens, and Write
    // Parameter writes what that node holds, never ANCHOR 0's role, id or
    // mode. A node that does not answer that read yet is written nothing
    // (the page tells why) until it was read.
    void replacedNodeIsReadBeforeAWrite_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("localMode");
        QTest::addColumn<bool>("silentAtFirst");
        QTest::newRow("TAG 3 in LP_MODE1") << int(kRoleTag) << 3 << int(kLPMode1) << false;
        QTest::newRow("ANCHOR 2") << int(kRoleAnchor) << 2 << int(kLPMode5) << false;
        QTest::newRow("ANCHOR 2, silent at first") << int(kRoleAnchor) << 2 << int(kLPMode5) << true;
    }

    void replacedNodeIsReadBeforeAWrite()
    {
        QFETCH(int, role);
        QFETCH(int, id);
        QFETCH(int, localMode);
        QFETCH(bool, silentAtFirst);
        QTemporaryDir folder;
        const auto plainPath = readOnALinkedPort(folder);
        if (QTest::currentTestFailed())
            return;
        WidgetSetting* page = rig_->page();
        QVERIFY(page->isVisible());

        ScriptableDevice::Node& cable = plugInAnother(
            folder,
            [=](ScriptableDevice::Node& node) {
                node = ScriptableDevice::makeNode(quint8(role), quint8(id));
                node.setModes(localMode, localMode);
                node.silent = silentAtFirst;
            },
            !silentAtFirst);
        if (QTest::currentTestFailed())
            return;

        const auto writesHeard = [this] {
            QList<QByteArray> writes;
            for (const QByteArray& frame : device().framesWithHeader(QByteArray::fromHex("5400")))
                if (quint8(frame.at(2)) == 0x00)
                    writes << frame;
            return writes;
        };
        if (silentAtFirst) {
            device().takeFrames();
            page->writeButton()->click();
            QCOMPARE(rig_->takeMessages().value(0),
                     QString("Write parameter failed,read the node on the cable first: the port closed since the "
                             "page read A0"));
            QCOMPARE(writesHeard(), QList<QByteArray>());
            // the node answers now: read, it is written what it holds
            cable.silent = false;
            page->readButton()->click();
            QCOMPARE(rig_->takeMessages().value(0), QString("Read parameter succeeded"));
        }
        device().takeFrames();
        page->writeButton()->click();
        QCOMPARE(rig_->takeMessages().value(0), QString("Write parameter succeeded"));
        const QList<QByteArray> writes = writesHeard();
        QCOMPARE(writes.size(), 1);
        QCOMPARE(int(quint8(writes.first().at(3))), role);
        QCOMPARE(int(quint8(writes.first().at(9))), id);
        QCOMPARE(int(quint8(writes.first().at(17))), (localMode << 4) | localMode);
        QCOMPARE(int(cable.role()), role);
        QCOMPARE(int(cable.id()), id);
        QCOMPARE(cable.localMode(), localMode);
        QCOMPARE(cable.runningMode(), localMode);
    }

    // A0 is left with a switch to the wireless-setting mode never
    // answered; the device is unplugged and TAG 3 (local mode LP_MODE1)
    // plugged in on the same port. Where TAG 3 could not be read (it holds
    // its answers back), the page's close sends it nothing built from A0's
    // last reply, and the log says why; where it was read running the
    // wireless-setting mode, the close switches it back to its own local
    // mode.
    void switchBackGoesOnlyToANodeReadSinceThePortOpened_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::newRow("TAG 3 not read") << false;
        QTest::newRow("TAG 3 read, running DT_MODE0") << true;
    }

    void switchBackGoesOnlyToANodeReadSinceThePortOpened()
    {
        QFETCH(bool, readable);
        const LogCapture log;
        QTemporaryDir folder;
        const auto plainPath = readOnALinkedPort(folder);
        if (QTest::currentTestFailed())
            return;
        ScriptableDevice::Node& a0 = switchWithAnswerHeld(kDTMode0, never);
        if (QTest::currentTestFailed())
            return;
        WidgetSetting* page = rig_->page();
        a0.heldAnswers.clear();

        ScriptableDevice::Node& tag = plugInAnother(
            folder,
            [=](ScriptableDevice::Node& node) {
                node = ScriptableDevice::makeNode(kRoleTag, 3);
                node.setModes(kLPMode1, readable ? kDTMode0 : kLPMode1);
                if (!readable)
                    node.holdAnswersUntil = never;
            },
            readable);
        if (QTest::currentTestFailed())
            return;
        device().takeFrames();

        page->close();
        QVERIFY(device().waitQuiet());
        QStringList switches;
        for (const QByteArray& frame : device().framesWithHeader(QByteArray::fromHex("5400"))) {
            if (quint8(frame.at(2)) == 0x02)
                switches << QString::number(quint8(frame.at(17)), 16);
        }
        if (readable) {
            QCOMPARE(switches, QStringList{"11"});
        } else {
            QCOMPARE(switches, QStringList());
            QCOMPARE(log.containing("the node on the cable was not read since the port opened again").size(), 1);
        }
        QCOMPARE(tag.runningMode(), int(kLPMode1));
    }

    // The wireless-setting view shows A0's network; the device is
    // unplugged and a node that does not answer yet plugged in on the same
    // port. Setting all, which broadcasts the page's values through the
    // node on the cable, is refused as Write Parameter is until that node
    // was read: nothing is sent, and the status bar tells why.
    void setAllAfterAnUnplugWaitsForARead()
    {
        QTemporaryDir folder;
        const auto plainPath = readOnALinkedPort(folder);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(rig_->enterWireless());
        device().addNetwork(kRoleAnchor, {1, 2});
        rig_->find();
        QCOMPARE(view()->setAllAction()->text(), QString("Setting all ANCHOR"));

        plugInAnother(folder, [](ScriptableDevice::Node& node) { node.silent = true; }, false);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(view()->isVisible());
        rig_->takeRelays();
        rig_->takeMessages();

        view()->setAllAction()->trigger();
        QCOMPARE(rig_->takeMessages(), QStringList{"Setting all ANCHOR was not sent: read the node on the cable first: "
                                                   "the port closed since the page read A0"});
        QCOMPARE(rig_->takeRelays(), QStringList());
    }

    // The device is unplugged while the page shows the wireless-setting
    // view, and the page is closed while it is away: the switch back cannot
    // go out, told by the mode's name. Plugged in again on the same port,
    // the node is read at once: still in the wireless-setting mode, it is
    // switched back to its local mode and the user is told (also through
    // the status bar's name, what a screen reader reads); restarted
    // meanwhile, or another node in its place, it is sent no switch.
    void nodeBackAfterAnUnplugIsSwitchedBack_data()
    {
        QTest::addColumn<QString>("back");
        QTest::newRow("the same node, still in the wireless-setting mode") << "same";
        QTest::newRow("the same node, restarted") << "restarted";
        QTest::newRow("another node") << "another";
    }

    void nodeBackAfterAnUnplugIsSwitchedBack()
    {
        QFETCH(QString, back);
        QTemporaryDir folder;
        const auto plainPath = readOnALinkedPort(folder);
        if (QTest::currentTestFailed())
            return;
        WidgetSetting* page = rig_->page();
        // "Wireless Setting": the node switches, the view shows and searches
        page->appModeItem()->tempModeButtons().first()->click();
        QStringList shown;
        QTRY_VERIFY_WITH_TIMEOUT((shown += rig_->takeMessages(), shown.contains("Found 1 node")), 15000);
        QVERIFY(view()->isVisible() && !page->isOperationRunning());
        QCOMPARE(rig_->cable().runningMode(), int(kDTMode0));

        device().port().unplug();
        QTRY_VERIFY_WITH_TIMEOUT(!rig_->link().port()->isOpen(), 10000);
        page->close();
        const QStringList away = rig_->takeMessages();
        QVERIFY2(away == QStringList{"Switch application failed:LP_MODE5"}, qPrintable(away.join('|')));

        QVERIFY(rig_->replug(folder.path(), [back](ScriptableDevice::Node& node) {
            if (back == "another")
                node = ScriptableDevice::makeNode(kRoleAnchor, 1);
            node.setModes(kLPMode5, back == "same" ? kDTMode0 : kLPMode5);
        }));
        // the node is read as soon as the port is open again
        QTRY_VERIFY_WITH_TIMEOUT(!device().framesWithHeader(QByteArray::fromHex("5400")).isEmpty(), 10000);
        const QString told =
            "A0 was running DT_MODE0 with no settings page open: it runs its local mode LP_MODE5 again";
        if (back == "same") {
            QTRY_COMPARE_WITH_TIMEOUT(rig_->cable().runningMode(), int(kLPMode5), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(page->statusBar()->currentMessage(), told, 10000);
            QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(page->statusBar());
            QVERIFY(bar);
            QCOMPARE(bar->text(QAccessible::Name), told);
        }
        QVERIFY(device().waitQuiet());
        // reads, then the switch back: local and running LP_MODE5
        QStringList switches;
        for (const QByteArray& frame : device().framesWithHeader(QByteArray::fromHex("5400"))) {
            if (quint8(frame.at(2)) != 0x01)
                switches << QString::number(quint8(frame.at(2))) + ":" + QString::number(quint8(frame.at(17)), 16);
            else
                QVERIFY(switches.isEmpty());
        }
        QCOMPARE(switches, back == "same" ? QStringList{"2:dd"} : QStringList());
        QCOMPARE(rig_->cable().runningMode(), int(kLPMode5));
        if (back != "same")
            QVERIFY(!rig_->takeMessages().contains(told));
    }

    // Setting all makes every node it writes run the local mode it writes:
    // the page's local mode, also after the user changed it there; never
    // the wireless-setting mode the node on the cable runs for now, the
    // mode the node on the cable keeps, nor the mode of a remote node read
    // before. The node on the cable keeps relaying.
    void setAllRunsTheLocalModeItWrites_data()
    {
        QTest::addColumn<bool>("readFirst"); // A2 (left in DT_MODE0) read over the air first
        QTest::addColumn<int>("written");    // the local mode chosen on the page
        QTest::newRow("the values of the node on the cable") << false << int(kLPMode5);
        QTest::newRow("a remote node read first") << true << int(kLPMode5);
        QTest::newRow("another local mode chosen") << false << int(kLPMode1);
        QTest::newRow("another local mode chosen after a remote node's read") << true << int(kLPMode1);
    }

    void setAllRunsTheLocalModeItWrites()
    {
        QFETCH(bool, readFirst);
        QFETCH(int, written);
        rig_->reset(kLPMode5);
        QVERIFY(rig_->enterWireless());
        for (ScriptableDevice::Node* node : device().addNetwork(kRoleAnchor, {1, 2, 3}))
            node->setModes(kLPMode5, kLPMode5);
        device().remote(kRoleAnchor, 2)->setModes(kLPMode5, kDTMode0);
        rig_->find();
        if (readFirst)
            QVERIFY(OperateMenu::me->readParameter(kRoleAnchor, 2));
        if (written != kLPMode5) {
            QRadioButton* local = rig_->page()->appModeItem()->localModeButton(quint8(written));
            QVERIFY(local && local->isVisible());
            local->click();
            QCOMPARE(int(rig_->page()->appModeItem()->localModeOfUI()), written);
        }
        QCOMPARE(view()->setAllAction()->text(), QString("Setting all ANCHOR"));
        rig_->page()->findChild<ZFilterFactorItem*>()->slider()->setValue(55);
        rig_->takeRelays();

        view()->setAllAction()->trigger();

        QList<ScriptableDevice::Relay> broadcasts;
        for (const ScriptableDevice::Relay& relay : device().relays()) {
            if (relay.type == 0xA0)
                broadcasts << relay;
        }
        QCOMPARE(broadcasts.size(), 1);
        QCOMPARE(int(quint8(broadcasts.first().payload.at(17))), (written << 4) | written);
        for (int id : {1, 2, 3}) {
            QCOMPARE(device().remote(kRoleAnchor, id)->localMode(), written);
            QCOMPARE(device().remote(kRoleAnchor, id)->runningMode(), written);
            QCOMPARE(device().remote(kRoleAnchor, id)->field("filterFactor"), 55u);
            QCOMPARE(int(rig_->tile(kRoleAnchor, id)->status()), int(kNodeStatusNormal));
        }
        // the node on the cable still relays, as the page shows
        QCOMPARE(rig_->cable().runningMode(), int(kDTMode0));
        QCOMPARE(int(rig_->page()->appModeItem()->runningMode()), int(kDTMode0));
        QVERIFY(view()->isVisible());
    }

    // Setting all TAGs: one broadcast of the page's parameter set, then
    // rounds of reads until every used TAG is confirmed; a node that keeps
    // a field fails with the field's name, a silent one after five rounds.
    void setAllColoursTheTiles()
    {
        rig_->reset(kLPMode5);
        QVERIFY(rig_->enterWireless());
        device().addNetwork(kRoleTag, {0, 1, 2, 3});
        device().remote(kRoleTag, 2)->ignoredFields << "filterFactor";
        rig_->find();
        device().remote(kRoleTag, 3)->silent = true;
        showTagOnThePage(0);
        rig_->page()->findChild<ZFilterFactorItem*>()->slider()->setValue(55);
        rig_->takeRelays();

        view()->setAllAction()->trigger();

        const QStringList relays = rig_->takeRelays();
        QCOMPARE(relays.first(), QString("a0 2 255 00"));
        // the rounds ask only who is not confirmed yet; T3 five times
        QCOMPARE(relays.count("a1 2 3 01"), 5);
        QVERIFY(relays.count("a1 2 0 01") < 5);
        for (int id : {0, 1})
            QCOMPARE(int(rig_->tile(kRoleTag, id)->status()), int(kNodeStatusNormal));
        QCOMPARE(int(rig_->tile(kRoleTag, 2)->status()), int(kNodeStatusError));
        QCOMPARE(rig_->tile(kRoleTag, 2)->statusInfo(), QString("filterFactor error"));
        QCOMPARE(int(rig_->tile(kRoleTag, 3)->status()), int(kNodeStatusError));
        // every node keeps its own id
        for (int id : {0, 1})
            QCOMPARE(device().remote(kRoleTag, id)->field("filterFactor"), 55u);
        QCOMPARE(device().remote(kRoleTag, 2)->field("filterFactor"), 100u);
        QVERIFY(!rig_->protocol()->isUsingForRead());
        QVERIFY(rig_->page()->centralWidget()->isEnabled());
    }

    // Setting all of a role without a used tile sends nothing and says so
    // (a broadcast nobody is asked about would count as success).
    void setAllWithoutAUsedNodeSendsNothing()
    {
        device().addNetwork(kRoleTag, {4});
        rig_->find();
        showTagOnThePage(4);
        rig_->tile(kRoleTag, 4)->setUsed(false);
        rig_->takeRelays();
        rig_->takeMessages();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("nothing was sent"));
        view()->setAllAction()->trigger();
        QVERIFY(rig_->takeRelays().isEmpty());
        QCOMPARE(rig_->takeMessages(),
                 QStringList{"Setting all TAG: no node of this role is used, nothing was sent"});
    }

    // Restarting all TAGs reads each, restarts them with one broadcast and
    // reads them again: a node whose clock began again turns green, one
    // whose clock went on red with "restart failed".
    void restartAllColoursTheTiles()
    {
        rig_->reset(kLPMode5);
        QVERIFY(rig_->enterWireless());
        device().addNetwork(kRoleTag, {1, 2});
        device().remote(kRoleTag, 2)->restartKeepsClock = true;
        rig_->find();
        showTagOnThePage(1);
        rig_->takeRelays();

        view()->restartRoleAction()->trigger();

        const QStringList relays = rig_->takeRelays();
        QVERIFY(relays.contains("a0 2 255 08"));
        QVERIFY(relays.indexOf("a1 2 1 01") < relays.indexOf("a0 2 255 08"));
        QVERIFY(relays.lastIndexOf("a1 2 1 01") > relays.indexOf("a0 2 255 08"));
        QCOMPARE(int(rig_->tile(kRoleTag, 1)->status()), int(kNodeStatusNormal));
        QVERIFY(rig_->tile(kRoleTag, 1)->systemTime() < 100000);
        QCOMPARE(int(rig_->tile(kRoleTag, 2)->status()), int(kNodeStatusError));
        QCOMPARE(rig_->tile(kRoleTag, 2)->statusInfo(), QString("restart failed"));
        QVERIFY(!rig_->protocol()->isUsingForRead());
    }

    // "Restart all Nodes" restarts role after role; the node on the cable
    // (ANCHOR 0) is left out of its role's passes and keeps its used mark.
    void restartAllNodesLeavesTheCableNodeOut()
    {
        rig_->reset(kLPMode5);
        QVERIFY(rig_->enterWireless());
        device().addNetwork(kRoleAnchor, {1});
        device().addNetwork(kRoleTag, {1});
        rig_->find();
        WidgetNode* local = rig_->tile(kRoleAnchor, 0);
        QVERIFY(local);
        QVERIFY(local->isUsed());
        QCOMPARE(rig_->page()->nodeConnectedDirectly(), local);
        rig_->takeRelays();

        view()->restartAllAction()->trigger();

        const QStringList relays = rig_->takeRelays();
        QVERIFY(relays.indexOf("a0 1 255 08") >= 0);
        QVERIFY(relays.indexOf("a0 1 255 08") < relays.indexOf("a0 2 255 08"));
        QVERIFY(!relays.contains("a1 1 0 01"));
        QVERIFY(local->isUsed());
        QCOMPARE(int(local->status()), int(kNodeStatusNormal));
        QCOMPARE(int(rig_->tile(kRoleAnchor, 1)->status()), int(kNodeStatusNormal));
        QCOMPARE(int(rig_->tile(kRoleTag, 1)->status()), int(kNodeStatusNormal));
    }

    // "Wireless Firmware Update" switches the firmware window to the update
    // over the air and brings it up; hiding the view switches it back.
    void wirelessFirmwareUpdate()
    {
        FirmwareWindow window;
        view()->firmwareAction()->trigger();
        QVERIFY(view()->firmwareAction()->isChecked());
        QCOMPARE(window.calls, QList<bool>{true});
        QVERIFY(window.window.isVisible());
        view()->hide();
        QVERIFY(!view()->firmwareAction()->isChecked());
        QCOMPARE(window.calls, (QList<bool>{true, false}));
        view()->show();
    }

    // With ZARVOLIN_ITEM_PICTURES set: the page after a search of a small
    // network, and the menu of a tile.
    void picture()
    {
        const QString folder = qEnvironmentVariable("ZARVOLIN_ITEM_PICTURES");
        if (folder.isEmpty())
            QSKIP("ZARVOLIN_ITEM_PICTURES not set");
        rig_->reset(kLPMode0);
        QVERIFY(rig_->enterWireless());
        rig_->page()->resize(1500, 800);
        device().addNetwork(kRoleAnchor, {1, 2, 3, 5});
        ScriptableDevice::setFirmware(*device().remote(kRoleAnchor, 5), 1, 3, 0);
        device().addNetwork(kRoleTag, {0, 1, 2, 4, 7, 12});
        device().remote(kRoleTag, 7)->setField("baudRate", 460800);
        device().addRemote(kRoleConsole, 0);
        // with the page's pause, as the user sees it; halfway with its progress
        QTimer::singleShot(2600, this, [&] {
            QVERIFY(rig_->page()->grab().save(folder + "/wireless_finding.png"));
        });
        view()->findAction()->trigger();
        QTest::qWait(300);
        QVERIFY(rig_->page()->grab().save(folder + "/wireless_after_find.png"));

        WidgetNode* tile = rig_->tile(kRoleTag, 4);

        QVERIFY(tile);
        OperateMenu::me->setCurrentNodeRole(kRoleTag);
        OperateMenu::me->setCurrentNodeId(4);
        OperateMenu::me->popup(tile->button()->mapToGlobal(tile->button()->rect().bottomLeft()));
        QTest::qWait(300);
        QVERIFY(OperateMenu::me->grab().save(folder + "/node_menu.png"));
        if (QGuiApplication::platformName() == "xcb")
            QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(folder + "/node_menu_screen.png"));
        OperateMenu::me->hide();
    }
};

ZTEST_MAIN(TestWirelessView)
#include "tst_wirelessview.moc"
