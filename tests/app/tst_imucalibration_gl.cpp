// The IMU calibration of a UWB node met by the whole program: the UWB
// family's hidden feature brings "AHRS Calibration" to the product tool bar,
// a calibration runs while the settings window reads the node (whose reply
// switches the current protocol), and a node that does not take the mode
// switch gives the program's warning box.
#include "ModelView/View/modelviewmanagers.h"
#include "common/zhidedfeaturesmanager.h"
#include "customize_protocol/widgetprotocolmanager.h"
#include "device_link/system/widgetsysteminfo.h"
#include "dialoganswerer.h"
#include "products/pellaron/config/producthandle.h"
#include "products/pellaron/config/protocolahrscalibration.h"
#include "products/pellaron/config/widgetahrscalibration.h"
#include "products/pellaron/config/widgetsensor.h"
#include "products/pellaron/config/widgetsetting.h"
#include "products/pellaron/firmware/widgetfirmwareupdate.h"
#include "programrig.h"
#include "scriptabledevice.h"
#include "testenvironment.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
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
