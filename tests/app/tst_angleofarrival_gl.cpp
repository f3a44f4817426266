// An angle-of-arrival node on a pseudo-terminal, streaming, met by the
// whole program: recognition selects its handle and offers the roles of its
// model, the parameter reply of the registry's read makes the node frame
// current, the stream fills the lines and the node window of the data view,
// and the settings window reads, writes and restarts while every reply
// switches the protocol again. A node of the other model uses the same
// handle and window. With ZARVOLIN_VIEW_PICTURES set, pictures of the node
// window and of "AOA Setting" are saved there.
#include "../products/pellaron/protocols/uwbtestsupport.h"
#include "programrig.h"

#include "ModelView/View/Resource/dataresource.h"
#include "ModelView/View/modelviewmanager.h"
#include "ModelView/View/modelviewmanagers.h"
#include "ModelView/View/viewmanager.h"
#include "app/productsmanager.h"
#include "common/widgets/zlabel.h"
#include "common/widgets/ztoolbar.h"
#include "device_link/export/dataexportmanager.h"
#include "device_link/system/widgetsysteminfo.h"
#include "products/aoa/aoaproducthandle.h"
#include "products/aoa/aoaprotocolparameter.h"
#include "products/aoa/aoawidgetsetting.h"
#include "products/aoa/protocolaoanodeframe0.h"
#include "products/aoa/widgetaoanodeframe0.h"
#include "scriptabledevice.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>

#include <memory>

using namespace Pellaron;

namespace {

const QString kNodeFrame = QStringLiteral("Zolta_Pellaron_AOA_Node_Frame0");

QStringList registeredNames()
{
    QStringList names;
    for (ProtocolBase* protocol : ProtocolBase::allUsedProtocols())
        names << protocol->name();
    return names;
}

QStringList items(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

void savePicture(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("ZARVOLIN_VIEW_PICTURES");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(widget->grab().save(folder + "/" + name));
}

} // namespace

class TestAngleOfArrival : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramRig> program_;
    MainWindow* window_ = nullptr;
    std::unique_ptr<ScriptableDevice> device_;
    quint32 streamTime_ = 0;

    AoaWidgetSetting* setting() const { return AoaProductHandle::me->widgetSetting(); }

    // The node window of the current data view, once it shows the tiles.
    WidgetAoaNodeFrame0* nodeWindow() const
    {
        ModelViewManager* current = ModelViewManagers::me->currentManager();
        auto* resource = current ? qobject_cast<DataResource*>(
                                       current->viewManager()->resource(ResourceType::Data, kNodeFrame + "data"))
                                 : nullptr;
        return resource ? qobject_cast<WidgetAoaNodeFrame0*>(resource->dataWidget()) : nullptr;
    }

private slots:
    void initTestCase()
    {
        QSettings().setValue(MainWindow::kIs3DEnabledKey, false);
        program_ = std::make_unique<ProgramRig>(this);
        window_ = program_->window();
        window_->resize(1500, 950);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));

        device_ = std::make_unique<ScriptableDevice>(kRoleAnchor, 2);
        device_->becomeAngleOfArrivalNode(15);
        device_->setStream(50, [this] {
            streamTime_ += 50;
            return ScriptableDevice::aoaNodeFrame(kRoleAnchor, 2, 100000 + streamTime_, streamTime_, 3700,
                                                  {{kRoleTag, 7, 2500, 4500, 150, 160},
                                                   {kRoleTag, 5, 10000, -200, 200, 181},
                                                   {kRoleMonitor, 1, 750, -9000, 120, 130}});
        });

        QVERIFY(ProgramRig::openPort(device_->portPath()));
    }

    void cleanupTestCase()
    {
        device_->stopStream();
        window_ = nullptr;
        program_.reset();
        device_.reset();
    }

    // Recognition finds a node of model 15; the registry's read fills the
    // window and its reply makes the node frame current; the stream reaches
    // the lines and the node window.
    void recognisedNodeStreamsIntoTheNodeWindow()
    {
        device_->cable().setField("filterFactor", 77);
        QVERIFY(WidgetSystemInfo::me->recognizeDevice());
        AoaProductHandle* handle = AoaProductHandle::me;
        QVERIFY(handle);
        QCOMPARE(ProductsManager::me->currentHandle(), static_cast<ProductHandleBase*>(handle));
        QCOMPARE(ProductsManager::me->currentKey(), -2);
        QCOMPARE(WidgetSystemInfo::me->seriesLabel()->text(), kSeriesNames.value(15));
        QVERIFY(setting()->actionVisible()->isVisible());
        QVERIFY(ProductsManager::me->toolBar()->actions().contains(setting()->actionVisible()));
        QCOMPARE(items(setting()->roleBox()), (QStringList{"ANCHOR", "MONITOR"}));
        QCOMPARE(setting()->roleBox()->currentText(), QString("ANCHOR"));
        QCOMPARE(setting()->filterFactorBox()->value(), 77);

        QTRY_COMPARE(ModelViewManagers::me->currentName(), kNodeFrame);
        QTRY_COMPARE(registeredNames(), (QStringList{kNodeFrame, "Zolta_Pellaron_Node_Frame0",
                                                     "Zolta_Pellaron_Error_Frame0"}));
        QCOMPARE(ProtocolAoaNodeFrame0::me->parent(), handle);
        ModelManager* model = ModelViewManagers::me->currentManager()->modelManager();
        QCOMPARE(model->resourceTypes(), (QList<ResourceType>{ResourceType::Data, ResourceType::Line}));
        QTRY_COMPARE(linesMismatch(model, kNodeFrame,
                                   {{"voltage(V)", 3.7}, {"dis[T5](m)", 10}, {"angle[T5](deg)", -2},
                                    {"fpRssi[T5](dB)", -100}, {"rxRssi[T5](dB)", -90.5}, {"angle[Mo1](deg)", -90}}),
                     QString());

        WidgetAoaNodeFrame0* shown = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (shown = nodeWindow()) && shown->tileCount() == 3; }, 5000));
        QVERIFY(shown->isVisible());
        QStringList tiles;
        for (QWidget* tile : shown->tilesInOrder())
            tiles << static_cast<WidgetAoaNode0*>(tile)->roleIdText();
        QCOMPARE(tiles, (QStringList{"T5", "T7", "Mo1"}));
        QCOMPARE(shown->headLabels().voltageLabel_->valueLabel()->text(), QString("3.7"));
        QCOMPARE(shown->roleIdLabel()->text(), QString("A2"));
        QCOMPARE(shown->tile(kRoleTag, 5)->angleLabel()->valueLabel()->text(), QString("-2"));
        QTest::qWait(300);
        savePicture(window_, "aoa_main_window.png");
        savePicture(shown, "aoa_node_window.png");
    }

    // The settings window over the stream: it reads on show, writes in a
    // row while each reply switches the protocol, restarts, and every reply
    // stores the node's rate.
    void settingsWindowOverTheStream()
    {
        AoaProtocolParameter* parameter = AoaProtocolParameter::me;
        AoaWidgetSetting* window = setting();
        QSignalSpy read(parameter, &AoaProtocolParameter::dataFrameReceived);
        window->actionVisible()->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::qWait(300); // the window system's own show events are over
        QTRY_VERIFY(read.count() >= 1);
        QTRY_VERIFY(parameter->isUsingForRead());
        QCOMPARE(window->statusBar()->currentMessage(), QString("Read parameter succeeded"));
        QCOMPARE(QSettings().value("RecognizedBaudrate").toInt(), 921600);

        window->roleBox()->setCurrentText("MONITOR");
        for (int factor : {10, 20, 30}) {
            window->filterFactorBox()->setValue(factor);
            QCOMPARE(window->writeParameter(), QString());
            QCOMPARE(device_->cable().field("filterFactor"), quint32(factor));
        }
        QCOMPARE(device_->cable().role(), quint8(kRoleMonitor));

        // a reply nobody waits for switches too; the window reads again
        QSignalSpy replied(parameter, &ProtocolBase::dataParseFinished);
        QVERIFY(device_->sendRaw(device_->parameterAnswer(device_->cable(), 0x01, 0)));
        QTRY_VERIFY(replied.count() >= 1);
        QTRY_VERIFY(parameter->isUsingForRead());

        QCOMPARE(window->readParameter(), QString());
        window->txGainBox()->setValue(12.5);
        QCOMPARE(window->writeParameter(), QString());
        QCOMPARE(device_->cable().field("txPower"), 25u);

        window->restartButton()->click();
        QCOMPARE(window->statusBar()->currentMessage(), QString("Restart succeeded"));
        savePicture(window, "aoa_setting.png");

        QTRY_VERIFY(registeredNames().contains(parameter->name()));
        window->close();
        QCOMPARE(registeredNames(), (QStringList{kNodeFrame, "Zolta_Pellaron_Node_Frame0",
                                                 "Zolta_Pellaron_Error_Frame0"}));
    }

    // A node of model 16 uses the same handle and window, which now offers
    // TAG alone.
    void theOtherModelUsesTheSameHandle()
    {
        AoaProductHandle* handle = AoaProductHandle::me;
        AoaWidgetSetting* window = setting();
        device_->cable().system[3] = char(16);
        device_->cable().setField("role", kRoleTag);
        QVERIFY(WidgetSystemInfo::me->recognizeDevice());
        QCOMPARE(AoaProductHandle::me, handle);
        QCOMPARE(setting(), window);
        QCOMPARE(WidgetSystemInfo::me->seriesLabel()->text(), kSeriesNames.value(16));
        QCOMPARE(items(window->roleBox()), QStringList{"TAG"});
        QCOMPARE(window->roleBox()->currentText(), QString("TAG"));
        QVERIFY(window->updateRateBox()->isVisibleTo(window) && !window->idBox()->isVisibleTo(window));
    }
};

ZTEST_MAIN(TestAngleOfArrival)
#include "tst_angleofarrival_gl.moc"
