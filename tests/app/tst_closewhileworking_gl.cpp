// Closing the program while a loop talks to the node on the cable: One Key
// Setup's measurement, an update over the air and the operations of the
// wireless-setting mode stop when the close begins. The device sees nothing
// after that but what the settings page's own close sends (its node asked
// back into the stored local mode, also after a switch answered too late),
// and an update cut short by the close is told at the next start. A node
// found in a temporary mode at the start is switched back. The IMU
// calibration window's close, the program's included, takes the node out of
// AHRS_MODE.
#include "common/zhidedfeaturesmanager.h"
#include "common/zwidgetlogger.h"
#include "customize_protocol/widgetprotocolmanager.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zserialportinterfacemanager.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "device_link/system/widgetsysteminfo.h"
#include "dialoganswerer.h"
#include "products/pellaron/config/operatemenu.h"
#include "products/pellaron/config/producthandle.h"
#include "products/pellaron/config/widgetahrscalibration.h"
#include "products/pellaron/config/widgetsensor.h"
#include "products/pellaron/config/widgetsetting.h"
#include "products/pellaron/config/widgetwirelesssetting.h"
#include "products/pellaron/config/zappmodeitem.h"
#include "products/pellaron/firmware/widgetfirmwareupdate.h"
#include "products/pellaron/protocols/pellaron.h"
#include "programrig.h"
#include "settingspagesteps.h"
#include "scriptabledevice.h"
#include "testenvironment.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace Pellaron;

namespace {

const QByteArray kParameterHeader = QByteArray::fromHex("5400");
const QByteArray kFirmwareHeader = QByteArray::fromHex("5201");
constexpr quint8 kMeasureCommand = 0x20;
constexpr quint8 kSwitchCommand = 0x02;

bool isParameterCommand(const QByteArray& frame, quint8 command)
{
    return frame.startsWith(kParameterHeader) && frame.size() > 2 && quint8(frame.at(2)) == command;
}

// A relay frame carrying a firmware frame.
bool isFirmwareRelay(const QByteArray& frame)
{
    ScriptableDevice::Relay relay;
    return ScriptableDevice::Relay::parse(frame, &relay) && relay.payload.startsWith(kFirmwareHeader);
}

} // namespace

class TestCloseWhileWorking : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramRig> program_;
    std::unique_ptr<ScriptableDevice> device_;
    QTemporaryDir files_;
    // What the program wrote to its port, and what the device heard, from
    // the moment the close was asked for. A burst fills the line faster
    // than the device (served by the same thread) reads it, and the port
    // gives up: the device then hears nothing of it.
    QList<QByteArray> sentAfterClose_;
    QList<QByteArray> heardAfterClose_;
    bool closeAsked_ = false;

    // The program on the device, recognised.
    void start()
    {
        program_ = std::make_unique<ProgramRig>(this);
        ZSerialPortInterfaceManager* link = ZSerialPortInterfaceManager::instance();
        link->sendDataHandle = [this, write = link->sendDataHandle](const QByteArray& bytes) {
            if (closeAsked_)
                sentAfterClose_ << bytes;
            return write(bytes);
        };
        QVERIFY(ProgramRig::openPort(device_->portPath()));
        QVERIFY(WidgetSystemInfo::me->recognizeDevice());
        QVERIFY(ProductHandle::me);
    }

    WidgetSetting* showPage() { return showSettingsPage(*device_); }

    // From the next event on, the main window closes as its close button
    // closes it; what the device hears from now on is kept. Queued: the
    // device's handler that asks is over first, and the close comes before
    // anything the program does about what the device answers.
    void closeNow()
    {
        closeAsked_ = true;
        QMetaObject::invokeMethod(program_->window(), "close", Qt::QueuedConnection);
    }

    // After the program's event loop ended: the device reads all that is
    // still on the line, up to a mark written on the program's end after
    // it (while that end is open: a pseudo-terminal drops what is unread
    // when it closes); then the program goes.
    void endProgram()
    {
        ZSerialPort* port = ZUiSerialPortAssistant::me->serialPortHandle();
        if (port->isOpen()) {
            const QByteArray mark(8, char(0xEE));
            QCOMPARE(port->write(mark), qint64(mark.size()));
            QTRY_VERIFY_WITH_TIMEOUT(device_->port().received().endsWith(mark), 30000);
        }
        program_.reset();
        device_->onFrameHeard = nullptr;
    }

    // The program closes with the first frame the device hears for which
    // due() is true; what it hears from then on is kept.
    void closeWhenHeard(const std::function<bool(const QByteArray&)>& due)
    {
        device_->onFrameHeard = [this, due](const QByteArray& frame) {
            if (closeAsked_) {
                heardAfterClose_ << frame;
                keepBurstBounded();
            } else if (due(frame)) {
                closeNow();
            }
        };
    }

    // A loop that sends on after the close would never end by itself: the
    // device pulls the plug after that many frames.
    void keepBurstBounded()
    {
        if (heardAfterClose_.size() == 50)
            QTimer::singleShot(0, this, [this] { device_->port().unplug(); });
    }

    // The settings page shown and in the wireless-setting mode, as
    // "Wireless Setting" puts it (the node switches, the view shows and
    // searches); null when not.
    WidgetSetting* enterWirelessMode()
    {
        WidgetSetting* page = showPage();
        if (!page)
            return nullptr;
        page->appModeItem()->switchToWirelessMode();
        const bool entered = QTest::qWaitFor(
            [page] {
                return WidgetWirelessSetting::me->isVisible() && !page->isOperationRunning()
                    && page->centralWidget()->isEnabled();
            },
            60000);
        return entered && page->appModeItem()->runningMode() == kDTMode0 ? page : nullptr;
    }

    // An image of 2500 bytes, version 1.4.2, loaded into the firmware
    // window as a local image.
    void loadImage()
    {
        const QString path = files_.filePath("fw_1.4.2.bin");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(QByteArray(2500, 'w')), qint64(2500));
        file.close();
        ProductHandle::me->latestFirmwareVersion_ = QVersionNumber(1, 4, 2);
        WidgetFirmwareUpdate::me->setFirmwareFileName(path, "1.4.2", true);
    }

    // A session that leaves the node measuring: One Key Setup on the page,
    // the cable pulled during the measurement (the page's close cannot ask
    // the node back then), the program closed. The node, still in CM_MODE,
    // is then on a new terminal, as plugged in again, and no program runs.
    void leaveOneKeySetupUnplugged()
    {
        start();
        if (QTest::currentTestFailed())
            return;
        WidgetSetting* page = showPage();
        QVERIFY(page);
        ZSerialPort* port = ZUiSerialPortAssistant::me->serialPortHandle();
        connect(port, &ZSerialPort::statusChanged, this, [this](bool open) {
            if (!open && !closeAsked_)
                closeNow();
        });
        int polls = 0;
        device_->onFrameHeard = [&](const QByteArray& frame) {
            if (isParameterCommand(frame, kMeasureCommand) && ++polls == 2)
                QTimer::singleShot(0, this, [this] { device_->port().unplug(); });
        };
        QTimer::singleShot(0, page->appModeItem()->tempModeButtons().at(1), &QToolButton::click);
        QCOMPARE(runUntilClosed(), 0);
        disconnect(port, nullptr, this, nullptr);
        endProgram();
        // what the program's end left to go later goes now, before the next
        // program comes
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(polls, 2);
        const ScriptableDevice::Node left = device_->cable();
        QCOMPARE(left.runningMode(), int(kCMMode));
        device_ = std::make_unique<ScriptableDevice>(kRoleAnchor, 0);
        device_->cable() = left;
        closeAsked_ = false;
        sentAfterClose_.clear();
    }

    // Runs the program's event loop until its window closed. Should the
    // work never reach the point that closes it, the window closes all the
    // same after a long while, so that the test fails instead of hanging.
    int runUntilClosed()
    {
        QTimer::singleShot(120000, program_->window(), [this] {
            if (!closeAsked_)
                program_->window()->close();
        });
        return QApplication::exec();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(files_.isValid());
        CustomizeProtocol::WidgetProtocolManager::emptyFolderQuestion_ = [](QWidget*) { return false; };
    }

    void init()
    {
        // an update a test left unfinished is not told in the next one
        QSettings().remove(WidgetFirmwareUpdate::kUnfinishedGroup);
        sentAfterClose_.clear();
        heardAfterClose_.clear();
        closeAsked_ = false;
    }

    void cleanup()
    {
        program_.reset();
        device_.reset();
    }

    // One Key Setup polls the anchor in CM_MODE; the close comes after the
    // third poll. Not one poll follows; the page's close asks the node back
    // into its local mode, which the node then runs.
    void closeDuringOneKeySetup_data()
    {
        QTest::addColumn<bool>("answering");
        QTest::newRow("node answers the polls") << true;
        QTest::newRow("node silent to the polls") << false;
    }
    void closeDuringOneKeySetup()
    {
        QFETCH(bool, answering);
        device_ = std::make_unique<ScriptableDevice>(kRoleAnchor, 0);
        device_->cable().setModes(kLPMode1, kLPMode1);
        if (!answering)
            device_->setParameterCommand(kMeasureCommand, [](ScriptableDevice::Request&) { return QByteArray(); });
        start();
        if (QTest::currentTestFailed())
            return;
        WidgetSetting* page = showPage();
        QVERIFY(page);
        // the page reads the node again
        QCOMPARE(page->readParameterOfNodeConnected(0), QString());
        QCOMPARE(int(page->appModeItem()->runningMode()), int(kLPMode1));
        QToolButton* oneKey = page->appModeItem()->tempModeButtons().at(1);
        QCOMPARE(oneKey->text(), QString("One Key Setup"));

        int polls = 0;
        device_->onFrameHeard = [&](const QByteArray& frame) {
            if (closeAsked_) {
                heardAfterClose_ << frame;
                keepBurstBounded();
            } else if (isParameterCommand(frame, kMeasureCommand) && ++polls == 3) {
                closeNow();
            }
        };
        QTimer::singleShot(0, oneKey, &QToolButton::click);
        QCOMPARE(runUntilClosed(), 0);
        endProgram();
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(polls, 3);
        QCOMPARE(sentAfterClose_.size(), 1);
        QCOMPARE(heardAfterClose_, sentAfterClose_);
        const QByteArray back = heardAfterClose_.first();
        QVERIFY(isParameterCommand(back, kSwitchCommand));
        QCOMPARE(int(quint8(back.at(17))), 0x11); // local LP_MODE1, running LP_MODE1
        QCOMPARE(device_->cable().runningMode(), int(kLPMode1));
    }

    // The program closed while the page works in the wireless-setting mode
    // the user switched to (its buttons disabled by the operation, or the
    // firmware window sending over the air): the page's close asks the node
    // on the cable back into its stored local mode, the one frame that
    // follows the close; the node runs it afterwards, and no remote node was
    // left in the wireless-setting mode.
    void closeInTheWirelessSettingMode_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("search") << "search";
        QTest::newRow("menu read of a silent node") << "read";
        QTest::newRow("Setting all") << "set all";
        QTest::newRow("update over the air") << "air";
    }
    void closeInTheWirelessSettingMode()
    {
        QFETCH(QString, operation);
        const bool air = operation == "air";
        const int local = air ? kDRMode0 : kLPMode5;
        device_ = std::make_unique<ScriptableDevice>(air ? kRoleNode : kRoleAnchor, 0);
        device_->cable().setModes(local, local);
        if (air)
            device_->enableBootloader();
        const QList<ScriptableDevice::Node*> nodes = device_->addNetwork(air ? kRoleNode : kRoleAnchor, {1, 2, 3});
        for (ScriptableDevice::Node* node : nodes)
            node->setModes(local, local);
        start();
        if (QTest::currentTestFailed())
            return;
        // "Wireless Setting": the node switches, the view shows and searches
        WidgetSetting* page = enterWirelessMode();
        QVERIFY(page);
        if (operation != "search")
            WidgetWirelessSetting::me->findExistedNodes(0);
        nodes.at(2)->silent = operation == "read";
        WidgetFirmwareUpdate* window = WidgetFirmwareUpdate::me;
        if (air) {
            loadImage();
            WidgetWirelessSetting::me->firmwareAction()->setChecked(true);
            QVERIFY(window->isWirelessUpdateEnabled() && window->updateButton()->isEnabled());
        }
        QVERIFY(device_->waitQuiet());

        // The close comes with a frame of the operation's own (the search:
        // its third probe; the update: its seventh firmware frame).
        int due = 0;
        closeWhenHeard([&](const QByteArray& frame) {
            ScriptableDevice::Relay relay;
            if (!ScriptableDevice::Relay::parse(frame, &relay) || relay.payload.size() < 3)
                return false;
            const quint8 command = quint8(relay.payload.at(2));
            return operation == "search" ? relay.payload.startsWith(QByteArray::fromHex("5200")) && ++due == 3
                : operation == "read"    ? relay.type == 0xA1 && relay.id == 3 && command == 0x01
                : operation == "set all" ? relay.type == 0xA0 && command == 0x00
                                         : isFirmwareRelay(frame) && ++due == 7;
        });
        QTimer::singleShot(0, this, [&] {
            if (operation == "search") {
                WidgetWirelessSetting::me->findExistedNodes(0);
            } else if (operation == "read") {
                OperateMenu::me->setCurrentNodeRole(kRoleAnchor);
                OperateMenu::me->setCurrentNodeId(3);
                OperateMenu::me->readAction()->trigger();
            } else if (operation == "set all") {
                WidgetWirelessSetting::me->setAllAction()->trigger();
            } else {
                window->updateButton()->click();
            }
        });
        QCOMPARE(runUntilClosed(), 0);
        endProgram();
        if (QTest::currentTestFailed())
            return;

        QVERIFY(closeAsked_);
        QCOMPARE(sentAfterClose_.size(), 1);
        QCOMPARE(heardAfterClose_, sentAfterClose_);
        const QByteArray back = heardAfterClose_.first();
        QVERIFY(isParameterCommand(back, kSwitchCommand));
        QCOMPARE(int(quint8(back.at(17))), (local << 4) | local);
        QCOMPARE(device_->cable().runningMode(), local);
        for (const ScriptableDevice::Node* node : nodes)
            QVERIFY(node->runningMode() != kDTMode0);
    }

    // The node on the cable answers the switch into the wireless-setting
    // mode only after the page gave up waiting (with the next frame it
    // hears); the user is told no answer came yet, and the program is
    // closed: its close asks the node back all the same, the one frame
    // after the close, and the node runs its local mode.
    void closeAfterALateSwitchAnswer()
    {
        device_ = std::make_unique<ScriptableDevice>(kRoleAnchor, 0);
        device_->cable().setModes(kLPMode5, kLPMode5);
        start();
        if (QTest::currentTestFailed())
            return;
        WidgetSetting* page = showPage();
        QVERIFY(page);
        device_->cable().holdAnswersUntil = [](const QByteArray&) { return true; };
        device_->onFrameHeard = [&](const QByteArray& frame) {
            if (closeAsked_) {
                heardAfterClose_ << frame;
                keepBurstBounded();
            }
        };
        QString told;
        QTimer::singleShot(0, this, [&] {
            // waits for the answer, and gives up
            page->appModeItem()->switchToWirelessMode();
            told = page->statusBar()->currentMessage();
            closeNow();
        });
        QCOMPARE(runUntilClosed(), 0);
        endProgram();
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(told, QString("No answer yet to the switch to DT_MODE0; it counts when it comes"));
        QCOMPARE(sentAfterClose_.size(), 1);
        QCOMPARE(heardAfterClose_, sentAfterClose_);
        const QByteArray back = heardAfterClose_.first();
        QVERIFY(isParameterCommand(back, kSwitchCommand));
        QCOMPARE(int(quint8(back.at(17))), (kLPMode5 << 4) | kLPMode5);
        QCOMPARE(device_->cable().runningMode(), int(kLPMode5));
    }

    // A node left running a temporary mode, the wireless-setting mode, One
    // Key Setup's coordinate measurement or the IMU calibration's
    // AHRS_MODE, whoever left it so (an earlier
    // session ended without switching it back; One Key Setup, the cable
    // pulled and the program closed), is found as the program recognises it
    // with no settings page open: it is switched back to its local mode, and
    // the user is told in the main window's log and in the page's status
    // bar (its name, what a screen reader reads of it). The program's close
    // then has nothing to send.
    void startOnANodeLeftInATemporaryMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("byOneKeySetup");
        QTest::newRow("DT_MODE0") << int(kDTMode0) << false;
        QTest::newRow("CM_MODE") << int(kCMMode) << false;
        QTest::newRow("CM_MODE of One Key Setup, the cable pulled, the program closed") << int(kCMMode) << true;
        QTest::newRow("AHRS_MODE") << int(kAHRSMode) << false;
    }
    void startOnANodeLeftInATemporaryMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, byOneKeySetup);
        device_ = std::make_unique<ScriptableDevice>(kRoleAnchor, 0);
        device_->cable().setModes(kLPMode5, byOneKeySetup ? int(kLPMode5) : mode);
        if (byOneKeySetup) {
            leaveOneKeySetupUnplugged();
            if (QTest::currentTestFailed())
                return;
        }
        start();
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(device_->cable().runningMode(), int(kLPMode5));
        WidgetSetting* page = ProductHandle::me->widgetSetting();
        QVERIFY(!page->isVisible());
        // the IMU calibration window's mode, the settings page's modes
        const QString nobody = mode == kAHRSMode ? "no window open that uses it" : "no settings page open";
        const QString told =
            QString("A0 was running %1 with %2: it runs its local mode LP_MODE5 again").arg(kModeNames.at(mode), nobody);
        QTRY_COMPARE(page->statusBar()->currentMessage(), told);
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(page->statusBar());
        QVERIFY(bar);
        QCOMPARE(bar->text(QAccessible::Name), told);
        QTRY_VERIFY(ZWidgetLogger::me->historyView()->toPlainText().contains(told));
        QCOMPARE(int(page->appModeItem()->runningMode()), int(kLPMode5));

        device_->onFrameHeard = [&](const QByteArray& frame) {
            if (closeAsked_)
                heardAfterClose_ << frame;
        };
        QTimer::singleShot(0, this, [this] { closeNow(); });
        QCOMPARE(runUntilClosed(), 0);
        endProgram();
        QCOMPARE(sentAfterClose_, QList<QByteArray>());
        QCOMPARE(device_->cable().runningMode(), int(kLPMode5));
    }

    // The program is closed during an update: over the air while the
    // settings page shows the wireless-setting mode (its close takes the
    // node on the cable out of the mode), or over the cable. The update is
    // told cut short by the close, not by the node leaving the mode; it is
    // kept as unfinished, as after a kill, and the next start tells it. The
    // node on the cable runs its local mode again (over the air), or waits
    // in its bootloader (over the cable), as the next start says.
    void closeDuringAnUpdateIsToldAtTheNextStart_data()
    {
        QTest::addColumn<bool>("air");
        QTest::newRow("over the air, in the wireless-setting mode") << true;
        QTest::newRow("over the cable") << false;
    }
    void closeDuringAnUpdateIsToldAtTheNextStart()
    {
        QFETCH(bool, air);
        device_ = std::make_unique<ScriptableDevice>(kRoleNode, 0);
        device_->cable().setModes(kDRMode0, kDRMode0);
        device_->enableBootloader();
        const QList<ScriptableDevice::Node*> nodes = device_->addNetwork(kRoleNode, {1, 2});
        for (ScriptableDevice::Node* node : nodes)
            node->setModes(kDRMode0, kDRMode0);
        start();
        if (QTest::currentTestFailed())
            return;
        // what this run logs
        ZWidgetLogger::me->historyView()->clear();
        WidgetFirmwareUpdate* window = WidgetFirmwareUpdate::me;
        if (air) {
            QVERIFY(enterWirelessMode());
            WidgetWirelessSetting::me->firmwareAction()->setChecked(true);
            QVERIFY(window->isWirelessUpdateEnabled());
        } else {
            window->show();
        }
        // the check for public firmware a new product starts is over (it
        // finds no server): the image loaded now stays
        QTRY_VERIFY_WITH_TIMEOUT(window->infoLabel()->text().contains("The firmware check failed"), 60000);
        loadImage();
        QVERIFY(window->updateButton()->isEnabled());
        QVERIFY(device_->waitQuiet());

        // Over the air: 5 sends of the first frame, then 3 frames a pass,
        // the close in the first pass; over the cable: with the second of 3
        // frames.
        int frames = 0;
        closeWhenHeard([&](const QByteArray& frame) {
            return (air ? isFirmwareRelay(frame) : frame.startsWith(kFirmwareHeader)) && ++frames == (air ? 7 : 2);
        });
        QTimer::singleShot(0, window->updateButton(), &QPushButton::click);
        QCOMPARE(runUntilClosed(), 0);
        // the log tells why, as the main window showed it
        QTextEdit* log = ZWidgetLogger::me->historyView();
        QTRY_VERIFY2(log->toPlainText().contains("Firmware update cut short: the program was closed"),
                     qPrintable(log->toPlainText().right(2000)));
        QVERIFY(!log->toPlainText().contains("left the wireless-setting mode"));
        QCOMPARE(QSettings().value(WidgetFirmwareUpdate::kUnfinishedWayKey).toString(), QString(air ? "air" : "cable"));
        endProgram();
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(frames, air ? 7 : 2);
        if (air) {
            // the page's close asks the node on the cable back, the one frame
            // after the close
            QCOMPARE(sentAfterClose_.size(), 1);
            QVERIFY(isParameterCommand(sentAfterClose_.first(), kSwitchCommand));
            QCOMPARE(device_->cable().runningMode(), int(kDRMode0));
            for (const ScriptableDevice::Node* node : nodes)
                QVERIFY(node->bootloader.active && !node->bootloader.complete);
        } else {
            QCOMPARE(sentAfterClose_, QList<QByteArray>());
            QVERIFY(device_->cable().bootloader.active && !device_->cable().bootloader.complete);
        }

        // The next start tells it: in the firmware window, and in a box.
        QString told;
        DialogAnswerer<QMessageBox> box([&told](QMessageBox* shown) {
            told = shown->text();
            shown->accept();
        });
        program_ = std::make_unique<ProgramRig>(this);
        QTRY_COMPARE_WITH_TIMEOUT(box.seen(), 1, 30000);
        const QString text = WidgetFirmwareUpdate::me->failureLabel()->text();
        const QString way = air ? "over the air" : "over the cable";
        QVERIFY2(text.startsWith("The firmware update " + way + " to 1.4.2, started "), qPrintable(text));
        QVERIFY2(text.contains("did not finish: the program ended during it."), qPrintable(text));
        QCOMPARE(told, text);
    }

    // An update over the air is closed in its passes: no firmware relay
    // follows, and the next start tells that the update did not finish and
    // how to go on, once.
    void closeDuringUpdateOverTheAir()
    {
        device_ = std::make_unique<ScriptableDevice>(kRoleNode, 0);
        device_->cable().setModes(kDRMode0, kDRMode0);
        device_->enableBootloader();
        const QList<ScriptableDevice::Node*> nodes = device_->addNetwork(kRoleNode, {1, 2});
        start();
        if (QTest::currentTestFailed())
            return;
        WidgetFirmwareUpdate* window = WidgetFirmwareUpdate::me;
        QVERIFY(window);
        QVERIFY(!window->failureLabel()->isVisible());
        loadImage();
        window->setWirelessUpdateEnabled(true);
        window->show();
        QVERIFY(window->updateButton()->isEnabled());

        // 5 sends of the first frame, then 3 frames a pass: the close comes
        // in the first pass.
        int relays = 0;
        device_->onFrameHeard = [&](const QByteArray& frame) {
            if (closeAsked_) {
                heardAfterClose_ << frame;
                keepBurstBounded();
            } else if (isFirmwareRelay(frame) && ++relays == 7) {
                closeNow();
            }
        };
        QTimer::singleShot(0, window->updateButton(), &QPushButton::click);
        QCOMPARE(runUntilClosed(), 0);
        endProgram();
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(relays, 7);
        QCOMPARE(sentAfterClose_, QList<QByteArray>());
        QCOMPARE(heardAfterClose_, QList<QByteArray>());
        for (const ScriptableDevice::Node* node : nodes)
            QVERIFY(node->bootloader.active && !node->bootloader.complete);

        // The next start tells it: in the firmware window, and in a box.
        QString told;
        DialogAnswerer<QMessageBox> box([&told](QMessageBox* shown) {
            told = shown->text();
            shown->accept();
        });
        program_ = std::make_unique<ProgramRig>(this);
        QTRY_COMPARE_WITH_TIMEOUT(box.seen(), 1, 30000);
        window = WidgetFirmwareUpdate::me;
        const QString text = window->failureLabel()->text();
        QVERIFY2(text.startsWith("The firmware update over the air to 1.4.2, started "), qPrintable(text));
        QVERIFY2(text.contains("did not finish: the program ended during it."), qPrintable(text));
        QVERIFY2(text.contains("may wait in their bootloader"), qPrintable(text));
        // the window starts updating over the cable: the way to go on names
        // no button it does not show
        QCOMPARE(window->updateButton()->text(), QString("Update Firmware"));
        QVERIFY2(text.contains("send the firmware again over the air from the wireless-setting mode")
                     && !text.contains("Wireless Update"),
                 qPrintable(text));
        QCOMPARE(told, text);
        window->show();
        QVERIFY(window->failureLabel()->isVisible());

        // told once
        program_.reset();
        DialogAnswerer<QMessageBox> noBox([](QMessageBox* shown) { shown->accept(); });
        program_ = std::make_unique<ProgramRig>(this);
        QVERIFY(QSettings().value(WidgetFirmwareUpdate::kUnfinishedWayKey).isNull());
        QVERIFY(WidgetFirmwareUpdate::me->failureLabel()->text().isEmpty());
        // a box would have come with the first events
        QCoreApplication::processEvents();
        QCOMPARE(noBox.seen(), 0);
    }

    // The program is closed while the IMU calibration window is open and
    // the node runs AHRS_MODE for it: the window's close asks the node back
    // into its local mode, the one frame after the close, and the node runs
    // it (the settings page, open or not, leaves the window's mode alone).
    void closeWithTheCalibrationWindowOpen_data()
    {
        QTest::addColumn<bool>("pageOpen");
        QTest::newRow("the settings page closed") << false;
        QTest::newRow("the settings page open") << true;
    }
    void closeWithTheCalibrationWindowOpen()
    {
        QFETCH(bool, pageOpen);
        device_ = std::make_unique<ScriptableDevice>(kRoleAnchor, 0);
        device_->cable().setModes(kLPMode5, kLPMode5);
        device_->enableImuCalibration();
        start();
        if (QTest::currentTestFailed())
            return;
        // the window is there for this test alone
        const auto featureOff = qScopeGuard([] { QSettings().remove("HidedFeatures"); });
        QVERIFY(ZHidedFeaturesManager::instance()->handleFeatureKey(ProductHandle::kImuCalibrationFeatureCode));
        if (pageOpen)
            QVERIFY(showPage());
        WidgetAHRSCalibration* window = WidgetAHRSCalibration::me;
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        device_->cable().imu = ScriptableDevice::imuStatusFrame(1, 0, 0);
        window->gyroscopePanel()->stepButton()->click();
        QTRY_COMPARE(int(window->gyroscopePanel()->currentStatus()), int(kNodeStatusNormal));
        QCOMPARE(device_->cable().runningMode(), int(kAHRSMode));
        QVERIFY(device_->waitQuiet());

        device_->onFrameHeard = [&](const QByteArray& frame) {
            if (closeAsked_)
                heardAfterClose_ << frame;
        };
        QTimer::singleShot(0, this, [this] { closeNow(); });
        QCOMPARE(runUntilClosed(), 0);
        endProgram();
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(sentAfterClose_.size(), 1);
        QCOMPARE(heardAfterClose_, sentAfterClose_);
        const QByteArray back = heardAfterClose_.first();
        QVERIFY(isParameterCommand(back, kSwitchCommand));
        QCOMPARE(int(quint8(back.at(17))) & 0x0F, int(kLPMode5));
        QCOMPARE(device_->cable().runningMode(), int(kLPMode5));
    }
};

ZTEST_MAIN(TestCloseWhileWorking)
#include "tst_closewhileworking_gl.moc"
