// The product registry and device recognition with the real product handles:
// which handle a recognised device selects, activation, the firmware check
// after a change of product, and full scans against a device on a
// pseudo-terminal answering at one of the recognition rates.
#include "../device_link/recognitionrig.h"
#include "testenvironment.h"

#include "app/productsmanager.h"
#include "products/pellaron/firmware/protocolfirmware.h"
#include "products/pellaron/firmware/widgetfirmwareupdate.h"
#include "common/widgets/zcolortextlabel.h"
#include "common/widgets/ztoolbar.h"
#include "device_link/system/producthandlebase.h"
#include "device_link/system/systeminfoobserver.h"
#include "device_link/system/widgetsysteminfo.h"
#include "products/aoa/aoaproducthandle.h"
#include "products/pellaron/config/producthandle.h"
#include "products/pellaron/protocols/pellaron.h"
#include "products/quenvira/producthandle.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Guards logLines, because Qt calls the message handler in whichever thread logs.
QMutex logMutex;
QStringList logLines;
QtMessageHandler previousHandler = nullptr;
// Warnings and critical messages are stored for takeLog, and everything except debug output goes
// on to the earlier handler. The lock ends with the inner block, so that handler never runs while
// logMutex is held.
void keepLog(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtCriticalMsg || type == QtWarningMsg) {
        QMutexLocker locker(&logMutex);
        logLines << text;
    }
    if (type != QtDebugMsg)
        previousHandler(type, context, text);
}
// Returns the stored lines that contain the text, but empties the whole store, matching or not.
// Two checks on the same messages therefore need one call whose result is kept.
QStringList takeLog(const QString& containing)
{
    QMutexLocker locker(&logMutex);
    const QStringList found = logLines.filter(containing);
    logLines.clear();
    return found;
}

// Keeps the recognized flag of each notification in order, so one comparison of the list checks
// both how often the observer was told and what it was told.
struct CountingObserver : SystemInfoObserver
{
    void handleSystemInfoChanged(bool recognized, const ProtocolSystem::Frame_t&) override { calls << recognized; }
    QList<bool> calls;
};

// The system frame a recognised device answered.
void deviceAnswered(int productType, int series)
{
    // Hands the frame straight to ProtocolSystem, so no port has to be open. The third argument is
    // the baud rate the device claims to use.
    ProtocolSystem::me->handleData(RecognitionRig::answer(productType, series, 115200));
}

} // namespace

// The slots share one manager and run in declaration order, so their order matters.
// toolBarAndStart needs a manager without any handle, recognitionFindsTheDevice relies on the AoA
// handle made earlier and opens the port, and unplugShowsNoDevice needs that port still open.
class TestProductsManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecognitionRig> rig_;
    // Parent of the tool bar and the system info widget, so it has to outlive manager_.
    std::unique_ptr<QWidget> mainWindow_;
    // Owned by the test although it is a raw pointer: cleanupTestCase deletes it before the window
    // goes.
    ProductsManager* manager_ = nullptr;
    int firmwareChecks_ = 0;

private slots:
    void initTestCase()
    {
        // Installed before anything else is created, so warnings from the setup pass through
        // keepLog too.
        previousHandler = qInstallMessageHandler(keepLog);
        rig_.reset(new RecognitionRig);
        mainWindow_.reset(new QWidget);
        manager_ = ProductsManager::createInstance(mainWindow_.get());
        // A second call returns the existing instance, and its null argument changes nothing.
        QCOMPARE(ProductsManager::createInstance(nullptr), manager_);
        // The cast gives both sides the same pointer type and adjusts the address if the interface
        // is not the first base.
        QCOMPARE(ZIProductRegistry::me, static_cast<ZIProductRegistry*>(manager_));
        QVERIFY(ProtocolSystem::me && ProtocolSystem::me->parent() == manager_);
        QVERIFY(WidgetSystemInfo::me && WidgetSystemInfo::me->parentWidget() == mainWindow_.get());
        // the firmware parts: the frame builder, the window and its action,
        // and the check of the public release
        QVERIFY(ProtocolFirmware::me && ProtocolFirmware::me->parent() == manager_);
        QVERIFY(WidgetFirmwareUpdate::me && WidgetFirmwareUpdate::me->isWindow());
        QCOMPARE(manager_->firmwareWindowAction_, WidgetFirmwareUpdate::me->actionVisible());
        // The real check must be in place before the next line swaps it for a counter, which lets
        // the tests count starts without running it.
        QVERIFY(manager_->firmwareUpdateCheck_);
        manager_->firmwareUpdateCheck_ = [this] { ++firmwareChecks_; };
    }

    void cleanupTestCase()
    {
        // The manager goes first, while its window still exists. The checks below then require
        // each instance pointer to be null again, the product handles included.
        delete manager_;
        QVERIFY(!ProductsManager::me && !ZIProductRegistry::me);
        QVERIFY(!Pellaron::ProductHandle::me && !Pellaron::AoaProductHandle::me && !Quenvira::ProductHandle::me);
        QVERIFY(!ProtocolSystem::me && !ProtocolFirmware::me && !WidgetFirmwareUpdate::me);
        mainWindow_.reset();
        rig_.reset();
    }

    void init()
    {
        // Clears a rate saved by an earlier slot. With 460800 left in RecognizedBaudrate, the next
        // scan would begin there instead of at 115200.
        QSettings().clear();
        takeLog(QString());
    }

    void toolBarAndStart()
    {
        ZToolBar* bar = manager_->toolBar();
        QCOMPARE(bar->parentWidget(), mainWindow_.get());
        QVERIFY(!bar->isMovable());
        QCOMPARE(bar->contextMenuPolicy(), Qt::PreventContextMenu);
        QCOMPARE(bar->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        QCOMPARE(bar->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
        QVERIFY(bar->layout()->contentsMargins().isNull());
        // -1 stands for no current product. Negative keys are not all empty, though: the AoA
        // handle uses -2.
        QCOMPARE(manager_->currentKey(), -1);
        QVERIFY(!manager_->currentHandle());
        QVERIFY(manager_->handles().isEmpty());
    }

    // Handles are made once per key and switched through their activation;
    // each recognition refreshes the identity, each change of product starts
    // one firmware check 3000 ms later.
    void handlesFollowTheRecognisedProduct()
    {
        QSignalSpy recognized(manager_, &ProductsManager::productRecognized);
        QAction firmwareWindow("firmware window");
        // A local action stands in for the firmware window's own, so its place in the tool bar can
        // be followed below.
        manager_->firmwareWindowAction_ = &firmwareWindow;
        firmwareChecks_ = 0;

        deviceAnswered(0, 15);
        ProductHandleBase* aoa = manager_->setCurrentProduct(ProductType::Pellaron, 15);
        QVERIFY(aoa && aoa == Pellaron::AoaProductHandle::me);
        // Type 0 with series 15 or 16 gives key -2, while type 0 with series 3 gives key 0 and
        // type 3 gives key 3.
        QCOMPARE(manager_->currentKey(), -2);
        QVERIFY(aoa->activated_);
        QCOMPARE(aoa->seriesName(), Pellaron::kSeriesNames.value(15));
        QCOMPARE(aoa->productKey_, QString("uwb"));
        QAction aoaTool("aoa tool");
        aoa->appendActionToToolBar(&aoaTool);
        QVERIFY(manager_->toolBar()->actions().contains(&aoaTool));
        // The tool was appended after activation had placed the firmware action, so it is last for
        // the moment.
        QCOMPARE(manager_->toolBar()->actions().last(), &aoaTool);

        deviceAnswered(0, 16);
        // Series 16 shares key -2 with series 15: the same object comes back with a new series
        // name, and this does not count as a change of product.
        QCOMPARE(manager_->setCurrentProduct(ProductType::Pellaron, 16), aoa);
        QCOMPARE(aoa->seriesName(), Pellaron::kSeriesNames.value(16));
        QCOMPARE(manager_->toolBar()->actions().last(), &firmwareWindow); // moved to the end again

        deviceAnswered(0, 3);
        ProductHandleBase* uwb = manager_->setCurrentProduct(ProductType::Pellaron, 3);
        QVERIFY(uwb && uwb == Pellaron::ProductHandle::me);
        QCOMPARE(manager_->currentKey(), 0);
        QVERIFY(uwb->activated_ && !aoa->activated_);
        // Deactivating a handle hides the actions it put on the tool bar, but does not remove
        // them.
        QVERIFY(!aoaTool.isVisible());
        auto* gauge = new QLabel("gauge"); // the tool bar takes it
        QAction* holder = aoa->appendWidgetToToolBar(gauge);
        QVERIFY(holder && manager_->toolBar()->widgetForAction(holder) == gauge);
        // The gauge was added while the handle was already inactive. Passing the current state,
        // false, once more applies the hiding to it.
        aoa->handleActivated(aoa->activated_);
        QVERIFY(!holder->isVisible());

        deviceAnswered(3, 0);
        ProductHandleBase* tof = manager_->setCurrentProduct(ProductType::Quenvira, 0);
        QVERIFY(tof && tof == Quenvira::ProductHandle::me);
        QCOMPARE(tof->productKey_, QString("tof"));
        QCOMPARE(tof->seriesName(), QString("Quenvira"));
        QVERIFY(!uwb->activated_ && tof->activated_);
        // Four calls left three handles, since series 15 and 16 share one.
        QCOMPARE(manager_->handles().keys(), (QList<int>{-2, 0, 3}));
        // The signal comes once for each successful call, the repeated product included.
        QCOMPARE(recognized.count(), 4);

        QCOMPARE(firmwareChecks_, 0);
        // The three changes are none to -2, -2 to 0, and 0 to 3. The limit of 6000 ms is twice the
        // delay of the check.
        QTRY_COMPARE_WITH_TIMEOUT(firmwareChecks_, 3, 6000);
        // Leaves time for a surplus fourth check to show up before the count is compared again.
        QTest::qWait(300);
        QCOMPARE(firmwareChecks_, 3); // the repeated product started none
        // The local action dies at the end of this slot, so the manager must not keep its address.
        manager_->firmwareWindowAction_ = nullptr;
    }

    void unknownProductTypeChangesNothing()
    {
        // Taken from whatever the previous slot left, as the test needs an unchanged state, not a
        // particular product.
        const int key = manager_->currentKey();
        const QList<QAction*> tools = manager_->toolBar()->actions();
        QSignalSpy recognized(manager_, &ProductsManager::productRecognized);
        QVERIFY(!manager_->setCurrentProduct(ProductType(5), 7));
        QCOMPARE(takeLog("product not exist:").size(), 1);
        QCOMPARE(manager_->currentKey(), key);
        QCOMPARE(manager_->toolBar()->actions(), tools);
        QCOMPARE(recognized.count(), 0);
    }

    // The device answers only at 460800 while it reports 921600: found at
    // the third rate, its handle made current, the actual rate kept.
    void recognitionFindsTheDevice()
    {
        QVERIFY(rig_->open());
        WidgetSystemInfo* widget = WidgetSystemInfo::me;
        QVERIFY(widget->actionRecognize()->isEnabled());
        CountingObserver observer;
        // An empty array means silence at that rate. The version fields are read by digit pairs
        // from last to first: "0002" becomes 2.0 and "04010203" becomes 3.2.1.4.
        rig_->reply = [](const QByteArray&, int rate) {
            return rate == 460800 ? RecognitionRig::answer(0, 15, 921600, "0002", "04010203") : QByteArray();
        };
        // Discards rates noted before the scan, so the next call lists those of the scan alone.
        rig_->takeRates();

        // The scan has finished when trigger returns, so its results can be checked directly. It
        // stops at 460800, the first rate that is answered.
        widget->actionRecognize()->trigger();
        QCOMPARE(rig_->takeRates(), (QList<int>{115200, 230400, 460800}));
        QCOMPARE(manager_->currentHandle(), static_cast<ProductHandleBase*>(Pellaron::AoaProductHandle::me));
        QCOMPARE(widget->seriesLabel()->text(), Pellaron::kSeriesNames.value(15));
        QCOMPARE(widget->hardwareLabel()->text(), QString("Hardware 2.0"));
        QCOMPARE(widget->firmwareLabel()->text(), QString("Firmware 3.2.1.4"));
        QVERIFY(!widget->infoBox()->isHidden() && widget->failureLabel()->isHidden());
        // The rate that worked is stored, not the 921600 the device reported, so the next scan can
        // start with it.
        QCOMPARE(QSettings().value("RecognizedBaudrate").toInt(), 460800);
        QCOMPARE(takeLog("recognized baudrate(921600) != actual baudrate(460800)").size(), 1);
        QCOMPARE(rig_->terminal()->cmbBaudRate()->currentText(), QString("460800"));
        QCOMPARE(int(rig_->port()->baudRate()), 460800);
        QVERIFY(!ProtocolSystem::me->isUsingForRead());
        QVERIFY(widget->actionRecognize()->isEnabled());
        QCOMPARE(observer.calls, QList<bool>{true});

        // Again: the saved rate answers first; the same result tells nobody.
        QSignalSpy recognized(manager_, &ProductsManager::productRecognized);
        QVERIFY(widget->recognizeDevice());
        QCOMPARE(rig_->takeRates(), QList<int>{460800});
        // The manager signals each recognition, while observers hear about a result only when it
        // differs from the last one.
        QCOMPARE(recognized.count(), 1);
        QCOMPARE(observer.calls, QList<bool>{true});
        // Empties the log so that the check for a missing mismatch warning below covers the third
        // scan alone.
        takeLog(QString());

        // A UWB node of series 3 at the first rate: the standard handle.
        rig_->reply = [](const QByteArray&, int rate) {
            return rate == 115200 ? RecognitionRig::answer(0, 3, 115200) : QByteArray();
        };
        QVERIFY(widget->recognizeDevice());
        // The saved 460800 is tried first and stays silent, then the scan starts its normal list
        // at 115200.
        QCOMPARE(rig_->takeRates(), (QList<int>{460800, 115200}));
        QCOMPARE(manager_->currentHandle(), static_cast<ProductHandleBase*>(Pellaron::ProductHandle::me));
        QVERIFY(!Pellaron::AoaProductHandle::me->activated_);
        QCOMPARE(widget->seriesLabel()->text(), Pellaron::kSeriesNames.value(3));
        QVERIFY(takeLog("!= actual baudrate").isEmpty());
        QCOMPARE(observer.calls, (QList<bool>{true, true}));
        rig_->reply = nullptr;
    }

    // After a write of the parameters the node restarts: the scan waits for
    // its first bytes, then a second more.
    void scanAfterTheDeviceTalks()
    {
        rig_->reply = [](const QByteArray&, int rate) {
            return rate == 115200 ? RecognitionRig::answer(0, 5, 115200) : QByteArray();
        };
        // Scheduled before the next call because that call blocks. The bytes arrive 200 ms into
        // its wait, which may last up to 6000 ms.
        QTimer::singleShot(200, [this] { rig_->send("booting\r\n"); });
        QVERIFY(WidgetSystemInfo::me->recognizeDeviceAfterReceivedData(6000));
        rig_->reply = nullptr;
        QCOMPARE(WidgetSystemInfo::me->seriesLabel()->text(), Pellaron::kSeriesNames.value(5));
        QCOMPARE(QSettings().value("RecognizedBaudrate").toInt(), 115200);
    }

    // A product no handle serves ends the scan at its answer as a failure.
    void unservedProductFailsTheRecognition()
    {
        WidgetSystemInfo* widget = WidgetSystemInfo::me;
        // Makes 115200 the first rate tried. As the device answers there, the single rate expected
        // below shows that the scan does not go on after an unserved product.
        QSettings().setValue("RecognizedBaudrate", 115200);
        const int key = manager_->currentKey();
        rig_->reply = [](const QByteArray&, int) { return RecognitionRig::answer(5, 1, 115200); };
        rig_->takeRates();

        QVERIFY(!widget->recognizeDevice());
        rig_->reply = nullptr;
        QCOMPARE(rig_->takeRates(), QList<int>{115200});
        QCOMPARE(takeLog("product not exist:").size(), 1);
        QCOMPARE(manager_->currentKey(), key);
        QVERIFY(!widget->failureLabel()->isHidden() && widget->infoBox()->isHidden());
        // The saved rate no longer counts after a failure. toInt also gives 0 for an absent key,
        // so this accepts a removed entry as well as a stored zero.
        QCOMPARE(QSettings().value("RecognizedBaudrate").toInt(), 0);
        // The claim on incoming data must be released after a failed scan too.
        QVERIFY(!ProtocolSystem::me->isUsingForRead());
    }

    // Runs last: the device goes. Nothing is shown as if it were still
    // there: neither the recognised device nor a byte rate.
    void unplugShowsNoDevice()
    {
        WidgetSystemInfo* widget = WidgetSystemInfo::me;
        QVERIFY(rig_->port()->isOpen());
        rig_->reply = [](const QByteArray&, int rate) {
            return rate == 115200 ? RecognitionRig::answer(0, 5, 115200) : QByteArray();
        };
        QVERIFY(widget->recognizeDevice());
        rig_->reply = nullptr;
        QVERIFY(!widget->infoBox()->isHidden());
        auto* rate = rig_->terminal()->findChild<QLabel*>("receivedPerSecondLabel");
        QVERIFY(rate);
        // The macro evaluates the whole expression on each try, so 64 more bytes are sent each
        // time until the label shows a rate above zero.
        QTRY_VERIFY_WITH_TIMEOUT(rig_->send(QByteArray(64, 'x')) && rate->text().toInt() > 0, 5000);

        rig_->unplug();
        // The loss of the device is noticed through the event loop, so the test polls for the
        // closed port before checking the widgets.
        QTRY_VERIFY(!rig_->port()->isOpen());
        QVERIFY(widget->infoBox()->isHidden());
        // An unplugged device is not a failed recognition, so neither the information nor the
        // failure text may be visible.
        QVERIFY(widget->failureLabel()->isHidden());
        QVERIFY(!widget->actionRecognize()->isEnabled());
        QCOMPARE(rig_->port()->receivedPerSecond(), quint64(0));
        QCOMPARE(rig_->port()->sentPerSecond(), quint64(0));
        QCOMPARE(rate->text(), QString("0"));
        QCOMPARE(rig_->terminal()->findChild<QLabel*>("sentPerSecondLabel")->text(), QString("0"));
        // the totals stay
        QVERIFY(rig_->terminal()->findChild<QLabel*>("receivedBytesLabel")->text().toInt() > 0);
    }
};

ZTEST_MAIN(TestProductsManager)
#include "tst_productsmanager.moc"
