// A UWB anchor on a pseudo-terminal met by the whole program: recognition
// makes the UWB family current, its tools come to the product tool bar and
// the registry's read through the settings window makes the node's output
// protocol current; requests right after a reply keep their answers while
// its switch comes late; "DOP" keeps one window; the settings window writes
// and the device is recognised again; another product hides the family's
// tools.
#include "app/productsmanager.h"
#include "app/protocolswitch.h"
#include "customize_protocol/widgetprotocolmanager.h"
#include "ModelView/View/modelviewmanagers.h"
#include "device_link/export/dataexportmanager.h"
#include "device_link/protocol/protocolswitchhook.h"
#include "device_link/system/protocolsystem.h"
#include "device_link/system/widgetsysteminfo.h"
#include "products/pellaron/config/producthandle.h"
#include "products/pellaron/config/protocolparameter.h"
#include "products/pellaron/config/widgetsetting.h"
#include "products/pellaron/displays/dopvisualization.h"
#include "products/quenvira/producthandle.h"
#include "products/quenvira/widgetsetting.h"
#include "products/pellaron/firmware/widgetfirmwareupdate.h"
#include "programrig.h"
#include "scriptabledevice.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace Pellaron;

namespace {

// The system reads (52 00, read flag) the device received.
int systemReads(const ScriptableDevice& device)
{
    int reads = 0;
    for (const QByteArray& frame : device.framesWithHeader(QByteArray::fromHex("5200"))) {
        if (frame.at(2) & 0x01)
            ++reads;
    }
    return reads;
}

// Queues a click on a button as the model/view managers get a new manager,
// whose construction then loads its layout, delivering events meanwhile.
class ClickWhileLayoutLoads : public QObject
{
public:
    explicit ClickWhileLayoutLoads(QAbstractButton* button)
        : button_(button)
    {
    }
    bool queued = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded && !queued) {
            queued = true;
            QMetaObject::invokeMethod(button_, &QAbstractButton::click, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractButton* button_;
};

} // namespace

class TestUwbProduct : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramRig> program_;
    std::unique_ptr<ScriptableDevice> device_;

private slots:
    void initTestCase()
    {
        program_ = std::make_unique<ProgramRig>(this);
        // the mouse over the empty protocol selector would ask for examples
        CustomizeProtocol::WidgetProtocolManager::emptyFolderQuestion_ = [](QWidget*) { return false; };

        device_ = std::make_unique<ScriptableDevice>(kRoleAnchor, 2);
        QVERIFY(ProgramRig::openPort(device_->portPath()));
    }

    void cleanupTestCase()
    {
        device_->stopStream();
        program_.reset();
        device_.reset();
    }

    // Recognition makes the family current: its settings window and "DOP"
    // on the tool bar; the registry's read filled the window and made the
    // anchor's output protocol current.
    void recognisedNodeShowsTheFamilysTools()
    {
        QVERIFY(WidgetSystemInfo::me->recognizeDevice());
        ProductHandle* handle = ProductHandle::me;
        QVERIFY(handle);
        QCOMPARE(ProductsManager::me->currentHandle(), static_cast<ProductHandleBase*>(handle));
        QCOMPARE(ProductsManager::me->currentKey(), 0);
        WidgetSetting* page = handle->widgetSetting();
        QCOMPARE(ProgramRig::visibleProductTools(), (QList<QAction*>{page->actionVisible(), handle->dopAction(),
                                                                     WidgetFirmwareUpdate::me->actionVisible()}));
        QCOMPARE(page->actionVisible()->text(), QString("Pellaron Setting"));
        QCOMPARE(handle->dopAction()->text(), QString("DOP"));

        QCOMPARE(ProtocolParameter::me->displayedFrame_.toByteArray().mid(3, 24),
                 device_->cable().parameter.mid(3, 24));
        QTRY_COMPARE(ModelViewManagers::me->currentName(), QString("Zolta_Pellaron_Anchor_Frame0"));
        QVERIFY(!ProtocolParameter::me->isUsingForRead());
    }

    // The processing thread may get to a reply's protocol switch only a
    // while after the reply woke its request (a loaded machine); the switch
    // takes every protocol out of reading. Requests right after a reply
    // still get their answers: a read after a read, and a recognition.
    void requestsRightAfterAReplyKeepTheirAnswers()
    {
        setProtocolSwitcher([](const QString& name, QObject* parent) {
            QThread::msleep(50);
            setCurrentProtocol(name, parent);
        });
        device_->cable().replyDelayMs = 150; // the answers come after the late switch
        WidgetSetting* page = ProductHandle::me->widgetSetting();
        QCOMPARE(page->readParameterOfNodeConnected(0), QString());
        QCOMPARE(page->readParameterOfNodeConnected(0), QString());
        QVERIFY(WidgetSystemInfo::me->recognizeDevice());
        QCOMPARE(ProductsManager::me->currentHandle(), static_cast<ProductHandleBase*>(ProductHandle::me));
        device_->cable().replyDelayMs = 0;
        setProtocolSwitcher(&setCurrentProtocol);
        QTRY_VERIFY(InsideReadWriteProtocol::isSettled());
    }

    // The node's reply names a protocol whose layout was never loaded; its
    // switch loads it, and "Read Parameter" clicked meanwhile is answered
    // once the reply is handled: it does not wait for the end of the very
    // switch it was delivered in (which cannot end before it).
    void readClickedWhileASwitchLoadsIsAnswered()
    {
        WidgetSetting* page = ProductHandle::me->widgetSetting();
        page->actionVisible()->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(page));
        QTRY_COMPARE(page->statusBar()->currentMessage(), QString("Read parameter succeeded"));
        page->statusBar()->clearMessage();

        device_->cable().setField("protocol", kProtocolTagFrame0);
        ClickWhileLayoutLoads click(page->readButton());
        ModelViewManagers::me->installEventFilter(&click);
        QCOMPARE(page->readParameterOfNodeConnected(0), QString());
        QTRY_VERIFY_WITH_TIMEOUT(page->statusBar()->currentMessage().startsWith("Read parameter"), 60000);
        ModelViewManagers::me->removeEventFilter(&click);
        QVERIFY(click.queued);
        QCOMPARE(page->statusBar()->currentMessage(), QString("Read parameter succeeded"));
        QCOMPARE(ModelViewManagers::me->currentName(), QString("Zolta_Pellaron_Tag_Frame0"));

        device_->cable().setField("protocol", kProtocolAnchorFrame0);
        QCOMPARE(page->readParameterOfNodeConnected(0), QString());
        QTRY_COMPARE(ModelViewManagers::me->currentName(), QString("Zolta_Pellaron_Anchor_Frame0"));
        QTRY_VERIFY(InsideReadWriteProtocol::isSettled() && page->centralWidget()->isEnabled());
        page->statusBar()->clearMessage();
        page->close();
    }

    // "DOP" makes its window once and shows that one again and again.
    void dopKeepsOneWindow()
    {
        ProductHandle* handle = ProductHandle::me;
        handle->dopAction()->trigger();
        DopVisualization* dop = handle->dopWindow();
        QVERIFY(dop && dop == DopVisualization::me);
        QVERIFY(QTest::qWaitForWindowExposed(dop));
        handle->dopAction()->trigger();
        QCOMPARE(handle->dopWindow(), dop);
        QCOMPARE(handle->pages_.count(dop), 1);
        dop->close();
        QVERIFY(!dop->isVisible());
        handle->dopAction()->trigger();
        QCOMPARE(DopVisualization::me, dop);
        QTRY_VERIFY(dop->isVisible());
        dop->close();
    }

    // The window writes, the node takes it, and the device is recognised
    // again (which reads it again through the window).
    void writeThenRecognition()
    {
        WidgetSetting* page = ProductHandle::me->widgetSetting();
        page->actionVisible()->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(page));
        QTRY_COMPARE(page->statusBar()->currentMessage(), QString("Read parameter succeeded"));
        page->statusBar()->clearMessage();

        auto* channel = page->item(kItemSystemChannel)->findChild<QSpinBox*>();
        channel->setValue(9);
        // the node talks after it took the settings
        device_->setStream(50, [] { return QByteArray("\r\n"); });
        device_->takeFrames();
        QSignalSpy recognized(ProductsManager::me, &ProductsManager::productRecognized);
        page->writeButton()->click();
        QCOMPARE(page->statusBar()->currentMessage(), QString("Write parameter succeeded"));
        QCOMPARE(device_->cable().field("systemNum"), 9u);
        QCOMPARE(recognized.count(), 1);
        QVERIFY(systemReads(*device_) >= 1);
        QCOMPARE(int(ProtocolParameter::me->displayedFrame_.systemNum), 9);
        QVERIFY(page->centralWidget()->isEnabled());
        device_->stopStream();
        page->close();
    }

    // A write while the node streams, then the recognition it starts: a
    // node that no longer answers at any rate, or one unplugged while it is
    // recognised again. The write ends with its text, the port is back at
    // the rate the terminal shows, the window is usable as far as the port
    // allows, and a node plugged in anew is recognised and read.
    void writeFaultsUnderLoad_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("shown");
        QTest::newRow("node silent") << "silent" << "Write parameter failed,time out";
        QTest::newRow("unplugged while recognised again") << "unplug" << "Write parameter succeeded";
    }
    void writeFaultsUnderLoad()
    {
        QFETCH(QString, fault);
        QFETCH(QString, shown);
        WidgetSetting* page = ProductHandle::me->widgetSetting();
        page->actionVisible()->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(page));
        QTRY_COMPARE(page->statusBar()->currentMessage(), QString("Read parameter succeeded"));
        page->statusBar()->clearMessage();
        ZSerialPort* port = ZUiSerialPortAssistant::me->serialPortHandle();
        const int rate = port->baudRate(QSerialPort::AllDirections);
        const QString rateShown = ZUiSerialPortAssistant::me->cmbBaudRate()->currentText();
        device_->setStream(10, [] { return QByteArray("\r\n"); });
        if (fault == "silent") {
            device_->cable().silent = true;
        } else {
            // pulled while the write waits to recognise the node again
            auto answered = std::make_shared<QMetaObject::Connection>();
            *answered = connect(ProtocolParameter::me, &ProtocolBase::dataParseFinished, this, [this, answered] {
                disconnect(*answered);
                QTimer::singleShot(500, device_.get(), [this] { device_->port().unplug(); });
            });
        }

        page->writeButton()->click();

        QCOMPARE(page->statusBar()->currentMessage(), shown);
        const bool open = fault != "unplug";
        QCOMPARE(port->isOpen(), open);
        QCOMPARE(port->baudRate(QSerialPort::AllDirections), rate);
        QCOMPARE(ZUiSerialPortAssistant::me->cmbBaudRate()->currentText(), rateShown);
        if (QWidget* modal = QApplication::activeModalWidget()) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QFAIL(qPrintable(QStringLiteral("a dialog waits: %1 %2 %3")
                                 .arg(modal->metaObject()->className(), modal->windowTitle(),
                                      box ? box->text() : QString())));
        }
        QCOMPARE(page->centralWidget()->isEnabled(), open);
        QVERIFY(!ProtocolParameter::me->isUsingForRead() && !ProtocolSystem::me->isUsingForRead());

        device_->stopStream();
        if (!open) {
            device_ = std::make_unique<ScriptableDevice>(kRoleAnchor, 2);
            QVERIFY(ProgramRig::openPort(device_->portPath()));
        }
        device_->cable().silent = false;
        QVERIFY(WidgetSystemInfo::me->recognizeDevice());
        QVERIFY(page->centralWidget()->isEnabled());
        page->statusBar()->clearMessage();
        page->readButton()->click();
        QCOMPARE(page->statusBar()->currentMessage(), QString("Read parameter succeeded"));
        // the next show waits for its own read's message
        page->statusBar()->clearMessage();
        page->close();
    }

    // Another product hides the family's tools and windows.
    void anotherProductHidesTheTools()
    {
        ProductHandle* handle = ProductHandle::me;
        WidgetSetting* page = handle->widgetSetting();
        page->actionVisible()->trigger();
        handle->dopAction()->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(page));
        QTRY_COMPARE(page->statusBar()->currentMessage(), QString("Read parameter succeeded"));

        device_->becomeTimeOfFlightSensor();
        QVERIFY(WidgetSystemInfo::me->recognizeDevice());
        QCOMPARE(ProductsManager::me->currentHandle(), static_cast<ProductHandleBase*>(Quenvira::ProductHandle::me));
        QVERIFY(!handle->activated_);
        QVERIFY(!page->actionVisible()->isVisible() && !handle->dopAction()->isVisible());
        QVERIFY(!page->isVisible());
        QVERIFY(!handle->dopWindow()->isVisible());
        QVERIFY(ProgramRig::visibleProductTools().contains(
            Quenvira::ProductHandle::me->widgetSetting()->actionVisible()));
    }
};

ZTEST_MAIN(TestUwbProduct)
#include "tst_uwbproduct_gl.moc"
