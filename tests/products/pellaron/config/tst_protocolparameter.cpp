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
        const ProtocolParameter::CableRequest asked;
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
    // made it, as the computer's clock bounds the node's: while a switch's
    // answer is awaited, with no request waiting the switch's when it may
    // answer it; with a request waiting, the switch's when it shows the
    // running mode the switch asked for, and the request's as well when it
    // asked for just what the reply shows and was made after the request
    // went out; else the request's. A reply is taken only where it is made
    // in the node's present run after every reply taken: its count no
    // further on than the computer's time since allows, a request's reply
    // no earlier than the count had reached when the request went out.
    // An answer the node made after the switch went out but before a reply
    // taken since, or in a run of its clock that ended since, is passed
    // over. One made before the switch went out, in another run, or while
    // a restart the program sent is not settled by a request's reply
    // cannot be placed; the count wraps after 2^32 ms.
    void replyGoesToTheRequestItAnswers_data()
    {
        using R = ProtocolParameter::ReplyFor;
        QTest::addColumn<int>("awaited"); // the awaited switch's mode; -1: none
        QTest::addColumn<int>("earlier"); // the mode of the switch before it
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("asWritten"); // the reply holds the fields written
        QTest::addColumn<int>("shown");      // the running mode it shows
        QTest::addColumn<QString>("clock");  // see the cases below
        QTest::addColumn<int>("expected");
        const int none = -1;
        const int dt = kDTMode0;
        const int cm = kCMMode;
        const int lp = kLPMode5;
        const QString later = "made later";
        const QString before = "made before";
        QTest::newRow("no switch awaited") << none << 0xFF << "read" << false << dt << later << int(R::kRequest);
        QTest::newRow("no switch awaited, made before the read went out")
            << none << 0xFF << "read" << false << dt << "made before the request" << int(R::kUnplaced);
        QTest::newRow("no request, its mode") << cm << 0xFF << "" << false << cm << later << int(R::kSwitch);
        QTest::newRow("no request, its mode, made before") << cm << 0xFF << "" << false << cm << before
                                                           << int(R::kStale);
        QTest::newRow("no request, another mode (refused)") << cm << dt << "" << false << lp << later
                                                            << int(R::kSwitch);
        QTest::newRow("no request, the mode of the switch before") << lp << dt << "" << false << dt << later
                                                                   << int(R::kNone);
        QTest::newRow("nothing awaited, no request") << none << 0xFF << "" << false << dt << later << int(R::kNone);
        QTest::newRow("read, the switch's mode") << cm << 0xFF << "read" << false << cm << later << int(R::kBoth);
        QTest::newRow("read, the switch's mode, made before the read went out")
            << cm << 0xFF << "read" << false << cm << "made before the request" << int(R::kSwitch);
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
        // A count behind the switch's own is no restart the program did
        // not see: the answer of a switch back made before a read, come
        // after One Key Setup went out.
        QTest::newRow("no request, made before the switch went out")
            << cm << 0xFF << "" << false << lp << "made before the switch" << int(R::kUnplaced);
        // the answer of Wireless Setting, made before the switch back after
        // One Key Setup went out, no reply taken since
        QTest::newRow("no request, made before the switch went out, nothing taken since")
            << lp << cm << "" << false << dt << "made before the switch, nothing since" << int(R::kUnplaced);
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
        // at exactly 2^31 ms apart the count is ahead of every window
        QTest::newRow("no request, its mode, 2^31 ms after the newest")
            << dt << 0xFF << "" << false << dt << "2^31 ahead" << int(R::kUnplaced);
        QTest::newRow("read, 2^31 ms behind the newest")
            << none << 0xFF << "read" << false << lp << "2^31 behind" << int(R::kUnplaced);
        // Restart Node went out and the read after showed the new run: an
        // answer made before it, to the switch before (passed over) or to
        // none (One Key Setup went out in the new run)
        QTest::newRow("no request, its mode, made before a restart")
            << dt << 0xFF << "" << false << dt << "restarted since" << int(R::kStale);
        QTest::newRow("no request, another mode, made before a restart")
            << dt << 0xFF << "" << false << lp << "restarted since" << int(R::kStale);
        QTest::newRow("One Key Setup after a restart, an answer made before the restart")
            << cm << 0xFF << "" << false << dt << "switch after a restart, answer before it" << int(R::kUnplaced);
        QTest::newRow("no request, another mode, a restart since, no reply before the switch")
            << dt << 0xFF << "" << false << lp << "restarted since, nothing before the switch" << int(R::kNone);
        // a restart went out (Restart all of the node's role, a firmware
        // update), not settled yet: only a reply to a request made since
        // settles it
        QTest::newRow("no request, its mode, a restart not settled")
            << cm << 0xFF << "" << false << cm << "restart sent" << int(R::kUnplaced);
        QTest::newRow("read after the restart, the clock began again")
            << none << 0xFF << "read" << false << lp << "restart sent, began again" << int(R::kRequest);
        QTest::newRow("read after the restart, the clock ran on")
            << none << 0xFF << "read" << false << lp << "restart sent, ran on" << int(R::kRequest);
        QTest::newRow("read made before the restart")
            << none << 0xFF << "read" << false << lp << "restart sent, read before" << int(R::kUnplaced);
        QTest::newRow("switch after a firmware update, a reply made before it")
            << none << 0xFF << "switch" << false << lp << "restart sent, made before" << int(R::kUnplaced);
        // the node restarted by itself: a reply behind the newest, small
        // enough for a restart since, and the next one asked for
        QTest::newRow("read, behind the newest, small enough for a restart since")
            << none << 0xFF << "read" << false << lp << "began again by itself" << int(R::kUnplaced);
        QTest::newRow("read again after such a reply")
            << none << 0xFF << "read" << false << lp << "began again by itself, asked again" << int(R::kRequest);
        // the node began again by itself while polled in CM_MODE: its
        // answer to a poll, in its local mode, and to the next poll, a
        // request of its own
        QTest::newRow("poll, behind the newest, small enough for a restart since")
            << none << 0xFF << "poll" << false << lp << "began again by itself" << int(R::kUnplaced);
        QTest::newRow("the next poll after such a reply")
            << none << 0xFF << "poll" << false << lp << "began again by itself, asked again" << int(R::kRequest);
        // The computer slept (its clock counts the time asleep, the node's
        // ran on); node clocks a few percent slow or fast after an idle
        // while, each stamp made as the request came in or as its reply
        // went out.
        for (const QString& clock : {"3 s asleep", "10 min asleep", "2 % slow, 25 s idle", "2 % slow, 60 s idle",
                                     "5 % slow, 10 s idle", "5 % slow, 60 s idle", "5 % fast, 10 s idle",
                                     "5 % fast, 60 s idle"}) {
            QTest::addRow("read, %s", qPrintable(clock)) << none << 0xFF << "read" << false << lp << clock
                                                         << int(R::kRequest);
            QTest::addRow("write, as written, %s", qPrintable(clock))
                << none << 0xFF << "write" << true << lp << clock << int(R::kRequest);
            QTest::addRow("no request, the switch's answer, %s", qPrintable(clock))
                << cm << 0xFF << "" << false << cm << clock << int(R::kSwitch);
        }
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
        // Counts of the node's clock, and the computer's times (ms) they
        // were made after (when what they answer went out) and came at: the
        // newest reply taken before the switch went out, the newest taken
        // since (none: -1), the reply; a restart the program sent and not
        // settled (-1: none), a run begun since the switch, a reply behind
        // the newest noted as a restart by itself.
        struct Times
        {
            qint64 beforeSwitch; // count; -1: none
            qint64 switchAt;     // computer time the switch went out
            qint64 newest;       // count; -1: none
            qint64 newestSince;
            qint64 newestAt;
            quint32 made;
            qint64 askedAt; // computer time the request went out
            qint64 now;     // computer time the reply comes
            qint64 restartAt = -1;
            bool newRun = false;
            qint64 candidate = -1;
        };
        const quint32 top = 0xFFFFFFFFu;
        const QMap<QString, Times> cases = {
            {"made later", {30000, 0, 40000, 10000, 10000, 50000, 19000, 25000}},
            {"made before the request", {30000, 0, 40000, 10000, 10000, 41000, 19000, 25000}},
            {"made before", {30000, 0, 60000, 30000, 30000, 50000, 39000, 40000}},
            {"made before the switch", {55000, 20000, 60000, 25000, 25000, 50000, 29000, 30000}},
            // the reply before the switch came 3 s before it went out
            {"made before the switch, nothing since", {40000, 10000, 40000, 7000, 7000, 40200, 0, 40000}},
            {"wrapped before the answer", {top - 66663, 0, 18294, 80000, 80000, 6803, 81000, 82000}},
            {"wrapped before the reply taken since", {top - 167295, 0, 18294, 180000, 180000, top - 67295, 181000,
                                                      182000}},
            {"wrapped, made later", {top - 66663, 0, top - 17295, 40000, 40000, 6803, 79000, 80000}},
            {"2^31 ahead", {30000, 0, 40000, 10000, 10000, 40000u + 0x80000000u, 19000, 25000}},
            {"2^31 behind", {30000, 0, 40000u + 0x80000000u, 10000, 10000, 40000, 19000, 25000}},
            {"restarted since", {130000, 0, 360, 150000, 150000, 170000, 199000, 200000, -1, true}},
            {"switch after a restart, answer before it",
             {340, 150000, 340, 150000, 150000, 115000, 179000, 180000, -1, true}},
            {"restarted since, nothing before the switch", {-1, 0, 300, 150000, 150000, 5000, 159000, 160000, -1, true}},
            {"restart sent", {200000, 0, 205000, 5000, 5000, 230000, 69000, 70000, 60000}},
            {"restart sent, began again", {200000, 0, 205000, 5000, 5000, 900, 61000, 62000, 60000}},
            {"restart sent, ran on", {200000, 0, 205000, 5000, 5000, 261000, 61000, 62000, 60000}},
            {"restart sent, read before", {200000, 0, 205000, 5000, 5000, 900, 59000, 62000, 60000}},
            {"restart sent, made before", {200000, 0, 205000, 5000, 5000, 206000, 61000, 62000, 60000}},
            {"began again by itself", {200000, 0, 205000, 5000, 5000, 3000, 19000, 20000, -1, false}},
            {"began again by itself, asked again",
             {200000, 0, 205000, 5000, 5000, 4000, 21000, 21500, -1, false, 3000}},
            // the newest reply stamped as it went out, at 10000; the
            // request (the switch) goes out idle ms later, the reply
            // stamped as it comes in, 10 ms after
            {"3 s asleep", {40000, 13000, 40000, 9990, 10000, 43000, 13000, 13010}},
            {"10 min asleep", {40000, 610000, 40000, 9990, 10000, 640000, 610000, 610010}},
            {"2 % slow, 25 s idle", {40000, 35000, 40000, 9990, 10000, 64500, 35000, 35010}},
            {"2 % slow, 60 s idle", {40000, 70000, 40000, 9990, 10000, 98800, 70000, 70010}},
            {"5 % slow, 10 s idle", {40000, 20000, 40000, 9990, 10000, 49500, 20000, 20010}},
            {"5 % slow, 60 s idle", {40000, 70000, 40000, 9990, 10000, 97000, 70000, 70010}},
            // the newest stamped as its request came in, the reply as it
            // goes out
            {"5 % fast, 10 s idle", {40000, 20000, 40000, 9990, 10000, 50521, 20000, 20010}},
            {"5 % fast, 60 s idle", {40000, 70000, 40000, 9990, 10000, 103021, 70000, 70010}},
        };
        QVERIFY2(cases.contains(clock), qPrintable(clock));
        const Times times = cases.value(clock);
        reply.systemTime.set(times.made);
        ProtocolParameter::NodeClock now;
        if (times.beforeSwitch >= 0) {
            now.newest = quint32(times.beforeSwitch);
            now.newestSince = now.newestAt = times.switchAt - 1000;
        }
        std::optional<ProtocolParameter::Asked> sent;
        if (awaited >= 0) {
            sent = ProtocolParameter::Asked::switchTo(quint8(awaited), quint8(earlier));
            sent->madeAfter = now;
            sent->sentAt = times.switchAt;
        }
        if (times.newRun)
            now.beginRun();
        if (times.newest >= 0) {
            now.newest = quint32(times.newest);
            now.newestSince = times.newestSince;
            now.newestAt = times.newestAt;
        }
        if (times.restartAt >= 0)
            now.restartSent(times.restartAt);
        if (times.candidate >= 0) {
            now.candidate = quint32(times.candidate);
            now.candidateSince = 19000;
            now.candidateAt = 20000;
            now.candidateRequest = 1;
        }
        ProtocolParameter::Asked asked;
        if (request == "write") {
            asked.runningMode = written.runningMode();
            asked.written = written;
        } else if (request == "switch") {
            asked = ProtocolParameter::Asked::switchTo(kLPMode5, kDTMode0);
        } else if (request.startsWith("read")) {
            asked.group = request.endsWith("1") ? 1 : 0;
        }
        asked.sentAt = times.askedAt;
        asked.serial = 2;
        QCOMPARE(int(ProtocolParameter::replyFor(reply, sent, request.isEmpty() ? nullptr : &asked, now, times.now)),
                 expected);
    }

    // The clock later replies are compared with, as replies are placed:
    // within the window the computer's clock allows it runs on, across a
    // wrap of the count too; a restart the program sent begins a new run
    // where a reply to a request made since shows the count begun again
    // (or keeps the run where the count ran on); a reply behind the newest,
    // small enough for a restart since, and the next one asked for that
    // goes on from it, begin a new run; the port's close leaves nothing
    // known.
    void clockRunsAsTheRepliesTakenShow_data()
    {
        QTest::addColumn<QList<quint32>>("made");  // the replies to reads, in order
        QTest::addColumn<QList<qint64>>("asked");  // the computer's times the reads went out
        QTest::addColumn<qint64>("restartAt");     // a restart sent; -1: none
        QTest::addColumn<QList<int>>("placed");    // what each one was placed as (NodeClock::Place)
        QTest::addColumn<int>("runs");             // new runs begun
        using P = ProtocolParameter::NodeClock::Place;
        const int in = int(P::kInRun);
        const int fresh = int(P::kNewRun);
        const int elsewhere = int(P::kElsewhere);
        const int before = int(P::kBefore);
        QTest::newRow("in order") << QList<quint32>{100000, 105000, 190000} << QList<qint64>{0, 5000, 90000} << -1LL
                                  << QList<int>{in, in, in} << 0;
        QTest::newRow("across a wrap") << QList<quint32>{4294960000u, 4294967000u, 200, 12800}
                                       << QList<qint64>{0, 7000, 7500, 20000} << -1LL
                                       << QList<int>{in, in, in, in} << 0;
        QTest::newRow("faster than the computer's clock")
            << QList<quint32>{100000, 160000} << QList<qint64>{0, 10000} << -1LL << QList<int>{in, elsewhere} << 0;
        QTest::newRow("made before the newest")
            << QList<quint32>{100000, 130000, 120000} << QList<qint64>{0, 30000, 31000} << -1LL
            << QList<int>{in, in, before} << 0;
        QTest::newRow("restarted by the program")
            << QList<quint32>{100000, 400, 900} << QList<qint64>{0, 10000, 10500} << 9800LL
            << QList<int>{in, fresh, in} << 1;
        QTest::newRow("restarted, the count ran on")
            << QList<quint32>{100000, 110200} << QList<qint64>{0, 10000} << 9800LL << QList<int>{in, in} << 0;
        QTest::newRow("began again by itself")
            << QList<quint32>{100000, 360, 1500} << QList<qint64>{0, 10000, 11000} << -1LL
            << QList<int>{in, elsewhere, fresh} << 1;
    }
    void clockRunsAsTheRepliesTakenShow()
    {
        QFETCH(QList<quint32>, made);
        QFETCH(QList<qint64>, asked);
        QFETCH(qint64, restartAt);
        QFETCH(QList<int>, placed);
        QFETCH(int, runs);
        using P = ProtocolParameter::NodeClock::Place;
        ProtocolParameter::NodeClock clock;
        QList<int> places;
        std::optional<quint32> taken;
        for (int i = 0; i < made.size(); ++i) {
            if (restartAt >= 0 && i == 1)
                clock.restartSent(restartAt);
            // each reply comes 100 ms after its read went out
            const qint64 now = asked.at(i) + 100;
            const ProtocolParameter::NodeClock::Asking asking{asked.at(i), quint64(i + 1)};
            const P place = clock.place(made.at(i), now, asking);
            places << int(place);
            if (place == P::kInRun || place == P::kNewRun) {
                clock.take(place, made.at(i), asked.at(i), now);
                taken = made.at(i);
            } else {
                clock.noteElsewhere(made.at(i), now, asking);
            }
        }
        QCOMPARE(places, placed);
        QCOMPARE(clock.run, quint64(runs));
        QCOMPARE(clock.newest, taken);
        clock.beginRun();
        QCOMPARE(clock.run, quint64(runs + 1));
        QVERIFY(!clock.newest);
        // nothing known: any count is placed
        QCOMPARE(int(clock.place(7, 0)), int(P::kInRun));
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
