// The UWB settings page against a scriptable UWB node on a pseudo-terminal:
// its tool bar and items, read, write, restart and their failure texts, the
// running-mode switches with the wireless-setting arrangement, the one-key
// measurement with its question, the return to the local mode on close, and
// that every wait ends when the port or the page closes.
#include "scriptabledevice.h"
#include "seriallinkrig.h"
#include "testenvironment.h"

#include "common/widgets/zkeyboardaccess.h"
#include "common/widgets/zmultipagewidget.h"
#include "common/widgets/ztablewidget.h"
#include "common/widgets/zvtoolbarwidget.h"
#include "common/zcolorschememanager.h"
#include "device_link/system/protocolsystem.h"
#include "products/pellaron/config/nodewidgetcache.h"
#include "products/pellaron/config/protocolparameter.h"
#include "products/pellaron/config/widgetnode.h"
#include "products/pellaron/config/widgetsetting.h"
#include "products/pellaron/config/zappmodeitem.h"
#include "products/pellaron/config/zcoordinateitem.h"
#include "products/pellaron/config/zconfigiteminterface.h"
#include "products/pellaron/config/ziwirelessview.h"
#include "products/pellaron/config/zroleitem.h"
#include "products/pellaron/config/zsystemchannelitem.h"
#include "dialoganswerer.h"
#include "graphlooktest.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QButtonGroup>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QScopeGuard>
#include <QScreen>
#include <QTableWidget>
#include <QTranslator>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace Pellaron;

namespace {

const QByteArray kParameterHeader = QByteArray::fromHex("5400");

// The commands (byte 2) of the parameter frames the node received.
QList<int> commandsOf(const QList<QByteArray>& frames)
{
    QList<int> commands;
    for (const QByteArray& frame : frames)
        commands << quint8(frame.at(2));
    return commands;
}

} // namespace

class TestWidgetSetting : public QObject
{
    Q_OBJECT

    std::unique_ptr<SerialLinkRig> link_;
    std::unique_ptr<ScriptableDevice> device_;
    ProtocolSystem* system_ = nullptr;
    WidgetSetting* page_ = nullptr;
    QStringList messages_;
    bool unplugged_ = false;
    // The time the computer slept (see computerSleeps()).
    std::atomic<qint64> asleepMs_{0};

    ScriptableDevice::Node& node() { return device_->cable(); }
    ProtocolParameter* protocol() const { return ProtocolParameter::me; }

    // The cable node made anew: role, id, local and running mode.
    ScriptableDevice::Node& resetNode(quint8 role, quint8 id, int localMode = kLPMode0, int runningMode = kLPMode0)
    {
        node() = ScriptableDevice::makeNode(role, id);
        node().setModes(localMode, runningMode);
        return node();
    }

    QList<QByteArray> takeParameterFrames()
    {
        const QList<QByteArray> frames = device_->framesWithHeader(kParameterHeader);
        device_->takeFrames();
        return frames;
    }

    // The messages shown since the last call; the status bar is emptied,
    // so that the same text shown again counts again.
    QStringList takeMessages()
    {
        page_->statusBar()->clearMessage();
        QStringList out;
        out.swap(messages_);
        return out;
    }

    QToolButton* button(const QString& text) const
    {
        for (QToolButton* button : page_->verticalToolBar()->toolButtons()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    // Shows the page, which reads the node; waits for that read.
    void showAndRead()
    {
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_));
        QTRY_VERIFY(messages_.contains("Read parameter succeeded"));
        takeMessages();
    }

    // The computer sleeps ms: its clock, which the node's replies are
    // placed by, counts the time asleep, and the node's clock runs on.
    void computerSleeps(qint64 ms)
    {
        asleepMs_ += ms;
        device_->timePasses(ms);
    }

    // Puts the node into a running mode through the page (its reply
    // confirms it), as "Wireless Setting" and "One Key Setup" do.
    bool runningModeOnThePage(int mode)
    {
        node().setModes(node().localMode(), mode);
        return page_->readParameterOfNodeConnected(0).isEmpty();
    }

private slots:
    void initTestCase()
    {
        // as the program's window does before any page is made
        ZKeyboardAccess::install();
        ZColorSchemeManager::createInstance(TestEnvironment::instance()->root() + "/color_scheme", this)
            ->applyColorScheme(QString());
        // pictures in Chinese or in a dark scheme, on request
        if (qEnvironmentVariable("ZARVOLIN_PICTURE_LANGUAGE") == "zh") {
            static QTranslator chinese;
            QVERIFY(chinese.load(":/translations/language_zh.qm"));
            QCoreApplication::installTranslator(&chinese);
        }
        if (qEnvironmentVariableIsSet("ZARVOLIN_PICTURE_DARK"))
            applyDarkScheme();
        link_.reset(new SerialLinkRig);
        device_.reset(new ScriptableDevice(kRoleAnchor, 0));
        system_ = ProtocolSystem::createInstance(nullptr);
        ProtocolParameter::setTimeSource([this] { return ProtocolParameter::computerClock() + asleepMs_; });

        // Before the port opens: the page starts disabled.
        page_ = WidgetSetting::createInstance(nullptr);
        QCOMPARE(WidgetSetting::createInstance(nullptr), page_);
        QVERIFY(!page_->centralWidget()->isEnabled());
        connect(page_->statusBar(), &QStatusBar::messageChanged, this, [this](const QString& text) {
            if (!text.isEmpty())
                messages_ << text;
        });

        QVERIFY(link_->open(device_->portPath()));
        QVERIFY(page_->centralWidget()->isEnabled());
        // the node's series, as recognition reads it (the baud rates follow it)
        system_->setIsUsingForRead(true);
        page_->sendData(system_->updateReadCommand());
        QVERIFY(!ZTimerManager::waitForSignal(3000, system_, &ProtocolBase::dataParseFinished));
        system_->setIsUsingForRead(false);
    }

    void cleanupTestCase()
    {
        ProtocolParameter::setTimeSource(nullptr);
        delete page_;
        QVERIFY(!WidgetSetting::me && !ProtocolParameter::me && !NodeWidgetCache::me);
        delete system_;
        device_.reset();
        link_.reset();
    }

    void init()
    {
        page_->close();
        device_->waitQuiet(); // the last test's answers are read before this one asks
        resetNode(kRoleAnchor, 0);
        device_->takeFrames();
        takeMessages();
    }

    void cleanup()
    {
        device_->stopStream();
        if (unplugged_) {
            device_.reset(new ScriptableDevice(kRoleAnchor, 0));
            unplugged_ = false;
        }
        if (!link_->port()->isOpen())
            QVERIFY(link_->open(device_->portPath()));
    }

    // The window, its tool bar, the 14 items in the protocol's map and the
    // arrangement without the wireless-setting view.
    void pageAsMade()
    {
        QCOMPARE(page_->windowTitle(), QString("Pellaron Setting"));
        QVERIFY(!(page_->windowFlags() & Qt::WindowFullscreenButtonHint));
        QVERIFY(!page_->statusBar()->isSizeGripEnabled());
        QStringList texts;
        for (QToolButton* button : page_->verticalToolBar()->toolButtons()) {
            texts << button->text();
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        }
        QCOMPARE(texts, (QStringList{"Read Parameter", "Write Parameter", "Restart Node", "Wireless Setting",
                                     "One Key Setup"}));
        QCOMPARE(page_->appModeItem()->tempModeButtons().first(), button("Wireless Setting"));

        QCOMPARE(protocol()->parent(), page_);
        QCOMPARE(protocol()->configItems_.keys(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
        for (int id = 0; id <= 13; ++id)
            QCOMPARE(protocol()->configItems_.value(id), dynamic_cast<ZConfigItemInterface*>(page_->item(id)));

        QVERIFY(page_->wirelessView()->isHidden());
        QVERIFY(page_->scrollArea()->isHidden());
        QCOMPARE(page_->itemRow()->parentWidget(), page_->controlColumn());
        QCOMPARE(page_->coordinateColumn()->parentWidget(), page_->controlColumn());
    }

    // Showing the page reads the node: the items show it, the items of its
    // mode and role are shown, the cable node's tile is normal.
    void showingThePageReadsTheNode()
    {
        ScriptableDevice::Node& anchor = resetNode(kRoleAnchor, 3);
        anchor.setField("systemNum", 7);
        anchor.anchors.insert(1, {1500, -250, 0});
        showAndRead();
        const QList<QByteArray> frames = takeParameterFrames();
        QCOMPARE(commandsOf(frames), QList<int>{0x01});

        QCOMPARE(protocol()->displayedFrame_.toByteArray().mid(3, 24), anchor.parameter.mid(3, 24));
        QCOMPARE(page_->roleItem()->roleOfNodeConnectedDirectly(), kRoleAnchor);
        QCOMPARE(qobject_cast<QSpinBox*>(page_->item(kItemSystemChannel)->findChild<QSpinBox*>())->value(), 7);
        // ANCHOR in LP_MODE0: no capacity, filter factor or math model
        for (int id = 0; id <= 13; ++id) {
            const bool shown = id != kItemNodeCapacity && id != kItemFilterFactor && id != kItemMathModel;
            QVERIFY2(page_->item(id)->isVisibleTo(page_) == shown, qPrintable(QString::number(id)));
        }
        WidgetNode* tile = page_->nodeConnectedDirectly();
        QVERIFY(tile);
        QCOMPARE(tile->role(), kRoleAnchor);
        QCOMPARE(tile->id(), 3);
        QCOMPARE(tile->status(), kNodeStatusNormal);
        QCOMPARE(tile->systemTime(), protocol()->receivedFrame().systemTime.value());
        QVERIFY(!protocol()->isUsingForRead());
        QVERIFY(!protocol()->nodeConnectedDirectly_);

        // a TAG: the items of a tag, and its coordinate pages ask the node
        resetNode(kRoleTag, 5, kLPMode1, kLPMode1);
        page_->readButton()->click();
        QCOMPARE(takeMessages(), QStringList{"Read parameter succeeded"});
        for (int id : {kItemFilterFactor, kItemMathModel})
            QVERIFY(page_->item(id)->isVisibleTo(page_));
        QVERIFY(!page_->item(kItemNodeCapacity)->isVisibleTo(page_));
        takeParameterFrames();
        ZMultiPageWidget* pages = page_->coordinateItem()->pageWidget();
        pages->setCurrentPage(1);
        emit pages->activated(1);
        const QList<QByteArray> groupRead = takeParameterFrames();
        QCOMPARE(commandsOf(groupRead), QList<int>{0x01});
        QCOMPARE(int(groupRead.first().at(36)), 1);
    }

    // Tab goes round every shown, enabled button of the page ("One Key
    // Setup" beside "Wireless Setting" among them), twice round as well: a
    // button that took the focus takes no other button's stop. Of a group
    // of radio buttons Tab stops at one, the arrows move within.
    void everyButtonIsInTheTabRound()
    {
        resetNode(kRoleAnchor, 0);
        showAndRead();
        page_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page_));
        QVERIFY(button("One Key Setup")->isVisible() && button("Wireless Setting")->isVisible());
        // The page the application's active window as well (a window system
        // without a window manager may leave it none after the page was
        // closed while active and shown again).
        QApplication::setActiveWindow(page_);
        QWidget* start = page_->readButton();
        start->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), start);
        QList<QList<QWidget*>> rounds{{}, {}};
        for (QList<QWidget*>& reached : rounds) {
            for (int i = 0; i < 400; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QWidget* focus = QApplication::focusWidget();
                QVERIFY(focus);
                reached << focus;
                if (focus == start)
                    break;
            }
        }
        QStringList missing;
        for (QAbstractButton* shown : page_->findChildren<QAbstractButton*>()) {
            // (a table's corner button is the table's, no control of its own)
            if (shown->window() != page_ || !shown->isVisible() || !shown->isEnabled()
                || qobject_cast<QAbstractItemView*>(shown->parentWidget()))
                continue;
            QList<QAbstractButton*> stops{shown};
            if (qobject_cast<QRadioButton*>(shown) && shown->group() && shown->group()->exclusive())
                stops = shown->group()->buttons();
            for (int round = 0; round < 2; ++round) {
                bool reached = false;
                for (QAbstractButton* stop : stops)
                    reached = reached || rounds[round].contains(stop);
                if (!reached)
                    missing << QStringLiteral("round %1: %2 \"%3\"")
                                   .arg(round + 1)
                                   .arg(QString::fromLatin1(shown->metaObject()->className()), shown->text());
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    // Each user action's outcome, success and every failure text.
    void actionOutcomes_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");

        QTest::newRow("read") << "Read Parameter" << "" << "Read parameter succeeded";
        QTest::newRow("read, silent node") << "Read Parameter" << "silent" << "Read parameter failed,time out";
        QTest::newRow("write") << "Write Parameter" << "" << "Write parameter succeeded";
        QTest::newRow("write, silent node") << "Write Parameter" << "silent" << "Write parameter failed,time out";
        QTest::newRow("write, channel kept") << "Write Parameter" << "keeps systemNum"
                                             << "Write parameter failed,check error: the node did not take System CH";
        QTest::newRow("write after a reply without a role")
            << "Write Parameter" << "role 9"
            << "Write parameter failed,Invalid role 9 received, read the parameters again before writing";
        QTest::newRow("restart") << "Restart Node" << "" << "Restart succeeded";
        QTest::newRow("restart, silent node") << "Restart Node" << "silent"
                                              << "Restart failed,read before restart failed,time out";
        QTest::newRow("restart, node silent afterwards")
            << "Restart Node" << "boots long" << "Restart failed,read after restart failed,time out";
        QTest::newRow("restart, clock goes on") << "Restart Node" << "keeps clock"
                                                << "Restart failed,currentSystemTime(%1) > prevSystemTime(%2)";
        QTest::newRow("restart, clock stands still")
            << "Restart Node" << "clock stands" << "Restart failed,currentSystemTime(%1) == prevSystemTime(%2)";
    }

    void actionOutcomes()
    {
        QFETCH(QString, action);
        QFETCH(QString, setup);
        QFETCH(QString, message);
        ScriptableDevice::Node& anchor = resetNode(kRoleAnchor, 2);
        QCOMPARE(page_->readParameterOfNodeConnected(0), QString());
        // the node talks after its restart (the page waits for that)
        device_->setStream(50, [] { return QByteArray("\r\n"); });
        auto* channel = page_->item(kItemSystemChannel)->findChild<QSpinBox*>();
        channel->setValue(channel->value() == 5 ? 6 : 5);
        protocol()->displayedFrame_.systemNum = quint8(channel->value());

        if (setup == "silent") {
            anchor.silent = true;
        } else if (setup == "keeps systemNum") {
            anchor.ignoredFields << "systemNum";
        } else if (setup == "role 9") {
            anchor.answerOverrides.insert(3, QByteArray(1, '\x09'));
            QCOMPARE(page_->readParameterOfNodeConnected(0), QString());
            anchor.answerOverrides.clear();
        } else if (setup == "boots long") {
            anchor.bootMs = 8000;
        } else if (setup == "keeps clock") {
            anchor.restartKeepsClock = true;
        } else if (setup == "clock stands") {
            anchor.answerOverrides.insert(27, QByteArray::fromHex("10270000")); // 10000 ms
        }
        QSignalSpy dataFrames(protocol(), &ProtocolParameter::dataFrameReceived);
        takeParameterFrames();

        button(action)->click();
        const QStringList shown = takeMessages();
        QCOMPARE(shown.size(), 1);
        if (setup == "keeps clock") {
            const QRegularExpressionMatch times =
                QRegularExpression("currentSystemTime\\((\\d+)\\) > prevSystemTime\\((\\d+)\\)").match(shown.first());
            QVERIFY2(times.hasMatch(), qPrintable(shown.first()));
            QVERIFY(times.captured(1).toUInt() > times.captured(2).toUInt());
            message = message.arg(times.captured(1), times.captured(2));
        } else if (setup == "clock stands") {
            message = message.arg(10000).arg(10000);
        }
        QCOMPARE(shown.first(), message);
        QVERIFY(page_->centralWidget()->isEnabled());
        QVERIFY(!protocol()->isUsingForRead());
        QVERIFY(!protocol()->nodeConnectedDirectly_);

        const QList<int> commands = commandsOf(takeParameterFrames());
        if (action == "Write Parameter") {
            const bool sent = setup != "role 9";
            QCOMPARE(commands, sent ? QList<int>{0x00} : QList<int>{});
            if (setup.isEmpty())
                QCOMPARE(int(anchor.field("systemNum")), channel->value());
        } else if (action == "Restart Node" && setup == "clock stands") {
            // The count behind the one read before is placed only as the
            // node shows it again when asked once more; after the restart
            // it stood still for less than the margin a node's handling
            // takes, and is placed at once.
            QCOMPARE(commands, (QList<int>{0x01, 0x01, 0x08, 0x01}));
        } else if (action == "Restart Node" && setup != "silent") {
            QCOMPARE(commands, (QList<int>{0x01, 0x08, 0x01}));
        }
    }

    // Write Parameter with nothing touched, on a node that holds what the
    // page does not offer (an anchor streaming Node_Frame2, 9600 baud, math
    // model 5, channel 15, gain 40 dB): the page shows each as the node's
    // current value and the write sends back every byte the items own
    // exactly as read, without a word about it.
    void untouchedWriteKeepsWhatThePageDoesNotOffer()
    {
        ScriptableDevice::Node& anchor = resetNode(kRoleAnchor, 1);
        anchor.setField("protocol", kProtocolNodeFrame2);
        anchor.setField("baudRate", 9600);
        anchor.setField("model", 5);
        anchor.setField("systemNum", 15);
        anchor.setField("txPower", 80);
        const QByteArray held = anchor.parameter;
        QCOMPARE(page_->readParameterOfNodeConnected(0), QString());
        QCOMPARE(page_->item(kItemProtocolType)->findChild<QComboBox*>()->currentText(),
                 QString("Node_Frame2 (current)"));
        QCOMPARE(page_->item(kItemBaudrate)->findChild<QComboBox*>()->currentText(), QString("9600 (current)"));
        QCOMPARE(page_->item(kItemSystemChannel)->findChild<QSpinBox*>()->text(), QString("15 (current)"));
        takeParameterFrames();
        takeMessages();

        page_->writeButton()->click();
        QCOMPARE(takeMessages(), QStringList{"Write parameter succeeded"});
        const QList<QByteArray> frames = takeParameterFrames();
        QCOMPARE(commandsOf(frames), QList<int>{0x00});
        const QByteArray written = frames.first();
        for (int offset : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 17, 19, 20, 24})
            QVERIFY2(written.at(offset) == held.at(offset),
                     qPrintable(QString("byte %1: held %2, written %3")
                                    .arg(offset)
                                    .arg(quint8(held.at(offset)), 2, 16, QChar('0'))
                                    .arg(quint8(written.at(offset)), 2, 16, QChar('0'))));
        QCOMPARE(written.mid(5, 3).toHex(' '), QByteArray("80 25 00"));
        QCOMPARE(quint8(written.at(19)), quint8(0x04));
        QCOMPARE(node().field("protocol"), 4u);
        QCOMPARE(node().field("baudRate"), 9600u);
    }

    // A node holding unusual bytes (the upper bits of its switch byte set, a
    // model, channel, gain, rate, update rate and capacity the page does not
    // offer): a write with nothing touched sends every field back as read,
    // one edit changes its field alone, and the node holds what it held.
    void writesKeepWhatTheUserDidNotChange_data()
    {
        QTest::addColumn<QString>("field"); // the field the edit changes
        QTest::addColumn<quint32>("value");
        QTest::newRow("nothing touched") << QString() << 0u;
        QTest::newRow("system id") << "systemID" << 77u;
        QTest::newRow("indicator light") << "onOffControl" << 0xF7u;
    }
    void writesKeepWhatTheUserDidNotChange()
    {
        QFETCH(QString, field);
        QFETCH(quint32, value);
        ScriptableDevice::Node& anchor = resetNode(kRoleAnchor, 1);
        anchor.setField("onOffControl", 0xF6); // light off
        anchor.setField("model", 5);
        anchor.setField("systemNum", 14);
        anchor.setField("txPower", 90);
        anchor.setField("baudRate", 14400);
        anchor.setField("refreshRate", 7);
        anchor.setField("nodeCapacity", 7);
        anchor.setField("systemID", 201);
        QCOMPARE(page_->readParameterOfNodeConnected(0), QString());
        const QByteArray read = anchor.parameter;

        if (field == "systemID") {
            auto* box = page_->item(kItemSystemId)->findChild<QSpinBox*>();
            box->setValue(77);
            emit box->editingFinished();
        } else if (field == "onOffControl") {
            page_->item(kItemOnOff)->findChild<QToolButton*>()->click();
        }
        takeParameterFrames();
        takeMessages();
        page_->writeButton()->click();
        QCOMPARE(takeMessages().value(0).left(25), QString("Write parameter succeeded"));

        QByteArray expected = read;
        if (!field.isEmpty()) {
            const QPair<int, int> at = ScriptableDevice::fieldOffset(field);
            ScriptableDevice::setLe(expected, at.first, at.second, value);
        }
        const QByteArray sent = takeParameterFrames().value(0);
        for (const char* name : {"role", "model", "baudRate", "systemNum", "id", "refreshRate", "systemID",
                                 "onOffControl", "filterFactor", "appMode", "protocol", "txPower", "nodeCapacity"}) {
            const QPair<int, int> at = ScriptableDevice::fieldOffset(name);
            QVERIFY2(sent.mid(at.first, at.second) == expected.mid(at.first, at.second),
                     qPrintable(QString("%1: read %2, written %3")
                                    .arg(name, QString(read.mid(at.first, at.second).toHex(' ')),
                                         QString(sent.mid(at.first, at.second).toHex(' ')))));
        }
        // the node holds what it held, the edited field aside (its clock
        // runs on)
        const auto withoutClock = [](QByteArray frame) { return frame.replace(27, 4, QByteArray(4, '\0')).left(127).toHex(' '); };
        QCOMPARE(withoutClock(node().parameter), withoutClock(expected));
    }

    // A write the node does not take names, by their captions, every field
    // it kept otherwise.
    void refusedWriteNamesItsFields()
    {
        ScriptableDevice::Node& anchor = resetNode(kRoleAnchor, 1);
        anchor.ignoredFields << "protocol" << "baudRate" << "filterFactor";
        QCOMPARE(page_->readParameterOfNodeConnected(0), QString());
        auto* protocolBox = page_->item(kItemProtocolType)->findChild<QComboBox*>();
        auto* baudBox = page_->item(kItemBaudrate)->findChild<QComboBox*>();
        for (auto [box, text] : {std::make_pair(protocolBox, QString("Node_Frame1")),
                                 std::make_pair(baudBox, QString("460800"))}) {
            const int index = box->findText(text);
            QVERIFY(index >= 0);
            box->setCurrentIndex(index);
            emit box->activated(index);
        }
        takeMessages();
        page_->writeButton()->click();
        QCOMPARE(takeMessages(),
                 QStringList{"Write parameter failed,check error: the node did not take Protocol, Baudrate"});
    }

    // After the user's change (a lower baud rate) the node's update rate is
    // no longer offered: the write says so before anything is sent, and
    // sends only when the user agrees.
    void writeAsksBeforeChangingWhatTheUserDidNot()
    {
        ScriptableDevice::Node& anchor = resetNode(kRoleAnchor, 1);
        anchor.setField("refreshRate", 50); // Anchor_Frame0 at 921600 carries 50 Hz
        QCOMPARE(page_->readParameterOfNodeConnected(0), QString());
        auto* baudBox = page_->item(kItemBaudrate)->findChild<QComboBox*>();
        const int index = baudBox->findText("115200");
        baudBox->setCurrentIndex(index);
        emit baudBox->activated(index);
        QCOMPARE(page_->item(kItemRefreshRate)->findChild<QComboBox*>()->currentText(), QString("1"));
        takeParameterFrames();
        takeMessages();

        QString question;
        {
            DialogAnswerer<QMessageBox> cancel([&question](QMessageBox* box) {
                question = box->text() + '\n' + box->informativeText();
                box->button(QMessageBox::Cancel)->click();
            });
            page_->writeButton()->click();
            QCOMPARE(cancel.seen(), 1);
        }
        QVERIFY2(question.contains("Update Rate: 50 becomes 1"), qPrintable(question));
        QCOMPARE(takeMessages(), QStringList{"Write parameter failed,nothing was written"});
        QVERIFY(takeParameterFrames().isEmpty());

        DialogAnswerer<QMessageBox> yes([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        page_->writeButton()->click();
        QCOMPARE(yes.seen(), 1);
        QCOMPARE(takeMessages(), QStringList{"Write parameter succeeded"});
        QCOMPARE(node().field("refreshRate"), 1u);
        QCOMPARE(node().field("baudRate"), 115200u);
    }

    // Anchor coordinates of every group reach the node and each reply shows
    // under its own group: a read whose page is of another group reads that
    // group as well and keeps the page of the first, a read of a node known
    // reads the group of its page at once, and a write of coordinates typed
    // on a page that was not read reads its group first.
    void coordinatesOfEveryGroup()
    {
        ZCoordinateItem* item = page_->coordinateItem();
        ScriptableDevice::Node& anchor = resetNode(kRoleAnchor, 12, kLPMode2, kLPMode2);
        anchor.anchors.insert(3, {300, 300, 0});
        anchor.anchors.insert(10, {1000, 2000, 0});
        QCOMPARE(page_->readParameterOfNodeConnected(0), QString());
        QList<QByteArray> frames = takeParameterFrames();
        QCOMPARE(commandsOf(frames), (QList<int>{0x01, 0x01}));
        QCOMPARE(int(frames.at(0).at(36)), 0);
        QCOMPARE(int(frames.at(1).at(36)), 1);
        QCOMPARE(item->pageWidget()->currentIndex(), 1);
        QCOMPARE(item->currentTable()->verticalHeaderItem(0)->text(), QString("A10"));
        QCOMPARE(item->currentTable()->item(0, 0)->text(), QString("1"));
        QCOMPARE(item->currentTable()->item(0, 1)->text(), QString("2"));
        const auto* group0 = qobject_cast<QTableWidget*>(item->pageWidget()->pages().at(0));
        QCOMPARE(group0->item(3, 0)->text(), QString("0.3"));
        QVERIFY(item->isGroupRead(0) && item->isGroupRead(1));

        // The node is known now: one request, of the group its page shows.
        anchor.anchors.insert(10, {1500, 2000, 0});
        page_->readButton()->click();
        QCOMPARE(takeMessages(), QStringList{"Read parameter succeeded"});
        frames = takeParameterFrames();
        QCOMPARE(commandsOf(frames), QList<int>{0x01});
        QCOMPARE(int(frames.at(0).at(36)), 1);
        QCOMPARE(item->currentTable()->item(0, 0)->text(), QString("1.5"));
        QCOMPARE(group0->item(3, 0)->text(), QString("0.3"));

        // A console shows group 0 (the group of the node before is asked
        // first, then its own); picking page 2 reads nothing.
        ScriptableDevice::Node& console = resetNode(kRoleConsole, 0, kLPMode1, kLPMode1);
        console.anchors.insert(0, {100, 100, 100});
        console.anchors.insert(21, {2100, 2100, 0});
        page_->readButton()->click();
        QCOMPARE(takeMessages(), QStringList{"Read parameter succeeded"});
        frames = takeParameterFrames();
        QCOMPARE(commandsOf(frames), (QList<int>{0x01, 0x01}));
        QCOMPARE(int(frames.at(0).at(36)), 1);
        QCOMPARE(int(frames.at(1).at(36)), 0);
        QCOMPARE(item->currentTable()->item(0, 0)->text(), QString("0.1"));
        item->pageWidget()->setCurrentPage(2);
        emit item->pageWidget()->activated(2);
        QVERIFY(takeParameterFrames().isEmpty());
        for (int axis = 0; axis < 3; ++axis)
            item->currentTable()->item(0, axis)->setText(QString::number(axis + 5));

        page_->writeButton()->click();
        QCOMPARE(takeMessages(), QStringList{"Write parameter succeeded"});
        frames = takeParameterFrames();
        QVERIFY(frames.size() >= 2);
        QCOMPARE(commandsOf(frames.mid(0, 2)), (QList<int>{0x01, 0x00}));
        QCOMPARE(int(frames.at(0).at(36)), 2);
        QCOMPARE(int(frames.at(1).at(36)), 2);
        QCOMPARE(console.anchors.value(20).x, 5000);
        QCOMPARE(console.anchors.value(20).z, 7000);
        QCOMPARE(console.anchors.value(21).x, 2100);
        QCOMPARE(console.anchors.value(0).x, 100);
        item->pageWidget()->setCurrentPage(0);
    }

    // "Wireless Setting" switches the node into DT_MODE0: the view stands
    // beside the settings, which scroll, and Read, Write and Restart wait;
    // clicking it again takes the node back. A screen reader's Toggle and
    // Press do what the click does.
    void wirelessSettingSwitchesTheArrangement_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("click") << QString();
        QTest::newRow("screen reader's Toggle") << QAccessibleActionInterface::toggleAction();
        QTest::newRow("screen reader's Press") << QAccessibleActionInterface::pressAction();
    }
    void wirelessSettingSwitchesTheArrangement()
    {
        QFETCH(QString, way);
        resetNode(kRoleAnchor, 0, kLPMode0, kLPMode0);
        showAndRead();
        QToolButton* wireless = button("Wireless Setting");
        QVERIFY(wireless->isVisible());
        takeParameterFrames();
        const auto activate = [wireless, way] {
            if (way.isEmpty()) {
                wireless->click();
                return;
            }
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(wireless);
            QVERIFY(accessible && accessible->actionInterface());
            QVERIFY(accessible->actionInterface()->actionNames().contains(way));
            accessible->actionInterface()->doAction(way);
        };

        activate();
        QList<QByteArray> frames = takeParameterFrames();
        QCOMPARE(commandsOf(frames), QList<int>{0x02});
        QCOMPARE(int(quint8(frames.first().at(17))), 0x03); // local LP_MODE0, running DT_MODE0
        QCOMPARE(node().runningMode(), int(kDTMode0));
        QTRY_VERIFY(messages_.contains("Finding nodes..."));
        // after the node search (the node has no remote nodes)
        QTRY_VERIFY_WITH_TIMEOUT(!page_->isOperationRunning(), 15000);
        QVERIFY(page_->centralWidget()->isEnabled());
        // the search ends with its outcome: the node on the cable alone
        QCOMPARE(takeMessages(), (QStringList{"Switch mode succeeded", "Finding nodes...", "Found 1 node"}));
        QVERIFY(page_->wirelessView()->isVisible());
        QVERIFY(page_->scrollArea()->isVisible());
        QVERIFY(page_->itemRow()->isVisible());
        QVERIFY(page_->scrollArea()->widget()->isAncestorOf(page_->itemRow()));
        QVERIFY(page_->scrollArea()->widget()->isAncestorOf(page_->coordinateColumn()));
        QVERIFY(page_->controlColumn()->geometry().right() < page_->wirelessView()->geometry().left());
        for (QToolButton* action : {page_->readButton(), page_->writeButton(), page_->restartButton()})
            QVERIFY(!action->isEnabled());
        QVERIFY(page_->appModeItem()->isTempInDTMode0());

        activate();
        frames = takeParameterFrames();
        QCOMPARE(commandsOf(frames), QList<int>{0x02});
        QCOMPARE(int(quint8(frames.first().at(17))), 0x00);
        QCOMPARE(takeMessages(), QStringList{"Switch mode succeeded"});
        QVERIFY(page_->wirelessView()->isHidden());
        QVERIFY(page_->scrollArea()->isHidden());
        QVERIFY(page_->itemRow()->isVisible());
        QCOMPARE(page_->itemRow()->parentWidget(), page_->controlColumn());
        for (QToolButton* action : {page_->readButton(), page_->writeButton(), page_->restartButton()})
            QVERIFY(action->isEnabled());
    }

    // A switch counts only when the node reports the mode asked for; a node
    // that does not answer is told as not answered yet, and the page keeps
    // reading for its answer until the page's close asks the node back.
    void switchFailures_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("silent node") << "silent";
        QTest::newRow("node staying in its mode") << "keeps runningMode";
    }

    void switchFailures()
    {
        QFETCH(QString, setup);
        resetNode(kRoleAnchor, 0);
        showAndRead();
        if (setup == "silent")
            node().silent = true;
        else
            node().ignoredFields << "runningMode";
        button("Wireless Setting")->click();
        QCOMPARE(takeMessages(), QStringList{setup == "silent"
                                                 ? "No answer yet to the switch to DT_MODE0; it counts when it comes"
                                                 : "Switch application failed:DT_MODE0"});
        QVERIFY(page_->wirelessView()->isHidden());
        QCOMPARE(int(page_->appModeItem()->runningMode()), int(kLPMode0));
        QVERIFY(page_->isEnabled());
        QVERIFY(!protocol()->isUsingForRead());
        QCOMPARE(protocol()->isKeptForReading(), setup == "silent");

        // The node hears again: the silent one never heard the switch, yet
        // the close asks it back, answered; the other's answer showed it in
        // its local mode, and the close sends nothing.
        node().silent = false;
        node().ignoredFields.clear();
        page_->close();
        QCOMPARE(takeMessages(), setup == "silent" ? QStringList{"Switch mode succeeded"} : QStringList());
        QVERIFY(!protocol()->isKeptForReading());
        QCOMPARE(node().runningMode(), int(kLPMode0));
    }

    // With the page closed nothing would use a temporary mode: "Wireless
    // Setting" and "One Key Setup" send no switch (the firmware window asks
    // for the wireless-setting mode after an update of the node on the
    // cable), and no close is left to undo one.
    void noTemporaryModeWhileThePageIsClosed()
    {
        resetNode(kRoleAnchor, 0);
        QCOMPARE(page_->readParameterOfNodeConnected(0), QString());
        QVERIFY(!page_->isVisible());
        takeParameterFrames();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("failed:DT_MODE0 the settings page is not open"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("failed:CM_MODE the settings page is not open"));
        page_->appModeItem()->switchToWirelessMode();
        button("One Key Setup")->click();
        QVERIFY(takeParameterFrames().isEmpty());
        QCOMPARE(node().runningMode(), int(kLPMode0));
        QCOMPARE(int(page_->appModeItem()->runningMode()), int(kLPMode0));
    }

    // Restarting a node that runs DT_MODE0 for now asks first: Cancel
    // leaves it, Yes takes it back to its local mode and restarts it.
    void restartInTheWirelessModeAsks()
    {
        resetNode(kRoleAnchor, 0);
        QVERIFY(runningModeOnThePage(kDTMode0));
        QVERIFY(page_->appModeItem()->isTempInDTMode0());
        takeParameterFrames();
        takeMessages();

        {
            DialogAnswerer<QMessageBox> cancel([](QMessageBox* box) {
                QCOMPARE(box->text(), QString("Restarting current node will make it exit wireless setting mode"));
                QCOMPARE(box->informativeText(), QString("Confirm Restart?"));
                QCOMPARE(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Cancel));
                box->button(QMessageBox::Cancel)->click();
            });
            QVERIFY(!page_->confirmRestart());
            QCOMPARE(cancel.seen(), 1);
        }
        QVERIFY(takeParameterFrames().isEmpty());

        DialogAnswerer<QMessageBox> yes([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        QVERIFY(page_->confirmRestart());
        QCOMPARE(yes.seen(), 1);
        const QList<QByteArray> frames = takeParameterFrames();
        QCOMPARE(commandsOf(frames), QList<int>{0x02});
        QCOMPARE(int(quint8(frames.first().at(17))), 0x00);
        QCOMPARE(node().runningMode(), int(kLPMode0));
        QVERIFY(!page_->appModeItem()->isTempInDTMode0());
    }

    // "One Key Setup": the node measures in CM_MODE while the page polls
    // its coordinates; every question period the page asks whether to stop:
    // No goes on, Yes takes the node back to its local mode.
    void oneKeySetupPollsAndAsks()
    {
        resetNode(kRoleAnchor, 0);
        node().anchors.insert(2, {2500, 1250, 0});
        showAndRead();
        page_->oneKeyQuestionMs_ = 1200;
        QStringList titles;
        QList<bool> measuringWhenAsked;
        int questions = 0;
        std::unique_ptr<DialogAnswerer<QMessageBox>> answer;
        const std::function<void()> answerNext = [&] {
            answer.reset(new DialogAnswerer<QMessageBox>([&](QMessageBox* box) {
                titles << box->windowTitle();
                measuringWhenAsked << WidgetSetting::isMeasuring();
                QVERIFY(box->text().endsWith("Do you want to Exit one key calibration?"));
                QVERIFY(box->text().startsWith("1. Please keep anchors free from blocking;\n2. Anchors need"));
                const QList<QByteArray> polls = device_->framesWithHeader(kParameterHeader);
                QVERIFY(commandsOf(polls).count(0x20) >= 3);
                if (++questions == 1) {
                    node().anchors.insert(2, {3000, 1250, 0}); // the measurement goes on
                    QTimer::singleShot(0, answerNext);
                    box->button(QMessageBox::No)->click();
                } else {
                    box->button(QMessageBox::Yes)->click();
                }
            }));
        };
        answerNext();
        takeParameterFrames();

        // The measurement runs in the page's loop; the questions come from
        // inside it.
        button("One Key Setup")->click();
        QCOMPARE(node().runningMode(), int(kCMMode));
        QTRY_VERIFY_WITH_TIMEOUT(questions == 2 && !WidgetSetting::isMeasuring(), 15000);
        QCOMPARE(measuringWhenAsked, (QList<bool>{true, true}));
        const QString title = "Calibration time is too long, please check as follows:";
        QCOMPARE(titles, (QStringList{title, title}));
        QTRY_COMPARE(node().runningMode(), int(kLPMode0));
        QTRY_COMPARE(int(page_->appModeItem()->runningMode()), int(kLPMode0));
        const QList<int> commands = commandsOf(takeParameterFrames());
        QCOMPARE(commands.first(), 0x02);
        QCOMPARE(commands.last(), 0x02);
        QVERIFY(commands.count(0x20) >= 6);
        // the coordinates of the last poll
        QTableWidget* table = page_->coordinateItem()->currentTable();
        QVERIFY(table);
        QCOMPARE(table->item(2, 0)->text(), QString("3"));
        QVERIFY(!takeMessages().contains("One key calibration failed"));
        QVERIFY(!protocol()->isUsingForRead());
    }

    // A measurement without any answer says so; a closed port ends it,
    // also while the question is open (the question then goes).
    void oneKeySetupWithoutAnswers_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("port closes while polling") << "port";
        QTest::newRow("port closes while asking") << "question";
        QTest::newRow("page closes, node silent") << "page";
    }

    void oneKeySetupWithoutAnswers()
    {
        QFETCH(QString, ending);
        const bool whileAsking = ending == "question";
        resetNode(kRoleAnchor, 0);
        showAndRead();
        page_->oneKeyQuestionMs_ = whileAsking ? 400 : WidgetSetting::kOneKeyQuestionMs;
        device_->setParameterCommand(0x20, [](ScriptableDevice::Request&) { return QByteArray(); });
        bool measured = false;
        QPointer<QMessageBox> question;
        DialogAnswerer<QMessageBox> closePort([&](QMessageBox* box) {
            question = box;
            measured = WidgetSetting::isMeasuring();
            link_->close();
        });
        if (!whileAsking) {
            QTimer::singleShot(600, this, [&] {
                measured = WidgetSetting::isMeasuring();
                if (ending == "port") {
                    link_->close();
                } else {
                    // not even the return to the local mode is answered
                    node().silent = true;
                    page_->close();
                }
            });
        }
        button("One Key Setup")->click();
        QTRY_VERIFY_WITH_TIMEOUT(messages_.contains("One key calibration failed"), 10000);
        QVERIFY(measured);
        QVERIFY(!WidgetSetting::isMeasuring());
        QCOMPARE(closePort.seen(), whileAsking ? 1 : 0);
        QVERIFY(!question);
        device_->setParameterCommand(0x20, [this](ScriptableDevice::Request& request) {
            return device_->parameterAnswer(*request.node, 0x20, 0);
        });
    }

    // The question belongs to a running measurement: a page closed while a
    // poll waits for the node, just as the question is due, asks nothing.
    void oneKeySetupEndedAsksNothing()
    {
        resetNode(kRoleAnchor, 0);
        showAndRead();
        page_->oneKeyQuestionMs_ = -1; // due after every poll
        bool polled = false;
        device_->setParameterCommand(0x20, [this, &polled](ScriptableDevice::Request&) {
            polled = true;
            QTimer::singleShot(0, page_, &QWidget::close);
            return QByteArray();
        });
        DialogAnswerer<QMessageBox> question([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
        button("One Key Setup")->click();
        QTRY_VERIFY_WITH_TIMEOUT(polled && !WidgetSetting::isMeasuring(), 10000);
        device_->setParameterCommand(0x20, [this](ScriptableDevice::Request& request) {
            return device_->parameterAnswer(*request.node, 0x20, 0);
        });
        page_->oneKeyQuestionMs_ = WidgetSetting::kOneKeyQuestionMs;
        QVERIFY(!page_->isVisible());
        QCOMPARE(question.seen(), 0);
    }

    // The node takes an action and answers at once after the computer
    // slept (its clock counted the time asleep, the node's ran on, the
    // program's timers did not), or after the node began again by itself
    // (a watchdog) since the page read it: the page tells what the node
    // did. A reply that cannot be placed is settled by a read, which the
    // action is told from; the switch's mode then runs on the page.
    void actionsAreToldForAnyRealClock_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<int>>("commands"); // the first ones the node received
        const QString wrote = "Write parameter succeeded";
        const QString switched = "Switch mode succeeded";
        const QList<int> measured{0x02, 0x20, 0x20, 0x20};
        for (const QString& clock : {"3 s asleep", "10 min asleep"}) {
            QTest::addRow("write, %s", qPrintable(clock)) << "Write Parameter" << clock << wrote << QList<int>{0x00};
            QTest::addRow("One Key Setup, %s", qPrintable(clock)) << "One Key Setup" << clock << switched << measured;
            QTest::addRow("Wireless Setting, %s", qPrintable(clock))
                << "Wireless Setting" << clock << switched << QList<int>{0x02};
        }
        const QString restarted = "began again by itself";
        QTest::newRow("write, the node began again by itself")
            << "Write Parameter" << restarted << wrote << QList<int>{0x00, 0x01};
        QTest::newRow("One Key Setup, the node began again by itself")
            << "One Key Setup" << restarted << switched << QList<int>{0x02, 0x01, 0x20, 0x20, 0x20};
        QTest::newRow("Wireless Setting, the node began again by itself")
            << "Wireless Setting" << restarted << switched << QList<int>{0x02, 0x01};
    }
    void actionsAreToldForAnyRealClock()
    {
        QFETCH(QString, action);
        QFETCH(QString, clock);
        QFETCH(QString, message);
        QFETCH(QList<int>, commands);
        resetNode(kRoleAnchor, 0);
        showAndRead();
        if (clock == "3 s asleep")
            computerSleeps(3000);
        else if (clock == "10 min asleep")
            computerSleeps(600000);
        else
            node().restartByItself();
        takeParameterFrames();
        // the measurement ends with the page's close after three polls
        int polls = 0;
        device_->onFrameHeard = [&](const QByteArray& frame) {
            if (frame.startsWith(kParameterHeader) && quint8(frame.at(2)) == 0x20 && ++polls == 3)
                QTimer::singleShot(0, page_, &QWidget::close);
        };
        const auto heardNothing = qScopeGuard([this] { device_->onFrameHeard = nullptr; });

        button(action)->click();
        QTRY_VERIFY_WITH_TIMEOUT(messages_.contains(message), 10000);
        if (action == "One Key Setup")
            QTRY_VERIFY_WITH_TIMEOUT(polls >= 3 && !WidgetSetting::isMeasuring(), 10000);
        if (action == "Wireless Setting") {
            QTRY_VERIFY(messages_.contains("Finding nodes..."));
            QTRY_VERIFY_WITH_TIMEOUT(!page_->isOperationRunning(), 15000);
        }
        QCOMPARE(commandsOf(takeParameterFrames()).mid(0, commands.size()), commands);
        for (const QString& shown : qAsConst(messages_)) {
            QVERIFY2(!shown.contains("failed") && !shown.startsWith("No answer"), qPrintable(shown));
        }
    }

    // A node whose count leaps hours on before each of its replies: no
    // reply to the write nor to the reads after it can be placed. Whether
    // it took the write is not known, and the page says so, as no failure.
    void writeWhoseRepliesCannotBePlacedIsToldUnknown()
    {
        resetNode(kRoleAnchor, 0);
        showAndRead();
        takeMessages();
        device_->onFrameHeard = [this](const QByteArray& frame) {
            if (frame.startsWith(kParameterHeader))
                node().clockBase += 10000000;
        };
        const auto heardNothing = qScopeGuard([this] { device_->onFrameHeard = nullptr; });

        button("Write Parameter")->click();
        const QString unknown = "Write parameter not confirmed: no reply of the node could be placed; read the "
                                "parameters to see whether it took the write";
        QTRY_VERIFY_WITH_TIMEOUT(messages_.contains(unknown), 15000);
        QVERIFY(device_->waitQuiet());
        for (const QString& shown : qAsConst(messages_))
            QVERIFY2(!shown.contains("failed") && !shown.contains("succeeded"), qPrintable(shown));
        QCOMPARE(page_->statusBar()->currentMessage(), unknown);
    }

    // The node begins again by itself (a watchdog, a brown-out) while One
    // Key Setup polls it: the first poll it answers so cannot be placed,
    // and the measurement polls no more but reads the node, which runs its
    // local mode again: the measurement ends there, without a word of
    // failure.
    void measurementEndsWhereTheNodeBeganAgainByItself()
    {
        resetNode(kRoleAnchor, 0);
        showAndRead();
        int polls = 0;
        QList<int> heardAfter;
        device_->onFrameHeard = [&](const QByteArray& frame) {
            if (!frame.startsWith(kParameterHeader))
                return;
            if (polls >= 3)
                heardAfter << quint8(frame.at(2));
            if (quint8(frame.at(2)) != 0x20)
                return;
            if (++polls == 3)
                node().restartByItself();
            // polled on: the page's close ends it
            if (polls == 30)
                QTimer::singleShot(0, page_, &QWidget::close);
        };
        const auto heardNothing = qScopeGuard([this] { device_->onFrameHeard = nullptr; });

        button("One Key Setup")->click();
        QTRY_VERIFY_WITH_TIMEOUT(polls >= 3 && !WidgetSetting::isMeasuring(), 15000);
        QVERIFY(device_->waitQuiet());
        QCOMPARE(heardAfter, QList<int>{0x01});
        QVERIFY(page_->isVisible());
        QCOMPARE(int(page_->appModeItem()->runningMode()), int(kLPMode0));
        QVERIFY(!takeMessages().contains("One key calibration failed"));
        QVERIFY(!protocol()->isUsingForRead());
    }

    // Closing the page takes a node in a temporary mode back to its local
    // mode; a page that never heard the node's mode sends nothing.
    void closingReturnsToTheLocalMode()
    {
        resetNode(kRoleAnchor, 0, kLPMode1, kLPMode1);
        showAndRead();
        QVERIFY(runningModeOnThePage(kDTMode0));
        takeParameterFrames();
        page_->close();
        const QList<QByteArray> frames = takeParameterFrames();
        QCOMPARE(commandsOf(frames), QList<int>{0x02});
        QCOMPARE(int(quint8(frames.first().at(17))), 0x11);
        QCOMPARE(node().runningMode(), int(kLPMode1));

        // in its local mode: nothing to do
        showAndRead();
        takeParameterFrames();
        page_->close();
        QVERIFY(takeParameterFrames().isEmpty());

        // a running mode no button knows: the page cannot tell the node's
        // modes, and asks for no switch
        node().setModes(kLPMode1, 15);
        showAndRead();
        QCOMPARE(int(page_->appModeItem()->runningMode()), 0xFF);
        takeParameterFrames();
        page_->close();
        QVERIFY(takeParameterFrames().isEmpty());
        QCOMPARE(node().runningMode(), 15);
    }

    // A wait ends when the port closes or the page closes, as a time-out.
    void waitsEndWithThePortAndThePage_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("port closed") << "port";
        QTest::newRow("device unplugged") << "unplug";
        QTest::newRow("page closed") << "page";
    }

    void waitsEndWithThePortAndThePage()
    {
        QFETCH(QString, ending);
        resetNode(kRoleAnchor, 0);
        showAndRead();
        node().silent = true;
        QTimer::singleShot(200, this, [&] {
            if (ending == "port") {
                link_->close();
            } else if (ending == "unplug") {
                device_->port().unplug();
                unplugged_ = true;
            } else {
                page_->close();
            }
        });
        const int timeOut = page_->msWaitReturnInfo(WidgetSetting::kFrameBytes, WidgetSetting::kReadExtraMs);
        QElapsedTimer elapsed;
        elapsed.start();
        page_->readButton()->click();
        // ended by the close: run out, the wait alone would have taken its
        // whole time-out
        QVERIFY2(elapsed.elapsed() < timeOut, qPrintable(QString::number(elapsed.elapsed())));
        QCOMPARE(page_->statusBar()->currentMessage(), QString("Read parameter failed,time out"));
        QVERIFY(!protocol()->isUsingForRead());
        QVERIFY(!protocol()->nodeConnectedDirectly_);
        // the action's end enables the page only with an open port
        QCOMPARE(page_->centralWidget()->isEnabled(), ending == "page");
    }

    // With ZARVOLIN_ITEM_PICTURES set: pictures of the page after a read,
    // without and with the wireless-setting view.
    void picture()
    {
        const QString folder = qEnvironmentVariable("ZARVOLIN_ITEM_PICTURES");
        if (folder.isEmpty())
            QSKIP("ZARVOLIN_ITEM_PICTURES not set");
        const QString suffix = qEnvironmentVariable("ZARVOLIN_PICTURE_SUFFIX");
        ScriptableDevice::Node& anchor = resetNode(kRoleAnchor, 3);
        anchor.anchors.insert(1, {1500, -250, 0});
        anchor.anchors.insert(3, {4200, 3100, 1800});
        // in whatever language: the first message is the read's
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_));
        QTRY_VERIFY(!messages_.isEmpty());
        takeMessages();
        QTest::qWait(300);
        QVERIFY(page_->grab().save(folder + "/setting_page_anchor" + suffix + ".png"));
        resetNode(kRoleTag, 5);
        page_->readButton()->click();
        QTest::qWait(300);
        QVERIFY(page_->grab().save(folder + "/setting_page_tag" + suffix + ".png"));
        resetNode(kRoleAnchor, 3);
        page_->readButton()->click();
        page_->appModeItem()->tempModeButtons().first()->click();
        QTest::qWait(300);
        QVERIFY(page_->grab().save(folder + "/setting_page_wireless" + suffix + ".png"));
        page_->appModeItem()->tempModeButtons().first()->click();
        QTest::qWait(300);
        QVERIFY(page_->grab().save(folder + "/setting_page_back" + suffix + ".png"));
        ScriptableDevice::Node& second = resetNode(kRoleAnchor, 12, kLPMode2, kLPMode2);
        second.anchors.insert(10, {1000, 2000, 0});
        second.anchors.insert(12, {-3500, 250, 1200});
        page_->readButton()->click();
        QTest::qWait(300);
        QVERIFY(page_->grab().save(folder + "/setting_page_anchor_group1" + suffix + ".png"));
        // values the page does not offer, shown as the node's
        ScriptableDevice::Node& kept = resetNode(kRoleAnchor, 1);
        kept.setField("protocol", kProtocolNodeFrame2);
        kept.setField("baudRate", 9600);
        kept.setField("systemNum", 15);
        kept.setField("txPower", 81);
        page_->readButton()->click();
        QTest::qWait(300);
        QVERIFY(page_->grab().save(folder + "/setting_page_kept" + suffix + ".png"));
        const QRect screen = page_->screen()->availableGeometry();
        qInfo() << "page" << page_->frameGeometry().size() << "hint" << page_->sizeHint() << "screen" << screen.size()
                << "switch" << page_->item(kItemOnOff)->findChild<QToolButton*>()->size() << "protocol"
                << page_->item(kItemProtocolType)->findChild<QComboBox*>()->size()
                << page_->item(kItemProtocolType)->findChild<QComboBox*>()->sizeHint();
        page_->close();
    }
};

ZTEST_MAIN(TestWidgetSetting)
#include "tst_widgetsetting.moc"
