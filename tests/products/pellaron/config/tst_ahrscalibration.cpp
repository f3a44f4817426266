// The IMU calibration window against a scriptable node on a pseudo-terminal:
// the frames on the wire, the mode switch before a calibration, how the
// node's replies move the three sensor panels on, "Reset All", and when the
// calibration frames are read.
#include "logcapture.h"
#include "scriptabledevice.h"
#include "seriallinkrig.h"
#include "testenvironment.h"

#include "common/zthreadmanager.h"
#include "device_link/protocol/protocolswitchhook.h"
#include "products/pellaron/config/protocolahrscalibration.h"
#include "products/pellaron/config/protocolparameter.h"
#include "products/pellaron/config/widgetahrscalibration.h"
#include "products/pellaron/config/widgetsensor.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace Pellaron;
using Protocol = ProtocolAhrsCalibration;

namespace {

const QByteArray kImuHeader = QByteArray::fromHex("5300");
const QByteArray kParameterHeader = QByteArray::fromHex("5400");

// A command as the node expects it: 53 00 00 00 00 06, zeros, one byte
// changed, the sum last.
QByteArray imuCommand(int offset, quint8 value)
{
    QByteArray frame = QByteArray::fromHex("530000000006") + QByteArray(26, '\0');
    frame[offset] = char(value);
    ScriptableDevice::writeSum(frame);
    return frame;
}

} // namespace

class TestAhrsCalibration : public QObject
{
    Q_OBJECT

    std::unique_ptr<SerialLinkRig> rig_;
    std::unique_ptr<ScriptableDevice> device_;
    ProtocolParameter* parameter_ = nullptr;
    WidgetAHRSCalibration* window_ = nullptr;
    QStringList told_; // message boxes

    ScriptableDevice::Node& node() { return device_->cable(); }

    // The node's status from now on (its answer to every command).
    void nodeReports(quint8 gyroState, quint8 accFlags, quint8 magFlags)
    {
        node().imu = ScriptableDevice::imuStatusFrame(gyroState, accFlags, magFlags);
    }

    // The node reports unasked.
    void nodeSends(quint8 gyroState, quint8 accFlags, quint8 magFlags)
    {
        nodeReports(gyroState, accFlags, magFlags);
        QVERIFY(device_->sendRaw(node().imu));
    }

    QString statusText() const { return window_->statusBar()->currentMessage(); }

    static QStringList texts(const WidgetSensor* panel)
    {
        return {panel->stepButton()->text(), panel->statusButton()->text()};
    }

    // Waits until the window evaluated a reply that changed nothing: a
    // marker reply in another state would, so a pause suffices here.
    static void settle() { QTest::qWait(150); }

private slots:
    void initTestCase()
    {
        rig_.reset(new SerialLinkRig);
        device_.reset(new ScriptableDevice(kRoleAnchor, 0));
        device_->enableImuCalibration();
        QVERIFY(rig_->open(device_->portPath()));
        parameter_ = ProtocolParameter::createInstance(this);
        window_ = WidgetAHRSCalibration::createInstance(nullptr);
        QCOMPARE(WidgetAHRSCalibration::createInstance(nullptr), window_);
        ZMessageManager::showOnMessageBox_ = [this](const QString& text) { told_ << text; };
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
    }

    void cleanupTestCase()
    {
        ZMessageManager::showOnMessageBox_ = nullptr;
        delete window_;
        QVERIFY(!WidgetAHRSCalibration::me && !Protocol::me);
        device_.reset();
        rig_.reset();
    }

    void init()
    {
        device_->waitQuiet(); // late answers of the last test pass first
        node() = ScriptableDevice::makeNode(kRoleAnchor, 0);
        window_->show();
        window_->resetButton()->click();
        window_->statusBar()->clearMessage();
        (void)Protocol::me->takeReceivedFrames();
        device_->takeFrames();
        told_.clear();
    }

    void cleanup()
    {
        parameter_->nodeConnectedDirectly_ = false;
        setProtocolSwitcher(nullptr);
    }

    void windowAndProtocol()
    {
        QCOMPARE(window_->windowTitle(), QString("AHRS Calibration"));
        QCOMPARE(window_->state(), 8);
        Protocol* protocol = Protocol::me;
        QCOMPARE(protocol->parent(), window_);
        QCOMPARE(protocol->name(), QString("Pellaron_Ahrs_Calibration"));
        QCOMPARE(protocol->header(), kImuHeader);
        QCOMPARE(protocol->length(), 32);
        QVERIFY(protocol->isFixedLength() && protocol->emitParseFinished_);
        QCOMPARE(protocol->receivedFrame().toByteArray(), QByteArray::fromHex("530000000006") + QByteArray(26, '\0'));

        QCOMPARE(protocol->updateReadCommand(), imuCommand(2, 0x01));
        QCOMPARE(protocol->updateReadCommand().right(1), QByteArray::fromHex("5a"));
        protocol->frameToWrite_.command = 0x01;
        QCOMPARE(protocol->updateWriteCommand(), imuCommand(2, 0x00));
        QCOMPARE(protocol->updateWriteCommand().right(1), QByteArray::fromHex("59"));

        // the panels, top to bottom, then "Reset All"
        // (they scroll inside the window)
        auto* area = window_->centralWidget()->findChild<QScrollArea*>();
        QVERIFY(area && area->widget());
        auto* layout = qobject_cast<QVBoxLayout*>(area->widget()->layout());
        QVERIFY(layout && layout->count() == 4);
        QCOMPARE(layout->itemAt(0)->widget(), window_->gyroscopePanel());
        QCOMPARE(layout->itemAt(1)->widget(), window_->accelerometerPanel());
        QCOMPARE(layout->itemAt(2)->widget(), window_->magnetometerPanel());
        QCOMPARE(layout->itemAt(3)->widget(), window_->resetButton());
        QCOMPARE(window_->resetButton()->text(), QString("Reset All"));

        const QList<QPair<WidgetSensor*, QStringList>> panels = {
            {window_->gyroscopePanel(), {"Gyro", "Keep Static"}},
            {window_->accelerometerPanel(),
             {"Acc", "Keep Axis X+ upward", "Keep Axis X- upward", "Keep Axis Y+ upward", "Keep Axis Y- upward",
              "Keep Axis Z+ upward", "Keep Axis Z- upward"}},
            {window_->magnetometerPanel(),
             {"Mag", "Rotating around axis X uniformly", "Rotating around axis Y uniformly",
              "Rotating around axis Z uniformly"}},
        };
        for (const auto& entry : panels) {
            WidgetSensor* panel = entry.first;
            QCOMPARE(panel->sensorButton()->text(), entry.second.first());
            QCOMPARE(panel->currentStep(), 0);
            QCOMPARE(panel->statusButton()->text(), QString("Wait calibration"));
            for (QToolButton* button : {panel->sensorButton(), panel->stepButton(), panel->statusButton()}) {
                QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
                QCOMPARE(button->iconSize(), QSize(100, 100));
            }
            QCOMPARE(panel->sensorButton()->focusPolicy(), Qt::NoFocus);
            QCOMPARE(panel->statusButton()->focusPolicy(), Qt::NoFocus);
            QVERIFY(panel->stepButton()->focusPolicy() != Qt::NoFocus);
            QStringList steps;
            for (int step = 0; step < entry.second.size() - 1; ++step) {
                panel->setCurrentStep(step);
                steps << panel->stepButton()->text();
            }
            panel->setCurrentStep(entry.second.size() - 1); // no such step: kept
            QCOMPARE(panel->currentStep(), entry.second.size() - 2);
            QCOMPARE(steps, entry.second.mid(1));
        }

        // the statuses and their texts
        WidgetSensor* panel = window_->gyroscopePanel();
        const QStringList statusTexts = {"Wait calibration", "Calibration succeeded", "Calibration error",
                                         "Calibrating ..."};
        for (int status = 0; status < 4; ++status) {
            panel->setCurrentStatus(NodeStatus(status));
            QCOMPARE(panel->statusButton()->text(), statusTexts.at(status));
        }
        panel->setCurrentStatus(NodeStatus(7));
        QVERIFY(panel->statusButton()->text().isEmpty() && panel->statusButton()->icon().isNull());

        // usable only while the port is open
        QVERIFY(window_->centralWidget()->isEnabled());
        rig_->close();
        QVERIFY(!window_->centralWidget()->isEnabled());
        QVERIFY(rig_->open(device_->portPath()));
        QVERIFY(window_->centralWidget()->isEnabled());
    }

    // Each command once, byte for byte; nothing is awaited.
    void commandsOnTheWire()
    {
        window_->sendGyroCommand(Protocol::kCaliStart);
        window_->sendGyroCommand(Protocol::kCaliFinish);
        for (int k = 0; k <= 5; ++k)
            window_->sendAccCommand(Protocol::AccCaliCMD(k));
        window_->sendAccCommand(Protocol::kAccCaliFinish);
        window_->sendMagCommand(Protocol::kCaliStart);
        window_->sendMagCommand(Protocol::kCaliFinish);
        QVERIFY(device_->waitForFrames(11));

        QList<QByteArray> expected = {imuCommand(3, 1), imuCommand(3, 2)};
        for (int k = 0; k <= 5; ++k)
            expected << imuCommand(5, quint8(k));
        expected << imuCommand(5, 8) << imuCommand(7, 1) << imuCommand(7, 2);
        QCOMPARE(device_->framesWithHeader(kImuHeader), expected);
        QCOMPARE(expected.first().right(1), QByteArray::fromHex("5a"));
        for (int k = 0; k <= 5; ++k)
            QCOMPARE(quint8(expected.at(2 + k).at(31)), quint8(0x53 + k));
        QCOMPARE(expected.at(8).right(1), QByteArray::fromHex("5b"));
        QCOMPARE(expected.at(9).right(1), QByteArray::fromHex("5a"));
        QCOMPARE(expected.at(10).right(1), QByteArray::fromHex("5b"));
        QCOMPARE(device_->badFrames(), 0);
        QCOMPARE(window_->state(), 8);
    }

    // The node is switched to AHRS_MODE, then the start goes out; the
    // replies colour the panel until the node reports success, which is
    // answered with the finish command.
    void gyroscope()
    {
        nodeSends(1, 0xFF, 0x0F); // idle: nothing changes
        settle();
        QCOMPARE(window_->gyroscopePanel()->currentStatus(), kNodeStatusIdle);
        QCOMPARE(window_->state(), 8);
        device_->takeFrames();

        nodeReports(0, 0, 0);
        window_->gyroscopePanel()->stepButton()->click();
        QTRY_COMPARE(window_->gyroscopePanel()->currentStatus(), kNodeStatusBusy);
        QCOMPARE(window_->gyroscopePanel()->statusButton()->text(), QString("Calibrating ..."));
        QCOMPARE(window_->state(), 9);
        const QList<ScriptableDevice::Frame> sent = device_->takeFrames();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).bytes.left(3), QByteArray::fromHex("540002"));
        QCOMPARE(int(sent.at(0).bytes.at(17)), 0x09);
        QCOMPARE(sent.at(1).bytes, imuCommand(3, 1));
        QCOMPARE(node().runningMode(), 9);

        nodeSends(2, 0, 0);
        QTRY_COMPARE(window_->gyroscopePanel()->currentStatus(), kNodeStatusError);
        QCOMPARE(statusText(), QString("Gyroscope calibration error, please set it horizontally"));
        QCOMPARE(window_->state(), 9);

        nodeSends(1, 0, 0);
        QTRY_COMPARE(window_->gyroscopePanel()->currentStatus(), kNodeStatusNormal);
        QCOMPARE(texts(window_->gyroscopePanel()), (QStringList{"Keep Static", "Calibration succeeded"}));
        QCOMPARE(window_->state(), 10);
        QVERIFY(device_->waitForFrames(1));
        QCOMPARE(device_->framesWithHeader(kImuHeader), QList<QByteArray>{imuCommand(3, 2)});

        nodeSends(2, 0xFF, 0x0F); // complete: nothing changes
        settle();
        QCOMPARE(window_->gyroscopePanel()->currentStatus(), kNodeStatusNormal);
        QCOMPARE(window_->state(), 10);
        QVERIFY(told_.isEmpty());
    }

    // Six orientations, each confirmed by its bit; the two failure bits win
    // and keep the step; the sixth sends the finish and returns every panel
    // to its first step.
    void accelerometer()
    {
        WidgetSensor* acc = window_->accelerometerPanel();
        window_->magnetometerPanel()->setCurrentStep(2);
        nodeReports(0, 0x01, 0);
        acc->stepButton()->click();
        QTRY_COMPARE(acc->currentStep(), 1);
        QCOMPARE(window_->state(), 1);
        QCOMPARE(texts(acc), (QStringList{"Keep Axis X- upward", "Calibrating ..."}));
        QCOMPARE(statusText(), QString("Current axis calibration succeeded!"));
        QCOMPARE(device_->framesWithHeader(kParameterHeader).size(), 1); // the switch
        QCOMPARE(device_->framesWithHeader(kImuHeader), QList<QByteArray>{imuCommand(5, 0)});
        QCOMPARE(quint8(imuCommand(5, 0).at(31)), quint8(0x53));
        device_->takeFrames();

        nodeSends(0, 0xC3, 0); // still-flag over the wrong orientation and the progress bits
        QTRY_COMPARE(acc->currentStatus(), kNodeStatusError);
        QCOMPARE(statusText(), QString("Accelerometer calibration failed, please keep still"));
        QCOMPARE(window_->state(), 1);
        window_->statusBar()->clearMessage();
        nodeSends(0, 0x83, 0);
        QTRY_COMPARE(statusText(), QString("Accelerometer calibration failed, please align the direction"));
        QCOMPARE(window_->state(), 1);
        window_->statusBar()->clearMessage();
        nodeSends(0, 0x05, 0); // a later orientation, not the one held
        settle();
        QCOMPARE(window_->state(), 1);
        QCOMPARE(acc->currentStep(), 1);
        QVERIFY(statusText().isEmpty());

        // the further steps go out without a switch
        for (int k = 1; k <= 4; ++k) {
            nodeReports(0, quint8((1u << (k + 1)) - 1), 0);
            acc->stepButton()->click();
            QTRY_COMPARE(window_->state(), k + 1);
            QCOMPARE(acc->currentStep(), k + 1);
            QCOMPARE(acc->currentStatus(), kNodeStatusBusy);
        }
        QCOMPARE(device_->framesWithHeader(kParameterHeader).size(), 0);
        QCOMPARE(device_->framesWithHeader(kImuHeader),
                 (QList<QByteArray>{imuCommand(5, 1), imuCommand(5, 2), imuCommand(5, 3), imuCommand(5, 4)}));
        QCOMPARE(acc->stepButton()->text(), QString("Keep Axis Z- upward"));
        device_->takeFrames();

        nodeReports(0, 0x3F, 0);
        acc->stepButton()->click();
        QTRY_COMPARE(acc->currentStatus(), kNodeStatusNormal);
        QCOMPARE(statusText(), QString("Accelerometer calibration succeeded!"));
        QCOMPARE(window_->state(), 8);
        for (WidgetSensor* panel : {window_->gyroscopePanel(), acc, window_->magnetometerPanel()})
            QCOMPARE(panel->currentStep(), 0);
        QVERIFY(device_->waitForFrames(2));
        const QList<QByteArray> imu = device_->framesWithHeader(kImuHeader);
        QCOMPARE(imu, (QList<QByteArray>{imuCommand(5, 5), imuCommand(5, 8)}));
        QCOMPARE(imu.last().right(1), QByteArray::fromHex("5b"));
    }

    // The axes count only in the order X, Y, Z; the failure bit ends the
    // calibration.
    void magnetometer()
    {
        WidgetSensor* mag = window_->magnetometerPanel();
        nodeReports(0, 0, 0x03);
        mag->stepButton()->click();
        QTRY_COMPARE(mag->currentStep(), 1);
        QCOMPARE(window_->state(), 12);
        QCOMPARE(window_->magnetometerAxis(), 1);
        QCOMPARE(mag->stepButton()->text(), QString("Rotating around axis Y uniformly"));
        QCOMPARE(device_->framesWithHeader(kImuHeader), QList<QByteArray>{imuCommand(7, 1)});
        settle();
        QCOMPARE(mag->currentStep(), 1); // the one reply counted once

        nodeSends(0, 0, 0x02);
        QTRY_COMPARE(mag->currentStep(), 2);
        nodeSends(0, 0, 0x03); // Z not yet
        settle();
        QCOMPARE(mag->currentStep(), 2);
        QCOMPARE(window_->state(), 12);
        device_->takeFrames();

        nodeSends(0, 0, 0x07);
        QTRY_COMPARE(mag->currentStatus(), kNodeStatusNormal);
        QCOMPARE(statusText(), QString("Magnetometer calibration succeeded!"));
        QCOMPARE(mag->currentStep(), 0);
        QCOMPARE(window_->state(), 8);
        QCOMPARE(window_->magnetometerAxis(), 0);
        QVERIFY(device_->waitForFrames(1));
        QCOMPARE(device_->framesWithHeader(kImuHeader), QList<QByteArray>{imuCommand(7, 2)});
        QCOMPARE(imuCommand(7, 2).right(1), QByteArray::fromHex("5b"));

        // failure wins over the progress bits
        nodeReports(0, 0, 0);
        mag->stepButton()->click();
        QTRY_COMPARE(window_->state(), 12);
        settle();
        nodeSends(0, 0, 0x01);
        QTRY_COMPARE(mag->currentStep(), 1);
        nodeSends(0, 0, 0x0B);
        QTRY_COMPARE(mag->currentStatus(), kNodeStatusError);
        QCOMPARE(statusText(), QString("Magnetometer calibration failed, please try again"));
        QCOMPARE(mag->currentStep(), 0);
        QCOMPARE(window_->state(), 8);
        QCOMPARE(window_->magnetometerAxis(), 0);
    }

    // A node that does not take the switch: a warning box, no calibration
    // frame, the state as it was.
    void failedSwitch_data()
    {
        QTest::addColumn<int>("panel");
        QTest::addColumn<bool>("silent");
        QTest::newRow("gyroscope, silent node") << 0 << true;
        QTest::newRow("accelerometer, silent node") << 1 << true;
        QTest::newRow("magnetometer, node staying in its mode") << 2 << false;
    }
    void failedSwitch()
    {
        QFETCH(int, panel);
        QFETCH(bool, silent);
        node().silent = silent;
        node().ignoredFields.insert("runningMode");
        const QList<WidgetSensor*> panels = {window_->gyroscopePanel(), window_->accelerometerPanel(),
                                             window_->magnetometerPanel()};
        panels.at(panel)->stepButton()->click();
        QCOMPARE(told_, QStringList{"Switch mode failed."});
        QCOMPARE(device_->framesWithHeader(kParameterHeader).size(), 5);
        QVERIFY(device_->framesWithHeader(kImuHeader).isEmpty());
        QCOMPARE(window_->state(), 8);
    }

    void resetAllSendsNothing()
    {
        nodeReports(0, 0x01, 0);
        window_->accelerometerPanel()->stepButton()->click();
        QTRY_COMPARE(window_->accelerometerPanel()->currentStep(), 1);
        nodeSends(0, 0x40, 0);
        QTRY_COMPARE(window_->accelerometerPanel()->currentStatus(), kNodeStatusError);
        window_->magnetometerPanel()->setCurrentStep(2);
        window_->gyroscopePanel()->setCurrentStatus(kNodeStatusNormal);
        settle();
        device_->takeFrames();

        window_->resetButton()->click();
        QCOMPARE(window_->state(), 8);
        QCOMPARE(window_->magnetometerAxis(), 0);
        for (WidgetSensor* panel :
             {window_->gyroscopePanel(), window_->accelerometerPanel(), window_->magnetometerPanel()}) {
            QCOMPARE(panel->currentStep(), 0);
            QCOMPARE(panel->currentStatus(), kNodeStatusIdle);
        }
        settle();
        QVERIFY(device_->frames().isEmpty());
    }

    // A parameter reply of the node on the cable makes its output protocol
    // current, which takes every protocol out of reading (here as the
    // program's switch does, while the settings page waits for that node).
    // The calibration goes on all the same: the mode switch reads again on
    // each attempt, the window reads its frames again after the mode switch,
    // before each command and after each parameter reply.
    void calibrationGoesOnAfterAProtocolSwitch()
    {
        QAtomicInt switches;
        setProtocolSwitcher([this, &switches](const QString&, QObject*) {
            ZThreadManager::runInThread(
                ZThreadManager::kThreadGui,
                [this] {
                    for (ProtocolBase* protocol : ProtocolBase::allUsedProtocols())
                        protocol->setIsUsingForRead(false);
                    node().ignoredFields.clear();
                },
                ZThreadManager::kRunBlocking);
            switches.ref();
        });
        parameter_->nodeConnectedDirectly_ = true;

        // the node takes the mode only at the second switch frame
        node().ignoredFields.insert("runningMode");
        nodeReports(1, 0, 0);
        window_->gyroscopePanel()->stepButton()->click();
        QVERIFY(told_.isEmpty());
        QVERIFY(switches.loadAcquire() >= 2);
        QVERIFY(device_->framesWithHeader(kParameterHeader).size() >= 2);
        QTRY_COMPARE(window_->gyroscopePanel()->currentStatus(), kNodeStatusNormal);
        QCOMPARE(window_->state(), 10);

        // a switch between two accelerometer steps (no mode switch there)
        nodeReports(0, 0x01, 0);
        window_->accelerometerPanel()->stepButton()->click();
        QTRY_COMPARE(window_->state(), 1);
        Protocol::me->setIsUsingForRead(false);
        nodeReports(0, 0x03, 0);
        window_->accelerometerPanel()->stepButton()->click();
        QTRY_COMPARE(window_->state(), 2);

        // a parameter reply while the node turns (the settings page read it)
        const int before = switches.loadAcquire();
        parameter_->setIsUsingForRead(true);
        const ProtocolParameter::CableRequest read;
        QVERIFY(device_->sendRaw(device_->parameterAnswer(node(), 0x01, 0)));
        QTRY_COMPARE(switches.loadAcquire(), before + 1);
        nodeSends(0, 0x07, 0);
        QTRY_COMPARE(window_->state(), 3);
        QVERIFY(told_.isEmpty());
    }

    // AHRS_MODE is the window's while it is open: its close takes the node
    // back to its local mode when the node's last reply, or the switch sent
    // to it, shows it there, and tells it in the log; a switch back the
    // node does not confirm, or that cannot go out (the port closed), is
    // told in the warning box and the log, and stays recorded for the
    // settings page to take the node back when it finds it. So does a
    // close after the port opened again before the node on the cable was
    // read (it may be another node): nothing built from the earlier one's
    // reply is sent. A window that never switched the node sends nothing.
    void closeTakesTheNodeBack_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("after a calibration") << "";
        QTest::newRow("the node silent at the close") << "silent";
        QTest::newRow("the port closed at the close") << "port closed";
        QTest::newRow("the port opened again, the node not read yet") << "port reopened";
        QTest::newRow("the node never switched") << "never switched";
    }
    void closeTakesTheNodeBack()
    {
        QFETCH(QString, setup);
        const LogCapture log;
        // the node as the program last read it
        node().setModes(kLPMode5, kLPMode5);
        parameter_->setIsUsingForRead(true);
        QSignalSpy replies(parameter_, &ProtocolParameter::cableReplyStored);
        {
            const ProtocolParameter::CableRequest read;
            QVERIFY(device_->sendRaw(device_->parameterAnswer(node(), 0x01, 0)));
            QTRY_COMPARE(replies.size(), 1);
        }
        QCOMPARE(int(parameter_->cableFrame().appMode), (kLPMode5 << 4) | kLPMode5);
        parameter_->setIsUsingForRead(false);
        if (setup != "never switched") {
            nodeReports(1, 0, 0);
            window_->gyroscopePanel()->stepButton()->click();
            QTRY_COMPARE(window_->gyroscopePanel()->currentStatus(), kNodeStatusNormal);
            QCOMPARE(node().runningMode(), int(kAHRSMode));
            QVERIFY(parameter_->runningModeSwitches().isUsedByWindow(kAHRSMode));
        }
        QVERIFY(device_->waitQuiet());
        device_->takeFrames();
        if (setup == "silent")
            node().silent = true;
        else if (setup == "port closed")
            rig_->close();
        // another node may be on the cable now: nothing built from A0's
        // reply goes to it
        if (setup == "port reopened") {
            rig_->close();
            QVERIFY(rig_->open(device_->portPath()));
        }
        const auto reopen = qScopeGuard([this] {
            if (!rig_->port()->isOpen())
                QVERIFY(rig_->open(device_->portPath()));
        });

        window_->close();
        QVERIFY(!parameter_->runningModeSwitches().isUsedByWindow(kAHRSMode));
        const QList<QByteArray> sent = device_->framesWithHeader(kParameterHeader);
        if (setup.isEmpty()) {
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent.first().left(3), QByteArray::fromHex("540002"));
            QCOMPARE(int(sent.first().at(17)), int(kLPMode5));
            QCOMPARE(node().runningMode(), int(kLPMode5));
            QVERIFY(told_.isEmpty());
            QCOMPARE(log.containing("The AHRS Calibration window closed: A0 runs its local mode LP_MODE5 again").size(),
                     1);
            QVERIFY(!parameter_->runningModeSwitches().isOutstanding(kRoleAnchor, 0));
        } else if (setup == "port reopened") {
            QVERIFY(sent.isEmpty());
            QCOMPARE(told_, QStringList{"Switch mode failed."});
            QCOMPARE(node().runningMode(), int(kAHRSMode));
            QCOMPARE(log.containing("The AHRS Calibration window closed: the node on the cable was not read since the "
                                    "port opened again (A0 was read before), nothing was sent to it")
                         .size(),
                     1);
        } else if (setup == "never switched") {
            QVERIFY(sent.isEmpty());
            QVERIFY(told_.isEmpty());
            QVERIFY(log.containing("AHRS Calibration window closed").isEmpty());
        } else {
            QCOMPARE(told_, QStringList{"Switch mode failed."});
            QCOMPARE(sent.size(), setup == "silent" ? 5 : 0);
            QCOMPARE(node().runningMode(), int(kAHRSMode));
            const QString why = setup == "silent" ? "A0 did not confirm the switch back to its local mode LP_MODE5; it "
                                                    "is switched back when it is found in AHRS_MODE"
                                                  : "with the port closed: A0 is switched back to its local mode "
                                                    "LP_MODE5 when it is found in AHRS_MODE";
            QCOMPARE(log.containing(why).size(), 1);
            QCOMPARE(parameter_->runningModeSwitches().modeAsked(kRoleAnchor, 0), quint8(kAHRSMode));
        }
    }

    // The node began again by itself (a watchdog, a brown-out) while in
    // AHRS_MODE: the answer to the close's switch back, in its local mode
    // with its clock begun again, cannot be placed; the switch goes out no
    // more, the node is read, and the read shows it took the switch.
    void switchBackAfterTheNodeBeganAgainByItself()
    {
        const LogCapture log;
        node().setModes(kLPMode5, kLPMode5);
        nodeReports(1, 0, 0);
        window_->gyroscopePanel()->stepButton()->click();
        QTRY_COMPARE(window_->gyroscopePanel()->currentStatus(), kNodeStatusNormal);
        QCOMPARE(node().runningMode(), int(kAHRSMode));
        QVERIFY(device_->waitQuiet());
        device_->takeFrames();
        node().restartByItself();

        window_->close();
        QVERIFY(told_.isEmpty());
        QList<int> commands;
        for (const QByteArray& frame : device_->framesWithHeader(kParameterHeader))
            commands << quint8(frame.at(2));
        QCOMPARE(commands, (QList<int>{0x02, 0x01}));
        QCOMPARE(log.containing("The AHRS Calibration window closed: A0 runs its local mode LP_MODE5 again").size(), 1);
        QVERIFY(!parameter_->runningModeSwitches().isOutstanding(kRoleAnchor, 0));
    }

    // Replies stored before the window came to them are each evaluated
    // once, in order: a status without progress, then X and Y done, moves
    // the magnetometer on by one axis, however often the window is told.
    void everyReplyCountsOnce()
    {
        nodeReports(0, 0, 0);
        window_->magnetometerPanel()->stepButton()->click();
        QTRY_COMPARE(window_->state(), 12);
        settle();
        (void)Protocol::me->takeReceivedFrames();

        Protocol::me->handleData(ScriptableDevice::imuStatusFrame(0, 0, 0x00));
        Protocol::me->handleData(ScriptableDevice::imuStatusFrame(0, 0, 0x03));
        QCOMPARE(Protocol::me->receivedFrame().magFlags, quint8(0x03));
        window_->handleCalibrationResponse();
        window_->handleCalibrationResponse();
        QCOMPARE(window_->magnetometerPanel()->currentStep(), 1);
        QCOMPARE(window_->magnetometerAxis(), 1);
    }

    // Closed (or hidden by the program), the window reads no calibration
    // frame; shown again, it does.
    void closedWindowReadsNothing()
    {
        nodeReports(0, 0, 0);
        window_->gyroscopePanel()->stepButton()->click();
        QTRY_COMPARE(window_->gyroscopePanel()->currentStatus(), kNodeStatusBusy);
        QVERIFY(ProtocolBase::allUsedProtocols().contains(Protocol::me));

        window_->close();
        QVERIFY(!ProtocolBase::allUsedProtocols().contains(Protocol::me));
        nodeSends(1, 0, 0);
        settle();
        QCOMPARE(Protocol::me->receivedFrame().gyroState, quint8(0));
        QCOMPARE(window_->state(), 9);

        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
        QVERIFY(ProtocolBase::allUsedProtocols().contains(Protocol::me));
        QCOMPARE(window_->gyroscopePanel()->currentStatus(), kNodeStatusBusy);
        window_->hide();
        QVERIFY(!ProtocolBase::allUsedProtocols().contains(Protocol::me));
        nodeSends(1, 0, 0);
        settle();
        QCOMPARE(window_->state(), 9);

        window_->show();
        nodeSends(1, 0, 0);
        QTRY_COMPARE(window_->gyroscopePanel()->currentStatus(), kNodeStatusNormal);
        QCOMPARE(window_->state(), 10);
    }
};

ZTEST_MAIN(TestAhrsCalibration)
#include "tst_ahrscalibration.moc"
