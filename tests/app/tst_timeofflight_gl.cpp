// A time-of-flight sensor on a pseudo-terminal, streaming, met by the whole
// program: recognition selects the sensor, the parameter reply of the
// registry's read makes the sensor's output protocol current, the stream
// fills the four lines of its charts and the export rows, and the settings
// window reads and writes while every reply switches the protocol again.
#include "../products/pellaron/protocols/uwbtestsupport.h"
#include "wholeprogram.h"
#include "../device_link/xlsxreadback.h"

#include "ModelView/Model/Container/basecontainermodel.h"
#include "ModelView/Model/Container/linecontaineritem.h"
#include "ModelView/View/Container/linecontainer.h"
#include "ModelView/View/Window/windowview.h"
#include "ModelView/View/modelviewmanager.h"
#include "ModelView/View/modelviewmanagers.h"
#include "ModelView/View/viewmanager.h"
#include "app/productsmanager.h"
#include "common/widgets/ztoolbar.h"
#include "device_link/export/dataexportmanager.h"
#include "device_link/system/widgetsysteminfo.h"
#include "products/quenvira/producthandle.h"
#include "products/quenvira/protocolframe0.h"
#include "products/quenvira/protocolparameter.h"
#include "products/quenvira/widgetsetting.h"
#include "scriptabledevice.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>

#include <memory>

using namespace Quenvira;

namespace {

const QString kFrame0 = QStringLiteral("Zolta_Quenvira_Frame0");

QStringList registeredNames()
{
    QStringList names;
    for (ProtocolBase* protocol : ProtocolBase::allUsedProtocols())
        names << protocol->name();
    return names;
}

} // namespace

class TestTimeOfFlight : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<ScriptableDevice> device_;
    QByteArray streamed_; // the frame the sensor streams now

private slots:
    void initTestCase()
    {
        window_ = startWholeProgram(this);

        device_ = std::make_unique<ScriptableDevice>();
        device_->becomeTimeOfFlightSensor();
        ScriptableDevice::Node& sensor = device_->cable();
        sensor.setTofField("id", 5);
        sensor.setTofField("fovXOffset", 0xFA);
        streamed_ = ScriptableDevice::timeOfFlightFrame(1000, -1000, 1, 0xFFFF);
        device_->setStream(20, [this] { return streamed_; });

        QVERIFY(openProgramPort(device_->portPath()));
    }

    void cleanupTestCase()
    {
        device_->stopStream();
        stopWholeProgram(window_);
        device_.reset();
    }

    // Recognition finds the sensor; the registry's read fills the window
    // and its reply makes the output protocol current; the stream reaches
    // the lines of its chart and the export rows.
    void recognisedSensorStreamsIntoChartsAndRows()
    {
        QVERIFY(WidgetSystemInfo::me->recognizeDevice());
        ProductHandle* handle = ProductHandle::me;
        QVERIFY(handle);
        QCOMPARE(ProductsManager::me->currentHandle(), static_cast<ProductHandleBase*>(handle));
        QCOMPARE(ProductsManager::me->currentKey(), 3);
        QCOMPARE(int(handle->productType_), 3);
        QCOMPARE(WidgetSystemInfo::me->seriesLabel()->text(), QString("Quenvira"));
        QVERIFY(handle->widgetSetting()->actionVisible()->isVisible());
        QVERIFY(ProductsManager::me->toolBar()->actions().contains(handle->widgetSetting()->actionVisible()));

        WidgetSetting* setting = handle->widgetSetting();
        QCOMPARE(setting->idBox()->value(), 5);
        QCOMPARE(setting->fovXOffsetBox()->value(), -6);

        QTRY_COMPARE(ModelViewManagers::me->currentName(), kFrame0);
        QTRY_COMPARE(registeredNames(), QStringList{kFrame0});
        QCOMPARE(ProtocolFrame0::me->parent(), handle);
        ModelManager* model = ModelViewManagers::me->currentManager()->modelManager();
        QCOMPARE(model->resourceTypes(), QList<ResourceType>{ResourceType::Line});
        const QStringList lines{"distance(m)", "distanceStatus", "signalStrength", "time(ms)"};
        QTRY_COMPARE(resourceNames(model, ResourceType::Line, kFrame0), lines);
        QTRY_COMPARE(linesMismatch(model, kFrame0,
                                   {{"time(ms)", 1000}, {"distance(m)", -1.0}, {"distanceStatus", 1},
                                    {"signalStrength", 65535}}),
                     QString());

        // in a line chart of the sensor's view
        BaseContainerModel* containers = model->containerModels().value(ResourceType::Line);
        for (const QString& name : lines) {
            BaseResourceItem* item = findResource(model, ResourceType::Line, kFrame0, name);
            QVERIFY(qobject_cast<LineContainerItem*>(containers->containerItem(item->containerName())));
        }
        WindowView* view = ModelViewManagers::me->currentManager()->viewManager()->windowView();
        const auto chartCaptions = [view] {
            QStringList captions;
            for (const LineContainer* chart : view->findChildren<LineContainer*>()) {
                for (const QLabel* label : chart->findChildren<QLabel*>())
                    captions << label->text();
            }
            return captions;
        };
        for (const QString& name : lines)
            QTRY_VERIFY2(chartCaptions().contains(name), qPrintable(name));

        // export rows, the largest distance and a time with bit 31 set
        DataExportManager::instance()->handleStatusChanged(true);
        QTest::qWait(100);
        streamed_ = ScriptableDevice::timeOfFlightFrame(0x80000001u, 0x7FFFFF, 0, 7);
        QTRY_COMPARE(linesMismatch(model, kFrame0, {{"distance(m)", 8388.607}}), QString());
        DataExportManager::instance()->handleStatusChanged(false);
        const QVector<QStringList> rows =
            XlsxReadBack(DataExportManager::instance()->lastSavedFileName()).rows(kFrame0);
        QVERIFY(rows.size() >= 3);
        QCOMPARE(rows.first(), (QStringList{"time(ms)", "distance(m)", "distanceStatus", "signalStrength"}));
        QCOMPARE(rowMismatch(rows.at(1), {1000, -1.0, 1, 65535}), QString());
        QCOMPARE(rowMismatch(rows.last(), {2147483649.0, f(8388.607), 0, 7}), QString());
        QCOMPARE(rows.last().first(), QString("2147483649"));
    }

    // Every reply takes every protocol out of reading; writes after writes
    // and after reads still get theirs, and while the window is shown the
    // parameter protocol is read again after each.
    void writesInARowWhileRepliesSwitch()
    {
        ProtocolParameter* parameter = ProtocolParameter::me;
        WidgetSetting* setting = ProductHandle::me->widgetSetting();
        setting->actionVisible()->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(setting));
        QTest::qWait(200); // the window system's own show events are over
        QVERIFY(parameter->isUsingForRead());

        const QList<int> fovs = {15, 21, 26};
        for (int fov : fovs) {
            setting->fovYBox()->setValue(fov);
            setting->idBox()->setValue(fov);
            QCOMPARE(setting->writeParameter(), QString());
            QCOMPARE(device_->cable().tofField("fovY"), quint32(fov));
        }
        QCOMPARE(device_->cable().tofField("id"), 26u);

        // a reply nobody waits for (a late one) switches too: while the
        // window is shown the protocol is read again afterwards
        QSignalSpy replied(parameter, &ProtocolBase::dataParseFinished);
        QVERIFY(device_->sendRaw(device_->timeOfFlightAnswer(device_->cable(), 0x01)));
        QTRY_COMPARE(replied.count(), 1);
        QTRY_VERIFY(parameter->isUsingForRead());

        QCOMPARE(setting->readParameter(), QString());
        setting->fovXBox()->setValue(17);
        QCOMPARE(setting->writeParameter(), QString());
        QCOMPARE(device_->cable().tofField("fovX"), 17u);

        // after the last reply's switch, both are read again
        QTRY_VERIFY(registeredNames().size() == 2 && registeredNames().contains(parameter->name()));
        QVERIFY(registeredNames().contains(kFrame0));
        setting->close();
        QCOMPARE(registeredNames(), QStringList{kFrame0});
        QCOMPARE(ModelViewManagers::me->currentName(), kFrame0);
    }
};

ZTEST_MAIN(TestTimeOfFlight)
#include "tst_timeofflight_gl.moc"
