/*
 * Tests five Pellaron frame windows from raw bytes to the text in their labels. A test builds
 * frames, streams them through the pipeline's port or hands them straight to a decoder, and the
 * decoder queues records. A window's updateData() then takes the whole queue in one pass and fills
 * its header, tiles and raw pane, which the test reads back. The pipeline, its model, the decoder
 * singletons and the stored settings are shared by all tests, so a test empties the queue it uses
 * or restores what it changed. The tests also build on each other in order: the first one makes
 * the data resources that later windows are made from.
 */
#include "framewindowtestsupport.h"
#include "keyscroll.h"
#include "scaledfont.h"

#include "ModelView/View/Resource/dataresource.h"
#include "common/dothem.h"
#include "common/widgets/zflowlayout.h"
#include "common/widgets/zkeyboardaccess.h"
#include "common/zmessagehandler.h"
#include "common/zpathlocal.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zserialportinterfacemanager.h"
#include "products/pellaron/displays/framewindowsinstaller.h"
#include "products/pellaron/displays/widgetanchorframe0.h"
#include "products/pellaron/displays/widgetnodeframe1.h"
#include "products/pellaron/displays/widgetnodeframe2.h"
#include "products/pellaron/displays/widgetnodeframe3.h"
#include "products/pellaron/displays/widgettagframe0.h"
#include "products/pellaron/protocols/protocolanchorframe0.h"
#include "products/pellaron/protocols/protocolnodeframe1.h"
#include "products/pellaron/protocols/protocolnodeframe2.h"
#include "products/pellaron/protocols/protocolnodeframe3.h"
#include "products/pellaron/protocols/protocoltagframe0.h"

#include <QApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>

#include <memory>

using namespace Pellaron;

namespace {

// These names do three jobs: they find a protocol's data resource in the model, select the
// factory's window, and prefix its settings keys, as in "Zolta_Pellaron_Node_Frame2/NodeWidth".
const QString kFrame1 = QStringLiteral("Zolta_Pellaron_Node_Frame1");
const QString kFrame2 = QStringLiteral("Zolta_Pellaron_Node_Frame2");
const QString kFrame3 = QStringLiteral("Zolta_Pellaron_Node_Frame3");
const QString kAnchor = QStringLiteral("Zolta_Pellaron_Anchor_Frame0");
const QString kTag = QStringLiteral("Zolta_Pellaron_Tag_Frame0");

// "pc: hh:mm:ss.zzz", the computer's time of reception.
const QString kPc = QStringLiteral("pc: \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d");

NodeFrame2Head head2(quint32 systemTime)
{
    NodeFrame2Head h;
    h.systemTime = systemTime;
    h.eop[0] = 1, h.eop[1] = 25, h.eop[2] = 255;
    // 8388607 is the largest signed 24-bit number. Scaled it is 8388.607, and the labels show six
    // significant digits, hence the "8388.61" expected later.
    h.pos[0] = 1500, h.pos[1] = -2750, h.pos[2] = 8388607;
    h.vel[0] = 12345, h.vel[1] = -1, h.vel[2] = 0;
    h.gyro[0] = 0.01f, h.gyro[1] = -0.02f, h.gyro[2] = 3.0f;
    h.acc[0] = 0.1f, h.acc[1] = 0.2f, h.acc[2] = 9.81f;
    h.angle[0] = -200, h.angle[1] = 18000, h.angle[2] = 4500;
    h.q[0] = 1, h.q[1] = 0, h.q[2] = -0.5f, h.q[3] = 0.25f;
    h.localTime = 123456;
    h.plr = 300;
    h.millivolts = 3700;
    return h;
}

// Gives the tiles' titles in display order. The cast is unchecked, so Tile must be the tile class
// of the window the list came from.
template <typename Tile>
QStringList tileNames(const QList<QWidget*>& tiles)
{
    QStringList names;
    for (QWidget* tile : tiles)
        names << static_cast<Tile*>(tile)->roleIdText();
    return names;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and these tests depend on it.
// factoriesAreInstalled() comes first because it creates the resources, and diagnosticsAddPlr()
// comes late because it replaces three decoders for the rest of the run.
class TestNodeFrameWindows : public QObject
{
    Q_OBJECT

private:
    // Made in initTestCase() and deleted by hand in cleanupTestCase(). It also gives access to the
    // model in which the decoders' resources are looked up.
    UwbPipeline* pipeline_ = nullptr;
    // One counter per decoder. A counter is made for one decoder object, so a test that replaces a
    // decoder has to replace its counter too, as diagnosticsAddPlr() does.
    std::unique_ptr<FrameCounter> count1_, count2_, count3_, countAnchor_, countTag_;

    ModelManager* model() const { return pipeline_->model(); }

    // Callers run updateData() right after this, so they count on the records being queued when it
    // returns. A failing QVERIFY here leaves only this helper: the failure is recorded, but the
    // calling test goes on to its next statement.
    void stream(FrameCounter* counter, const QList<QByteArray>& frames)
    {
        QVERIFY(streamFrames(pipeline_, counter, frames));
    }

    // The caller owns the returned window; the tests put it in a unique_ptr at once. The
    // protocol's data resource has to be in the model already, which takes at least one decoded
    // frame of that protocol.
    template <typename Window>
    Window* makeWindow(const QString& protocol)
    {
        return makeFrameWindow<Window>(model(), protocol);
    }

private slots:
    void initTestCase()
    {
        ZPathLocal::init();
        // as the program's window does before any window is made
        ZKeyboardAccess::install();
        // The factories are in place before the first decoder is created, and cleanupTestCase()
        // removes them only after the last decoder is gone.
        installFrameWindows({});
        pipeline_ = new UwbPipeline;
        QVERIFY(pipeline_->isOpen());
        // The decoders are singletons reached through "me" from here on. They are created without
        // an owner, so cleanupTestCase() deletes them.
        ProtocolNodeFrame1::createInstance(nullptr)->setIsUsingForRead(true);
        ProtocolNodeFrame2::createInstance(nullptr)->setIsUsingForRead(true);
        ProtocolNodeFrame3::createInstance(nullptr)->setIsUsingForRead(true);
        ProtocolAnchorFrame0::createInstance(nullptr)->setIsUsingForRead(true);
        ProtocolTagFrame0::createInstance(nullptr)->setIsUsingForRead(true);
        // The counters take the decoder pointers, so they can only be made once the instances
        // above exist.
        count1_ = std::make_unique<FrameCounter>(ProtocolNodeFrame1::me);
        count2_ = std::make_unique<FrameCounter>(ProtocolNodeFrame2::me);
        count3_ = std::make_unique<FrameCounter>(ProtocolNodeFrame3::me);
        countAnchor_ = std::make_unique<FrameCounter>(ProtocolAnchorFrame0::me);
        countTag_ = std::make_unique<FrameCounter>(ProtocolTagFrame0::me);
    }

    void cleanupTestCase()
    {
        // The pipeline is the source of the frames, so it goes first and nothing new can come in
        // while the decoders are taken down. The counters follow, ahead of the decoders they were
        // made for.
        delete pipeline_;
        count1_.reset(), count2_.reset(), count3_.reset(), countAnchor_.reset(), countTag_.reset();
        delete ProtocolNodeFrame1::me;
        delete ProtocolNodeFrame2::me;
        delete ProtocolNodeFrame3::me;
        delete ProtocolAnchorFrame0::me;
        delete ProtocolTagFrame0::me;
        uninstallFrameWindows();
    }

    // Every decoder's Data resource "data" carries the factory of its window,
    // which makes the window hidden.
    void factoriesAreInstalled()
    {
        // One frame per protocol is enough to create its data resource, and it need not list any
        // node. Later tests that make their window before streaming anything rely on the resources
        // made here.
        stream(count1_.get(), {nodeFrame1(1, 2, 0, 0, 3000, {})});
        stream(count2_.get(), {nodeFrame2(head2(1), {})});
        stream(count3_.get(), {nodeFrame3(0, 0, 3000, {})});
        stream(countAnchor_.get(), {anchorFrame0({}, 0, 0, 0, 0, 1, 1)});
        stream(countTag_.get(), {tagFrame0(TagFrame())});
        // All five windows are made from the shared model, each through the factory of its own
        // protocol, so a missing or mixed-up factory shows up in the check below.
        std::unique_ptr<WidgetNodeFrame1> w1(makeWindow<WidgetNodeFrame1>(kFrame1));
        std::unique_ptr<WidgetNodeFrame2> w2(makeWindow<WidgetNodeFrame2>(kFrame2));
        std::unique_ptr<WidgetNodeFrame3> w3(makeWindow<WidgetNodeFrame3>(kFrame3));
        std::unique_ptr<WidgetAnchorFrame0> anchor(makeWindow<WidgetAnchorFrame0>(kAnchor));
        std::unique_ptr<WidgetTagFrame0> tag(makeWindow<WidgetTagFrame0>(kTag));
        QVERIFY(w1 && w2 && w3 && anchor && tag);
        QCOMPARE(w1->protocolName(), kFrame1);
        QCOMPARE(w2->protocolName(), kFrame2);
        // default tile sizes: as the table gives them, or more where a
        // tile's lines need more in the font in use (the test platform's
        // font is larger than a desktop's; tileLinesStayInsideTheTile)
        QVERIFY(w1->nodeWidthSpinBox()->value() >= 400);
        QVERIFY(w1->nodeHeightSpinBox()->value() >= 100);
        QVERIFY(w2->nodeWidthSpinBox()->value() >= 300);
        QVERIFY(w2->nodeHeightSpinBox()->value() >= 120);
        // The tiles of node frames 2 and 3 hold the same lines (dis, fpRssi, rxRssi), so their
        // default sizes have to agree whatever the font makes of them.
        QCOMPARE(w3->nodeWidthSpinBox()->value(), w2->nodeWidthSpinBox()->value());
        QCOMPARE(w3->nodeHeightSpinBox()->value(), w2->nodeHeightSpinBox()->value());
        QVERIFY(anchor->nodeWidthSpinBox()->value() >= 400);
        QVERIFY(anchor->nodeHeightSpinBox()->value() >= 200);
        QCOMPARE(w2->nodeWidthSpinBox()->prefix(), QString("Node Width: "));
        QCOMPARE(w2->nodeHeightSpinBox()->prefix(), QString("Node Height: "));
        QCOMPARE(w2->nodeCountLabel()->nameLabel()->text(), QString("Nodes of current frame"));
        // the diagnostics feature is off: no plr
        QVERIFY(!w2->plrLabel() && !anchor->plrLabel() && !tag->plrLabel());
        // the data view builds the window through the factory and refreshes it
        DataResource resource(dataItem(model(), kFrame1), nullptr);
        QVERIFY(qobject_cast<WidgetNodeFrame1*>(resource.dataWidget()));
        // Being asked for the widget must not show it: the window stays hidden until its owner
        // shows it.
        QVERIFY(!resource.dataWidget()->isVisible());
    }

    // The template's refresh pass, on node frame 2 streamed through the port.
    void nodeFrame2Pass()
    {
        // Records left by an earlier test would come out in this window's first pass as extra
        // tiles and raw blocks, so the queue is emptied first.
        ProtocolNodeFrame2::me->takeAllDatas();
        std::unique_ptr<WidgetNodeFrame2> window(makeWindow<WidgetNodeFrame2>(kFrame2));
        QVERIFY(window);
        // Three records for one pass, with system times chosen for the three forms of the time
        // line. 0 gives the pc time alone, 3723004 ms is 1 h 2 min 3 s 4 ms and gives
        // 01:02:03.004, and a further 86400000 ms puts "1d" in front. The sender changes from T9
        // to A4 in the last frame, so the header shows whether the newest record won.
        const QList<QByteArray> frames = {
            withSender(nodeFrame2(head2(0), {{kRoleTag, 7, 1000, 10, 20}}), kRoleTag, 9),
            withSender(nodeFrame2(head2(3723004), {{kRoleAnchor, 3, -1, 0, 0}}), kRoleTag, 9),
            withSender(nodeFrame2(head2(86400000 + 3723004), {{kRoleAnchor, 0, 1234, 40, 181}, {kRoleTag, 5, 10000, 1, 2}}),
                       kRoleAnchor, 4),
        };
        stream(count2_.get(), frames);
        window->updateData();
        // One pass has to take the whole queue, not a single record.
        QVERIFY(ProtocolNodeFrame2::me->takeAllDatas().isEmpty());

        // tiles in the order role x 256 + id
        QCOMPARE(tileNames<WidgetNode2>(window->tilesInOrder()), QStringList({"A0", "A3", "T5", "T7"}));
        QCOMPARE(window->tileCount(), 4);
        // every tile that got entries shows "Changed" and its newest line;
        // only the newest record's nodes are lit
        for (const auto& key : {NodeKey{kRoleAnchor, 0}, NodeKey{kRoleAnchor, 3}, NodeKey{kRoleTag, 5},
                                NodeKey{kRoleTag, 7}}) {
            WidgetNode2* tile = window->tile(key);
            QVERIFY(tile);
            QCOMPARE(tile->statusText(), QString("Changed"));
            QCOMPARE(tile->size(), QSize(window->nodeWidthSpinBox()->value(), window->nodeHeightSpinBox()->value()));
        }
        // A0 and T5 are in the third record, the newest. A3 and T7 came in the same pass but in
        // older records, so they are marked "Changed" without being lit.
        QVERIFY(window->tile(kRoleAnchor, 0)->isLit() && window->tile(kRoleTag, 5)->isLit());
        QVERIFY(!window->tile(kRoleAnchor, 3)->isLit() && !window->tile(kRoleTag, 7)->isLit());
        // T7 was listed only in the record with system time 0, so its line must have no "system:"
        // part. The pattern is anchored at both ends to catch one.
        QVERIFY(QRegularExpression("^" + kPc + "$").match(window->tile(kRoleTag, 7)->timeText()).hasMatch());
        QVERIFY(QRegularExpression("^system: 01:02:03\\.004, " + kPc + "$")
                    .match(window->tile(kRoleAnchor, 3)->timeText())
                    .hasMatch());
        QVERIFY2(QRegularExpression("^system: 1d 01:02:03\\.004, " + kPc + "$")
                     .match(window->tile(kRoleTag, 5)->timeText())
                     .hasMatch(),
                 qPrintable(window->tile(kRoleTag, 5)->timeText()));

        // tile values: dis / 1000 m, fpRssi and rxRssi x -0.5 dB
        WidgetNode2* a0 = window->tile(kRoleAnchor, 0);
        // A0 was sent as 1234, 40 and 181: 1234 / 1000 = 1.234 m, 40 x -0.5 = -20 dB and 181 x
        // -0.5 = -90.5 dB.
        QCOMPARE(valueOf(a0->disLabel()), QString("1.234"));
        QCOMPARE(valueOf(a0->fpRssiLabel()), QString("-20"));
        QCOMPARE(valueOf(a0->rxRssiLabel()), QString("-90.5"));
        // Distances are signed: the raw -1 has to come out as -0.001 and not as a large positive
        // number.
        QCOMPARE(valueOf(window->tile(kRoleAnchor, 3)->disLabel()), QString("-0.001"));
        QCOMPARE(valueOf(window->tile(kRoleTag, 5)->disLabel()), QString("10"));
        QCOMPARE(a0->fpRssiLabel()->nameLabel()->text(), QString("fpRssi(dB)"));
        QCOMPARE(a0->rxRssiLabel()->nameLabel()->text(), QString("rxRssi(dB)"));

        // the newest record's head, at the frame's offsets and scales
        QCOMPARE(valueOf(window->nodeCountLabel()), QString("2"));
        QCOMPARE(window->roleIdLabel()->text(), QString("A4"));
        QCOMPARE(valueOf(window->headLabels().localTimeLabel_), QString("123456"));
        // The header shows the system time as plain milliseconds, 90123004 here, unlike the tiles
        // and the raw pane, which format it as days and a clock time.
        QCOMPARE(valueOf(window->headLabels().systemTimeLabel_), QString::number(86400000 + 3723004));
        QCOMPARE(valueOf(window->headLabels().voltageLabel_), QString("3.7"));
        QCOMPARE(valuesOf(window->navigationRows().posWidget_), QStringList({"1.5", "-2.75", "8388.61"}));
        QCOMPARE(valuesOf(window->navigationRows().eopWidget_), QStringList({"0.01", "0.25", "2.55"}));
        QCOMPARE(valuesOf(window->navigationRows().velWidget_), QStringList({"1.2345", "-0.0001", "0"}));
        QCOMPARE(valuesOf(window->navigationRows().angleWidget_), QStringList({"-2", "180", "45"}));
        QCOMPARE(valuesOf(window->navigationRows().gyroWidget_), QStringList({"0.01", "-0.02", "3"}));
        QCOMPARE(valuesOf(window->navigationRows().accWidget_), QStringList({"0.1", "0.2", "9.81"}));
        QCOMPARE(valuesOf(window->navigationRows().quaternionArray_), QStringList({"1", "0", "-0.5", "0.25"}));

        // the raw pane: one block per record, one under the other
        const QString raw = window->rawTextEdit()->toPlainText();
        const QString expected = rawBlocks({rawBlock("PC", frames.at(0)), rawBlock("system: 01:02:03.004, PC", frames.at(1)),
                                            rawBlock("system: 1d 01:02:03.004, PC", frames.at(2))});
        QString normalized = raw;
        // The time of reception differs from run to run, so it is replaced by the fixed word "PC"
        // before the comparison. The expected blocks are built with the same word.
        normalized.replace(QRegularExpression(kPc), "PC");
        QCOMPARE(normalized, expected);
        // The file behind the pane holds the same text and closes the last line with a line break,
        // which the pane does not show.
        QCOMPARE(fileText(window->rawTextEdit()), raw + "\n");

        // a pass without records changes nothing
        window->updateData();
        // An empty queue must not be taken for a pass in which nothing changed: the marks, the
        // lights and the raw text stay as the last real pass left them.
        QCOMPARE(window->tile(kRoleTag, 7)->statusText(), QString("Changed"));
        QVERIFY(window->tile(kRoleTag, 5)->isLit());
        QCOMPARE(window->rawTextEdit()->toPlainText(), raw);

        // the next pass: only T5; the others keep their values and lose
        // "Changed", a record without nodes leaves every light grey
        stream(count2_.get(), {withSender(nodeFrame2(head2(5), {{kRoleTag, 5, 2000, 0, 0}}), kRoleTag, 1)});
        window->updateData();
        QCOMPARE(window->tile(kRoleTag, 5)->statusText(), QString("Changed"));
        QCOMPARE(valueOf(window->tile(kRoleTag, 5)->disLabel()), QString("2"));
        // A0 is not in this pass's record, so its mark and its light go, while the distance of the
        // pass before stays readable.
        QCOMPARE(window->tile(kRoleAnchor, 0)->statusText(), QString());
        QCOMPARE(valueOf(window->tile(kRoleAnchor, 0)->disLabel()), QString("1.234"));
        QVERIFY(!window->tile(kRoleAnchor, 0)->isLit());
        QCOMPARE(window->roleIdLabel()->text(), QString("T1"));
        // the next pass's frame stands directly under the last one, in the
        // view and in its file
        const QString twoPasses = window->rawTextEdit()->toPlainText();
        QVERIFY(twoPasses.startsWith(raw + "\n["));
        // A record takes two lines in the pane. Four records so far make eight lines and so seven
        // line breaks; an empty line between the passes would make it eight.
        QCOMPARE(twoPasses.count('\n'), 7);
        QCOMPARE(fileText(window->rawTextEdit()), twoPasses + "\n");

        // The newest record decides the lights. It lists no node here, so the count is 0 and no
        // tile may stay lit, T5 of the pass before included.
        stream(count2_.get(), {nodeFrame2(head2(6), {})});
        window->updateData();
        QCOMPARE(valueOf(window->nodeCountLabel()), QString("0"));
        for (QWidget* tile : window->tilesInOrder())
            QVERIFY(!static_cast<WidgetNode2*>(tile)->isLit());
    }

    // Clearing with records waiting drops them, empties the raw pane and the
    // header values and removes every tile; the node count and the sender
    // keep their texts; the next frames make new tiles.
    void clearKeepsNodeCountAndSender()
    {
        ProtocolNodeFrame2::me->takeAllDatas();
        std::unique_ptr<WidgetNodeFrame2> window(makeWindow<WidgetNodeFrame2>(kFrame2));
        // The state to be cleared: two tiles, node count 2 and sender T3. The last two have to
        // survive the clearing.
        stream(count2_.get(), {withSender(nodeFrame2(head2(1), {{kRoleAnchor, 1, 1000, 0, 0}, {kRoleAnchor, 2, 1000, 0, 0}}),
                                          kRoleTag, 3)});
        window->updateData();
        QCOMPARE(window->tileCount(), 2);

        // This record for A9 is still queued when the data is cleared. If the pass below showed
        // it, a tile A9 and a raw block would turn up.
        stream(count2_.get(), {nodeFrame2(head2(2), {{kRoleAnchor, 9, 1000, 0, 0}})});
        DataResourceItem* item = dataItem(model(), kFrame2);
        // This only marks the item as cleared. The window acts on the mark in its next
        // updateData(), which also takes the mark back, as the isDataCleared() check shows.
        item->handleDataCleared();
        window->updateData();
        QVERIFY(ProtocolNodeFrame2::me->takeAllDatas().isEmpty());
        QVERIFY(!item->isDataCleared());
        QCOMPARE(window->rawTextEdit()->toPlainText(), QString());
        QCOMPARE(window->tileCount(), 0);
        QVERIFY(window->tilesInOrder().isEmpty());
        QVERIFY(!window->tile(kRoleAnchor, 1));
        QCOMPARE(valueOf(window->headLabels().voltageLabel_), QString());
        QCOMPARE(valuesOf(window->navigationRows().posWidget_), QStringList({"", "", ""}));
        QCOMPARE(valuesOf(window->navigationRows().quaternionArray_), QStringList({"", "", "", ""}));
        // Both texts come from the first pass, not from the record that was dropped: that one
        // listed a single node, so a count of 1 would mean it had been read.
        QCOMPARE(valueOf(window->nodeCountLabel()), QString("2"));
        QCOMPARE(window->roleIdLabel()->text(), QString("T3"));

        // The same node as in the dropped record now gets its tile, so clearing leaves no lasting
        // block on it, and the header fills again.
        stream(count2_.get(), {nodeFrame2(head2(3), {{kRoleAnchor, 9, 1000, 0, 0}})});
        window->updateData();
        QCOMPARE(tileNames<WidgetNode2>(window->tilesInOrder()), QStringList({"A9"}));
        QCOMPARE(valueOf(window->headLabels().voltageLabel_), QString("3.7"));
    }

    // Two nodes with one id and different roles get two tiles; a role
    // outside the known ones is titled with the id alone and stands by its
    // signed role.
    void tilesByRoleThenId()
    {
        ProtocolNodeFrame3::me->takeAllDatas();
        std::unique_ptr<WidgetNodeFrame3> window(makeWindow<WidgetNodeFrame3>(kFrame3));
        // The nodes are listed out of order on purpose. With role x 256 + id the keys are -56 for
        // role -1 and id 200, 255 for N255, 256 for A0, 257 for A1 and 513 for T1, which is the
        // order expected below. Read as unsigned, the role -1 would put "200" last.
        stream(count3_.get(), {nodeFrame3(1, 2, 3000, {{kRoleTag, 1, 1, 0, 0}, {kRoleAnchor, 1, 1, 0, 0},
                                                       {-1, 200, 1, 0, 0}, {kRoleAnchor, 0, 1, 0, 0},
                                                       {kRoleNode, 255, 1, 0, 0}})});
        window->updateData();
        QCOMPARE(tileNames<WidgetNode3>(window->tilesInOrder()), QStringList({"200", "N255", "A0", "A1", "T1"}));
    }

    // More tiles than the window shows: Tab reaches their area, which holds
    // labels only, and its arrow and page keys scroll it.
    void tilesAreReachedAndScrolledByKeys()
    {
        ProtocolNodeFrame2::me->takeAllDatas();
        std::unique_ptr<WidgetNodeFrame2> window(makeWindow<WidgetNodeFrame2>(kFrame2));
        QList<RangeNode> nodes;
        for (int id = 0; id < 24; ++id)
            nodes << RangeNode{kRoleAnchor, id, 1000 + id, 0, 0};
        stream(count2_.get(), {nodeFrame2(head2(1), nodes)});
        window->updateData();
        QCOMPARE(window->tileCount(), 24);
        // As narrow as the window goes and only two tile heights high, so that 24 tiles cannot fit
        // and the area has something to scroll.
        window->resize(window->minimumSizeHint().width(), 2 * window->nodeHeightSpinBox()->value());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Keyboard focus is only reported for an active window, so the Tab walk below has to wait
        // for the activation.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QScrollArea* area = window->tilesArea();
        // The scroll range is set when the layout has run, which may take a few turns of the event
        // loop, so this check is repeated until it holds.
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
        QWidget* start = window->nodeHeightSpinBox();
        start->setFocus(Qt::TabFocusReason);
        QWidgetList reached;
        // Tab is pressed until the area has the focus. The walk ends early when it is back at the
        // starting spin box, a full round without meeting the area, and after 100 steps at the
        // latest, so a broken focus chain fails the test instead of hanging it.
        for (int i = 0; i < 100 && QApplication::focusWidget() != area; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget();
            if (QApplication::focusWidget() == start)
                break;
        }
        QVERIFY2(QApplication::focusWidget() == area,
                 qPrintable(QStringLiteral("%1 stops, the tiles' area not among them").arg(reached.size())));
        // An empty text means the keys scrolled the area; otherwise it says what went wrong and
        // becomes the failure message.
        const QString scrolled = scrollDownByKeys(area);
        QVERIFY2(scrolled.isEmpty(), qPrintable(scrolled));
    }

    // Node frame 1: a tile with five entries in one pass shows the last
    // position; the header labels stand side by side, those of node frame 3
    // one below the other.
    void nodeFrames1And3()
    {
        ProtocolNodeFrame1::me->takeAllDatas();
        std::unique_ptr<WidgetNodeFrame1> window(makeWindow<WidgetNodeFrame1>(kFrame1));
        QList<QByteArray> frames;
        // Five records for the one node T8, all waiting for the same pass. The last has i = 5, so
        // its raw position is 500, -5 and 1000000, shown as 0.5, -0.005 and 1000, and its system
        // time 1005 ms shows as 00:00:01.005.
        for (int i = 1; i <= 5; ++i)
            frames << nodeFrame1(kRoleTag, 4, 1000 + i, 2000 + i, 3300, {{kRoleTag, 8, 100 * i, -i, 1000000}});
        stream(count1_.get(), frames);
        window->updateData();
        WidgetNode1* tile = window->tile(kRoleTag, 8);
        QVERIFY(tile);
        QCOMPARE(valuesOf(tile->posWidget()), QStringList({"0.5", "-0.005", "1000"}));
        QVERIFY(tile->timeText().startsWith("system: 00:00:01.005, pc: "));
        QCOMPARE(window->roleIdLabel()->text(), QString("T4"));
        // node frame 1: local time bytes 10-13, system time bytes 6-9
        QCOMPARE(valueOf(window->headLabels().localTimeLabel_), QString("2005"));
        // The two times differ by 1000 in these frames, so swapped offsets would show here at
        // once. The builder for node frame 1 takes the system time first, the one for node frame 3
        // the local time.
        QCOMPARE(valueOf(window->headLabels().systemTimeLabel_), QString("1005"));
        QCOMPARE(valueOf(window->headLabels().voltageLabel_), QString("3.3"));

        ProtocolNodeFrame3::me->takeAllDatas();
        std::unique_ptr<WidgetNodeFrame3> window3(makeWindow<WidgetNodeFrame3>(kFrame3));
        // node frame 3: local time bytes 6-9, system time 10-13; a system
        // time of 0 gives a line of the pc time alone
        stream(count3_.get(), {withSender(nodeFrame3(7777, 0, 65535, {{kRoleAnchor, 2, 8388607, 255, 2}}), kRoleTag, 2)});
        window3->updateData();
        QCOMPARE(valueOf(window3->headLabels().localTimeLabel_), QString("7777"));
        QCOMPARE(valueOf(window3->headLabels().systemTimeLabel_), QString("0"));
        QCOMPARE(valueOf(window3->headLabels().voltageLabel_), QString("65.535"));
        WidgetNode3* anchor = window3->tile(kRoleAnchor, 2);
        QCOMPARE(valueOf(anchor->disLabel()), QString("8388.61"));
        // 255 is the highest value of the byte: 255 x -0.5 = -127.5. Read as a signed byte it
        // would be -1 and show 0.5.
        QCOMPARE(valueOf(anchor->fpRssiLabel()), QString("-127.5"));
        QCOMPARE(valueOf(anchor->rxRssiLabel()), QString("-1"));
        QVERIFY(anchor->timeText().startsWith("pc: "));
        QCOMPARE(window3->roleIdLabel()->text(), QString("T2"));

        // Positions mean something only after the layout has run, so both windows are shown first.
        // They are wide enough for node frame 1's header to stand in one row.
        window->resize(1400, 800);
        window->show();
        window3->resize(1400, 800);
        window3->show();
        QVERIFY(QTest::qWaitForWindowExposed(window3.get()));
        const HeadLabels& row = window->headLabels();
        QCOMPARE(row.localTimeLabel_->y(), row.voltageLabel_->y());
        QVERIFY(row.localTimeLabel_->x() < row.voltageLabel_->x());
        const HeadLabels& column = window3->headLabels();
        QCOMPARE(column.localTimeLabel_->x(), column.voltageLabel_->x());
        QVERIFY(column.localTimeLabel_->y() < column.systemTimeLabel_->y());
        QVERIFY(column.systemTimeLabel_->y() < column.voltageLabel_->y());
    }

    // The tile size follows the spin boxes, is kept per protocol and taken
    // by later windows of that protocol; a stored size out of range is
    // clamped.
    void tileSizesPersistPerProtocol()
    {
        // The default width depends on the font, so it is read from a temporary window before
        // anything is stored. That window is gone at the end of this statement.
        const int defaultWidth3 = std::unique_ptr<WidgetNodeFrame3>(makeWindow<WidgetNodeFrame3>(kFrame3))
                                      ->nodeWidthSpinBox()
                                      ->value();
        ProtocolNodeFrame2::me->takeAllDatas();
        std::unique_ptr<WidgetNodeFrame2> window(makeWindow<WidgetNodeFrame2>(kFrame2));
        stream(count2_.get(), {nodeFrame2(head2(1), {{kRoleAnchor, 1, 1, 0, 0}, {kRoleAnchor, 2, 1, 0, 0}})});
        window->updateData();
        window->nodeWidthSpinBox()->setValue(333);
        // QSpinBox::setValue() does not emit editingFinished, so the test emits it itself, as
        // leaving the box after typing would.
        emit window->nodeWidthSpinBox()->editingFinished();
        window->nodeHeightSpinBox()->setValue(77);
        emit window->nodeHeightSpinBox()->editingFinished();
        for (QWidget* tile : window->tilesInOrder())
            QCOMPARE(tile->size(), QSize(333, 77));
        QSettings settings;
        QCOMPARE(settings.value(kFrame2 + "/NodeWidth").toInt(), 333);
        QCOMPARE(settings.value(kFrame2 + "/NodeHeight").toInt(), 77);
        // A tile made after the change has to take the size in force, not the default its window
        // started with.
        stream(count2_.get(), {nodeFrame2(head2(1), {{kRoleAnchor, 3, 1, 0, 0}})});
        window->updateData();
        QCOMPARE(window->tile(kRoleAnchor, 3)->size(), QSize(333, 77));

        std::unique_ptr<WidgetNodeFrame2> later(makeWindow<WidgetNodeFrame2>(kFrame2));
        QCOMPARE(later->nodeWidthSpinBox()->value(), 333);
        QCOMPARE(later->nodeHeightSpinBox()->value(), 77);
        std::unique_ptr<WidgetNodeFrame3> other(makeWindow<WidgetNodeFrame3>(kFrame3));
        // The sizes stored for node frame 2 must not reach node frame 3, which still has the
        // default read at the start.
        QCOMPARE(other->nodeWidthSpinBox()->value(), defaultWidth3);

        // One value below the range and one above it. The window takes the nearest limits, 25 and
        // 10000, but leaves the stored values alone.
        settings.setValue(kFrame3 + "/NodeWidth", 5);
        settings.setValue(kFrame3 + "/NodeHeight", 20000);
        std::unique_ptr<WidgetNodeFrame3> clamped(makeWindow<WidgetNodeFrame3>(kFrame3));
        QCOMPARE(clamped->nodeWidthSpinBox()->value(), 25);
        QCOMPARE(clamped->nodeHeightSpinBox()->value(), 10000);
        QCOMPARE(settings.value(kFrame3 + "/NodeWidth").toInt(), 5); // written on an edit only
        // Removing a group removes the keys below it, so later tests start from the default sizes
        // again.
        settings.remove(kFrame3);
        settings.remove(kFrame2);
    }

    // A tile's lines stay inside its frame whatever the font (CJK fonts
    // have taller lines, a large desktop font wider ones than the default
    // tile size was chosen for): the default size grows to what the tile
    // needs, each line whole; a width or height the user stored stays.
    void tileLinesStayInsideTheTile_data()
    {
        // The first three rows leave the size to the window, which has to fit the font. The last
        // two store one side and only check that this side is kept. QSize() is invalid, with both
        // sides -1, while QSize(0, 90) is valid, and the test tells the two kinds of row apart by
        // that.
        QTest::addColumn<qreal>("fontScale");
        QTest::addColumn<QSize>("stored"); // 0: none
        QTest::newRow("default font") << 1.0 << QSize();
        QTest::newRow("tall lines") << 1.6 << QSize();
        QTest::newRow("large font (144 dpi)") << 1.5 << QSize();
        QTest::newRow("tall lines, height stored") << 1.6 << QSize(0, 90);
        QTest::newRow("large font, width stored") << 1.5 << QSize(250, 0);
    }
    void tileLinesStayInsideTheTile()
    {
        QFETCH(qreal, fontScale);
        QFETCH(QSize, stored);
        // The font has to be scaled before the window is made, since the default tile size is
        // worked out from the font in use.
        const ScaledFont font(fontScale);
        // The clean-up hangs on this object and not on a last statement, because the function
        // returns early for rows with a stored size and at a failing check.
        const DoThem restore([] {}, [] { QSettings().remove(kFrame3); });
        // Stored before the window is made, because a window takes its tile size from the settings
        // when it is created.
        if (stored.height() > 0)
            QSettings().setValue(kFrame3 + "/NodeHeight", stored.height());
        if (stored.width() > 0)
            QSettings().setValue(kFrame3 + "/NodeWidth", stored.width());
        ProtocolNodeFrame3::me->takeAllDatas();
        std::unique_ptr<WidgetNodeFrame3> window(makeWindow<WidgetNodeFrame3>(kFrame3));
        // A system time other than 0 gives the tile its longer time line, with both "system:" and
        // "pc:", so the width is tested on the harder case.
        stream(count3_.get(), {nodeFrame3(7777, 3723004, 3300, {{kRoleAnchor, 2, 1500, 150, 160}})});
        window->updateData();
        window->resize(1400, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        WidgetNode3* tile = window->tile(kRoleAnchor, 2);
        QVERIFY(tile);
        if (stored.height() > 0)
            QCOMPARE(tile->height(), stored.height());
        else
            QVERIFY(tile->height() >= 120);
        if (stored.width() > 0)
            QCOMPARE(tile->width(), stored.width());
        else
            QVERIFY(tile->width() >= 300);
        // A size chosen by the user is kept even where it cuts the lines, so the checks for whole
        // lines apply only to default sizes.
        if (stored.isValid())
            return;
        QVERIFY2(tile->height() >= tile->minimumSizeHint().height(),
                 qPrintable(QString("%1 < %2").arg(tile->height()).arg(tile->minimumSizeHint().height())));
        // the last line ends above the bottom edge, with room to spare
        ZLabel* last = tile->rxRssiLabel();
        // The label's position is relative to its own parent, so its lower edge is mapped into the
        // tile before it is compared with the tile's height.
        const int lastBottom = last->mapTo(tile, QPoint(0, last->height())).y();
        QVERIFY2(lastBottom < tile->height() - 1, qPrintable(QString("%1 of %2").arg(lastBottom).arg(tile->height())));
        QCOMPARE(valueOf(last), QString("-80"));
        // every text whole and inside the frame: the time line, the names
        // and the values
        const QString cut = cutTexts(tile);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }

    // Anchor frame 0: boxes keyed by block bytes 1 (role) and 0 (id), the
    // position and the eight distances, the reporting node from bytes 894
    // and 893.
    void anchorWindow()
    {
        ProtocolAnchorFrame0::me->takeAllDatas();
        std::unique_ptr<WidgetAnchorFrame0> window(makeWindow<WidgetAnchorFrame0>(kAnchor));
        QByteArray frame = anchorFrame0({{3, 1000, -2000, 3500, {100, 250, 0, 65535, 1, 2, 3, 4}},
                                         {7, 0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}}},
                                        86399999, 300, 4200, 3723004, 9, kRoleConsole);
        // The blocks start after the two header bytes, so index 3 is byte 1 of block 0, its role.
        // Block 1 keeps the builder's 0x77, which is no known role: its box is titled "7" and,
        // with the key 119 x 256 + 7 = 30471, stands after A3 with 259.
        frame[2 + 1] = char(kRoleAnchor); // block 0: role ANCHOR; block 1 keeps 0x77
        stream(countAnchor_.get(), {frame});
        window->updateData();
        QCOMPARE(tileNames<WidgetAnchor0>(window->tilesInOrder()), QStringList({"A3", "7"}));
        WidgetAnchor0* a3 = window->tile(kRoleAnchor, 3);
        QVERIFY(a3);
        QCOMPARE(valuesOf(a3->posWidget()), QStringList({"1", "-2", "3.5"}));
        // Distances in this frame count centimetres: 250 / 100 = 2.5 and 65535 / 100 = 655.35. The
        // position is in millimetres as elsewhere, so -2000 shows as -2.
        QCOMPARE(valuesOf(a3->disArray()), QStringList({"1", "2.5", "0", "655.35", "0.01", "0.02", "0.03", "0.04"}));
        QCOMPARE(window->roleIdLabel()->text(), QString("C9"));
        QCOMPARE(valueOf(window->headLabels().localTimeLabel_), QString("86399999"));
        QCOMPARE(valueOf(window->headLabels().systemTimeLabel_), QString("3723004"));
        QCOMPARE(valueOf(window->headLabels().voltageLabel_), QString("4.2"));
        QCOMPARE(valueOf(window->nodeCountLabel()), QString("2"));
        QVERIFY(a3->isLit() && a3->timeText().startsWith("system: 01:02:03.004, pc: "));

        dataItem(model(), kAnchor)->handleDataCleared();
        // No record is waiting here. The pass has to act on the cleared mark even with an empty
        // queue.
        window->updateData();
        QCOMPARE(window->tileCount(), 0);
        QCOMPARE(valueOf(window->headLabels().systemTimeLabel_), QString());
    }

    // Tag frame 0 at its offsets; the raw pane shows the system time as
    // "[HH:mm:ss:zzz]" (days in front from a day on); clearing empties every
    // value but the id.
    void tagWindow()
    {
        ProtocolTagFrame0::me->takeAllDatas();
        std::unique_ptr<WidgetTagFrame0> window(makeWindow<WidgetTagFrame0>(kTag));
        TagFrame t;
        t.id = 42;
        t.pos[0] = 1500, t.pos[1] = -1, t.pos[2] = 0;
        t.vel[0] = -12345, t.vel[1] = 10000, t.vel[2] = 1;
        // The first seven distances are 5, 1005 and so on up to 6005 mm, all different, so a
        // swapped or shifted entry is noticed. The last is -8388608, the lowest signed 24-bit
        // number, shown as -8388.61.
        for (int i = 0; i < 8; ++i)
            t.dis[i] = i == 7 ? -8388608 : 1000 * i + 5;
        t.gyro[0] = 1.5f, t.gyro[1] = -2.5f, t.gyro[2] = 0.001f;
        t.acc[0] = 9.81f, t.acc[1] = 0, t.acc[2] = -9.81f;
        t.angle[0] = 9000, t.angle[1] = -9000, t.angle[2] = 1;
        t.q[0] = 0.5f, t.q[1] = 0.5f, t.q[2] = -0.5f, t.q[3] = 0.5f;
        // Above 2147483647, the limit of a signed 32-bit number, so the label shows whether the
        // time stays unsigned all the way.
        t.localTime = 4000000000u;
        t.systemTime = 3723004;
        t.eop[0] = 5, t.eop[1] = 50, t.eop[2] = 200;
        t.millivolts = 3999;
        t.plr = 600;
        // Differs from the first frame in the system time alone. The raw pane gets both forms of
        // the time in one pass, while the labels show the later frame.
        TagFrame later = t;
        later.systemTime = 86400000 + 3723004;
        const QByteArray first = tagFrame0(t);
        const QByteArray second = tagFrame0(later);
        stream(countTag_.get(), {first, second});
        window->updateData();
        // The blocks of this pane have no time of reception, so the text can be compared as it is,
        // without replacing anything.
        QCOMPARE(window->rawPane()->toPlainText(),
                 rawBlocks({rawBlock("01:02:03:004", first), rawBlock("1d 01:02:03:004", second)}));
        QCOMPARE(valueOf(window->idLabel()), QString("42"));
        QCOMPARE(window->idLabel()->nameLabel()->text(), QString("id:"));
        QCOMPARE(valuesOf(window->navigationRows().posWidget_), QStringList({"1.5", "-0.001", "0"}));
        QCOMPARE(valuesOf(window->navigationRows().velWidget_), QStringList({"-1.2345", "1", "0.0001"}));
        QCOMPARE(valuesOf(window->disArray()),
                 QStringList({"0.005", "1.005", "2.005", "3.005", "4.005", "5.005", "6.005", "-8388.61"}));
        QCOMPARE(valuesOf(window->navigationRows().gyroWidget_), QStringList({"1.5", "-2.5", "0.001"}));
        QCOMPARE(valuesOf(window->navigationRows().accWidget_), QStringList({"9.81", "0", "-9.81"}));
        QCOMPARE(valuesOf(window->navigationRows().angleWidget_), QStringList({"90", "-90", "0.01"}));
        QCOMPARE(valuesOf(window->navigationRows().quaternionArray_), QStringList({"0.5", "0.5", "-0.5", "0.5"}));
        QCOMPARE(valueOf(window->headLabels().localTimeLabel_), QString("4000000000"));
        QCOMPARE(valueOf(window->headLabels().systemTimeLabel_), QString::number(86400000 + 3723004));
        // 5, 50 and 200 divided by 100 are 0.05, 0.5 and 2.
        QCOMPARE(valuesOf(window->navigationRows().eopWidget_), QStringList({"0.05", "0.5", "2"}));
        QCOMPARE(valueOf(window->headLabels().voltageLabel_), QString("3.999"));

        // A record is waiting when the data is cleared. The pass has to drop it: nothing may be
        // left in the queue, and nothing of it may reach the pane or the labels.
        stream(countTag_.get(), {tagFrame0(t)});
        dataItem(model(), kTag)->handleDataCleared();
        window->updateData();
        QVERIFY(ProtocolTagFrame0::me->takeAllDatas().isEmpty());
        QCOMPARE(window->rawPane()->toPlainText(), QString());
        QCOMPARE(valueOf(window->idLabel()), QString("42"));
        QCOMPARE(valueOf(window->headLabels().localTimeLabel_), QString());
        QCOMPARE(valueOf(window->headLabels().voltageLabel_), QString());
        const NavigationRows& rows = window->navigationRows();
        for (WidgetVector3D* row :
             {rows.posWidget_, rows.velWidget_, rows.gyroWidget_, rows.accWidget_, rows.angleWidget_, rows.eopWidget_})
            QCOMPARE(valuesOf(row), QStringList({"", "", ""}));
        // A vector of eight default strings, which equal empty texts, stands for eight cleared
        // labels.
        QCOMPARE(valuesOf(window->disArray()), QVector<QString>(8).toList());
        QCOMPARE(valuesOf(window->navigationRows().quaternionArray_), QVector<QString>(4).toList());
    }

    // With the diagnostics feature the windows of node frame 2, the anchor
    // frame and the tag frame show plr (value / 600) first in their header
    // row.
    void diagnosticsAddPlr()
    {
        // createInstance() hands back an existing instance, so the old decoders have to go before
        // new ones can be made with the feature on.
        delete ProtocolNodeFrame2::me;
        delete ProtocolAnchorFrame0::me;
        delete ProtocolTagFrame0::me;
        // The setting is needed only while the three decoders are created and is removed right
        // after. The windows made below still show plr, so the feature is settled when the
        // decoders are created. These decoders stay in use for the tests that follow.
        QSettings().setValue("HidedFeatures", QStringList{ProtocolBase::kDiagnosticsFeatureCode});
        ProtocolNodeFrame2::createInstance(nullptr)->setIsUsingForRead(true);
        ProtocolAnchorFrame0::createInstance(nullptr)->setIsUsingForRead(true);
        ProtocolTagFrame0::createInstance(nullptr)->setIsUsingForRead(true);
        QSettings().remove("HidedFeatures");
        // The old counters belonged to the deleted decoders; stream() needs counters for the new
        // ones.
        count2_ = std::make_unique<FrameCounter>(ProtocolNodeFrame2::me);
        countAnchor_ = std::make_unique<FrameCounter>(ProtocolAnchorFrame0::me);
        countTag_ = std::make_unique<FrameCounter>(ProtocolTagFrame0::me);

        NodeFrame2Head h = head2(1);
        // 450 / 600 = 0.75.
        h.plr = 450;
        stream(count2_.get(), {nodeFrame2(h, {})});
        std::unique_ptr<WidgetNodeFrame2> w2(makeWindow<WidgetNodeFrame2>(kFrame2));
        QVERIFY(w2 && w2->plrLabel());
        QCOMPARE(w2->plrLabel()->nameLabel()->text(), QString("plr"));
        stream(count2_.get(), {nodeFrame2(h, {})});
        w2->updateData();
        QCOMPARE(valueOf(w2->plrLabel()), QString("0.75"));
        w2->resize(1400, 800);
        w2->show();
        QVERIFY(QTest::qWaitForWindowExposed(w2.get()));
        QVERIFY(w2->plrLabel()->x() < w2->headLabels().localTimeLabel_->x());
        dataItem(model(), kFrame2)->handleDataCleared();
        w2->updateData();
        // plr is one of the header values that clearing empties, unlike the node count and the
        // sender.
        QCOMPARE(valueOf(w2->plrLabel()), QString());

        stream(countAnchor_.get(), {anchorFrame0({}, 0, 60, 0, 0, 1, 1)});
        std::unique_ptr<WidgetAnchorFrame0> anchor(makeWindow<WidgetAnchorFrame0>(kAnchor));
        stream(countAnchor_.get(), {anchorFrame0({}, 0, 60, 0, 0, 1, 1)});
        anchor->updateData();
        QCOMPARE(valueOf(anchor->plrLabel()), QString("0.1"));

        TagFrame t;
        // The highest 16-bit value: 65535 / 600 = 109.225, so the result is not limited to 1.
        t.plr = 65535;
        stream(countTag_.get(), {tagFrame0(t)});
        std::unique_ptr<WidgetTagFrame0> tag(makeWindow<WidgetTagFrame0>(kTag));
        stream(countTag_.get(), {tagFrame0(t)});
        tag->updateData();
        QCOMPARE(valueOf(tag->plrLabel()), QString("109.225"));
    }

    // Frames of noise that pass the checksum list made-up nodes: a window
    // makes tiles for the first 512 nodes only and warns once; the nodes with
    // tiles keep being shown.
    void tilesAreBounded()
    {
        ProtocolNodeFrame3* decoder = ProtocolNodeFrame3::me;
        decoder->takeAllDatas();
        std::unique_ptr<WidgetNodeFrame3> window(makeWindow<WidgetNodeFrame3>(kFrame3));
        LogCapture log;
        // Roles 0 to 2 with 200 ids each name 600 nodes in three records. Roles 0 and 1 take 400
        // tiles, which leaves 112 for role 2, so the tag ids 0 to 111 get a tile and 112 is the
        // first without one.
        for (int role = 0; role < 3; ++role) {
            QList<RangeNode> nodes;
            for (int id = 0; id < 200; ++id)
                nodes << RangeNode{role, id, 1000 + role, 0, 0};
            decoder->updateData(nodeFrame3(1, 2, 3000, nodes));
        }
        window->updateData();
        QCOMPARE(window->tileCount(), WidgetNodeFrameCommon::kMaxTiles);
        QCOMPARE(window->tilesInOrder().size(), 512);
        QVERIFY(window->tile(kRoleTag, 111) && !window->tile(kRoleTag, 112));
        // One node without a tile and one with a tile, in a single record. The first must neither
        // get a tile nor cause a second warning; the second still has to take its new distance,
        // 9000 / 1000 = 9.
        decoder->updateData(nodeFrame3(1, 2, 3000, {{kRoleTag, 113, 7000, 0, 0}, {kRoleNode, 5, 9000, 0, 0}}));
        window->updateData();
        QCOMPARE(window->tileCount(), 512);
        QCOMPARE(valueOf(window->tile(kRoleNode, 5)->disLabel()), QString("9"));
        QCOMPARE(log.lines(QtWarningMsg, kFrame3 + ": 512 nodes have tiles already").size(), 1);
    }

    // A hidden window takes nothing: its decoder keeps at most 1000 records
    // and the window, shown again, takes them in one pass.
    void hiddenWindowKeepsTheQueueBounded()
    {
        ProtocolNodeFrame3* decoder = ProtocolNodeFrame3::me;
        decoder->takeAllDatas();
        std::unique_ptr<WidgetNodeFrame3> window(makeWindow<WidgetNodeFrame3>(kFrame3));
        // Handed straight to the decoder, with no event loop and no window pass in between, so the
        // queue has to bound itself. Of the 1200 records the first 200 go. The oldest one kept has
        // i = 200 and so system time 201 ms, the newest has i = 1199 and shows 1.199 m.
        for (quint32 i = 0; i < 1200; ++i)
            decoder->updateData(nodeFrame3(1, i + 1, 3000, {{kRoleAnchor, 1, int(i), 0, 0}}));
        window->updateData();
        QVERIFY(decoder->takeAllDatas().isEmpty());
        QCOMPARE(window->rawTextEdit()->blockCount(), 1000); // one paragraph a frame
        QVERIFY(window->rawTextEdit()->toPlainText().startsWith("[system: 00:00:00.201, pc: "));
        QCOMPARE(valueOf(window->tile(kRoleAnchor, 1)->disLabel()), QString("1.199"));
    }

    // When the port closes (closed by the user, or the device gone) every
    // light goes grey, and the frames that came just before but are shown
    // after it light none; once the port is open again they light as before.
    void lightsGoGreyWhenTheDeviceIsLost_data()
    {
        QTest::addColumn<bool>("hangUp");
        QTest::newRow("port closed") << false;
        QTest::newRow("line hung up") << true;
    }
    void lightsGoGreyWhenTheDeviceIsLost()
    {
        QFETCH(bool, hangUp);
        const QByteArray frame = nodeFrame2(head2(1), {{kRoleAnchor, 0, 1234, 40, 181}, {kRoleTag, 5, 10000, 1, 2}});
        stream(count2_.get(), {frame}); // makes the window's resource
        std::unique_ptr<WidgetNodeFrame2> window(makeWindow<WidgetNodeFrame2>(kFrame2));
        QVERIFY(window);
        ZSerialPort* port = pipeline_->port();
        // The port tells the device's conversation partners, as in the program.
        const QMetaObject::Connection told =
            connect(port, &ZSerialPort::statusChanged, ZSerialPortInterfaceManager::instance(),
                    &ZSerialPortInterfaceManager::handleConnectionStatusChanged);
        // The manager outlives this function and the test runs once per data row, so the
        // connection is cut on the way out, QSKIP included. Otherwise the second row would have
        // two of them.
        const auto untell = qScopeGuard([told] { disconnect(told); });
        // Looks the tiles up again on each call and gives the lights of A0 and T5, in that order.
        const auto lit = [&window] {
            return QList<bool>{window->tile(kRoleAnchor, 0)->isLit(), window->tile(kRoleTag, 5)->isLit()};
        };
        // Shows the frame streamed before the window was made: records wait in the decoder's queue
        // until a window takes them.
        window->updateData();
        QCOMPARE(lit(), (QList<bool>{true, true}));

        // This frame arrives while the port is open but is not shown yet. It is the record that
        // must not light anything once the port has closed.
        stream(count2_.get(), {frame});
        if (!hangUp)
            port->close();
        else if (!pipeline_->device()->hangUp())
            QSKIP("this system does not let the test hang a terminal up");
        // A hang-up is noticed through the event loop and not at once, so the test waits for the
        // port to report itself closed.
        QTRY_VERIFY(!port->isOpen());
        // The lights go out with the port itself; no updateData() has run since they were lit.
        QCOMPARE(lit(), (QList<bool>{false, false}));
        window->updateData();
        // The waiting record is still shown and marks its tiles "Changed". Only the lights depend
        // on the port being open.
        QCOMPARE(window->tile(kRoleTag, 5)->statusText(), QString("Changed"));
        QCOMPARE(lit(), (QList<bool>{false, false}));

        // Opening the port again also leaves it ready for the next data row, which uses the same
        // pipeline.
        QVERIFY(port->open(1));
        stream(count2_.get(), {frame});
        window->updateData();
        QCOMPARE(lit(), (QList<bool>{true, true}));
    }
};

// The test class has Q_OBJECT and is defined in a .cpp file, so its moc output has to be included
// below for its slots to be found and linked.
ZTEST_MAIN(TestNodeFrameWindows)
#include "tst_nodeframewindows.moc"
