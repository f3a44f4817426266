// Faults while the node streams its output (node frame 1 at 100 Hz): the
// device unplugged in the middle of a read, a write, a restart, a search of
// the network and a calibration; answers that never come, come twice, come
// late or come from another node. Every operation ends with its failure
// text, the port keeps its rate, nothing it disabled stays disabled, no
// dialog waits, and a new connection then reads as usual.
#include "../protocols/uwbtestsupport.h"
#include "wirelessrig.h"

#include "common/widgets/zcolortextlabel.h"
#include "products/pellaron/config/protocolparameter.h"
#include "products/pellaron/config/protocoluwbcalibration.h"
#include "products/pellaron/config/widgetuwbcalibration.h"
#include "products/pellaron/config/zappmodeitem.h"

#include <QApplication>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace Pellaron;

namespace {

constexpr int kStreamMs = 10;

QByteArray streamedFrame(quint32 n)
{
    return nodeFrame1(kRoleTag, 4, 1000 + n * 10, n * 10, 3700, {{kRoleAnchor, 0, 1200, -300, 1500}});
}

} // namespace

class TestFaultsUnderLoad : public QObject
{
    Q_OBJECT

    std::unique_ptr<WirelessRig> rig_;
    std::unique_ptr<WidgetUwbCalibration> calibration_;
    quint32 streamed_ = 0;

    WidgetSetting* page() const { return rig_->page(); }
    ScriptableDevice& device() { return rig_->device(); }
    ScriptableDevice::Node& cable() { return rig_->cable(); }
    int portRate() const { return rig_->link().port()->baudRate(QSerialPort::AllDirections); }

    void startStream()
    {
        device().setStream(kStreamMs, [this] { return streamedFrame(streamed_++); });
    }

    // What every operation must leave behind, then a new connection (a new
    // device when the old one was unplugged) on which a read works.
    void verifyLeftClean(int rateBefore)
    {
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!ProtocolParameter::me->isUsingForRead());
        QVERIFY(!ProtocolParameter::me->nodeConnectedDirectly_);
        QVERIFY(!ProtocolUwbCalibration::me->isUsingForRead());
        QVERIFY(!ProtocolSystem::me->isUsingForRead());
        QVERIFY(!page()->isOperationRunning());
        QVERIFY(page()->isEnabled());
        QVERIFY(page()->operationBar()->isHidden());
        const bool open = rig_->link().port()->isOpen();
        QCOMPARE(page()->centralWidget()->isEnabled(), open);
        QCOMPARE(calibration_->readButton()->isEnabled(), open);
        QCOMPARE(calibration_->writeButton()->isEnabled(), open);
        QCOMPARE(portRate(), rateBefore);

        if (!open)
            QVERIFY(rig_->replug());
        QCOMPARE(portRate(), rateBefore);
        cable() = ScriptableDevice::makeNode(kRoleAnchor, 0);
        device().waitQuiet(); // late answers of the fault are read first
        startStream();
        QVERIFY(page()->centralWidget()->isEnabled());
        QVERIFY(calibration_->readButton()->isEnabled());
        // the reply also ends the wireless-setting mode a search left
        QCOMPARE(page()->readParameterOfNodeConnected(0), QString());
        QVERIFY(page()->readButton()->isEnabled());
        page()->statusBar()->clearMessage();
        page()->readButton()->click();
        QCOMPARE(page()->statusBar()->currentMessage(), QString("Read parameter succeeded"));
        QCOMPARE(calibration_->read(), QString());
        device().stopStream();
    }

private slots:
    void initTestCase()
    {
        rig_.reset(new WirelessRig);
        QVERIFY(rig_->isOpen());
        calibration_.reset(new WidgetUwbCalibration);
        page()->show();
        QVERIFY(QTest::qWaitForWindowExposed(page()));
    }

    void cleanupTestCase()
    {
        calibration_.reset();
        rig_.reset();
    }

    void init()
    {
        if (!rig_->link().port()->isOpen())
            QVERIFY(rig_->replug());
        device().stopStream();
        rig_->reset();
        // the read the show queues, and the mode of the node confirmed
        QVERIFY(page()->readParameterOfNodeConnected(0).isEmpty());
        rig_->takeMessages();
        calibration_->statusLine()->clear();
        startStream();
    }

    void cleanup() { device().stopStream(); }

    // The settings page's actions and the calibration panel, each with
    // each fault of the node on the cable.
    void operationsEndWithTheirText_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");
        const QString readFailed = "Read parameter failed,time out";
        const QString writeFailed = "Write parameter failed,time out";
        const QString beforeRestart = "Restart failed,read before restart failed,time out";
        const QString calibrationRead = "Read parameter failed, error type: timeout";
        const QString calibrationWrite = "Write parameter failed, error type: timeout";
        const struct
        {
            const char* operation;
            QStringList texts; // unplug, silent, twice, late, another node
        } table[] = {
            {"read", {readFailed, readFailed, "Read parameter succeeded", readFailed, ""}},
            {"write",
             {writeFailed, writeFailed, "Write parameter succeeded", writeFailed,
              "Write parameter failed,check error: the node did not take Role, ID"}},
            {"restart", {beforeRestart, beforeRestart, "Restart succeeded", beforeRestart, ""}},
            {"calibration read", {calibrationRead, calibrationRead, "", calibrationRead, ""}},
            {"calibration write", {calibrationWrite, calibrationWrite, "", calibrationWrite, ""}},
        };
        const QStringList faults{"unplug", "silent", "twice", "late", "another node"};
        for (const auto& row : table) {
            for (int i = 0; i < faults.size(); ++i) {
                // The node on the cable is the only one a cable read can
                // hear, and a calibration frame names no node.
                if (faults.at(i) == "another node" && row.texts.at(i).isEmpty())
                    continue;
                QTest::addRow("%s, %s", row.operation, qPrintable(faults.at(i)))
                    << row.operation << faults.at(i) << row.texts.at(i);
            }
        }
    }

    void operationsEndWithTheirText()
    {
        QFETCH(QString, operation);
        QFETCH(QString, fault);
        QFETCH(QString, text);
        const int rateBefore = portRate();
        QTRY_VERIFY(device().streamedFrames() >= 5); // the node streams
        QVERIFY(device().injectFault(fault));

        QString outcome;
        if (operation == "read") {
            page()->readButton()->click();
            outcome = page()->statusBar()->currentMessage();
        } else if (operation == "write") {
            page()->writeButton()->click();
            outcome = page()->statusBar()->currentMessage();
        } else if (operation == "restart") {
            page()->restartButton()->click();
            outcome = page()->statusBar()->currentMessage();
        } else if (operation == "calibration read") {
            outcome = calibration_->read();
            QCOMPARE(calibration_->statusLine()->text(), outcome.isEmpty() ? "Read parameter succeeded" : outcome);
        } else {
            outcome = calibration_->write();
            QCOMPARE(calibration_->statusLine()->text(), outcome.isEmpty() ? "Write parameter succeeded" : outcome);
        }
        QCOMPARE(outcome, text);
        verifyLeftClean(rateBefore);
    }

    // The search of the network with each fault: the node on the cable
    // unplugged, remote nodes silent, answering twice, late or for another
    // node. The search ends, lists only the nodes that answered for
    // themselves in time, and the page is usable again.
    void findEndsCleanly_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("unplug") << "unplug" << QStringList{};
        QTest::newRow("silent") << "silent" << QStringList{"T0", "T2"};
        QTest::newRow("twice") << "twice" << QStringList{"T0", "T1", "T2"};
        QTest::newRow("late") << "late" << QStringList{"T0", "T2"};
        QTest::newRow("another node") << "another node" << QStringList{"T0", "T2"};
    }

    void findEndsCleanly()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, tags);
        rig_->reset(kLPMode5); // ANCHOR 0-3, TAG 0-3
        QVERIFY(rig_->enterWireless());
        startStream();
        const int rateBefore = portRate();
        device().addNetwork(kRoleTag, {0, 1, 2});
        ScriptableDevice::Node* t1 = device().remote(kRoleTag, 1);
        if (fault == "silent")
            t1->silent = true;
        else if (fault == "twice")
            t1->repeatAfterMs = 20;
        else if (fault == "late")
            t1->replyDelayMs = 200; // heard only while later pairs are probed
        else if (fault == "another node")
            device().misroute(kRoleTag, 1, kRoleTag, 0);
        if (fault == "unplug") {
            // pulled while the first anchors are probed
            QTimer::singleShot(60, this, [this] { device().port().unplug(); });
        }

        rig_->find();

        QCOMPARE(rig_->row(kRoleTag), tags);
        QCOMPARE(WirelessRig::value(view()->roleLabel(kRoleTag)), QString::number(tags.size()));
        const bool open = rig_->link().port()->isOpen();
        QCOMPARE(open, fault != "unplug");
        verifyLeftClean(rateBefore);
    }

private:
    WidgetWirelessSetting* view() const { return rig_->view(); }
};

ZTEST_MAIN(TestFaultsUnderLoad)
#include "tst_faultsunderload.moc"
