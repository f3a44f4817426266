// The relay frame, the node tiles and their registry: what a tile shows, how
// tiles are handed out, taken back and reused, the role-wide operations, and
// the menu acting on the tile it was opened from.
#include "testenvironment.h"

#include "common/widgets/zcolortextlabel.h"
#include "common/widgets/zlabel.h"
#include "common/ziconsmanager.h"
#include "products/pellaron/config/nodewidgetcache.h"
#include "products/pellaron/config/protocolwireless.h"
#include "products/pellaron/config/widgetnode.h"
#include "products/pellaron/config/zinodemenu.h"
#include "products/pellaron/config/zinodeview.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace Pellaron;

namespace {

// The view the tiles go into, as the wireless-setting view will be.
struct View : ZINodeView
{
    // Nothing passes this view to the registry; it is reached through the static pointer set here,
    // so a View has to exist before the first tile is asked for.
    View() { me = this; }
    void addNode(WidgetNode* node) override
    {
        added << node;
        // Qt hides a widget when its parent changes, so the explicit show() must follow. The host
        // itself is never shown, which is why the tests ask isHidden() and not isVisible().
        node->setParent(&host);
        node->show();
    }
    // Only notes the call: the tile keeps its parent and is not hidden here, so a tile found
    // hidden after recycling was hidden by other code.
    void removeNode(WidgetNode* node) override { removed << node; }
    QWidget host;
    QList<WidgetNode*> added;
    QList<WidgetNode*> removed;
};

// The remote node menu, as far as tiles use it.
struct Menu : QMenu, ZINodeMenu
{
    Menu() { me = this; }
    QMenu* nodeMenu() override { return this; }
    void setCurrentNodeRole(const Role& r) override { role = r; }
    void setCurrentNodeId(int i) override { id = i; }
    // A value no tile in these tests has, so a role recorded before a tile set its own would show
    // up in the comparison.
    Role role = Role(0xFF);
    int id = 0;
};

// QIcon has no equality operator, but copies of one icon share a cache key. A role or status
// without an entry gives a null icon, whose key equals that of any other null icon, so a match
// alone does not prove that an icon is shown.
qint64 iconKey(Role role, NodeStatus status)
{
    return WidgetNode::skStatusIcons.value(role).value(status).cacheKey();
}

ProtocolSystem::Frame_t systemFrame(const QByteArray& hex)
{
    return ProtocolSystem::Frame_t::fromByteArray(QByteArray::fromHex(hex));
}

} // namespace

// Qt Test runs the private slots in the order declared, after initTestCase. The singletons made
// there serve all the tests, so state left in them carries over from one test to the next.
class TestNodeTiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ZIconsManager::createInstance(TestEnvironment::instance()->root() + "/icons", this);
        ProtocolWireless::createInstance(this);
    }

    void relayFramesWrapAPayload()
    {
        ProtocolWireless* wireless = ProtocolWireless::me;
        QCOMPARE(ProtocolWireless::createInstance(nullptr), wireless);
        // Has to come before the first updateCommand, which writes the role, id and length into
        // this same template.
        QCOMPARE(wireless->headerTemplate().toHex(' '), QByteArray("54 f1 a1 ff ff ff ff 00 00 00"));

        QByteArray systemRead(32, '\x11');
        const QByteArray addressed = wireless->updateCommand(ProtocolWireless::kAddressed, systemRead, kRoleTag, 5);
        // 10 header bytes, 32 of payload and 1 of checksum.
        QCOMPARE(addressed.size(), 43);
        // Byte 2 is the command, byte 6 the role and byte 7 the id. Bytes 8 and 9 hold the payload
        // length, low byte first: 32 is 20 00.
        QCOMPARE(addressed.left(10).toHex(' '), QByteArray("54 f1 a1 ff ff ff 02 05 20 00"));
        QCOMPARE(addressed.mid(10, 32), systemRead);
        // The checksum is the low byte of the sum of all bytes before it. Here they add up to
        // 1834, which leaves 42 (2a).
        quint32 sum = 0;
        for (int i = 0; i < 42; ++i)
            sum += quint8(addressed[i]);
        QCOMPARE(quint8(addressed[42]), quint8(sum));
        // The template keeps the role, id and length of the last command, but neither its payload
        // nor its checksum.
        QCOMPARE(wireless->headerTemplate().toHex(' '), QByteArray("54 f1 a1 ff ff ff 02 05 20 00"));

        // An empty payload still gets a checksum: the ten header bytes add up to 1506, whose low
        // byte is e2.
        QCOMPARE(wireless->updateCommand(ProtocolWireless::kBroadcast, QByteArray(), kRoleAnchor, 255).toHex(' '),
                 QByteArray("54 f1 a0 ff ff ff 01 ff 00 00 e2"));
        const QByteArray parameter =
            wireless->updateCommand(ProtocolWireless::kAddressed, QByteArray(128, '\0'), kRoleAnchor, 3);
        QCOMPARE(parameter.size(), 139);
        // The length counts the payload alone: 128 is 0x0080, sent as 80 00, while the whole frame
        // has 139 bytes.
        QCOMPARE(parameter.mid(8, 2).toHex(), QByteArray("8000"));
    }

    void tileShowsRoleStatusAndSystemData()
    {
        WidgetNode tile;
        QVERIFY(tile.title().isEmpty());
        QCOMPARE(tile.status(), kNodeStatusIdle);
        QVERIFY(tile.button()->isCheckable());
        QCOMPARE(tile.button()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QCOMPARE(tile.button()->objectName(), QString("QToolButton_Without_menu_indicator"));
        QVERIFY(tile.localLabel()->isHidden());
        QCOMPARE(tile.localLabel()->text(), QString("Local"));
        QCOMPARE(tile.hardwareLabel()->nameLabel()->text(), QString("Hardware"));
        QCOMPARE(tile.timeLabel()->nameLabel()->text(), QString("Time(ms)"));
        QCOMPARE(tile.statusLine()->color(), QColor(Qt::red));
        QVERIFY(!tile.statusLine()->isChangeColorEnabled());

        tile.setRole(kRoleAnchor, 3);
        QCOMPARE(tile.button()->text(), QString("A3"));
        QCOMPARE(tile.button()->icon().cacheKey(), iconKey(kRoleAnchor, kNodeStatusIdle));
        tile.setRole(kRoleTag, 12);
        QCOMPARE(tile.button()->text(), QString("T12"));
        QVERIFY(!tile.button()->icon().isNull());

        tile.setStatusIcon(kNodeStatusBusy);
        QCOMPARE(tile.button()->icon().cacheKey(), iconKey(kRoleTag, kNodeStatusBusy));
        // An icon put in from outside works as a probe: had either of the next two calls refreshed
        // the button, this key would be gone.
        const QIcon marker = ZIconsManager::me->icon(EIconOriginal::kLightBlue);
        tile.button()->setIcon(marker);
        tile.setStatusIcon(kNodeStatusBusy); // unchanged status: nothing happens
        tile.setRole(kRoleTag, 12);          // unchanged pair: nothing happens
        QCOMPARE(tile.button()->icon().cacheKey(), marker.cacheKey());

        WidgetNode monitor;
        // A monitor tile stores its role and id but shows neither text nor icon, whatever its
        // status.
        monitor.setRole(kRoleMonitor, 1);
        QVERIFY(monitor.button()->text().isEmpty());
        monitor.setStatusIcon(kNodeStatusError);
        QVERIFY(monitor.button()->icon().isNull());
        QCOMPARE(monitor.role(), kRoleMonitor);
        QCOMPARE(monitor.id(), 1);

        // system frame: versions, baud rate and time; the stored time stays
        QVERIFY(!tile.hasSystemTime());
        // Numbers are sent low byte first: 00 10 0e is 0x0e1000, or 921600 baud, and 39 30 00 00
        // is 0x3039, or 12345 ms. The firmware bytes 00 03 02 01 read from last to first, and a
        // zero in the fourth place is left out: 1.2.3.
        tile.updateSystemData(systemFrame("52000000000001" "00030201" "ffffffffffffffff" "00100e" "0205"
                                          "39300000" "0000" "00" "00"));
        QCOMPARE(tile.firmwareLabel()->valueLabel()->text(), QString("1.2.3"));
        QCOMPARE(tile.hardwareLabel()->valueLabel()->text(), QString("1.0"));
        QCOMPARE(tile.baudrateLabel()->valueLabel()->text(), QString("921600"));
        QCOMPARE(tile.timeLabel()->valueLabel()->text(), QString("12345"));
        QVERIFY(!tile.hasSystemTime());
        tile.updateSystemData(systemFrame("52000000000001" "04030201" "ffffffffffffffff" "00c201" "0205"
                                          "00000000" "0000" "00" "00"));
        QCOMPARE(tile.firmwareLabel()->valueLabel()->text(), QString("1.2.3.4"));
        QCOMPARE(tile.baudrateLabel()->valueLabel()->text(), QString("115200"));

        tile.setSystemTime(0); // the first time always shows
        QVERIFY(tile.hasSystemTime());
        QCOMPARE(tile.timeLabel()->valueLabel()->text(), QString("0"));
        tile.setSystemTime(777);
        QCOMPARE(tile.systemTime(), 777u);

        tile.setUsed(true);
        QVERIFY(tile.isUsed() && tile.button()->isChecked());
        tile.setStatusInfo("restart failed");
        // Clearing drops the used mark, the status text and the stored time, but keeps the status,
        // role and id. A reused tile therefore starts with its old status.
        tile.clear();
        QVERIFY(!tile.isUsed());
        QVERIFY(tile.statusInfo().isEmpty());
        QCOMPARE(tile.systemTime(), 0u);
        QCOMPARE(tile.status(), kNodeStatusBusy);
        QCOMPARE(tile.button()->text(), QString("T12"));
    }

    void registryHandsOutTakesBackAndReuses()
    {
        View view;
        NodeWidgetCache* cache = NodeWidgetCache::createInstance(nullptr);
        QCOMPARE(NodeWidgetCache::createInstance(this), cache);

        // The first request for a role and id makes the tile and adds it to the view; later ones
        // return the same pointer, so the view hears of it once.
        WidgetNode* t3 = cache->node(kRoleTag, 3);
        QVERIFY(t3);
        QCOMPARE(cache->node(kRoleTag, 3), t3);
        QCOMPARE(view.added, QList<WidgetNode*>{t3});
        QCOMPARE(t3->button()->text(), QString("T3"));
        QCOMPARE(t3->parentWidget(), &view.host);
        QVERIFY(NodeWidgetCache::isNodeExisted(kRoleTag, 3));
        QVERIFY(!NodeWidgetCache::isNodeExisted(kRoleTag, 4));
        WidgetNode* t1 = cache->node(kRoleTag, 1);
        WidgetNode* t7 = cache->node(kRoleTag, 7);
        WidgetNode* a0 = cache->node(kRoleAnchor, 0);
        // Still three: asking whether T4 exists did not create it.
        QCOMPARE(NodeWidgetCache::nodeCount(kRoleTag), 3);
        QCOMPARE(NodeWidgetCache::nodeCount(kRoleConsole), 0);

        // role-wide operations visit used tiles only, in ascending id
        QVERIFY(cache->isNodesNormal(kRoleTag)); // none used
        // T3 stays unused on purpose, and the tags were requested as 3, 1, 7, so the visits below
        // prove both the filter and the sorting.
        t7->setUsed(true);
        t1->setUsed(true);
        a0->setUsed(true);
        QList<int> visited;
        cache->doWithNodes(kRoleTag, [&](WidgetNode* tile) { visited << tile->id(); });
        QCOMPARE(visited, (QList<int>{1, 7}));
        cache->setNodesStatus(kRoleTag, kNodeStatusBusy);
        QCOMPARE(t1->status(), kNodeStatusBusy);
        QCOMPARE(t3->status(), kNodeStatusIdle);
        QCOMPARE(a0->status(), kNodeStatusIdle);
        t7->setStatusIcon(kNodeStatusNormal);
        QVERIFY(!cache->isNodesNormal(kRoleTag));
        // Used tiles that have the first status keep it and the others get the second: T7 stays
        // normal, while T1 goes from busy to error.
        cache->checkNodesStatus(kRoleTag, kNodeStatusNormal, kNodeStatusError);
        QCOMPARE(t1->status(), kNodeStatusError);
        QCOMPARE(t7->status(), kNodeStatusNormal);
        QCOMPARE(t3->status(), kNodeStatusIdle);
        t1->setStatusIcon(kNodeStatusNormal);
        // True although T3 is idle, because unused tiles do not count.
        QVERIFY(cache->isNodesNormal(kRoleTag));

        // taken back: out of the view, hidden, cleared, then reused as another node
        t1->setStatusInfo("time out");
        cache->recycleResource(t1);
        QCOMPARE(view.removed, QList<WidgetNode*>{t1});
        QVERIFY(t1->isHidden());
        QVERIFY(!t1->isUsed() && t1->statusInfo().isEmpty());
        QVERIFY(!NodeWidgetCache::isNodeExisted(kRoleTag, 1));
        QVERIFY(cache->usedNodes().contains(kRoleTag));
        WidgetNode* c0 = cache->node(kRoleConsole, 0);
        // The same object now stands for another node, so a pointer kept to a recycled tile can
        // silently come to mean a different one.
        QCOMPARE(c0, t1);
        QCOMPARE(c0->button()->text(), QString("C0"));
        QCOMPARE(c0->status(), kNodeStatusNormal); // kept until the next status
        QVERIFY(!c0->isHidden());

        cache->recycleAllResource();
        for (Role role : {kRoleNode, kRoleAnchor, kRoleTag, kRoleConsole})
            QCOMPARE(NodeWidgetCache::nodeCount(role), 0);
        QVERIFY(!NodeWidgetCache::isNodeExisted(kRoleTag, 7));
        // Four tiles were made in all: T3, T7, A0 and the one that was T1 and then C0.
        QCOMPARE(cache->idleResources().size(), 4);

        delete cache;
        QVERIFY(!NodeWidgetCache::me);
        QCOMPARE(NodeWidgetCache::nodeCount(kRoleTag), 0);
    }

    // Whichever way the menu opens, it acts on the tile it opens from.
    void menuActsOnTheTileItOpensFrom()
    {
        Menu menu;
        menu.addAction("Read Parameter");
        WidgetNode a;
        a.setRole(kRoleAnchor, 2);
        WidgetNode b;
        b.setRole(kRoleTag, 9);
        // Each tile has a menu of its own, filled with the very same actions as the shared one.
        QCOMPARE(a.button()->menu(), a.menu());
        QCOMPARE(a.menu()->actions(), menu.actions());
        QCOMPARE(a.button()->popupMode(), QToolButton::DelayedPopup);

        QList<QPair<Role, int>> seen;
        // Must be armed before the menu opens, since a popup may run its own event loop and hold
        // up the test. The timer fires inside that loop, notes the node and closes the popup so
        // that the test goes on.
        const auto closeWhenOpen = [&] {
            auto* timer = new QTimer(&menu);
            timer->setInterval(10);
            connect(timer, &QTimer::timeout, &menu, [&, timer] {
                QWidget* open = QApplication::activePopupWidget();
                if (!open)
                    return;
                // Read while the popup is still open, so the tile must have set its role and id by
                // then.
                seen << qMakePair(menu.role, menu.id);
                open->close();
                // Deleted later because this runs inside the timer's own signal.
                timer->deleteLater();
            });
            timer->start();
        };

        closeWhenOpen();
        QTest::mouseRelease(&a, Qt::RightButton, {}, QPoint(2, 2));
        QTRY_COMPARE(seen.size(), 1);
        QCOMPARE(seen.last(), qMakePair(kRoleAnchor, 2));

        // a long press on the other tile's button pops the menu up for that tile
        closeWhenOpen();
        // Only a press: with DelayedPopup the menu comes up after the button has been held for a
        // while, so the release has to wait until the menu was seen.
        QTest::mousePress(b.button(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 2, 5000);
        QTest::mouseRelease(b.button(), Qt::LeftButton);
        QCOMPARE(seen.last(), qMakePair(kRoleTag, 9));

        // a left click only toggles whether the node is used
        const bool used = a.isUsed();
        QTest::mouseClick(a.button(), Qt::LeftButton);
        QCOMPARE(a.isUsed(), !used);
        QCOMPARE(seen.size(), 2);
        // No timer is armed for this click, so the list of seen menus could not grow; the absence
        // of an open popup is what shows that no menu came up.
        QVERIFY(!QApplication::activePopupWidget());
    }
};

ZTEST_MAIN(TestNodeTiles)
#include "tst_nodetiles.moc"
