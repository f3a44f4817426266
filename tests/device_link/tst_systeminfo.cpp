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
#include <QSignalSpy>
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
        qRegisterMetaType<QSerialPort::Directions>("QSerialPort::Directions");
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

    // Runs first: no system frame has ever arrived. With the port closed no
    // rate is tried, the saved rate stays for the next scan, and the row
    // says why.
    void closedPortStopsAtOnceAndTellsNoObserver()
    {
        QVERIFY(!rig_->port()->isOpen());
        QVERIFY(widget_->failureLabel()->isHidden() && widget_->infoBox()->isHidden());
        QVERIFY(!widget_->actionRecognize()->isEnabled());
        QSettings().setValue("RecognizedBaudrate", 921600);
        QSignalSpy rates(rig_->port(), &QSerialPort::baudRateChanged);

        QVERIFY(!widget_->recognizeDevice());
        // only the terminal's rate, to which the port goes back
        for (const QList<QVariant>& change : qAsConst(rates))
            QCOMPARE(change.first().toInt(), rig_->terminal()->cmbBaudRate()->currentText().toInt());
        QVERIFY(!widget_->failureLabel()->isHidden());
        QCOMPARE(widget_->failureLabel()->text(), QString("Recognize failed: the serial port is not open"));
        QVERIFY(widget_->infoBox()->isHidden());
        QCOMPARE(QSettings().value("RecognizedBaudrate").toInt(), 921600);
        QVERIFY(!ProtocolSystem::me->isUsingForRead());
        // (not recognised, default frame) is the pair the manager starts with
        QVERIFY(calls_.isEmpty());
        QVERIFY(!widget_->actionRecognize()->isEnabled());
    }

    void widgetShowsActionAndFailureText()
    {
        QCOMPARE(widget_->actionRecognize()->text(), QString("Recognize"));
        QCOMPARE(widget_->recognizeButton()->defaultAction(), widget_->actionRecognize());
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
        // The row shows the rate being tried, in place of the last result.
        QStringList shown;
        rig_->reply = [this, &shown](const QByteArray& command, int) {
            if (!widget_->scanLabel()->isHidden() && widget_->failureLabel()->isHidden())
                shown << widget_->scanLabel()->text();
            return command;
        };

        QVERIFY(!widget_->recognizeDevice());
        rig_->reply = nullptr;
        const QList<int> tried = WidgetSystemInfo::baudratesToTry(921600);
        QCOMPARE(rig_->takeRates(), tried);
        QStringList expected;
        for (int i = 0; i < tried.size(); ++i)
            expected << QString("Recognizing at %1 baud (%2/10)").arg(tried.at(i)).arg(i + 1);
        QCOMPARE(shown, expected);
        QVERIFY(widget_->scanLabel()->isHidden());
        QCOMPARE(widget_->failureLabel()->text(), QString("Recognize failed"));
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

    // The device goes away while a try waits for its answer: the port
    // closes, the scan stops there (no further rate is set on the closed
    // port), the port goes back to the terminal's rate, the row says the
    // device was lost, and the saved rate stays for the next scan. Runs
    // last of the tests that use the device.
    void deviceLostStopsTheScan()
    {
        QVERIFY(rig_->port()->isOpen());
        const int selected = rig_->terminal()->cmbBaudRate()->currentText().toInt();
        QSettings().setValue("RecognizedBaudrate", 460800);
        rig_->takeRates();
        rig_->reply = [this](const QByteArray&, int) {
            QTimer::singleShot(0, [this] { rig_->unplug(); });
            return QByteArray();
        };
        QSignalSpy rates(rig_->port(), &QSerialPort::baudRateChanged);

        QVERIFY(!widget_->recognizeDevice());
        rig_->reply = nullptr;
        QCOMPARE(rig_->takeRates(), QList<int>{460800});
        QVERIFY(!rig_->port()->isOpen());
        QList<int> set;
        for (const QList<QVariant>& change : qAsConst(rates)) {
            if (set.isEmpty() || set.last() != change.first().toInt())
                set << change.first().toInt();
        }
        QCOMPARE(set, (QList<int>{460800, selected}));
        QCOMPARE(int(rig_->port()->baudRate()), selected);
        QVERIFY(!widget_->failureLabel()->isHidden());
        QCOMPARE(widget_->failureLabel()->text(),
                 QString("Recognize failed: the serial port closed, the device was lost"));
        QVERIFY(widget_->scanLabel()->isHidden());
        QCOMPARE(QSettings().value("RecognizedBaudrate").toInt(), 460800);
        QCOMPARE(WidgetSystemInfo::baudratesToTry(460800).first(), 460800);
        QVERIFY(!ProtocolSystem::me->isUsingForRead());
        QVERIFY(!widget_->actionRecognize()->isEnabled());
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
