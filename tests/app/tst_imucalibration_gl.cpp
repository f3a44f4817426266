// The IMU calibration of a UWB node met by the whole program: the UWB
// family's hidden feature brings "AHRS Calibration" to the product tool bar,
// a calibration runs while the settings window reads the node (whose reply
// switches the current protocol), and a node that does not take the mode
// switch gives the program's warning box. AHRS_MODE is the window's while it
// is open, and undone at its close or, left so, when the node is next read.
#include "ModelView/View/modelviewmanagers.h"
#include "common/zhidedfeaturesmanager.h"
#include "customize_protocol/widgetprotocolmanager.h"
#include "common/zwidgetlogger.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "device_link/system/widgetsysteminfo.h"
#include "dialoganswerer.h"
#include "products/pellaron/config/producthandle.h"
#include "products/pellaron/config/protocolahrscalibration.h"
#include "products/pellaron/config/widgetahrscalibration.h"
#include "products/pellaron/config/widgetsensor.h"
#include "products/pellaron/config/widgetsetting.h"
#include "products/pellaron/config/zappmodeitem.h"
#include "products/pellaron/firmware/widgetfirmwareupdate.h"
#include "programrig.h"
#include "settingspagesteps.h"
#include "scriptabledevice.h"
#include "testenvironment.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextEdit>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace Pellaron;

namespace {

const QByteArray kImuHeader = QByteArray::fromHex("5300");
const QByteArray kParameterHeader = QByteArray::fromHex("5400");

} // namespace

class TestImuCalibration : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramRig> program_;
    std::unique_ptr<ScriptableDevice> device_;

    WidgetAHRSCalibration* window() const { return WidgetAHRSCalibration::me; }

    // The window shown, and its gyroscope calibrated: the node runs
    // AHRS_MODE, every answer in. The parameter frames the node heard
    // meanwhile go to *heard.
    void calibrateGyroscope(QList<QByteArray>* heard = nullptr)
    {
        window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        device_->cable().imu = ScriptableDevice::imuStatusFrame(1, 0, 0);
        window()->gyroscopePanel()->stepButton()->click();
        QTRY_COMPARE(int(window()->gyroscopePanel()->currentStatus()), int(kNodeStatusNormal));
        QCOMPARE(device_->cable().runningMode(), int(kAHRSMode));
        QVERIFY(device_->waitQuiet());
        if (heard)
            *heard = device_->framesWithHeader(kParameterHeader);
        device_->takeFrames();
    }

    WidgetSetting* showPage() { return showSettingsPage(*device_); }

private slots:
    void initTestCase()
    {
        // No question about the empty protocol folder among the answers here.
        CustomizeProtocol::WidgetProtocolManager::emptyFolderQuestion_ = [](QWidget*) { return false; };
        program_ = std::make_unique<ProgramRig>(this);
        device_ = std::make_unique<ScriptableDevice>(kRoleAnchor, 2);
        device_->enableImuCalibration();
        QVERIFY(ProgramRig::openPort(device_->portPath()));
        QVERIFY(WidgetSystemInfo::me->recognizeDevice());
        QVERIFY(ProductHandle::me);
        QTRY_COMPARE(ModelViewManagers::me->currentName(), QString("Zolta_Pellaron_Anchor_Frame0"));
    }

    void cleanupTestCase()
    {
        program_.reset();
        device_.reset();
    }

    void init()
    {
        QTest::qWait(50);
        device_->cable() = ScriptableDevice::makeNode(kRoleAnchor, 2);
        if (window())
            window()->resetButton()->click();
        device_->takeFrames();
    }

    // Entering the code puts the window's action after "DOP"; it shows the
    // window.
    void hiddenFeatureShowsTheWindow()
    {
        ProductHandle* handle = ProductHandle::me;
        QVERIFY(!window());
        QVERIFY(ZHidedFeaturesManager::instance()->handleFeatureKey(ProductHandle::kImuCalibrationFeatureCode));
        QVERIFY(window());
        QCOMPARE(handle->imuCalibrationWindow(), static_cast<ZMainWindow*>(window()));
        // after the firmware window's action, which recognition put last
        QCOMPARE(ProgramRig::visibleProductTools(),
                 (QList<QAction*>{handle->widgetSetting()->actionVisible(), handle->dopAction(),
                                  WidgetFirmwareUpdate::me->actionVisible(), window()->actionVisible()}));
        QCOMPARE(window()->actionVisible()->text(), QString("AHRS Calibration"));

        window()->actionVisible()->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QCOMPARE(window()->windowTitle(), QString("AHRS Calibration"));
        QVERIFY(window()->centralWidget()->isEnabled());
        QVERIFY(ProtocolBase::allUsedProtocols().contains(ProtocolAhrsCalibration::me));
    }

    // The user starts the gyroscope while the settings window waits for the
    // node: the node's replies make its output protocol current (taking
    // every protocol out of reading), and the calibration goes on.
    void calibrationWhileTheSettingsWindowReads()
    {
        QString told;
        DialogAnswerer<QMessageBox> warning([&told](QMessageBox* box) {
            told = box->text();
            box->accept();
        });
        ScriptableDevice::Node& node = device_->cable();
        node.setField("protocol", 1); // Tag_Frame0 from now on
        node.imu = ScriptableDevice::imuStatusFrame(1, 0, 0);

        // The read's answer stays on its way until the switch frame has
        // come; the step is clicked once the read has reached the node.
        const auto command = [](const QByteArray& frame) { return frame.size() > 2 ? quint8(frame.at(2)) : 0; };
        node.holdAnswersUntil = [command](const QByteArray& frame) { return command(frame) == 0x02; };
        QToolButton* step = window()->gyroscopePanel()->stepButton();
        bool clicked = false;
        device_->onFrameHeard = [&](const QByteArray& frame) {
            if (command(frame) == 0x01 && !clicked) {
                clicked = true;
                QTimer::singleShot(0, step, &QToolButton::click);
            }
        };
        QCOMPARE(WidgetSetting::me->readParameterOfNodeConnected(0), QString());
        device_->onFrameHeard = nullptr;
        QVERIFY(!node.holdAnswersUntil); // the switch frame released the read's answer
        QTRY_COMPARE_WITH_TIMEOUT(int(window()->gyroscopePanel()->currentStatus()), int(kNodeStatusNormal), 5000);
        QCOMPARE(window()->state(), 10);
        QVERIFY2(told.isEmpty(), qPrintable(told));
        QCOMPARE(warning.seen(), 0);
        QCOMPARE(ModelViewManagers::me->currentName(), QString("Zolta_Pellaron_Tag_Frame0"));

        // the switch frame came while the read's reply was on its way
        const QList<ScriptableDevice::Frame> frames = device_->frames();
        QVERIFY(frames.size() >= 3);
        QCOMPARE(frames.at(0).bytes.at(2), char(0x01));
        QCOMPARE(frames.at(1).bytes.at(2), char(0x02));
        QTRY_COMPARE(device_->framesWithHeader(kImuHeader).size(), 2); // start, finish
        QCOMPARE(quint8(device_->framesWithHeader(kImuHeader).last().at(3)), quint8(2));
        QVERIFY(ProtocolBase::allUsedProtocols().contains(ProtocolAhrsCalibration::me));
    }

    // A node that does not answer the switch: the program's warning box, and
    // no calibration frame.
    void silentNodeGivesTheWarning()
    {
        device_->cable().silent = true;
        QString told;
        DialogAnswerer<QMessageBox> warning([&told](QMessageBox* box) {
            told = box->text();
            box->accept();
        });
        window()->magnetometerPanel()->stepButton()->click();
        QTRY_COMPARE(warning.seen(), 1);
        QCOMPARE(told, QString("Switch mode failed."));
        QCOMPARE(device_->framesWithHeader(kParameterHeader).size(), 5);
        QVERIFY(device_->framesWithHeader(kImuHeader).isEmpty());
        QCOMPARE(window()->state(), 8);
    }

    // AHRS_MODE is the window's while it is open: neither the recognition
    // of the node nor the settings page's close take the node out of it
    // (only reads go out); the window's close takes it back to its local
    // mode, one switch frame, told in the main window's log.
    void ahrsModeIsTheWindowsWhileItIsOpen()
    {
        ScriptableDevice::Node& node = device_->cable();
        node.setModes(kLPMode5, kLPMode5);
        QVERIFY(WidgetSystemInfo::me->recognizeDevice());
        calibrateGyroscope();
        if (QTest::currentTestFailed())
            return;

        QVERIFY(WidgetSystemInfo::me->recognizeDevice());
        WidgetSetting* page = showPage();
        QVERIFY(page);
        QCOMPARE(int(page->appModeItem()->runningMode()), int(kAHRSMode));
        page->close();
        QVERIFY(device_->waitQuiet());
        QCOMPARE(node.runningMode(), int(kAHRSMode));
        for (const QByteArray& frame : device_->framesWithHeader(kParameterHeader))
            QCOMPARE(int(frame.at(2)), 0x01);
        device_->takeFrames();

        window()->close();
        QCOMPARE(node.runningMode(), int(kLPMode5));
        const QList<QByteArray> sent = device_->framesWithHeader(kParameterHeader);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().left(3), QByteArray::fromHex("540002"));
        QCOMPARE(int(sent.first().at(17)), int(kLPMode5));
        QTRY_VERIFY(ZWidgetLogger::me->historyView()->toPlainText().contains(
            "The AHRS Calibration window closed: A2 runs its local mode LP_MODE5 again"));
    }

    // A node left running AHRS_MODE with the window closed is switched back
    // to its local mode when the program next reads it, and the user is
    // told in the main window's log: found so at a recognition (an earlier
    // session left it), or back after the window was closed while the port
    // was closed (the warning box told then that the switch back failed).
    void nodeLeftInAhrsModeIsTakenBack_data()
    {
        QTest::addColumn<bool>("portClosed");
        QTest::newRow("found at a recognition") << false;
        QTest::newRow("the window closed while the port was closed") << true;
    }
    void nodeLeftInAhrsModeIsTakenBack()
    {
        QFETCH(bool, portClosed);
        ScriptableDevice::Node& node = device_->cable();
        node.setModes(kLPMode5, kLPMode5);
        QVERIFY(WidgetSystemInfo::me->recognizeDevice());
        const QString told = "A2 was running AHRS_MODE with no window open that uses it: it runs its local mode "
                             "LP_MODE5 again";
        const auto toldTimes = [&told] { return ZWidgetLogger::me->historyView()->toPlainText().count(told); };
        const int before = toldTimes();
        if (portClosed) {
            calibrateGyroscope();
            if (QTest::currentTestFailed())
                return;
            QString box;
            DialogAnswerer<QMessageBox> warning([&box](QMessageBox* shown) {
                box = shown->text();
                shown->accept();
            });
            ZUiSerialPortAssistant::me->changeStatus(false);
            QVERIFY(!ZUiSerialPortAssistant::me->serialPortHandle()->isOpen());
            window()->close();
            QTRY_COMPARE(warning.seen(), 1);
            QCOMPARE(box, QString("Switch mode failed."));
            QCOMPARE(node.runningMode(), int(kAHRSMode));
            QVERIFY(ZUiSerialPortAssistant::me->changeStatus(true));
        } else {
            device_->takeFrames();
            window()->close();
            QVERIFY(device_->framesWithHeader(kParameterHeader).isEmpty());
            node.setModes(kLPMode5, kAHRSMode);
            QVERIFY(WidgetSystemInfo::me->recognizeDevice());
        }
        QTRY_COMPARE_WITH_TIMEOUT(node.runningMode(), int(kLPMode5), 10000);
        QTRY_COMPARE(toldTimes(), before + 1);
        QVERIFY(device_->waitQuiet());
        QCOMPARE(node.runningMode(), int(kLPMode5));
    }

    // The settings page's "One Key Setup" is answered only as the node
    // hears the calibration's switch to AHRS_MODE (the answer goes out
    // before that switch's own): the answer is the page's switch's, the
    // calibration's switch takes its own reply (one switch frame, no second
    // attempt); the page measures nothing and says nothing of a switch (the
    // node left CM_MODE since: the log tells) and shows the mode the node
    // runs, which its close leaves to the open window.
    void lateSwitchAnswerDuringTheCalibrationSwitch()
    {
        ScriptableDevice::Node& node = device_->cable();
        node.setModes(kLPMode5, kLPMode5);
        QVERIFY(WidgetSystemInfo::me->recognizeDevice());
        window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        WidgetSetting* page = showPage();
        QVERIFY(page);
        QStringList shown;
        connect(page->statusBar(), &QStatusBar::messageChanged, this, [&shown](const QString& text) {
            if (!text.isEmpty())
                shown << text;
        });
        const auto noHook = qScopeGuard([this, page] { disconnect(page->statusBar(), nullptr, this, nullptr); });

        // the page's switch waits, and gives up
        node.holdAnswersUntil = [](const QByteArray& frame) {
            return frame.startsWith(kParameterHeader) && quint8(frame.at(2)) == 0x02
                && (quint8(frame.at(17)) & 0x0F) == kAHRSMode;
        };
        page->appModeItem()->tempModeButtons().at(1)->click();
        QCOMPARE(shown, QStringList{"No answer yet to the switch to CM_MODE; it counts when it comes"});
        QCOMPARE(node.runningMode(), int(kCMMode));
        shown.clear();
        device_->takeFrames();

        // the calibration's switch: the page's answer goes first
        QList<QByteArray> heard;
        calibrateGyroscope(&heard);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(node.heldAnswers.isEmpty());
        QTRY_VERIFY(ZWidgetLogger::me->historyView()->toPlainText().contains(
            "A2 answered the switch to CM_MODE late, running CM_MODE; it runs AHRS_MODE since"));
        QCOMPARE(int(page->appModeItem()->runningMode()), int(kAHRSMode));
        QVERIFY(!WidgetSetting::isMeasuring());
        QCOMPARE(shown, QStringList());
        // one switch, no poll
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard.first().left(3), QByteArray::fromHex("540002"));
        QCOMPARE(int(heard.first().at(17)), int(kAHRSMode));
        QVERIFY(device_->framesWithHeader(kParameterHeader).isEmpty());

        // the page's close leaves the window's mode; the window's close does not
        page->close();
        QVERIFY(device_->waitQuiet());
        QCOMPARE(node.runningMode(), int(kAHRSMode));
        QVERIFY(device_->framesWithHeader(kParameterHeader).isEmpty());
        window()->close();
        QCOMPARE(node.runningMode(), int(kLPMode5));
    }

    // With ZARVOLIN_ITEM_PICTURES set: the window waiting, during a
    // calibration and after outcomes of each kind.
    void picture()
    {
        const QString folder = qEnvironmentVariable("ZARVOLIN_ITEM_PICTURES");
        if (folder.isEmpty())
            QSKIP("ZARVOLIN_ITEM_PICTURES not set");
        window()->resize(window()->sizeHint());
        QTest::qWait(200);
        QVERIFY(window()->grab().save(folder + "/ahrs_idle.png"));

        ScriptableDevice::Node& node = device_->cable();
        node.imu = ScriptableDevice::imuStatusFrame(1, 0, 0);
        window()->gyroscopePanel()->stepButton()->click();
        QTRY_COMPARE(window()->gyroscopePanel()->currentStatus(), kNodeStatusNormal);
        node.imu = ScriptableDevice::imuStatusFrame(0, 0x07, 0);
        for (int k = 0; k < 3; ++k) {
            window()->accelerometerPanel()->stepButton()->click();
            QTRY_COMPARE(window()->state(), k + 1);
        }
        node.imu = ScriptableDevice::imuStatusFrame(0, 0, 0x01);
        window()->magnetometerPanel()->stepButton()->click();
        QTRY_COMPARE(window()->magnetometerPanel()->currentStep(), 1);
        QTest::qWait(200);
        QVERIFY(window()->grab().save(folder + "/ahrs_progress.png"));

        QVERIFY(device_->sendRaw(ScriptableDevice::imuStatusFrame(0, 0, 0x08)));
        QTRY_COMPARE(window()->magnetometerPanel()->currentStatus(), kNodeStatusError);
        QTest::qWait(200);
        QVERIFY(window()->grab().save(folder + "/ahrs_outcomes.png"));
    }
};

ZTEST_MAIN(TestImuCalibration)
#include "tst_imucalibration_gl.moc"
