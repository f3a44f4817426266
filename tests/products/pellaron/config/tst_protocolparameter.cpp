// The UWB parameter protocol against a scriptable UWB network on a
// pseudo-terminal: the commands on the wire, what a reply of the node on the
// cable changes, the running-mode switch, the checks of writes and restarts
// and the tiles they mark, and the item tables.
#include "../protocols/uwbtestsupport.h"
#include "scriptabledevice.h"
#include "seriallinkrig.h"
#include "testenvironment.h"

#include "device_link/protocol/protocolswitchhook.h"
#include "products/pellaron/config/nodewidgetcache.h"
#include "products/pellaron/config/producthandle.h"
#include "products/pellaron/config/protocolparameter.h"
#include "products/pellaron/config/widgetnode.h"
#include "products/pellaron/config/zconfigiteminterface.h"

#include <QSettings>
#include <QToolButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Pellaron;
using Frame = ProtocolParameter::Frame_t;

namespace {

// A setting item that writes one byte of the outgoing frame.
struct Item : ZConfigItemInterface
{
    Item(int id, int offset, quint8 value, QList<int>* calls)
        : id_(id)
        , offset_(offset)
        , value_(value)
        , calls_(calls)
    {
    }
    void updateUI() override { *calls_ << id_; }
    void updateData() override
    {
        *calls_ << id_;
        reinterpret_cast<quint8*>(&ProtocolParameter::me->outgoingFrame_)[offset_] = value_;
    }
    int id_;
    int offset_;
    quint8 value_;
    QList<int>* calls_;
};

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    ScriptableDevice::setLe(bytes, 0, 4, value);
    return bytes;
}

} // namespace

class TestProtocolParameter : public QObject
{
    Q_OBJECT

    std::unique_ptr<SerialLinkRig> rig_;
    std::unique_ptr<ScriptableDevice> device_;
    ProtocolParameter* protocol_ = nullptr;
    QMutex switchesMutex_;
    QList<QPair<QString, QObject*>> switches_;

    QList<QPair<QString, QObject*>> takeSwitches()
    {
        QMutexLocker locker(&switchesMutex_);
        QList<QPair<QString, QObject*>> out;
        out.swap(switches_);
        return out;
    }

    // Sends a command and waits for the reply as the settings page does.
    bool request(const QByteArray& command, bool nodeOnTheCable = false)
    {
        protocol_->setIsUsingForRead(true);
        protocol_->nodeConnectedDirectly_ = nodeOnTheCable;
        protocol_->sendData(command);
        const bool timedOut = ZTimerManager::waitForSignal(3000, protocol_, &ProtocolBase::dataParseFinished);
        protocol_->nodeConnectedDirectly_ = false;
        protocol_->setIsUsingForRead(false);
        return !timedOut;
    }

    // The cable node made anew.
    ScriptableDevice::Node& resetCable(quint8 role, quint8 id, quint8 appMode)
    {
        ScriptableDevice::Node& node = device_->cable();
        node = ScriptableDevice::makeNode(role, id);
        node.parameter[17] = char(appMode);
        return node;
    }

private slots:
    void initTestCase()
    {
        rig_.reset(new SerialLinkRig);
        device_.reset(new ScriptableDevice(kRoleAnchor, 0));
        QVERIFY(rig_->open(device_->portPath()));
        protocol_ = ProtocolParameter::createInstance(this);
        QCOMPARE(ProtocolParameter::createInstance(nullptr), protocol_);
        // The handle's settings window takes this protocol; its items are
        // not part of these tests.
        ProductHandle::createInstance(nullptr);
        protocol_->configItems_.clear();
        NodeWidgetCache::createInstance(this);
        setProtocolSwitcher([this](const QString& name, QObject* parent) {
            QMutexLocker locker(&switchesMutex_);
            switches_ << qMakePair(name, parent);
        });
    }

    void cleanupTestCase()
    {
        setProtocolSwitcher(nullptr);
        delete ProductHandle::me;
        device_.reset();
        rig_.reset();
    }

    void init()
    {
        // Answers to the last test's commands that the port has not read yet
        // pass now, while no protocol reads, instead of answering this
        // test's first request.
        device_->waitQuiet();
        QSettings().clear();
        device_->cable() = ScriptableDevice::makeNode(kRoleAnchor, 0);
        device_->takeFrames();
        takeSwitches();
    }

    void protocolSettings()
    {
        QCOMPARE(protocol_->name(), QString("Zolta_Pellaron_Parameter"));
        QCOMPARE(protocol_->header(), QByteArray::fromHex("5400"));
        QCOMPARE(protocol_->length(), 128);
        QVERIFY(protocol_->isFixedLength());
        QVERIFY(protocol_->emitParseFinished_);
        QCOMPARE(Frame().toByteArray(), ScriptableDevice::freshParameterFrame());
        QCOMPARE(protocol_->receivedFrame().toByteArray(), ScriptableDevice::freshParameterFrame());
    }

    void commandsOnTheWire_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("sum");
        QTest::newRow("read") << 0 << 0x01 << 0 << 0x4A;
        QTest::newRow("read of group 3") << 1 << 0x01 << 3 << 0x4D;
        QTest::newRow("restart") << 2 << 0x08 << 0 << 0x51;
        QTest::newRow("coordinate measure") << 3 << 0x20 << 0 << 0x69;
        QTest::newRow("write without items") << 4 << 0x00 << 0 << 0x49;
    }
    void commandsOnTheWire()
    {
        QFETCH(int, which);
        QFETCH(int, command);
        QFETCH(int, group);
        QFETCH(int, sum);
        protocol_->outgoingFrame_ = Frame();
        const QByteArray frames[] = {protocol_->updateReadCommand(), protocol_->updateReadCoordinateCommand(3),
                                     protocol_->commandRestart(), protocol_->commandCoordinateMeasure(),
                                     protocol_->updateWriteCommand()};
        QVERIFY(protocol_->sendData(frames[which]));
        QVERIFY(device_->waitForFrames(1));

        QByteArray expected = ScriptableDevice::freshParameterFrame();
        expected[2] = char(command);
        expected[36] = char(group);
        expected[127] = char(sum);
        QCOMPARE(device_->frames().first().bytes.toHex(' '), expected.toHex(' '));
        QCOMPARE(protocol_->updateReadCoordinateCommand(0), protocol_->updateReadCommand());
    }

    void switchCommandCarriesTheStoredLocalMode()
    {
        device_->cable().setModes(2, 0);
        QVERIFY(request(protocol_->updateReadCommand()));
        const QByteArray frame = protocol_->commandSwitchMode(3);
        QCOMPARE(quint8(frame[2]), quint8(0x02));
        QCOMPARE(quint8(frame[17]), quint8(0x23));
        QVERIFY(ScriptableDevice::sumIsGood(frame));
    }

    void switchPureAppMode()
    {
        QVERIFY(protocol_->switchPureAppMode(kAHRSMode));
        const QList<QByteArray> sent = device_->framesWithHeader(QByteArray::fromHex("5400"));
        QCOMPARE(sent.size(), 1);
        QByteArray expected = ScriptableDevice::freshParameterFrame();
        expected[2] = 0x02;
        expected[17] = 0x09;
        expected[127] = 0x54;
        QCOMPARE(sent.first().toHex(' '), expected.toHex(' '));
        QCOMPARE(device_->cable().runningMode(), 9);
        QVERIFY(!protocol_->isUsingForRead());

        // a request waiting around the switch keeps its registration
        protocol_->setIsUsingForRead(true);
        QVERIFY(protocol_->switchPureAppMode(kLPMode0));
        QVERIFY(protocol_->isUsingForRead());
        protocol_->setIsUsingForRead(false);
    }

    // Five frames 200 ms apart and false, whether the node is silent or
    // answers with another running mode.
    void switchPureAppModeGivesUp_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("silent node") << true;
        QTest::newRow("node staying in its mode") << false;
    }
    void switchPureAppModeGivesUp()
    {
        QFETCH(bool, silent);
        device_->cable().silent = silent;
        device_->cable().ignoredFields.insert("runningMode");
        QSignalSpy replies(protocol_, &ProtocolBase::dataParseFinished);

        QVERIFY(!protocol_->switchPureAppMode(kAHRSMode));
        const QList<ScriptableDevice::Frame> frames = device_->frames();
        QCOMPARE(frames.size(), 5);
        // A silent node makes every attempt wait out its 200 ms: four waits
        // lie between the first frame and the last, however late each
        // single frame is delivered under load.
        if (silent)
            QVERIFY2(frames.last().atMs - frames.first().atMs >= 600, qPrintable(QString::number(frames.last().atMs)));
        QTRY_COMPARE(replies.size(), silent ? 0 : 5);
        if (!silent)
            QCOMPARE(protocol_->receivedFrame().runningMode(), quint8(0));
        QVERIFY(!protocol_->isUsingForRead());
    }

    // Whose a reply of the node on the cable is, by what it shows (its
    // command byte tells nothing), what is outstanding and when the node
    // made it: while a switch's answer is awaited, with no request waiting
    // the switch's when it may answer it; with a request waiting, the
    // switch's when it shows the running mode the switch asked for, and
    // the request's as well when it asked for just what the reply shows (a
    // read, a write of that running mode with its fields as written); else
    // the request's. An answer the node made before a reply taken since
    // the switch went out, or in the run of its clock before a restart, is
    // passed over: the node moved on since. The clock's count wraps, and a
    // time behind the switch's is of a clock that began again since (the
    // reply shows what the node runs now). After a restart the program made
    // no reply of the new run answers the switch. A switch's request takes
    // no reply showing the mode of the switch before it.
    void replyGoesToTheRequestItAnswers_data()
    {
        using R = ProtocolParameter::ReplyFor;
        QTest::addColumn<int>("awaited"); // the awaited switch's mode; -1: none
        QTest::addColumn<int>("earlier"); // the mode of the switch before it
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("asWritten"); // the reply holds the fields written
        QTest::addColumn<int>("shown");      // the running mode it shows
        QTest::addColumn<QString>("clock");  // see clockCase()
        QTest::addColumn<int>("expected");
        const int none = -1;
        const int dt = kDTMode0;
        const int cm = kCMMode;
        const int lp = kLPMode5;
        const QString later = "made later";
        const QString before = "made before";
        QTest::newRow("no switch awaited") << none << 0xFF << "read" << false << dt << later << int(R::kRequest);
        QTest::newRow("no switch awaited, made before") << none << 0xFF << "read" << false << dt << before
                                                        << int(R::kRequest);
        QTest::newRow("no request, its mode") << cm << 0xFF << "" << false << cm << later << int(R::kSwitch);
        QTest::newRow("no request, its mode, made before") << cm << 0xFF << "" << false << cm << before
                                                           << int(R::kStale);
        QTest::newRow("no request, its mode, made before, the clock began again since the switch")
            << cm << 0xFF << "" << false << cm << "began again" << int(R::kSwitch);
        QTest::newRow("no request, another mode (refused)") << cm << dt << "" << false << lp << later
                                                            << int(R::kSwitch);
        QTest::newRow("no request, the mode of the switch before") << lp << dt << "" << false << dt << later
                                                                   << int(R::kNone);
        QTest::newRow("read, the switch's mode") << cm << 0xFF << "read" << false << cm << later << int(R::kBoth);
        QTest::newRow("read, the switch's mode, made before") << dt << 0xFF << "read" << false << dt << before
                                                              << int(R::kStale);
        QTest::newRow("read of another group, the switch's mode") << dt << 0xFF << "read of group 1" << false << dt
                                                                  << later << int(R::kSwitch);
        QTest::newRow("read, another mode") << cm << 0xFF << "read" << false << lp << later << int(R::kRequest);
        QTest::newRow("write of LP_MODE5, the switch's CM_MODE") << cm << 0xFF << "write" << false << cm << later
                                                                 << int(R::kSwitch);
        QTest::newRow("write of LP_MODE5, as written") << cm << 0xFF << "write" << true << lp << later
                                                       << int(R::kRequest);
        QTest::newRow("write of the switch's LP_MODE5, as written") << lp << cm << "write" << true << lp << later
                                                                    << int(R::kBoth);
        QTest::newRow("write of the switch's LP_MODE5, fields as before") << lp << cm << "write" << false << lp
                                                                          << later << int(R::kSwitch);
        QTest::newRow("switch to LP_MODE5 after DT_MODE0, its mode") << none << 0xFF << "switch" << false << lp
                                                                     << later << int(R::kRequest);
        QTest::newRow("switch to LP_MODE5 after DT_MODE0, the mode before") << none << 0xFF << "switch" << false
                                                                            << dt << later << int(R::kNone);
        // the count wraps: after the read the switch went out after, or
        // after the answer
        QTest::newRow("no request, its mode, made before, the clock wrapped before the answer")
            << dt << 0xFF << "" << false << dt << "wrapped before the answer" << int(R::kStale);
        QTest::newRow("no request, its mode, made before, the clock wrapped before the reply taken since")
            << dt << 0xFF << "" << false << dt << "wrapped before the reply taken since" << int(R::kStale);
        QTest::newRow("read, the switch's mode, made before, the clock wrapped before the answer")
            << dt << 0xFF << "read" << false << dt << "wrapped before the answer" << int(R::kStale);
        QTest::newRow("no request, its mode, made later, the clock wrapped before the answer")
            << dt << 0xFF << "" << false << dt << "wrapped, made later" << int(R::kSwitch);
        // the program restarted the node since the switch went out
        QTest::newRow("no request, its mode, made before a restart")
            << dt << 0xFF << "" << false << dt << "restarted since" << int(R::kStale);
        QTest::newRow("no request, another mode, made before a restart")
            << dt << 0xFF << "" << false << lp << "restarted since" << int(R::kStale);
        QTest::newRow("no request, another mode, made after a restart")
            << dt << 0xFF << "" << false << lp << "restarted since, made after" << int(R::kNone);
        QTest::newRow("read, its local mode, made after a restart")
            << dt << 0xFF << "read" << false << lp << "restarted since, made after" << int(R::kRequest);
        QTest::newRow("no request, another mode, a restart since, no reply before the switch")
            << dt << 0xFF << "" << false << lp << "restarted since, nothing before the switch" << int(R::kNone);
        // two late switches: the answer of the second compared with the
        // reply taken since (a write), not with the first's answer made
        // before it
        QTest::newRow("no request, its mode, a switch before, made before")
            << dt << cm << "" << false << dt << "made before" << int(R::kStale);
    }
    void replyGoesToTheRequestItAnswers()
    {
        QFETCH(int, awaited);
        QFETCH(int, earlier);
        QFETCH(QString, request);
        QFETCH(bool, asWritten);
        QFETCH(int, shown);
        QFETCH(QString, clock);
        QFETCH(int, expected);
        // an anchor keeping LP_MODE5; the write changes its channel
        ProtocolParameter::Frame_t written = ProtocolParameter::Frame_t::fromByteArray(
            ScriptableDevice::makeNode(kRoleAnchor, 0).parameter);
        written.appMode = quint8((kLPMode5 << 4) | kLPMode5);
        written.systemNum = 5;
        ProtocolParameter::Frame_t reply = written;
        reply.appMode = quint8((kLPMode5 << 4) | shown);
        reply.coordinateGroup = 0;
        if (!asWritten)
            reply.systemNum = 1;
        // the node's time in the last reply taken before the switch went
        // out, in the reply, and in the last reply taken since; whether the
        // program restarted the node since the switch went out
        struct Times
        {
            qint64 beforeSwitch;
            quint32 made;
            qint64 newest; // -1: none taken in the clock's run
            bool restarted;
        };
        const QMap<QString, Times> cases = {
            {"made later", {30000, 50000, 40000, false}},
            {"made before", {30000, 50000, 60000, false}},
            {"began again", {55000, 50000, 60000, false}},
            {"wrapped before the answer", {4294900632LL, 6803, 18294, false}},
            {"wrapped before the reply taken since", {4294800000LL, 4294900000u, 18294, false}},
            {"wrapped, made later", {4294900632LL, 6803, 4294950000LL, false}},
            {"restarted since", {130000, 170000, 360, true}},
            {"restarted since, made after", {130000, 20, -1, true}},
            {"restarted since, nothing before the switch", {-1, 20, -1, true}},
        };
        QVERIFY2(cases.contains(clock), qPrintable(clock));
        const Times times = cases.value(clock);
        reply.systemTime.set(times.made);
        std::optional<ProtocolParameter::Asked> sent;
        if (awaited >= 0) {
            sent = ProtocolParameter::Asked::switchTo(quint8(awaited), quint8(earlier));
            if (times.beforeSwitch >= 0)
                sent->madeAfter.newest = quint32(times.beforeSwitch);
        }
        ProtocolParameter::NodeClock now;
        if (times.restarted)
            now.beginRun();
        if (times.newest >= 0)
            now.newest = quint32(times.newest);
        ProtocolParameter::Asked asked;
        if (request == "write") {
            asked.runningMode = written.runningMode();
            asked.written = written;
        } else if (request == "switch") {
            asked = ProtocolParameter::Asked::switchTo(kLPMode5, kDTMode0);
        } else if (request.startsWith("read")) {
            asked.group = request.endsWith("1") ? 1 : 0;
        }
        QCOMPARE(int(ProtocolParameter::replyFor(reply, sent, request.isEmpty() ? nullptr : &asked, now)), expected);
    }

    // The clock later replies are compared with: it runs on across a wrap
    // of the count; a time behind the last one taken, a restart the program
    // sent or the port's close begins a new run, in which no reply was
    // taken yet.
    void clockRunsAsTheRepliesTakenShow_data()
    {
        QTest::addColumn<QList<quint32>>("taken");
        QTest::addColumn<int>("runs"); // new runs begun
        QTest::newRow("in order") << QList<quint32>{100, 5000, 90000} << 0;
        QTest::newRow("across a wrap") << QList<quint32>{4294960000u, 4294967295u, 0, 12000} << 0;
        QTest::newRow("began again") << QList<quint32>{100000, 360, 900} << 1;
        QTest::newRow("began again, then again") << QList<quint32>{100000, 360, 120, 2000} << 2;
        QTest::newRow("began again just after a wrap") << QList<quint32>{4294960000u, 3000, 200} << 1;
    }
    void clockRunsAsTheRepliesTakenShow()
    {
        QFETCH(QList<quint32>, taken);
        QFETCH(int, runs);
        ProtocolParameter::NodeClock clock;
        for (quint32 time : taken)
            clock.take(time);
        QCOMPARE(clock.run, quint64(runs));
        QCOMPARE(clock.newest, std::optional<quint32>(taken.last()));
        clock.beginRun();
        QCOMPARE(clock.run, quint64(runs + 1));
        QVERIFY(!clock.newest);
    }

    void replyOfTheCableNodeSwitchesTheProtocol_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("name");
        QTest::newRow("NMEA0183") << 0x80 << "NMEA0183";
        QTest::newRow("UBX") << 0x81 << "UBX";
        QTest::newRow("node frame 1") << 3 << "Zolta_Pellaron_Node_Frame1";
        QTest::newRow("no such protocol 08") << 0x08 << QString();
        QTest::newRow("no such protocol FF") << 0xFF << QString();
    }
    void replyOfTheCableNodeSwitchesTheProtocol()
    {
        QFETCH(int, protocol);
        QFETCH(QString, name);
        device_->cable().setField("protocol", quint32(protocol));
        device_->cable().setField("baudRate", 460800);
        QSignalSpy received(protocol_, &ProtocolParameter::dataFrameReceived);
        LogCapture log;

        QVERIFY(request(protocol_->updateReadCommand(), true));
        QCOMPARE(received.size(), 1);
        QCOMPARE(QSettings().value("RecognizedBaudrate").toInt(), 460800);
        const QList<QPair<QString, QObject*>> switches = takeSwitches();
        if (name.isEmpty()) {
            QVERIFY(switches.isEmpty());
            QCOMPARE(log.lines(QtCriticalMsg, "error protocol value received:").size(), 1);
            QVERIFY(log.lines(QtCriticalMsg).first().endsWith(QString::number(protocol)));
        } else {
            QCOMPARE(switches, (QList<QPair<QString, QObject*>>{{name, ProductHandle::me}}));
            QVERIFY(log.lines(QtCriticalMsg).isEmpty());
        }
        QCOMPARE(protocol_->receivedFrame().baudRate.value(), 460800u);
    }

    void replyOfAnotherNodeIsOnlyStored()
    {
        device_->cable().setField("protocol", 0x80);
        QSignalSpy received(protocol_, &ProtocolParameter::dataFrameReceived);
        QVERIFY(request(protocol_->updateReadCommand(), false));
        QVERIFY(received.isEmpty());
        QVERIFY(takeSwitches().isEmpty());
        QVERIFY(!QSettings().contains("RecognizedBaudrate"));
        QCOMPARE(protocol_->receivedFrame().protocol, quint8(0x80));
    }

    // A role that is no role stays as it came and blocks writes until a
    // valid reply.
    void invalidRoleBlocksWrites()
    {
        device_->cable().answerOverrides.insert(3, QByteArray(1, char(9)));
        LogCapture log;
        QVERIFY(request(protocol_->updateReadCommand()));
        QCOMPARE(protocol_->receivedFrame().role, quint8(9));
        QVERIFY(!protocol_->isReceivedFrameValid());
        QCOMPARE(log.lines(QtCriticalMsg, "error role received:").size(), 1);
        QVERIFY(log.lines(QtCriticalMsg).first().endsWith(" 9"));

        protocol_->outgoingFrame_ = protocol_->receivedFrame();
        QVERIFY(protocol_->updateWriteCommand().isEmpty());
        QCOMPARE(protocol_->writeRefusal(),
                 QString("Invalid role 9 received, read the parameters again before writing"));
        QCOMPARE(log.lines(QtCriticalMsg, "Invalid role 9").size(), 1);

        device_->cable().answerOverrides.clear();
        QVERIFY(request(protocol_->updateReadCommand()));
        QVERIFY(protocol_->isReceivedFrameValid());
        QVERIFY(protocol_->writeRefusal().isEmpty());
        QCOMPARE(protocol_->updateWriteCommand().size(), 128);
    }

    void itemsRefreshAndWriteInIdOrder()
    {
        QList<int> calls;
        Item coordinates(kItemCoordinate, 36, 2, &calls);
        Item channel(kItemSystemChannel, 8, 7, &calls);
        Item id(kItemId, 9, 3, &calls);
        protocol_->configItems_ = {{kItemCoordinate, &coordinates}, {kItemSystemChannel, &channel}, {kItemId, &id}};
        protocol_->updateUi();
        QCOMPARE(calls, (QList<int>{0, 5, 13}));
        calls.clear();

        protocol_->outgoingFrame_ = Frame();
        protocol_->outgoingFrame_.command = 0x01;
        QVERIFY(request(protocol_->updateWriteCommand()));
        protocol_->configItems_.clear();
        QCOMPARE(calls, (QList<int>{0, 5, 13}));
        const QByteArray sent = device_->frames().first().bytes;
        QCOMPARE(int(sent[2]), 0);
        QCOMPARE(int(sent[8]), 7);
        QCOMPARE(int(sent[9]), 3);
        QCOMPARE(int(sent[36]), 2);
        QVERIFY(ScriptableDevice::sumIsGood(sent));
        QCOMPARE(device_->cable().field("systemNum"), 7u);
    }

    // The read-back of a write, with the node keeping some written field.
    void writeChecks_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("appMode");
        QTest::addColumn<QString>("kept");   // the field the node ignores
        QTest::addColumn<int>("offset");     // byte of the outgoing frame changed
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("error");
        const int one = ProtocolParameter::kWriteResult;
        const int all = ProtocolParameter::kWriteAllResult;
        QTest::newRow("tag keeps its filter factor") << 2 << 0x00 << "filterFactor" << 16 << 50 << one << "filterFactor error";
        QTest::newRow("anchor filter factor not compared") << 1 << 0x00 << "filterFactor" << 16 << 50 << one << "";
        QTest::newRow("tag keeps its math model") << 2 << 0x00 << "model" << 4 << 2 << one << "model error";
        QTest::newRow("anchor keeps its channel") << 1 << 0xB0 << "systemNum" << 8 << 5 << one << "systemNum error";
        QTest::newRow("light switch bit 1 compared") << 1 << 0x00 << "onOffControl" << 14 << 0x03 << one << "onOffControl error";
        QTest::newRow("reserved light bits not compared") << 1 << 0x00 << "onOffControl" << 14 << 0x09 << one << "";
        QTest::newRow("tx gain never compared") << 2 << 0x00 << "txPower" << 20 << 9 << one << "";
        QTest::newRow("DT_MODE3 compares nothing") << 2 << 0x66 << "systemNum" << 8 << 5 << one << "";
        QTest::newRow("CM_MODE compares nothing") << 1 << 0x88 << "appMode" << 17 << 0x80 << one << "";
        QTest::newRow("DT_MODE0 slave id compared") << 5 << 0x33 << "id" << 9 << 9 << one << "id error";
        QTest::newRow("DT_MODE1 slave id not compared") << 5 << 0x44 << "id" << 9 << 9 << one << "";
        QTest::newRow("write to all ignores the id") << 5 << 0x33 << "id" << 9 << 9 << all << "";
        QTest::newRow("tag made anchor still answers tag") << 2 << 0x00 << "role" << 3 << 1 << one << "role error";
        QTest::newRow("anchor keeps its protocol") << 1 << 0x00 << "protocol" << 19 << 4 << all << "protocol error";
        QTest::newRow("anchor keeps its baud rate") << 1 << 0x00 << "baudRate" << 7 << 0x01 << one << "baudRate error";
    }
    void writeChecks()
    {
        QFETCH(int, role);
        QFETCH(int, appMode);
        QFETCH(QString, kept);
        QFETCH(int, offset);
        QFETCH(int, value);
        QFETCH(int, key);
        QFETCH(QString, error);
        ScriptableDevice::Node& node = resetCable(quint8(role), 4, quint8(appMode));
        node.ignoredFields.insert(kept);
        QVERIFY(request(protocol_->updateReadCommand()));
        protocol_->outgoingFrame_ = protocol_->receivedFrame();
        reinterpret_cast<quint8*>(&protocol_->outgoingFrame_)[offset] = quint8(value);

        QVERIFY(request(protocol_->updateWriteCommand()));
        QString text = "left over";
        const bool good = protocol_->resultHandlers_.value(key)(text);
        QCOMPARE(text, error);
        QCOMPARE(good, error.isEmpty());
        WidgetNode* tile = NodeWidgetCache::me->node(Role(protocol_->receivedFrame().role), 4);
        QCOMPARE(tile->status(), good ? kNodeStatusNormal : kNodeStatusError);
        QCOMPARE(tile->statusInfo(), error);
        QCOMPARE(tile->systemTime(), protocol_->receivedFrame().systemTime.value());
        if (!good)
            QCOMPARE(tile->button()->icon().cacheKey(), WidgetNode::skStatusIcons.value(tile->role())
                                                            .value(kNodeStatusError)
                                                            .cacheKey());
    }

    void readCheckMarksTheTileUsed()
    {
        resetCable(kRoleTag, 11, 0x00);
        QVERIFY(request(protocol_->updateReadCommand()));
        QString text = "left over";
        QVERIFY(protocol_->resultHandlers_.value(ProtocolParameter::kReadResult)(text));
        QVERIFY(text.isEmpty());
        WidgetNode* tile = NodeWidgetCache::me->node(kRoleTag, 11);
        QVERIFY(tile->isUsed());
        QCOMPARE(tile->status(), kNodeStatusNormal);
        QCOMPARE(tile->systemTime(), protocol_->receivedFrame().systemTime.value());
    }

    // The restart check: restarted only when the clock now shows less.
    void restartChecks_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("restarted");
        QTest::newRow("clock began again") << "restarts" << true;
        QTest::newRow("clock ran on") << "keeps clock" << false;
        QTest::newRow("clock shows the same time") << "same time" << false;
    }
    void restartChecks()
    {
        QFETCH(QString, node);
        QFETCH(bool, restarted);
        ScriptableDevice::Node& cable = resetCable(kRoleAnchor, 6, 0x00);
        cable.restartKeepsClock = node == "keeps clock";
        if (node == "same time")
            cable.answerOverrides.insert(27, le32(5000));
        QVERIFY(request(protocol_->updateReadCommand()));
        QString text;
        QVERIFY(protocol_->resultHandlers_.value(ProtocolParameter::kReadResult)(text));
        WidgetNode* tile = NodeWidgetCache::me->node(kRoleAnchor, 6);
        const quint32 before = tile->systemTime();
        tile->setStatusIcon(kNodeStatusBusy);

        QTest::qWait(20);
        QVERIFY(request(protocol_->commandRestart()));
        text = "left over";
        QCOMPARE(protocol_->resultHandlers_.value(ProtocolParameter::kRestartResult)(text), restarted);
        QCOMPARE(text, restarted ? QString() : QString("restart failed"));
        QCOMPARE(tile->statusInfo(), text);
        QCOMPARE(tile->status(), restarted ? kNodeStatusNormal : kNodeStatusError);
        QCOMPARE(tile->systemTime(), protocol_->receivedFrame().systemTime.value());
        QCOMPARE(ProtocolParameter::hasRestarted(tile->systemTime(), before), restarted);

        // a tile already normal passes and keeps its line
        tile->setStatusIcon(kNodeStatusNormal);
        tile->setStatusInfo("kept");
        QVERIFY(request(protocol_->updateReadCommand()));
        QVERIFY(protocol_->resultHandlers_.value(ProtocolParameter::kRestartResult)(text));
        QCOMPARE(tile->statusInfo(), QString("kept"));
    }

    // The GUI's copy of the received frame is always one whole reply, while
    // replies keep arriving.
    void receivedFrameIsHandedOverWhole()
    {
        QByteArray a = ScriptableDevice::makeNode(kRoleTag, 1).parameter;
        QByteArray b = a;
        for (int i = 37; i < 127; ++i) {
            a[i] = char(0x11);
            b[i] = char(0x22);
        }
        ScriptableDevice::writeSum(a);
        ScriptableDevice::writeSum(b);
        QByteArray burst;
        for (int i = 0; i < 20; ++i)
            burst += (i % 2 ? b : a);

        const auto whole = [](const QByteArray& copy) {
            return copy.mid(37, 90) == QByteArray(90, '\x11') || copy.mid(37, 90) == QByteArray(90, '\x22');
        };
        protocol_->setIsUsingForRead(true);
        QVERIFY(device_->sendRaw(burst));
        QTRY_VERIFY(whole(protocol_->receivedFrame().toByteArray()));
        int torn = 0;
        for (int round = 0; round < 150; ++round) {
            QVERIFY(device_->sendRaw(burst));
            for (int read = 0; read < 300; ++read) {
                if (!whole(protocol_->receivedFrame().toByteArray()))
                    ++torn;
            }
            QTest::qWait(1);
        }
        protocol_->setIsUsingForRead(false);
        QCOMPARE(torn, 0);
    }

    void itemTables_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("role");
        QTest::addColumn<QList<int>>("shown"); // null list: no entry
        const QList<int> anchor = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 13};
        const QList<int> tag = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13};
        for (int mode : {0, 1, 2, 11, 12, 13, 14}) {
            const QByteArray m = QByteArray::number(mode);
            QTest::newRow("LP anchor " + m) << mode << 1 << anchor;
            QTest::newRow("LP tag " + m) << mode << 2 << tag;
            QTest::newRow("LP console " + m) << mode << 3 << anchor;
            QTest::newRow("LP node " + m) << mode << 0 << QList<int>();
        }
        QTest::newRow("DT0 master") << 3 << 4 << QList<int>{0, 1, 2, 3, 4, 7, 10};
        QTest::newRow("DT0 slave") << 3 << 5 << QList<int>{0, 1, 2, 3, 4, 5, 7, 10};
        QTest::newRow("DT1 master") << 4 << 4 << QList<int>{0, 1, 2, 3, 4, 7, 10};
        QTest::newRow("DT1 slave") << 4 << 5 << QList<int>{0, 1, 2, 3, 4, 7, 10};
        QTest::newRow("DT2 slave") << 5 << 5 << QList<int>{0, 1, 2, 3, 4, 7, 10};
        QTest::newRow("DR0 node") << 10 << 0 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        for (int mode : {6, 7, 8, 9})
            QTest::newRow("no entry " + QByteArray::number(mode)) << mode << 1 << QList<int>();
    }
    void itemTables()
    {
        QFETCH(int, mode);
        QFETCH(int, role);
        QFETCH(QList<int>, shown);
        QCOMPARE(ProtocolParameter::skDefaultItemVisibles_.keys(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
        QList<int> defaults;
        for (int id = 0; id < 14; ++id) {
            if (ProtocolParameter::skDefaultItemVisibles_.value(id))
                defaults << id;
        }
        QCOMPARE(defaults, (QList<int>{0, 1, 2, 3, 4, 10}));

        const auto modes = ProtocolParameter::skItemVisiblesWithModeRole_;
        QCOMPARE(modes.contains(LPSMode(mode)) && modes.value(LPSMode(mode)).contains(Role(role)), !shown.isEmpty());
        QList<int> compared;
        for (int id = 0; id < 14; ++id) {
            if (ProtocolParameter::isItemCompared(quint8(mode), quint8(role), id))
                compared << id;
        }
        QCOMPARE(compared, shown);
        if (!shown.isEmpty())
            QCOMPARE(modes.value(LPSMode(mode)).value(Role(role)).size(), 14);
    }
};

ZTEST_MAIN(TestProtocolParameter)
#include "tst_protocolparameter.moc"
