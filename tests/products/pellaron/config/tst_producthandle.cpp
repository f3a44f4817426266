// The UWB product handle on its own: what it tells the product machinery,
// its tools and pages, its read through the settings window, and the IMU
// calibration window behind its hidden feature (with a stand-in window).
#include "scriptabledevice.h"
#include "seriallinkrig.h"
#include "testenvironment.h"

#include "common/widgets/zmainwindow.h"
#include "common/zhidedfeaturesmanager.h"
#include "device_link/system/protocolsystem.h"
#include "products/pellaron/config/producthandle.h"
#include "products/pellaron/config/protocolparameter.h"
#include "products/pellaron/config/widgetsetting.h"
#include "products/pellaron/protocols/pellaron.h"

#include <QAction>
#include <QPointer>
#include <QSettings>
#include <QtTest>

#include <memory>

using namespace Pellaron;

class TestProductHandle : public QObject
{
    Q_OBJECT

    std::unique_ptr<SerialLinkRig> link_;
    std::unique_ptr<ScriptableDevice> device_;
    QList<QPointer<ZMainWindow>> imuWindows_;

    static QStringList texts(const QList<QAction*>& actions)
    {
        QStringList list;
        for (const QAction* action : actions)
            list << action->text();
        return list;
    }

private slots:
    void initTestCase()
    {
        link_.reset(new SerialLinkRig);
        device_.reset(new ScriptableDevice(kRoleAnchor, 4));
        QVERIFY(link_->open(device_->portPath()));
        ProductHandle::skImuCalibrationFactory = [this] {
            auto* window = new ZMainWindow(QIcon(), "IMU Calibration");
            imuWindows_ << window;
            return window;
        };
    }

    void cleanupTestCase()
    {
        delete ProductHandle::me;
        ProductHandle::skImuCalibrationFactory = nullptr;
        device_.reset();
        link_.reset();
    }

    void init() { QSettings().clear(); }

    // The family's identity, the settings window and "DOP", hidden until the
    // registry makes the handle current; the read goes through the window.
    void toolsAndRead()
    {
        ProductHandle* handle = ProductHandle::createInstance(nullptr);
        QCOMPARE(ProductHandle::createInstance(nullptr), handle);
        QCOMPARE(int(handle->productType_), 0);
        QCOMPARE(handle->productKey_, QString("uwb"));
        QCOMPARE(handle->seriesNames_, kSeriesNames);
        QCOMPARE(handle->protocolNames_,
                 (QStringList{"Anchor_Frame0", "Tag_Frame0", "Node_Frame0", "Node_Frame1", "Node_Frame2", "Node_Frame3",
                              "Node_Frame4", "AOA_Node_Frame0", "NMEA0183", "UBX"}));

        WidgetSetting* page = handle->widgetSetting();
        QVERIFY(page && page == WidgetSetting::me);
        QCOMPARE(ProtocolParameter::me->parent(), page);
        QCOMPARE(handle->actions_, (QList<QAction*>{page->actionVisible(), handle->dopAction()}));
        QCOMPARE(texts(handle->actions_), (QStringList{"Pellaron Setting", "DOP"}));
        QCOMPARE(handle->pages_, QList<QWidget*>{page});
        QVERIFY(!handle->dopWindow());
        QVERIFY(!handle->imuCalibrationWindow());
        for (QAction* action : qAsConst(handle->actions_))
            QVERIFY(!action->isVisible());
        handle->handleActivated(true);
        for (QAction* action : qAsConst(handle->actions_))
            QVERIFY(action->isVisible());

        QCOMPARE(handle->readParameter(), QString());
        QCOMPARE(int(ProtocolParameter::me->displayedFrame_.id), 4);
        device_->cable().silent = true;
        QCOMPARE(handle->readParameter(), QString("time out"));
        device_->cable().silent = false;
    }

    // Entering the code while the family is not current adds the window's
    // action hidden; it shows with the family. A run that starts with the
    // code known has it before "DOP". The handle deletes both windows.
    void imuCalibrationBehindItsFeature()
    {
        ProductHandle* handle = ProductHandle::me;
        handle->handleActivated(false);
        QVERIFY(ZHidedFeaturesManager::instance()->handleFeatureKey("d4a19c07-3be2-4f58-9c16-0a7e52b8d3f1"));
        ZMainWindow* imu = handle->imuCalibrationWindow();
        QVERIFY(imu && imuWindows_.size() == 1);
        QCOMPARE(texts(handle->actions_), (QStringList{"Pellaron Setting", "DOP", "IMU Calibration"}));
        QCOMPARE(handle->pages_.last(), static_cast<QWidget*>(imu));
        QVERIFY(!imu->actionVisible()->isVisible());
        handle->handleActivated(true);
        QVERIFY(imu->actionVisible()->isVisible());
        // entered again: nothing more
        ZHidedFeaturesManager::instance()->handleFeatureKey("d4a19c07-3be2-4f58-9c16-0a7e52b8d3f1");
        QCOMPARE(imuWindows_.size(), 1);

        QPointer<WidgetSetting> page = handle->widgetSetting();
        delete handle;
        QVERIFY(!ProductHandle::me && !page && !imuWindows_.first());
        QVERIFY(!WidgetSetting::me && !ProtocolParameter::me);

        // the code is remembered: from the start, before "DOP"
        handle = ProductHandle::createInstance(nullptr);
        QCOMPARE(texts(handle->actions_), (QStringList{"Pellaron Setting", "IMU Calibration", "DOP"}));
        QCOMPARE(imuWindows_.size(), 2);
        for (QAction* action : qAsConst(handle->actions_))
            QVERIFY(!action->isVisible());
    }
};

ZTEST_MAIN(TestProductHandle)
#include "tst_producthandle.moc"
