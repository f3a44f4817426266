// The angle-of-arrival parameter protocol, product handle and "AOA Setting"
// against a scriptable angle-of-arrival node on a pseudo-terminal: the
// commands on the wire, what a reply stores and asks for, the handle, the
// window's fields and roles by model, reading, writing with the
// field-by-field check, restarting proven by the clock, time-outs, when the
// protocol is read, and its exclusion from the UWB parameter protocol that
// shares its header. With ZARVOLIN_VIEW_PICTURES set, a picture of the
// window after a read (calibration panel shown) is saved there.
#include "../pellaron/protocols/uwbtestsupport.h"
#include "scriptabledevice.h"
#include "graphlooktest.h"
#include "seriallinkrig.h"
#include "testenvironment.h"

#include "common/hidedfeature.h"
#include "common/zcolorschememanager.h"
#include "common/widgets/zswitchbutton.h"
#include "common/zhidedfeaturesmanager.h"
#include "device_link/protocol/protocolswitchhook.h"
#include "device_link/system/product.h"
#include "products/aoa/aoaproducthandle.h"
#include "products/aoa/aoaprotocolparameter.h"
#include "products/aoa/aoawidgetsetting.h"
#include "products/pellaron/config/configitemsupport.h"
#include "products/pellaron/config/protocolparameter.h"
#include "products/pellaron/config/widgetuwbcalibration.h"
#include "products/pellaron/config/zonoffitem.h"
#include "products/pellaron/protocols/pellaron.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <memory>

using namespace Pellaron;

namespace {

const QString kNodeFrame = QStringLiteral("Zolta_Pellaron_AOA_Node_Frame0");
const QByteArray kHeader = QByteArray::fromHex("5400");

// The blank command frame of the wire table with the command byte, sum open.
QByteArray blankCommand(quint8 command)
{
    QByteArray frame = QByteArray::fromHex("540000000000000000000000" "00ff00ff0000ffff00ffff" "00000000" "00000000"
                                           "ffffffffff");
    frame.append(QByteArray(91, '\0'));
    frame.append('\0');
    frame[2] = char(command);
    return frame;
}

QStringList items(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

QStringList formLabels(const QFormLayout* form)
{
    QStringList texts;
    for (int row = 0; row < form->rowCount(); ++row) {
        if (auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget()))
            texts << label->text();
    }
    return texts;
}

ProtocolSystem::Frame_t systemFrame(int productType, int series, int role)
{
    ProtocolSystem::Frame_t frame;
    frame.productType = quint8(productType);
    frame.series = quint8(series);
    frame.role = quint8(role);
    return frame;
}

} // namespace

class TestAoaSetting : public QObject
{
    Q_OBJECT

    std::unique_ptr<SerialLinkRig> rig_;
    std::unique_ptr<ScriptableDevice> device_;
    AoaProductHandle* handle_ = nullptr;
    AoaWidgetSetting* window_ = nullptr;
    QStringList switches_; // names the replies asked for
    QList<bool> switchedOffGuiThread_;
    QList<int> storedRateAtSwitch_;
    int switchDelayMs_ = 0; // a slow switch (a layout file to load)

    AoaProtocolParameter* protocol() const { return AoaProtocolParameter::me; }

    QString click(QToolButton* button)
    {
        window_->statusBar()->clearMessage();
        button->click();
        return window_->statusBar()->currentMessage();
    }

    bool rowShown(QWidget* field) const
    {
        QWidget* label = window_->nodeForm()->labelForField(field);
        return field->isVisibleTo(window_) && label && label->isVisibleTo(window_);
    }

    // Recognition told the window of a node of that model and role.
    void recognised(int series, int role)
    {
        window_->handleSystemInfoChanged(true, systemFrame(0, series, role));
    }

private slots:
    void initTestCase()
    {
        // pictures with the program's look, in Chinese or a dark scheme on
        // request
        if (qEnvironmentVariableIsSet("ZARVOLIN_VIEW_PICTURES")) {
            ZColorSchemeManager::createInstance(TestEnvironment::instance()->root() + "/color_scheme", this)
                ->applyColorScheme(QString());
            if (qEnvironmentVariableIsSet("ZARVOLIN_PICTURE_DARK"))
                applyDarkScheme();
            if (qEnvironmentVariable("ZARVOLIN_PICTURE_LANGUAGE") == "zh") {
                static QTranslator chinese;
                QVERIFY(chinese.load(":/translations/language_zh.qm"));
                QCoreApplication::installTranslator(&chinese);
            }
        }
        rig_.reset(new SerialLinkRig);
        device_.reset(new ScriptableDevice(kRoleAnchor, 2));
        device_->becomeAngleOfArrivalNode(15);
        // The real switch runs in the GUI thread and takes every protocol
        // out of reading; so does this one.
        setProtocolSwitcher([this](const QString& name, QObject*) {
            switchedOffGuiThread_ << (QThread::currentThread() != qApp->thread());
            storedRateAtSwitch_ << QSettings().value("RecognizedBaudrate").toInt();
            QThread::msleep(ulong(switchDelayMs_));
            ZThreadManager::runInThread(
                ZThreadManager::kThreadGui,
                [this, name] {
                    switches_ << name;
                    for (ProtocolBase* protocol : ProtocolBase::allUsedProtocols())
                        protocol->setIsUsingForRead(false);
                },
                ZThreadManager::kRunBlocking);
        });
        handle_ = AoaProductHandle::createInstance(nullptr);
        window_ = handle_->widgetSetting();
        QVERIFY(window_);
    }

    void cleanupTestCase()
    {
        // The workers stop first: no frame is decoded by a protocol that
        // goes.
        rig_.reset();
        delete handle_;
        QVERIFY(!AoaProductHandle::me && !AoaProtocolParameter::me);
        delete ProtocolParameter::me;
        setProtocolSwitcher(nullptr);
        device_.reset();
    }

    void init()
    {
        device_->waitQuiet(); // late answers of the last test pass first
        ScriptableDevice::Node& node = device_->cable();
        node = ScriptableDevice::makeNode(kRoleAnchor, 2);
        node.setField("protocol", 7);
        node.system[3] = char(15);
        device_->setParameterCommand(0x01, [this](ScriptableDevice::Request& request) {
            return device_->parameterAnswer(*request.node, 0x01, 0);
        });
        device_->takeFrames();
        switches_.clear();
    }

    void cleanup()
    {
        window_->close();
        device_->stopStream();
        // the switch of the last reply (it runs after the reply's signal)
        QTest::qWait(100);
    }

    // Commands of the wire table, byte for byte.
    void commands()
    {
        QCOMPARE(protocol()->name(), QString("Zolta_Pellaron_AOA_Parameter"));
        QCOMPARE(protocol()->header(), kHeader);
        QCOMPARE(protocol()->length(), 128);
        QVERIFY(protocol()->isFixedLength() && protocol()->emitParseFinished_);
        QVERIFY(protocol()->updateWriteCommand().isEmpty());
        QCOMPARE(AoaProtocolParameter::blankFrame().toByteArray(), blankCommand(0));
        QCOMPARE(protocol()->receivedFrame().toByteArray(), blankCommand(0));

        QByteArray read = blankCommand(0x01);
        read[127] = char(0x4A);
        QCOMPARE(protocol()->updateReadCommand(), read);
        QByteArray restart = blankCommand(0x08);
        restart[127] = char(0x51);
        QCOMPARE(protocol()->commandRestart(), restart);
    }

    // The handle: type 0 and the UWB folder, series and protocol list, the
    // protocol as its child, the window as its page with the show action.
    void handleBringsTheWindow()
    {
        QCOMPARE(AoaProductHandle::createInstance(this), handle_);
        QCOMPARE(handle_->productType_, ProductType::Pellaron);
        QCOMPARE(handle_->productKey_, QString("uwb"));
        QCOMPARE(handle_->seriesNames_, kSeriesNames);
        QCOMPARE(handle_->protocolNames_,
                 (QStringList{"Anchor_Frame0", "Tag_Frame0", "Node_Frame0", "Node_Frame1", "Node_Frame2", "Node_Frame3",
                              "Node_Frame4", "AOA_Node_Frame0", "NMEA0183", "UBX"}));
        QVERIFY(protocol() && protocol()->parent() == handle_);
        QCOMPARE(handle_->pages_, QList<QWidget*>{window_});
        QCOMPARE(handle_->actions_, QList<QAction*>{window_->actionVisible()});
        QVERIFY(!handle_->activated_ && !window_->actionVisible()->isVisible());
        QVERIFY(!window_->parent());
        QVERIFY(!protocol()->isUsingForRead());
    }

    void windowLayout()
    {
        QCOMPARE(window_->windowTitle(), QString("AOA Setting"));
        QCOMPARE(window_->actionVisible()->text(), QString("AOA Setting"));
        QCOMPARE((QStringList{window_->readButton()->text(), window_->writeButton()->text(),
                              window_->restartButton()->text()}),
                 (QStringList{"Read Parameter", "Write Parameter", "Restart"}));
        QCOMPARE(window_->readButton()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(window_->statusBar()->isVisibleTo(window_));

        auto* system = qobject_cast<QGroupBox*>(window_->systemForm()->parentWidget());
        QVERIFY(system);
        QCOMPARE(system->title(), QString("System"));
        // the gain's caption with its unit, as on the UWB settings page
        QCOMPARE(formLabels(window_->systemForm()), (QStringList{"System ID", "System CH", "Tx Gain(dB)"}));
        QCOMPARE(formLabels(window_->systemForm()).last(), itemCaption(kItemTxPower));
        QCOMPARE(formLabels(window_->nodeForm()),
                 (QStringList{"Role", "ID", "Baudrate", "Update Rate", "Filter Factor", "Indicator Light"}));
        QCOMPARE((QList<int>{window_->systemIdBox()->maximum(), window_->systemChBox()->maximum(),
                             window_->idBox()->maximum(), window_->filterFactorBox()->maximum()}),
                 (QList<int>{255, 11, 3, 255}));
        QCOMPARE(window_->txGainBox()->maximum(), 33.5);
        QCOMPARE(window_->txGainBox()->singleStep(), 0.5);
        QCOMPARE(window_->txGainBox()->decimals(), 1);
        QCOMPARE(items(window_->baudrateBox()), Product::kBaudrateStrings);
        QCOMPARE(items(window_->updateRateBox()), (QStringList{"1", "2", "5", "10", "25", "50", "100", "200"}));
        QCOMPARE(window_->roleBox()->count(), 0);
        QCOMPARE(items(window_->protocolBox()), QStringList{"AOA_Node_Frame0"});
        QCOMPARE(window_->protocolBox()->itemData(0).toInt(), 7);
        QVERIFY(!window_->protocolBox()->isVisibleTo(window_));
        QToolButton* light = window_->indicatorButton();
        QVERIFY(light->isCheckable());
        QCOMPARE(light->objectName(), QString("Icon_Switch"));
        // one switch on both settings pages, sized from the font
        QCOMPARE(light->iconSize(), ZSwitchButton::iconSizeFor(light->font()));
        ZOnOffItem uwbItem;
        QCOMPARE(light->sizeHint(), uwbItem.switchButton()->sizeHint());
        QCOMPARE(window_->lastSeries(), -1);

        // the calibration panel only with its feature
        QVERIFY(!window_->calibrationPanel()->isVisibleTo(window_));
        QVERIFY(ZHidedFeaturesManager::instance()->handleFeatureKey(AoaWidgetSetting::kCalibrationFeatureCode));
        QVERIFY(window_->calibrationPanel()->isVisibleTo(window_));
        QCOMPARE(AoaWidgetSetting::kCalibrationFeatureCode, QString("3c1a7f92-6e4b-4d27-9a83-51f0c2e8d6b7"));

        // fields and buttons only while the port is open
        QVERIFY(!window_->centralWidget()->isEnabled());
        QVERIFY(rig_->open(device_->portPath()));
        QVERIFY(window_->centralWidget()->isEnabled());
    }

    // Roles by the model recognition reports; the rows follow the role.
    void rolesByModel()
    {
        window_->handleSystemInfoChanged(false, systemFrame(0, 16, 2));
        window_->handleSystemInfoChanged(true, systemFrame(3, 16, 2));
        QCOMPARE(window_->roleBox()->count(), 0);

        recognised(15, kRoleMonitor);
        QCOMPARE(items(window_->roleBox()), (QStringList{"ANCHOR", "MONITOR"}));
        QCOMPARE(window_->roleBox()->itemData(0).toInt(), 1);
        QCOMPARE(window_->roleBox()->currentText(), QString("MONITOR"));
        QVERIFY(!rowShown(window_->idBox()) && !rowShown(window_->updateRateBox()));

        window_->roleBox()->setCurrentIndex(0);
        QVERIFY(rowShown(window_->idBox()) && !rowShown(window_->updateRateBox()));

        // the same model again: list and choice untouched
        recognised(15, kRoleMonitor);
        QCOMPARE(window_->roleBox()->currentText(), QString("ANCHOR"));

        recognised(16, kRoleTag);
        QCOMPARE(items(window_->roleBox()), QStringList{"TAG"});
        QCOMPARE(window_->roleBox()->itemData(0).toInt(), 2);
        QCOMPARE(window_->lastSeries(), 16);
        QVERIFY(!rowShown(window_->idBox()) && rowShown(window_->updateRateBox()));

        // another series offers no role; a role the model lacks chooses none
        recognised(3, kRoleAnchor);
        QCOMPARE(window_->roleBox()->count(), 0);
        recognised(15, kRoleTag);
        QCOMPARE(window_->roleBox()->currentIndex(), -1);
        recognised(15, kRoleAnchor);
        QCOMPARE(window_->roleBox()->currentIndex(), -1); // same series: untouched
    }

    // A read shows every field of the reply; a value a field does not offer
    // is shown as the node's current one.
    void readFillsTheWindow()
    {
        recognised(16, kRoleTag);
        recognised(15, kRoleAnchor);
        ScriptableDevice::Node& node = device_->cable();
        node.setField("systemNum", 7);
        node.setField("systemID", 200);
        node.setField("txPower", 67);
        node.setField("role", kRoleMonitor);
        node.setField("id", 9);
        node.setField("baudRate", 460800);
        node.setField("refreshRate", 50);
        node.setField("onOffControl", 0xFE);
        node.setField("filterFactor", 42);

        QCOMPARE(click(window_->readButton()), QString("Read parameter succeeded"));
        QCOMPARE(device_->framesWithHeader(kHeader), QList<QByteArray>{protocol()->updateReadCommand()});
        QCOMPARE(window_->systemChBox()->value(), 7);
        QCOMPARE(window_->systemIdBox()->value(), 200);
        QCOMPARE(window_->txGainBox()->value(), 33.5);
        QCOMPARE(window_->roleBox()->currentText(), QString("MONITOR"));
        QCOMPARE(window_->idBox()->value(), 9);
        QCOMPARE(window_->idBox()->text(), QString("9 (current)"));
        QCOMPARE(window_->baudrateBox()->currentText(), QString("460800"));
        QCOMPARE(window_->updateRateBox()->currentText(), QString("50"));
        QVERIFY(!window_->indicatorButton()->isChecked());
        QCOMPARE(window_->filterFactorBox()->value(), 42);
        QCOMPARE(window_->protocolBox()->currentIndex(), 0);
        QTRY_COMPARE(switches_, QStringList{kNodeFrame});
        QVERIFY(window_->readButton()->isEnabled());
        if (const QString folder = qEnvironmentVariable("ZARVOLIN_VIEW_PICTURES"); !folder.isEmpty()) {
            window_->adjustSize();
            QVERIFY(window_->grab().save(folder + "/aoa_setting_with_calibration.png"));
        }

        node.setField("baudRate", 9600);
        node.setField("refreshRate", 3);
        node.setField("onOffControl", 1);
        node.setField("role", 9);
        QCOMPARE(handle_->readParameter(), QString());
        QCOMPARE(window_->baudrateBox()->currentText(), QString("9600 (current)"));
        QCOMPARE(window_->updateRateBox()->currentText(), QString("3 (current)"));
        QVERIFY(window_->indicatorButton()->isChecked());
        // a byte that is no role: none chosen
        QCOMPARE(window_->roleBox()->currentIndex(), -1);
        QCOMPARE(window_->roleBox()->count(), 2);
    }

    // A reply stores the node's rate for the next recognition before it is
    // announced, and always asks for the angle-of-arrival node frame.
    void replyStoresTheRateAndSwitches()
    {
        QSettings().remove("RecognizedBaudrate");
        QSignalSpy received(protocol(), &AoaProtocolParameter::dataFrameReceived);
        switchedOffGuiThread_.clear();
        storedRateAtSwitch_.clear();
        QByteArray reply = blankCommand(0x01);
        reply.replace(5, 3, QByteArray::fromHex("00100e"));
        reply[19] = char(0); // Anchor_Frame0
        ScriptableDevice::writeSum(reply);
        protocol()->setIsUsingForRead(true);
        QVERIFY(device_->sendRaw(reply));
        QTRY_COMPARE(received.count(), 1);
        QTRY_COMPARE(switches_.size(), 1);
        protocol()->setIsUsingForRead(true);
        QVERIFY(device_->sendRaw(reply));
        QTRY_COMPARE(switches_, (QStringList{kNodeFrame, kNodeFrame}));
        QCOMPARE(received.count(), 2);
        QCOMPARE(QSettings().value("RecognizedBaudrate").toInt(), 921600);
        QCOMPARE(storedRateAtSwitch_, (QList<int>{921600, 921600}));
        QCOMPARE(switchedOffGuiThread_, (QList<bool>{true, true}));
        QCOMPARE(protocol()->receivedFrame().baudRate.value(), 921600u);
    }

    // The write frame on the wire and the reply compared field by field.
    void writeComparesTheReply_data()
    {
        QTest::addColumn<QStringList>("kept"); // fields the node does not take
        QTest::addColumn<QString>("error");
        QTest::newRow("all applied") << QStringList{} << QString();
        QTest::newRow("gain and filter kept") << QStringList{"txPower", "filterFactor"}
                                              << "the node did not take Tx Gain(dB), Filter Factor";
        QTest::newRow("channel, light and rate kept")
            << QStringList{"onOffControl", "systemNum", "refreshRate"}
            << "the node did not take System CH, Update Rate, Indicator Light";
        // the protocol goes back as the node holds it: nothing to refuse
        QTest::newRow("role, id, protocol, baud rate kept") << QStringList{"role", "id", "protocol", "baudRate"}
                                                            << "the node did not take Role, ID, Baudrate";
    }
    void writeComparesTheReply()
    {
        QFETCH(QStringList, kept);
        QFETCH(QString, error);
        recognised(16, kRoleTag);
        recognised(15, kRoleAnchor);
        device_->cable().setField("protocol", 0);
        QCOMPARE(window_->readParameter(), QString());
        for (const QString& field : kept)
            device_->cable().ignoredFields.insert(field);

        window_->systemChBox()->setValue(5);
        window_->systemIdBox()->setValue(17);
        window_->txGainBox()->setValue(12.5);
        window_->roleBox()->setCurrentIndex(1); // MONITOR
        window_->idBox()->setValue(1);
        window_->baudrateBox()->setCurrentText("3000000");
        window_->updateRateBox()->setCurrentText("200");
        window_->indicatorButton()->setChecked(false);
        window_->filterFactorBox()->setValue(99);
        device_->takeFrames();

        QCOMPARE(click(window_->writeButton()), error.isEmpty() ? QString("Write parameter succeeded")
                                                                : "Write parameter failed," + error);
        QByteArray expected = blankCommand(0x00);
        expected[3] = char(kRoleMonitor);
        expected.replace(5, 3, QByteArray::fromHex("c0c62d"));
        expected[8] = char(5);
        expected[9] = char(1);
        expected.replace(10, 2, QByteArray::fromHex("c800"));
        expected[12] = char(17);
        expected[14] = char(0);
        expected[16] = char(99);
        expected[19] = char(0); // the node's, as it reported it
        expected[20] = char(25);
        ScriptableDevice::writeSum(expected);
        QCOMPARE(device_->framesWithHeader(kHeader), QList<QByteArray>{expected});
        if (error.isEmpty()) {
            QCOMPARE(device_->cable().field("protocol"), 0u);
            QCOMPARE(device_->cable().field("txPower"), 25u);
        }
        QVERIFY(window_->writeButton()->isEnabled());
    }

    // Write Parameter with nothing touched on a node that holds what the
    // window does not offer: each is shown as the node's current value and
    // the write sends every field back exactly as read.
    void untouchedWriteKeepsWhatTheWindowDoesNotOffer()
    {
        recognised(16, kRoleTag);
        recognised(15, kRoleAnchor);
        ScriptableDevice::Node& node = device_->cable();
        node.setField("role", kRoleTag); // not a role of model 15
        node.setField("systemNum", 15);
        node.setField("txPower", 81);
        node.setField("id", 9);
        node.setField("baudRate", 9600);
        node.setField("refreshRate", 3);
        node.setField("protocol", 4);
        const QByteArray held = node.parameter;
        QCOMPARE(window_->readParameter(), QString());
        QCOMPARE(window_->roleBox()->currentText(), QString("TAG (current)"));
        QCOMPARE(window_->systemChBox()->text(), QString("15 (current)"));
        QCOMPARE(window_->txGainBox()->text(), QString("40.5 (current)"));
        QCOMPARE(window_->baudrateBox()->currentText(), QString("9600 (current)"));
        if (const QString folder = qEnvironmentVariable("ZARVOLIN_VIEW_PICTURES"); !folder.isEmpty()) {
            window_->show();
            window_->adjustSize();
            QTest::qWait(200);
            QVERIFY(window_->grab().save(folder + "/aoa_setting_kept" + qEnvironmentVariable("ZARVOLIN_PICTURE_SUFFIX")
                                         + ".png"));
            qInfo() << "window" << window_->frameGeometry().size() << "switch" << window_->indicatorButton()->size();
            window_->hide();
        }
        device_->takeFrames();

        QCOMPARE(click(window_->writeButton()), QString("Write parameter succeeded"));
        const QList<QByteArray> frames = device_->framesWithHeader(kHeader);
        QCOMPARE(frames.size(), 1);
        for (const char* field : {"role", "systemNum", "txPower", "id", "baudRate", "refreshRate", "protocol",
                                  "systemID", "filterFactor"}) {
            const QPair<int, int> at = ScriptableDevice::fieldOffset(field);
            QVERIFY2(frames.first().mid(at.first, at.second) == held.mid(at.first, at.second), field);
        }
        QCOMPARE(node.field("baudRate"), 9600u);
        QCOMPARE(node.field("role"), quint32(kRoleTag));

        // once the user steps into the range the node's value is gone
        window_->systemChBox()->stepBy(-1);
        QCOMPARE(window_->systemChBox()->value(), 11);
        QCOMPARE(window_->systemChBox()->text(), QString("11"));
    }

    // A node holding unusual bytes (a channel, gain, rate and update rate the
    // window does not offer, the upper bits of its switch byte set): a write
    // with nothing touched sends every field back as read, one edit changes
    // its field alone; the switch byte's upper bits always go out as 0.
    void writesKeepWhatTheUserDidNotChange_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("field"); // the field the edit changes
        QTest::addColumn<quint32>("value");
        QTest::newRow("nothing touched") << QString() << QString() << 0u;
        QTest::newRow("system id") << "systemID" << "systemID" << 77u;
        QTest::newRow("filter factor") << "filterFactor" << "filterFactor" << 9u;
        QTest::newRow("indicator light") << "indicator" << "onOffControl" << 0x01u;
    }
    void writesKeepWhatTheUserDidNotChange()
    {
        QFETCH(QString, edit);
        QFETCH(QString, field);
        QFETCH(quint32, value);
        recognised(16, kRoleTag);
        recognised(15, kRoleAnchor);
        ScriptableDevice::Node& node = device_->cable();
        node.setField("systemNum", 14);
        node.setField("txPower", 90);
        node.setField("baudRate", 14400);
        node.setField("refreshRate", 7);
        node.setField("onOffControl", 0xF6); // light off
        node.setField("filterFactor", 250);
        node.setField("systemID", 201);
        QCOMPARE(window_->readParameter(), QString());
        const QByteArray read = node.parameter;

        if (edit == "systemID")
            window_->systemIdBox()->setValue(77);
        else if (edit == "filterFactor")
            window_->filterFactorBox()->setValue(9);
        else if (edit == "indicator")
            window_->indicatorButton()->click();
        device_->takeFrames();
        QCOMPARE(click(window_->writeButton()), QString("Write parameter succeeded"));

        QByteArray expected = read;
        expected[ScriptableDevice::fieldOffset("onOffControl").first] = char(0x00); // bits 1-7 go out as 0
        if (!field.isEmpty()) {
            const QPair<int, int> at = ScriptableDevice::fieldOffset(field);
            ScriptableDevice::setLe(expected, at.first, at.second, value);
        }
        const QByteArray sent = device_->framesWithHeader(kHeader).value(0);
        for (const char* name : {"role", "baudRate", "systemNum", "id", "refreshRate", "systemID", "onOffControl",
                                 "filterFactor", "protocol", "txPower"}) {
            const QPair<int, int> at = ScriptableDevice::fieldOffset(name);
            QVERIFY2(sent.mid(at.first, at.second) == expected.mid(at.first, at.second),
                     qPrintable(QString("%1: read %2, written %3")
                                    .arg(name, QString(read.mid(at.first, at.second).toHex(' ')),
                                         QString(sent.mid(at.first, at.second).toHex(' ')))));
        }
        // the node holds what it held, the edited field aside (its clock
        // runs on)
        const auto withoutClock = [](QByteArray frame) { return frame.replace(27, 4, QByteArray(4, '\0')).left(127).toHex(' '); };
        QCOMPARE(withoutClock(node.parameter), withoutClock(expected));
    }

    // Requests right after replies, the window hidden: each reply's switch
    // takes every protocol out of reading and nothing registers the
    // protocol again, so the next request registers only once that switch
    // is over (here a slow one); no reply is lost.
    void requestsRightAfterReplies()
    {
        recognised(16, kRoleTag);
        recognised(15, kRoleAnchor);
        switchDelayMs_ = 50;
        device_->cable().replyDelayMs = 100;
        for (int round = 0; round < 3; ++round) {
            QCOMPARE(window_->readParameter(), QString());
            window_->filterFactorBox()->setValue(10 + round);
            QCOMPARE(window_->writeParameter(), QString());
            QCOMPARE(device_->cable().field("filterFactor"), quint32(10 + round));
        }
        QTRY_COMPARE(switches_.size(), 6);
        switchDelayMs_ = 0;
    }

    // No role to write (no recognition, or a model without roles): refused,
    // nothing sent.
    void writeWithoutRoleIsRefused()
    {
        recognised(3, kRoleAnchor);
        QCOMPARE(window_->roleBox()->count(), 0);
        const QString shown = click(window_->writeButton());
        QCOMPARE(shown, QString("Write parameter failed,No role chosen: the node has not been recognised yet, nothing "
                                "was written."));
        QVERIFY(device_->framesWithHeader(kHeader).isEmpty());
        QVERIFY(!protocol()->isUsingForRead());
    }

    // No answer: each request goes once and ends with "Time out.".
    void silenceTimesOut()
    {
        recognised(16, kRoleTag);
        device_->cable().silent = true;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(click(window_->writeButton()), QString("Write parameter failed,Time out."));
        QVERIFY(clock.elapsed() >= 2000);
        QCOMPARE(click(window_->readButton()), QString("Read parameter failed,Time out."));
        QVERIFY(clock.elapsed() >= 5000);
        QCOMPARE(click(window_->restartButton()), QString("Restart failed,read before restart failed,Time out."));
        QCOMPARE(device_->framesWithHeader(kHeader).size(), 3);
        QVERIFY(window_->writeButton()->isEnabled() && window_->readButton()->isEnabled()
                && window_->restartButton()->isEnabled());
    }

    // While the node streams: unplugged while an answer is on its way, or
    // answering twice or too late. Each action ends with its text, the
    // port keeps its rate, the window is usable as far as the port allows,
    // and a node plugged in anew is read as usual.
    void faultsUnderLoad_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("shown");
        const QString readFailed = "Read parameter failed,Time out.";
        const QString writeFailed = "Write parameter failed,Time out.";
        const QString restartFailed = "Restart failed,read before restart failed,Time out.";
        QTest::newRow("read, unplugged") << "read" << "unplug" << readFailed;
        QTest::newRow("read, twice") << "read" << "twice" << "Read parameter succeeded";
        QTest::newRow("read, late") << "read" << "late" << readFailed;
        QTest::newRow("write, unplugged") << "write" << "unplug" << writeFailed;
        QTest::newRow("write, twice") << "write" << "twice" << "Write parameter succeeded";
        QTest::newRow("write, late") << "write" << "late" << writeFailed;
        QTest::newRow("restart, unplugged") << "restart" << "unplug" << restartFailed;
        QTest::newRow("restart, twice") << "restart" << "twice" << "Restart succeeded";
        QTest::newRow("restart, late") << "restart" << "late" << restartFailed;
    }
    void faultsUnderLoad()
    {
        QFETCH(QString, action);
        QFETCH(QString, fault);
        QFETCH(QString, shown);
        recognised(15, kRoleAnchor); // the node on the cable
        const auto stream = [this] {
            device_->setStream(10, [] { return ScriptableDevice::aoaNodeFrame(1, 2, 0, 0, 3700, {}); });
        };
        stream();
        QTRY_VERIFY(device_->streamedFrames() >= 5);
        const int rate = rig_->port()->baudRate(QSerialPort::AllDirections);
        QVERIFY(device_->injectFault(fault));
        QToolButton* button = action == "read"    ? window_->readButton()
                              : action == "write" ? window_->writeButton()
                                                  : window_->restartButton();

        QCOMPARE(click(button), shown);
        const bool open = fault != "unplug";
        QCOMPARE(rig_->port()->isOpen(), open);
        QCOMPARE(rig_->port()->baudRate(QSerialPort::AllDirections), rate);
        QVERIFY(!QApplication::activeModalWidget());
        QWidget* central = window_->centralWidget();
        QVERIFY(window_->readButton()->isEnabledTo(central) && window_->writeButton()->isEnabledTo(central)
                && window_->restartButton()->isEnabledTo(central));
        QCOMPARE(central->isEnabled(), open);
        QVERIFY(!protocol()->isUsingForRead());

        if (!open) {
            device_.reset(new ScriptableDevice(kRoleAnchor, 2));
            device_->becomeAngleOfArrivalNode(15);
            QVERIFY(rig_->open(device_->portPath()));
            QCOMPARE(rig_->port()->baudRate(QSerialPort::AllDirections), rate);
            QVERIFY(window_->centralWidget()->isEnabled());
        }
        device_->cable().replyDelayMs = 0;
        device_->cable().repeatAfterMs = -1;
        device_->waitQuiet();
        stream();
        QCOMPARE(click(window_->readButton()), QString("Read parameter succeeded"));
        device_->stopStream();
    }

    // A restart is proven by the node's clock: the reads around it show
    // 900, then the time of the row; the node keeps streaming.
    void restartIsProvenByTheClock_data()
    {
        QTest::addColumn<quint32>("after");
        QTest::addColumn<QString>("shown");
        QTest::newRow("clock began again") << 120u << "Restart succeeded";
        QTest::newRow("clock ran on") << 950u << "Restart failed,currentSystemTime(950) > prevSystemTime(900)";
        QTest::newRow("clock stood still") << 900u << "Restart failed,currentSystemTime(900) == prevSystemTime(900)";
    }
    void restartIsProvenByTheClock()
    {
        QFETCH(quint32, after);
        QFETCH(QString, shown);
        QList<quint32> times = {900, after};
        device_->setParameterCommand(0x01, [this, &times](ScriptableDevice::Request& request) {
            QByteArray answer = device_->parameterAnswer(*request.node, 0x01, 0);
            ScriptableDevice::setLe(answer, 27, 4, times.isEmpty() ? 0 : times.takeFirst());
            ScriptableDevice::writeSum(answer);
            return answer;
        });
        device_->setStream(50, [] { return ScriptableDevice::aoaNodeFrame(1, 2, 0, 0, 3700, {}); });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(click(window_->restartButton()), shown);
        // the stream ended the wait for data: run out, it alone would have
        // taken the settling time and the whole wait
        QVERIFY(clock.elapsed() >= AoaWidgetSetting::kRestartSettleMs);
        QVERIFY(clock.elapsed() < AoaWidgetSetting::kRestartSettleMs + AoaWidgetSetting::kRestartDataWaitMs);
        QByteArray restart = blankCommand(0x08);
        restart[127] = char(0x51);
        QCOMPARE(device_->framesWithHeader(kHeader),
                 (QList<QByteArray>{protocol()->updateReadCommand(), restart, protocol()->updateReadCommand()}));
        QVERIFY(times.isEmpty());
    }

    // The node's answer to the restart command is not decoded, also while
    // the window is shown and the switch after the first read is slow: only
    // the two reads switch the protocol.
    void restartAnswerIsNotDecoded()
    {
        device_->setStream(50, [] { return ScriptableDevice::aoaNodeFrame(1, 2, 0, 0, 3700, {}); });
        window_->show();
        QTRY_COMPARE(switches_.size(), 1); // the read on show
        QTRY_VERIFY(protocol()->isUsingForRead());
        const quint32 before = protocol()->repliesReceived();
        switchDelayMs_ = 50;
        QCOMPARE(window_->restart(), QString());
        QTest::qWait(300);
        switchDelayMs_ = 0;
        QCOMPARE(protocol()->repliesReceived() - before, 2u);
        QCOMPARE(switches_.size(), 3);
        QVERIFY(protocol()->isUsingForRead());
        QCOMPARE(device_->framesWithHeader(kHeader).size(), 4);
    }

    void restartWithoutAnswerAfterwards()
    {
        device_->cable().bootMs = 60000; // the node stays deaf after the restart
        device_->setStream(50, [] { return ScriptableDevice::aoaNodeFrame(1, 2, 0, 0, 3700, {}); });
        QCOMPARE(window_->restart(), QString("read after restart failed,Time out."));
    }

    // Shown, the window reads at once and keeps the protocol registered;
    // closed or hidden, it is out, also after an operation that ran while
    // it was hidden. With the port closed the show reads nothing.
    void readingFollowsTheWindow()
    {
        QSignalSpy read(protocol(), &AoaProtocolParameter::dataFrameReceived);
        window_->show();
        QVERIFY(protocol()->isUsingForRead());
        QTRY_COMPARE(read.count(), 1);
        QCOMPARE(device_->framesWithHeader(kHeader), QList<QByteArray>{protocol()->updateReadCommand()});
        QTRY_VERIFY(protocol()->isUsingForRead()); // again after the reply's switch
        window_->close();
        QVERIFY(!protocol()->isUsingForRead());

        device_->cable().replyDelayMs = 300;
        QList<bool> during;
        QTimer::singleShot(100, this, [&] {
            during = {protocol()->isUsingForRead(), window_->readButton()->isEnabled(),
                      window_->writeButton()->isEnabled()};
        });
        QCOMPARE(click(window_->readButton()), QString("Read parameter succeeded"));
        QCOMPARE(during, (QList<bool>{true, false, true}));
        QVERIFY(!protocol()->isUsingForRead());

        window_->show();
        QTRY_COMPARE(read.count(), 3);
        handle_->handleActivated(false); // another product became current
        QVERIFY(window_->isHidden());
        QVERIFY(!protocol()->isUsingForRead());

        rig_->close();
        device_->takeFrames();
        window_->show();
        QTest::qWait(200);
        QVERIFY(device_->frames().isEmpty());
        window_->close();
        QVERIFY(rig_->open(device_->portPath()));
    }

    // An operation started while another waits for the node is refused (it
    // would take the other's reply); shows in a row read once.
    void oneOperationAtATime()
    {
        recognised(16, kRoleTag);
        device_->cable().replyDelayMs = 300;
        QString refused;
        QTimer::singleShot(100, this, [&] {
            QVERIFY(window_->writeButton()->isEnabled());
            window_->writeButton()->click();
            refused = window_->statusBar()->currentMessage();
        });
        QCOMPARE(window_->readParameter(), QString());
        QCOMPARE(refused, QString("Write parameter failed,Another operation with the node is under way."));
        QCOMPARE(handle_->readParameter(), QString()); // free again
        QCOMPARE(device_->framesWithHeader(kHeader).size(), 2);

        device_->takeFrames();
        QSignalSpy read(protocol(), &AoaProtocolParameter::dataFrameReceived);
        window_->show();
        window_->hide();
        window_->show();
        QTRY_COMPARE(read.count(), 1);
        QTest::qWait(500);
        QCOMPARE(device_->framesWithHeader(kHeader).size(), 1);
    }

    // The UWB parameter protocol shares the header: whichever registers
    // takes the other out, so a reply is decoded once, by the asker.
    void oneParameterProtocolReadsAtATime()
    {
        ProtocolParameter* uwb = ProtocolParameter::createInstance(nullptr);
        QCOMPARE(uwb->exclusiveReadingGroup_, protocol()->exclusiveReadingGroup_);
        uwb->setIsUsingForRead(true);
        protocol()->setIsUsingForRead(true);
        QVERIFY(!uwb->isUsingForRead());
        uwb->setIsUsingForRead(true);
        QVERIFY(!protocol()->isUsingForRead());
        QCOMPARE(ProtocolBase::allUsedProtocols().count(uwb), 1);
        QCOMPARE(ProtocolBase::allUsedProtocols().count(protocol()), 0);

        // a read while the UWB protocol was registered: the reply is the
        // asker's alone
        QSignalSpy uwbReplies(uwb, &ProtocolBase::dataParseFinished);
        QSignalSpy aoaReplies(protocol(), &ProtocolBase::dataParseFinished);
        bool bothDuringTheRead = true;
        device_->cable().replyDelayMs = 200;
        QTimer::singleShot(100, this, [&] { bothDuringTheRead = uwb->isUsingForRead() || !protocol()->isUsingForRead(); });
        QCOMPARE(window_->readParameter(), QString());
        QVERIFY(!bothDuringTheRead);
        QTRY_COMPARE(aoaReplies.count(), 1);
        QTest::qWait(100);
        QCOMPARE(uwbReplies.count(), 0);
        uwb->setIsUsingForRead(false);
    }
};

ZTEST_MAIN(TestAoaSetting)
#include "tst_aoasetting.moc"
