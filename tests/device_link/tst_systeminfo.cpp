// Device recognition without a product registry: the widget, the rates a scan
// tries, failed scans through the real serial port and frame pipeline, and
// the fan-out of results to observers.
#include "recognitionrig.h"
#include "testenvironment.h"

#include "common/widgets/zcolortextlabel.h"
#include "device_link/protocol/protocolbase.h"
#include "device_link/system/product.h"
#include "device_link/system/systeminfomanager.h"
#include "device_link/system/systeminfoobserver.h"
#include "device_link/system/widgetsysteminfo.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

struct Observer : SystemInfoObserver
{
    explicit Observer(QList<QPair<QString, bool>>* calls, const QString& name)
        : calls_(calls)
        , name_(name)
    {
    }
    void handleSystemInfoChanged(bool recognized, const ProtocolSystem::Frame_t& frame) override
    {
        calls_->append({name_, recognized});
        lastFrame = frame.toByteArray();
    }
    QList<QPair<QString, bool>>* calls_;
    QString name_;
    QByteArray lastFrame;
};

} // namespace

class TestSystemInfo : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecognitionRig> rig_;
    WidgetSystemInfo* widget_ = nullptr;
    QList<QPair<QString, bool>> calls_;
    std::unique_ptr<Observer> observer_;

private slots:
    void initTestCase()
    {
        rig_.reset(new RecognitionRig);
        ProtocolSystem::createInstance(this);
        widget_ = WidgetSystemInfo::createInstance(nullptr);
        QCOMPARE(WidgetSystemInfo::createInstance(nullptr), widget_);
        observer_.reset(new Observer(&calls_, "window"));
    }

    void cleanupTestCase()
    {
        observer_.reset();
        delete widget_;
        QVERIFY(!WidgetSystemInfo::me);
        rig_.reset();
    }

    void init()
    {
        QSettings().clear();
        calls_.clear();
    }

    void baudratesToTry_data()
    {
        QTest::addColumn<int>("saved");
        QTest::addColumn<QList<int>>("rates");
        const QList<int> all = {115200, 230400, 460800, 921600, 1000000, 1200000, 1500000, 2000000, 3000000};
        QTest::newRow("saved rate of the list first") << 921600 << QList<int>{921600} + all;
        QTest::newRow("nothing saved") << 0 << all;
        QTest::newRow("saved rate outside the list") << 57600 << all;
    }
    void baudratesToTry()
    {
        QFETCH(int, saved);
        QFETCH(QList<int>, rates);
        QCOMPARE(WidgetSystemInfo::baudratesToTry(saved), rates);
        QCOMPARE(Product::kBaudrateStrings.size(), 9);
        QCOMPARE(Product::kBaudrateStrings.at(3), QString("921600"));
    }

    // Runs first: no system frame has ever arrived.
    void closedPortFailsAndTellsNoObserver()
    {
        QVERIFY(!rig_->port()->isOpen());
        QVERIFY(widget_->failureLabel()->isHidden() && widget_->infoBox()->isHidden());
        QVERIFY(!widget_->actionRecognize()->isEnabled());
        QSettings().setValue("RecognizedBaudrate", 921600);

        QVERIFY(!widget_->recognizeDevice());
        QVERIFY(!widget_->failureLabel()->isHidden());
        QVERIFY(widget_->infoBox()->isHidden());
        QCOMPARE(QSettings().value("RecognizedBaudrate").toInt(), 0);
        QVERIFY(!ProtocolSystem::me->isUsingForRead());
        // (not recognised, default frame) is the pair the manager starts with
        QVERIFY(calls_.isEmpty());
        QVERIFY(!widget_->actionRecognize()->isEnabled());
    }

    void widgetShowsActionAndFailureText()
    {
        QCOMPARE(widget_->actionRecognize()->text(), QString("Recognize"));
        QCOMPARE(widget_->recognizeButton()->defaultAction(), widget_->actionRecognize());
        QCOMPARE(widget_->failureLabel()->text(), QString("Recognize failed"));
        QCOMPARE(widget_->failureLabel()->color(), QColor(Qt::red));
        QVERIFY(!widget_->failureLabel()->isChangeColorEnabled());
        QVERIFY(widget_->layout()->contentsMargins().isNull());

        QVERIFY(rig_->open());
        QVERIFY(widget_->actionRecognize()->isEnabled());
        rig_->terminal()->changeStatus(false);
        QVERIFY(!widget_->actionRecognize()->isEnabled());
        QVERIFY(rig_->open());
    }

    // A loop-back sends every command back unchanged: at each of the ten
    // rates the echo is parsed as a system frame and refused.
    void echoIsNoAnswer()
    {
        QVERIFY(rig_->port()->isOpen());
        const int selected = rig_->terminal()->cmbBaudRate()->currentText().toInt();
        QSettings().setValue("RecognizedBaudrate", 921600);
        rig_->takeRates();
        rig_->reply = [](const QByteArray& command, int) { return command; };

        QVERIFY(!widget_->recognizeDevice());
        rig_->reply = nullptr;
        QCOMPARE(rig_->takeRates(), WidgetSystemInfo::baudratesToTry(921600));
        QCOMPARE(ProtocolSystem::me->frame().toByteArray(), ProtocolSystem::me->updateReadCommand());
        QVERIFY(!widget_->failureLabel()->isHidden());
        QVERIFY(widget_->infoBox()->isHidden());
        QCOMPARE(QSettings().value("RecognizedBaudrate").toInt(), 0);
        QCOMPARE(int(rig_->port()->baudRate()), selected);
        QVERIFY(!ProtocolSystem::me->isUsingForRead());
        QVERIFY(widget_->actionRecognize()->isEnabled());
        // the frame differs from the default one: the observer hears of it once
        QCOMPARE(calls_, (QList<QPair<QString, bool>>{{"window", false}}));
        QCOMPARE(observer_->lastFrame, ProtocolSystem::me->updateReadCommand());
    }

    // A protocol switch while a try waits (a parameter reply making its
    // output protocol current takes every protocol out of reading) costs
    // that try's answer only: the next try reads again and hears the
    // device, which stops the scan (no product handle serves it here).
    void scanOutlastsAProtocolSwitch()
    {
        QVERIFY(rig_->port()->isOpen());
        QSettings().setValue("RecognizedBaudrate", 921600);
        rig_->takeRates();
        int commands = 0;
        rig_->reply = [&commands](const QByteArray&, int) {
            if (++commands > 1)
                return RecognitionRig::answer(0, 1, 921600);
            QTimer::singleShot(0, [] {
                for (ProtocolBase* protocol : ProtocolBase::allUsedProtocols())
                    protocol->setIsUsingForRead(false);
            });
            return QByteArray();
        };
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no product handle for product type 0, series 1"));

        QVERIFY(!widget_->recognizeDevice());
        rig_->reply = nullptr;
        QCOMPARE(rig_->takeRates(), (QList<int>{921600, 115200}));
        QVERIFY(!ProtocolSystem::me->isUsingForRead());
        QVERIFY(widget_->actionRecognize()->isEnabled());
    }

    void observersInOrderOncePerChange()
    {
        SystemInfoManager* manager = SystemInfoManager::instance();
        auto second = std::make_unique<Observer>(&calls_, "second");
        ProtocolSystem::Frame_t frame = manager->frame();
        frame.series = 42;
        manager->handleInfoChanged(true, frame);
        manager->handleInfoChanged(true, frame);
        QCOMPARE(calls_, (QList<QPair<QString, bool>>{{"window", true}, {"second", true}}));
        second.reset();
        QCOMPARE(manager->observers(), QList<SystemInfoObserver*>{observer_.get()});
        manager->handleInfoChanged(false, frame);
        QCOMPARE(calls_.size(), 3);
        QCOMPARE(calls_.last(), qMakePair(QString("window"), false));
    }
};

ZTEST_MAIN(TestSystemInfo)
#include "tst_systeminfo.moc"
