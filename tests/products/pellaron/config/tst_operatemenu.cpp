// The remote node menu of the wireless-setting view against a scriptable UWB
// network: reading a node into the settings page, writing the page's
// parameter set back (a move to another id included), restarting it, the
// tile colours and texts of every outcome, and that only the node asked
// for is taken as the answer. The menu acts on the tile it was opened on,
// whichever way it opened (mouse, keyboard, screen reader), and an entry
// however chosen closes it, so that the keyboard reaches the next tile's
// menu; a write
// carries only what the user changed on the values of the node it goes to,
// and the page is the node on the cable's again out of the wireless view.
#include "wirelessrig.h"

#include "dialoganswerer.h"
#include "common/widgets/zkeyboardaccess.h"
#include "common/widgets/zmultipagewidget.h"
#include "common/widgets/ztablewidget.h"
#include "products/pellaron/config/operatemenu.h"
#include "products/pellaron/config/wirelesssetting.h"
#include "products/pellaron/config/zappmodeitem.h"
#include "products/pellaron/config/zcoordinateitem.h"
#include "products/pellaron/config/zfilterfactoritem.h"
#include "products/pellaron/config/ziditem.h"
#include "products/pellaron/config/zroleitem.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Pellaron;

namespace {

// Answers every popup menu that opens while the test waits: notes the node
// the remote node menu acts on then, and hands the menu to choose, which
// picks an entry or closes it.
class PopupAnswer
{
public:
    explicit PopupAnswer(std::function<void(QMenu*)> choose)
        : choose_(std::move(choose))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible() || menu == answered_)
                return;
            answered_ = menu;
            nodes << roleIdText(OperateMenu::me->currentNodeRole(), quint8(OperateMenu::me->currentNodeId()));
            choose_(menu);
        });
        timer_.start();
    }
    // Ready for the next menu (the same menu opened again included).
    void next() { answered_ = nullptr; }

    QStringList nodes; // one per menu answered

private:
    std::function<void(QMenu*)> choose_;
    QTimer timer_;
    QPointer<QMenu> answered_;
};

QAction* entry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The ways of picking a menu entry.
std::function<void(QMenu*)> clickEntry(const QString& text)
{
    return [text](QMenu* menu) {
        QAction* action = entry(menu, text);
        QVERIFY(action);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    };
}

std::function<void(QMenu*)> keyEntry(const QString& text)
{
    return [text](QMenu* menu) {
        for (int i = 0; i <= menu->actions().size() && !(menu->activeAction() && menu->activeAction()->text() == text);
             ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QVERIFY(menu->activeAction() && menu->activeAction()->text() == text);
        QTest::keyClick(menu, Qt::Key_Return);
    };
}

// A screen reader presses the entry through the accessibility interface,
// which triggers it without the menu: the menu closes by itself (one that
// stays open fails the test, and is closed here so that the test goes on).
std::function<void(QMenu*)> accessibleEntry(const QString& text)
{
    return [text](QMenu* menu) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(menu);
        QVERIFY(accessible);
        bool pressed = false;
        for (int i = 0; i < accessible->childCount() && !pressed; ++i) {
            QAccessibleInterface* item = accessible->child(i);
            if (item && item->text(QAccessible::Name) == text && item->actionInterface()) {
                item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                pressed = true;
            }
        }
        QVERIFY(pressed);
        const bool open = menu->isVisible();
        if (open)
            QTest::keyClick(menu, Qt::Key_Escape);
        QVERIFY2(!open, "the menu stayed open after its entry was pressed");
    };
}

void closeMenu(QMenu* menu)
{
    QTest::keyClick(menu, Qt::Key_Escape);
}

// A parameter frame without the node's clock (bytes 27-30) and its sum.
QByteArray withoutClock(QByteArray frame)
{
    return frame.replace(27, 4, QByteArray(4, '\0')).left(127).toHex(' ');
}

// A node's anchors as "number: x y z" lines.
QString anchorsText(const ScriptableDevice::Node& node)
{
    QStringList lines;
    for (auto it = node.anchors.cbegin(); it != node.anchors.cend(); ++it)
        lines << QStringLiteral("%1: %2 %3 %4").arg(it.key()).arg(it->x).arg(it->y).arg(it->z);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestOperateMenu : public QObject
{
    Q_OBJECT

    std::unique_ptr<WirelessRig> rig_;

    ScriptableDevice& device() { return rig_->device(); }
    OperateMenu* menu() const { return OperateMenu::me; }
    WidgetSetting* page() const { return rig_->page(); }

    // A menu entry on a node, as a click on it does; returns when the
    // operation has ended.
    void run(QAction* entry, quint8 role, int id)
    {
        menu()->setCurrentNodeRole(Role(role));
        menu()->setCurrentNodeId(id);
        entry->trigger();
        QCoreApplication::processEvents(); // the queued entry runs now
        QVERIFY(!page()->isOperationRunning());
    }

    void setFilterFactorOnThePage(int value) { page()->findChild<ZFilterFactorItem*>()->slider()->setValue(value); }

    // The page the window with the keyboard. Set directly: a popup menu that
    // closed stays the active window for the offscreen platform.
    void activatePage()
    {
        QApplication::setActiveWindow(page());
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(page()));
    }

private slots:
    void initTestCase()
    {
        // as the program's window does before any page is made
        ZKeyboardAccess::install();
        rig_.reset(new WirelessRig);
        QVERIFY(rig_->isOpen());
    }

    void cleanupTestCase() { rig_.reset(); }

    void init()
    {
        rig_->reset(kLPMode5); // ANCHOR 0-3, TAG 0-3
        QVERIFY(rig_->enterWireless());
    }

    // The entries, and a tile that makes its node the menu's.
    void menuAsMade()
    {
        QStringList texts;
        for (QAction* action : menu()->actions())
            texts << action->text();
        QCOMPARE(texts, (QStringList{"Read Parameter", "Write Parameter", "Restart"}));
        device().addNetwork(kRoleTag, {2});
        rig_->find();
        WidgetNode* tile = rig_->tile(kRoleTag, 2);
        QVERIFY2(tile, "the search found no tag");
        QCOMPARE(tile->button()->menu(), tile->menu());
        QCOMPARE(tile->menu()->actions(), menu()->actions());
        QTest::mouseClick(tile->button(), Qt::LeftButton);
        QVERIFY(!tile->isUsed()); // the click took it out of the role-wide operations
    }

    // A read shows the remote node on the page; the page stays in the
    // wireless-setting mode of the node on the cable, and leaving it asks
    // the node on the cable for its own local mode.
    void readShowsTheNodeOnThePage()
    {
        ScriptableDevice::Node& tag = device().addRemote(kRoleTag, 3);
        tag.setField("filterFactor", 77);
        tag.setModes(kLPMode1, kLPMode1);
        rig_->find();

        run(menu()->readAction(), kRoleTag, 3);

        WidgetNode* tile = rig_->tile(kRoleTag, 3);
        QCOMPARE(int(tile->status()), int(kNodeStatusNormal));
        QCOMPARE(tile->statusInfo(), QString());
        QCOMPARE(page()->findChild<ZFilterFactorItem*>()->spinBox()->value(), 77);
        QCOMPARE(int(page()->roleItem()->currentRole()), int(kRoleTag));
        QCOMPARE(int(rig_->protocol()->displayedFrame_.id), 3);
        QVERIFY(tile->systemTime() >= 100000);
        // still the wireless-setting mode of the node on the cable
        QVERIFY(rig_->view()->isVisible());
        QCOMPARE(int(page()->appModeItem()->runningMode()), int(kDTMode0));
        QVERIFY(page()->appModeItem()->isTempInDTMode0());
        QVERIFY(!page()->readButton()->isEnabled());

        device().takeFrames();
        page()->appModeItem()->resetToLocalMode();
        const QList<QByteArray> frames = device().framesWithHeader(QByteArray::fromHex("5400"));
        QCOMPARE(frames.size(), 1);
        QCOMPARE(int(quint8(frames.first().at(17))), (kLPMode5 << 4) | kLPMode5);
        QCOMPARE(rig_->cable().runningMode(), int(kLPMode5));
        // out of the view the page reads the node on the cable again
        QStringList shown;
        QTRY_VERIFY((shown += rig_->takeMessages(), shown.contains("Read parameter succeeded")));
        QCOMPARE(int(page()->roleItem()->currentRole()), int(kRoleAnchor));
        QCOMPARE(int(rig_->protocol()->displayedFrame_.id), 0);
    }

    // A read without the node's answer fails on the tile and in the status
    // bar, and leaves the page as it was.
    void readFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("line");
        QTest::newRow("silent node") << "silent" << "time out";
        QTest::newRow("another node answers") << "misrouted" << "Error response";
    }

    void readFailures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, line);
        device().addNetwork(kRoleTag, {1, 2});
        rig_->find();
        if (fault == "silent") {
            device().remote(kRoleTag, 1)->silent = true;
        } else {
            device().misroute(kRoleTag, 1, kRoleTag, 2);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("when read T1, error response of T2 received"));
        }
        const QByteArray shown = rig_->protocol()->displayedFrame_.toByteArray();
        rig_->takeMessages();

        run(menu()->readAction(), kRoleTag, 1);

        WidgetNode* tile = rig_->tile(kRoleTag, 1);
        QCOMPARE(tile->statusInfo(), line);
        QCOMPARE(int(tile->status()), int(kNodeStatusError));
        QCOMPARE(rig_->takeMessages(), QStringList{"Read parameter failed"});
        QCOMPARE(page()->statusBar()->currentMessage(), QString()); // taken by the test
        QCOMPARE(rig_->protocol()->displayedFrame_.toByteArray(), shown);
        QVERIFY(!rig_->protocol()->isUsingForRead());
    }

    // A write that gives the node another id moves it to a tile of its
    // new id, which shows the node's own hardware, firmware, baud rate and
    // clock: copied from its old tile after a search, asked for when the
    // old tile never showed them; never the last system frame received,
    // which here is another node's.
    void writeMovesTheNode_data()
    {
        QTest::addColumn<bool>("searched");
        QTest::newRow("tile of the search") << true;
        QTest::newRow("tile without system data") << false;
    }

    void writeMovesTheNode()
    {
        QFETCH(bool, searched);
        ScriptableDevice::Node& tag = device().addRemote(kRoleTag, 1);
        tag.system[5] = char(1); // hardware 2.1
        tag.system[6] = char(2);
        tag.setField("baudRate", 460800);
        ScriptableDevice::Node& other = device().addRemote(kRoleTag, 3); // answers the search last
        other.system[5] = char(3);
        other.system[6] = char(3);
        ScriptableDevice::setFirmware(other, 9, 9, 9);
        if (searched)
            rig_->find();
        else
            QVERIFY(rig_->page()->readParameterOfNodeConnected(0).isEmpty()); // no search: no tiles
        run(menu()->readAction(), kRoleTag, 1);
        if (!searched) {
            // the last system frame the program received is TAG 3's
            ProtocolSystem::Frame_t frame;
            ProtocolSystem::me->setIsUsingForRead(true);
            QVERIFY(WirelessSetting::probe(rig_->view()->remoteHandle(), kRoleTag, 3, &frame)
                    == WirelessSetting::Probe::kAnswered);
            ProtocolSystem::me->setIsUsingForRead(false);
        }
        QCOMPARE(int(ProtocolSystem::me->frame().id), 3);
        page()->idItem()->spinBox()->setValue(2);
        rig_->takeRelays();

        run(menu()->writeAction(), kRoleTag, 1);

        QCOMPARE(tag.id(), quint8(2));
        const QStringList relays = rig_->takeRelays();
        QCOMPARE(relays.first(), QString("a1 2 1 00"));
        QVERIFY(relays.contains("a1 2 2 01"));
        QVERIFY(!NodeWidgetCache::isNodeExisted(kRoleTag, 1));
        QCOMPARE(rig_->row(kRoleTag), searched ? (QStringList{"T2", "T3"}) : QStringList{"T2"});
        WidgetNode* moved = rig_->tile(kRoleTag, 2);
        QCOMPARE(WirelessRig::value(moved->hardwareLabel()), QString("2.1"));
        QCOMPARE(WirelessRig::value(moved->firmwareLabel()), QString("1.2.3"));
        QCOMPARE(WirelessRig::value(moved->baudrateLabel()), QString("460800"));
        QCOMPARE(WirelessRig::value(moved->timeLabel()), QString::number(moved->systemTime()));
        QVERIFY(moved->systemTime() >= 100000);
        QCOMPARE(int(moved->systemFrame().id), 2);
        QCOMPARE(int(moved->status()), int(kNodeStatusNormal));
        QVERIFY(moved->isUsed());
        QVERIFY(!moved->localLabel()->isVisible());
    }

    // A remote anchor's read asks for the group of the page it shows, in one
    // relay. Coordinates typed on a group page the read did not fill reach
    // the node: the menu reads that group from it first, then writes it
    // with the entries and the node's other anchors as they were.
    void writeReadsTheCoordinateGroupFirst()
    {
        rig_->reset(kLPMode1);
        QVERIFY(rig_->enterWireless());
        ScriptableDevice::Node& anchor = device().addRemote(kRoleAnchor, 12);
        anchor.setModes(kLPMode1, kLPMode1);
        anchor.anchors.insert(1, {100, 100, 0});
        anchor.anchors.insert(2, {200, 200, 0});
        anchor.anchors.insert(10, {1000, 1000, 0});
        rig_->find();
        rig_->takeRelays();
        run(menu()->readAction(), kRoleAnchor, 12);
        QList<ScriptableDevice::Relay> relays = device().relays();
        QCOMPARE(rig_->takeRelays(), QStringList{"a1 1 12 01"});
        QCOMPARE(int(relays.at(0).payload.at(36)), 1);
        ZCoordinateItem* item = page()->coordinateItem();
        QCOMPARE(item->pageWidget()->currentIndex(), 1);
        QVERIFY(!item->isGroupRead(0) && item->isGroupRead(1));
        QCOMPARE(item->currentTable()->item(0, 0)->text(), QString("1"));
        item->pageWidget()->setCurrentPage(0);
        for (int axis = 0; axis < 3; ++axis)
            item->currentTable()->item(1, axis)->setText(QString::number(axis + 5));
        QCOMPARE(item->groupToReadFirst(), 0);
        rig_->takeRelays();

        run(menu()->writeAction(), kRoleAnchor, 12);

        relays = device().relays();
        QVERIFY(relays.size() >= 2);
        QCOMPARE(rig_->takeRelays().mid(0, 2), (QStringList{"a1 1 12 01", "a1 1 12 00"}));
        QCOMPARE(int(relays.at(0).payload.at(36)), 0);
        QCOMPARE(int(relays.at(1).payload.at(36)), 0);
        QCOMPARE(anchor.anchors.value(1).x, 5000);
        QCOMPARE(anchor.anchors.value(1).z, 7000);
        QCOMPARE(anchor.anchors.value(2).x, 200);
        QCOMPARE(anchor.anchors.value(10).x, 1000);
        QCOMPARE(int(rig_->tile(kRoleAnchor, 12)->status()), int(kNodeStatusNormal));
    }

    // A write is not sent when another tile holds the new id; a node that
    // keeps a field written fails with the field's name.
    void writeFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("sent");
        QTest::newRow("target id taken") << "taken" << "Target ID already exists" << false;
        QTest::newRow("field kept") << "kept" << "filterFactor error" << true;
        QTest::newRow("silent after the write") << "silent" << "time out" << true;
    }

    void writeFailures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, line);
        QFETCH(bool, sent);
        device().addNetwork(kRoleTag, {1, 2});
        rig_->find();
        run(menu()->readAction(), kRoleTag, 1);
        if (fault == "taken") {
            page()->idItem()->spinBox()->setValue(2);
        } else {
            setFilterFactorOnThePage(55);
            if (fault == "kept")
                device().remote(kRoleTag, 1)->ignoredFields << "filterFactor";
            else
                device().remote(kRoleTag, 1)->bootUntilMs = device().elapsedMs() + 60000;
        }
        rig_->takeRelays();
        rig_->takeMessages();

        run(menu()->writeAction(), kRoleTag, 1);

        WidgetNode* tile = rig_->tile(kRoleTag, 1);
        QCOMPARE(tile->statusInfo(), line);
        QCOMPARE(int(tile->status()), int(kNodeStatusError));
        QCOMPARE(rig_->takeMessages(), QStringList{"Write parameter failed."});
        QCOMPARE(!rig_->takeRelays().isEmpty(), sent);
        QCOMPARE(rig_->row(kRoleTag), (QStringList{"T1", "T2"}));
    }

    // A restart is good when the node's clock began again; the read after
    // the restart tries 20 times 100 ms apart before it gives up.
    void restart_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("status");
        QTest::newRow("restarts") << "" << "" << int(kNodeStatusNormal);
        QTest::newRow("clock goes on") << "keeps clock" << "restart failed" << int(kNodeStatusError);
        QTest::newRow("answers the 20th read") << "skips 19" << "" << int(kNodeStatusNormal);
        QTest::newRow("answers no read") << "skips 20" << "time out" << int(kNodeStatusError);
    }

    void restart()
    {
        QFETCH(QString, node);
        QFETCH(QString, line);
        QFETCH(int, status);
        ScriptableDevice::Node& tag = device().addRemote(kRoleTag, 1);
        tag.restartKeepsClock = node == "keeps clock";
        if (node.startsWith("skips")) {
            const int skipped = node.section(' ', 1).toInt();
            device().setParameterCommand(0x08, [this, skipped](ScriptableDevice::Request& request) {
                request.node->clockBase = 0;
                request.node->clock.restart();
                request.node->skipRequests = skipped;
                return device().parameterAnswer(*request.node, 0x08, 0);
            });
        }
        rig_->find();
        rig_->takeMessages();

        run(menu()->restartAction(), kRoleTag, 1);

        WidgetNode* tile = rig_->tile(kRoleTag, 1);
        QCOMPARE(tile->statusInfo(), line);
        QCOMPARE(int(tile->status()), status);
        QCOMPARE(rig_->takeMessages(), status == kNodeStatusNormal ? QStringList() : QStringList{"Restart failed"});
        if (status == kNodeStatusNormal)
            QVERIFY(tile->systemTime() < 100000);
        device().setParameterCommand(0x08, nullptr);
    }

    // The tile of the node on the cable asks first: Cancel sends nothing.
    void restartOfTheNodeOnTheCableAsks()
    {
        rig_->find();
        QCOMPARE(page()->nodeConnectedDirectly(), rig_->tile(kRoleAnchor, 0));
        rig_->takeRelays();
        DialogAnswerer<QMessageBox> cancel([](QMessageBox* box) { box->button(QMessageBox::Cancel)->click(); });
        run(menu()->restartAction(), kRoleAnchor, 0);
        QCOMPARE(cancel.seen(), 1);
        QVERIFY(device().frames().isEmpty());
        QVERIFY(rig_->view()->isVisible());
    }

    // The menu acts on the tile it was opened on, whichever way it opened
    // and whichever tile was pressed before (or none): its "Read Parameter"
    // reads that node, and no other.
    void menuActsOnTheTileItIsOpenedOn_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("pressedBefore"); // A2's button clicked first
        QTest::newRow("right click") << "right click" << true;
        QTest::newRow("long press") << "long press" << true;
        QTest::newRow("screen reader's ShowMenu") << "ShowMenu" << true;
        QTest::newRow("screen reader's ShowMenu, no tile pressed") << "ShowMenu" << false;
        QTest::newRow("Menu key") << "Menu key" << true;
        QTest::newRow("Menu key, no tile pressed") << "Menu key" << false;
        QTest::newRow("Shift+F10") << "Shift+F10" << true;
        QTest::newRow("keyboard context menu") << "context menu" << false;
    }

    void menuActsOnTheTileItIsOpenedOn()
    {
        QFETCH(QString, way);
        QFETCH(bool, pressedBefore);
        device().addNetwork(kRoleAnchor, {2, 3});
        rig_->find();
        WidgetNode* a2 = rig_->tile(kRoleAnchor, 2);
        WidgetNode* a3 = rig_->tile(kRoleAnchor, 3);
        QVERIFY(a2 && a3);
        if (pressedBefore) {
            QTest::mouseClick(a2->button(), Qt::LeftButton);
        } else {
            menu()->setCurrentNodeRole(Role(0xFF));
            menu()->setCurrentNodeId(0);
        }
        rig_->takeRelays();
        QToolButton* button = a3->button();
        const bool keyboard = way == "Menu key" || way == "Shift+F10" || way == "context menu";
        PopupAnswer answer(way == "ShowMenu" ? accessibleEntry("Read Parameter")
                           : keyboard        ? keyEntry("Read Parameter")
                                             : clickEntry("Read Parameter"));
        if (keyboard) {
            activatePage();
            button->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), button);
        }

        if (way == "right click") {
            QTest::mouseClick(button, Qt::RightButton);
        } else if (way == "long press") {
            QTest::mousePress(button, Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(answer.nodes.size(), 1, 10000);
            QTest::mouseRelease(button, Qt::LeftButton);
        } else if (way == "ShowMenu") {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
            QVERIFY(accessible && accessible->actionInterface());
            const QString show = QAccessibleActionInterface::showMenuAction();
            QVERIFY(accessible->actionInterface()->actionNames().contains(show));
            accessible->actionInterface()->doAction(show);
        } else if (way == "Menu key") {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Menu);
        } else if (way == "Shift+F10") {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
        } else {
            const QPoint at = button->rect().center();
            QContextMenuEvent event(QContextMenuEvent::Keyboard, at, button->mapToGlobal(at));
            QApplication::sendEvent(QApplication::focusWidget(), &event);
        }

        QCOMPARE(answer.nodes, QStringList{"A3"});
        // the entry runs once the menu has closed
        QTRY_VERIFY_WITH_TIMEOUT(rig_->protocol()->displayedFrame_.id == 3 && !page()->isOperationRunning(), 10000);
        QCOMPARE(rig_->takeRelays(), QStringList{"a1 1 3 01"});
        QCOMPARE(int(a3->status()), int(kNodeStatusNormal));
        QCOMPARE(int(rig_->protocol()->displayedFrame_.role), int(kRoleAnchor));
        // the focus is back on the tile, where the keyboard opens its menu
        // again
        QCOMPARE(page()->focusWidget(), static_cast<QWidget*>(button));
        if (!keyboard)
            return;
        activatePage();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button));
        answer.next();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(answer.nodes, (QStringList{"A3", "A3"}));
        QTRY_VERIFY_WITH_TIMEOUT(!device().relays().isEmpty() && !page()->isOperationRunning(), 10000);
        QCOMPARE(rig_->takeRelays(), QStringList{"a1 1 3 01"});
        QCOMPARE(page()->focusWidget(), static_cast<QWidget*>(button));
    }

    // A screen reader opens T0's menu (the button's ShowMenu) and presses
    // "Read Parameter" through the accessibility interface: T0 is read
    // once and the menu closes. Shift+F10 on A1 then opens A1's menu, whose
    // entry, chosen from the keyboard, acts on A1 and on no other node.
    void keyboardMenuAfterAScreenReadersEntry_data()
    {
        QTest::addColumn<QString>("entry"); // chosen on A1
        QTest::addColumn<QString>("command"); // the parameter command it relays
        QTest::newRow("Read Parameter") << "Read Parameter" << "01";
        QTest::newRow("Restart") << "Restart" << "08";
    }

    void keyboardMenuAfterAScreenReadersEntry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, command);
        device().addNetwork(kRoleAnchor, {1});
        device().addNetwork(kRoleTag, {0});
        rig_->find();
        WidgetNode* t0 = rig_->tile(kRoleTag, 0);
        WidgetNode* a1 = rig_->tile(kRoleAnchor, 1);
        QVERIFY(t0 && a1);
        rig_->takeRelays();

        {
            PopupAnswer answer(accessibleEntry("Read Parameter"));
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(t0->button());
            QVERIFY(accessible && accessible->actionInterface());
            accessible->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
            QCOMPARE(answer.nodes, QStringList{"T0"});
        }
        QVERIFY(!t0->menu()->isVisible());
        QVERIFY(!QApplication::activePopupWidget());
        QTRY_VERIFY_WITH_TIMEOUT(rig_->protocol()->displayedFrame_.role == kRoleTag && !page()->isOperationRunning(),
                                 10000);
        QVERIFY(device().waitQuiet());
        QCOMPARE(rig_->takeRelays(), QStringList{"a1 2 0 01"});

        activatePage();
        a1->button()->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(a1->button()));
        PopupAnswer answer(keyEntry(entry));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(answer.nodes, QStringList{"A1"});
        QTRY_VERIFY_WITH_TIMEOUT(!device().relays().isEmpty() && !page()->isOperationRunning(), 15000);
        QVERIFY(device().waitQuiet());
        // A1's alone (a restart reads before and after), the entry's once
        const QStringList relays = rig_->takeRelays();
        QCOMPARE(relays.filter(QRegularExpression("^a1 1 1 ")), relays);
        QCOMPARE(relays.count("a1 1 1 " + command), 1);
        QVERIFY(!a1->menu()->isVisible() && !t0->menu()->isVisible());
    }

    // Every tile's menu is reached from the keyboard: Tab comes to each
    // tile's button, and there the Menu key, again and again, and
    // Shift+F10 open the menu for that tile's node.
    void everyTileMenuFromTheKeyboard()
    {
        device().addNetwork(kRoleAnchor, {1, 3});
        device().addNetwork(kRoleTag, {0, 2});
        rig_->find();
        QMap<QWidget*, QString> buttons; // each tile's button: its node
        for (const NodeWidgetCache::Tiles& row : NodeWidgetCache::me->usedNodes()) {
            for (WidgetNode* tile : row)
                buttons.insert(tile->button(), roleIdText(tile->role(), quint8(tile->id())));
        }
        QCOMPARE(buttons.size(), 5); // A0 on the cable, A1, A3, T0, T2
        activatePage();

        // Tab round the page, from the role list back to it
        QWidget* start = page()->roleItem()->comboBox();
        start->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), start);
        QSet<QWidget*> reached;
        int presses = 0;
        do {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (buttons.contains(QApplication::focusWidget()))
                reached << QApplication::focusWidget();
        } while (QApplication::focusWidget() != start && ++presses < 1000);
        QCOMPARE(QApplication::focusWidget(), start);
        QCOMPARE(reached.size(), buttons.size());

        struct Key
        {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char* name;
        };
        const QList<Key> keys{{Qt::Key_Menu, Qt::NoModifier, "Menu"},
                              {Qt::Key_Menu, Qt::NoModifier, "Menu again"},
                              {Qt::Key_F10, Qt::ShiftModifier, "Shift+F10"}};
        PopupAnswer answer(closeMenu);
        for (auto it = buttons.cbegin(); it != buttons.cend(); ++it) {
            it.key()->setFocus(Qt::TabFocusReason);
            for (const Key& key : keys) {
                // the menu closed, the page's focus is back on the tile
                activatePage();
                QCOMPARE(QApplication::focusWidget(), it.key());
                const int opened = answer.nodes.size();
                answer.next();
                QTest::keyClick(QApplication::focusWidget(), key.key, key.modifiers);
                QVERIFY2(answer.nodes.size() == opened + 1, qPrintable(it.value() + ": no menu on " + key.name));
                QCOMPARE(answer.nodes.last(), it.value());
            }
        }
    }

    // Out of the wireless-setting view the page is the node on the cable's
    // again: a remote node read into it over the air gives way to the node
    // on the cable, read again, and an untouched Write changes no node.
    // When that read fails, Write sends nothing and tells why.
    void leavingTheWirelessViewShowsTheNodeOnTheCable_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("readFails");
        QTest::newRow("anchor read over the air") << int(kRoleAnchor) << 2 << false;
        QTest::newRow("tag read over the air") << int(kRoleTag) << 1 << false;
        QTest::newRow("the node on the cable silent then") << int(kRoleAnchor) << 2 << true;
    }

    void leavingTheWirelessViewShowsTheNodeOnTheCable()
    {
        QFETCH(int, role);
        QFETCH(int, id);
        QFETCH(bool, readFails);
        ScriptableDevice::Node& cable = rig_->cable();
        cable.setField("systemNum", 3);
        cable.anchors.insert(0, {1000, 2000, 0});
        ScriptableDevice::Node& remote = device().addRemote(quint8(role), quint8(id));
        remote.setModes(kLPMode5, kLPMode5);
        remote.setField("systemNum", 9);
        remote.anchors.insert(0, {-500, 700, 300});
        remote.anchors.insert(2, {4000, 4000, 0});
        rig_->find();
        {
            PopupAnswer answer(clickEntry("Read Parameter"));
            QTest::mouseClick(rig_->tile(quint8(role), id)->button(), Qt::RightButton);
            QCOMPARE(answer.nodes.size(), 1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(rig_->protocol()->displayedFrame_.id == id && !page()->isOperationRunning(), 10000);
        QCOMPARE(int(page()->roleItem()->currentRole()), role);
        if (readFails) {
            // the node answers the switch, then misses the read after it
            device().onFrameHeard = [this](const QByteArray& frame) {
                if (frame.startsWith(QByteArray::fromHex("5400")) && quint8(frame.at(2)) == 0x02)
                    rig_->cable().skipRequests = 1;
            };
        }
        rig_->takeMessages();

        page()->appModeItem()->tempModeButtons().first()->click(); // "Wireless Setting" off
        QStringList shown;
        QTRY_VERIFY_WITH_TIMEOUT((shown += rig_->takeMessages(), !shown.filter("Read parameter").isEmpty()), 15000);
        device().onFrameHeard = nullptr;
        QVERIFY(rig_->view()->isHidden());
        QTRY_VERIFY(page()->centralWidget()->isEnabled());
        QCOMPARE(cable.runningMode(), int(kLPMode5));
        device().takeFrames();
        const QByteArray cableHeld = withoutClock(cable.parameter);
        const QByteArray remoteHeld = withoutClock(remote.parameter);
        const QString cableAnchors = anchorsText(cable);
        const QString remoteAnchors = anchorsText(remote);

        page()->writeButton()->click();
        const QStringList written = rig_->takeMessages();
        if (readFails) {
            QCOMPARE(shown, (QStringList{"Switch mode succeeded", "Read parameter failed,time out"}));
            QCOMPARE(written, QStringList{"Write parameter failed,read A0 on the cable first: the page shows A2 "
                                          "read over the air"});
            QVERIFY(device().frames().isEmpty());
        } else {
            QCOMPARE(shown, (QStringList{"Switch mode succeeded", "Read parameter succeeded"}));
            QCOMPARE(int(page()->roleItem()->currentRole()), int(kRoleAnchor));
            QCOMPARE(page()->idItem()->spinBox()->value(), 0);
            QCOMPARE(page()->item(kItemSystemChannel)->findChild<QSpinBox*>()->value(), 3);
            QCOMPARE(written.value(0).left(25), QString("Write parameter succeeded"));
            QCOMPARE(device().framesWithHeader(QByteArray::fromHex("5400")).size(), 1);
        }
        QCOMPARE(withoutClock(cable.parameter), cableHeld);
        QCOMPARE(anchorsText(cable), cableAnchors);
        QCOMPARE(withoutClock(remote.parameter), remoteHeld);
        QCOMPARE(anchorsText(remote), remoteAnchors);
    }

    // A write through the menu goes to the node whose values the page
    // shows and carries only what the user changed there: nothing touched
    // leaves the node as it was (its running mode too, which is not the
    // node on the cable's), one edit changes that field alone, and one
    // node's values are not written to another.
    void menuWriteCarriesWhatTheUserChanged_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("filterFactor"); // set on the page; 0: none
        QTest::addColumn<QString>("line");
        QTest::newRow("nothing touched") << 1 << 0 << "";
        QTest::newRow("filter factor changed") << 1 << 55 << "";
        QTest::newRow("another node than the one read")
            << 2 << 0 << "Read T2 first: the page shows T1 read over the air";
    }

    void menuWriteCarriesWhatTheUserChanged()
    {
        QFETCH(int, target);
        QFETCH(int, filterFactor);
        QFETCH(QString, line);
        const QList<ScriptableDevice::Node*> tags = device().addNetwork(kRoleTag, {1, 2});
        for (ScriptableDevice::Node* tag : tags)
            tag->setModes(kLPMode1, kLPMode1);
        rig_->find();
        run(menu()->readAction(), kRoleTag, 1);
        QCOMPARE(int(rig_->protocol()->displayedFrame_.id), 1);
        if (filterFactor)
            setFilterFactorOnThePage(filterFactor);
        QList<QByteArray> expected;
        for (ScriptableDevice::Node* tag : tags) {
            QByteArray frame = tag->parameter;
            if (filterFactor && tag->id() == target)
                ScriptableDevice::setLe(frame, ScriptableDevice::fieldOffset("filterFactor").first, 1,
                                        quint32(filterFactor));
            expected << withoutClock(frame);
        }
        rig_->takeRelays();
        rig_->takeMessages();

        run(menu()->writeAction(), kRoleTag, target);

        WidgetNode* tile = rig_->tile(kRoleTag, target);
        QCOMPARE(tile->statusInfo(), line);
        const QStringList relays = rig_->takeRelays();
        if (line.isEmpty()) {
            QCOMPARE(int(tile->status()), int(kNodeStatusNormal));
            QCOMPARE(relays.value(0), QString("a1 2 1 00"));
        } else {
            QCOMPARE(int(tile->status()), int(kNodeStatusError));
            QCOMPARE(rig_->takeMessages(), QStringList{"Write parameter failed."});
            QVERIFY(relays.isEmpty());
        }
        for (int i = 0; i < tags.size(); ++i)
            QCOMPARE(withoutClock(tags.at(i)->parameter), expected.at(i));
    }
};

ZTEST_MAIN(TestOperateMenu)
#include "tst_operatemenu.moc"
