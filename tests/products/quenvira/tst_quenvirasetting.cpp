// The time-of-flight product handle and "Quenvira Setting" against a
// scriptable sensor on a pseudo-terminal: what the handle brings, the
// window's editors and rate lists, reading, writing with the field-by-field
// check, time-outs, and when the parameter protocol is read.
#include "../pellaron/protocols/uwbtestsupport.h"
#include "scriptabledevice.h"
#include "seriallinkrig.h"
#include "testenvironment.h"

#include "device_link/system/product.h"
#include "products/quenvira/producthandle.h"
#include "products/quenvira/protocolparameter.h"
#include "products/quenvira/widgetsetting.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace Quenvira;

namespace {

const QStringList kUart = {"115200", "230400", "460800", "921600", "1000000", "1200000", "1500000", "2000000", "3000000"};
const QStringList kCan = {"100000", "250000", "500000", "1000000", "2000000", "3000000"};

QStringList items(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// The texts of a grid's labels, row by row.
QStringList gridTexts(const QGridLayout* grid)
{
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            QLayoutItem* item = grid->itemAtPosition(row, column);
            if (auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr)
                texts << label->text();
        }
    }
    return texts;
}

// The options shown (the one for a value without option only shows then).
QStringList optionTexts(const QButtonGroup* group)
{
    QStringList texts;
    for (QAbstractButton* button : group->buttons()) {
        if (!button->isHidden())
            texts << button->text();
    }
    return texts;
}

} // namespace

class TestQuenviraSetting : public QObject
{
    Q_OBJECT

    std::unique_ptr<SerialLinkRig> rig_;
    std::unique_ptr<ScriptableDevice> device_;
    ProductHandle* handle_ = nullptr;
    WidgetSetting* window_ = nullptr;

    ProtocolParameter* protocol() const { return ProtocolParameter::me; }

    // Clicks the button and returns what the status bar shows afterwards.
    QString click(QToolButton* button)
    {
        window_->statusBar()->clearMessage();
        button->click();
        return window_->statusBar()->currentMessage();
    }

    // What the editors show: id, interface, output, range, rate, fovX,
    // fovXOffset, fovY, fovYOffset.
    QList<QVariant> shown() const
    {
        return {window_->idBox()->value(),
                window_->interfaceGroup()->checkedId(),
                window_->outputGroup()->checkedId(),
                window_->rangeGroup()->checkedId(),
                window_->baudrateBox()->currentText(),
                window_->fovXBox()->value(),
                window_->fovXOffsetBox()->value(),
                window_->fovYBox()->value(),
                window_->fovYOffsetBox()->value()};
    }

private slots:
    void initTestCase()
    {
        rig_.reset(new SerialLinkRig);
        device_.reset(new ScriptableDevice);
        device_->becomeTimeOfFlightSensor();
        handle_ = ProductHandle::createInstance(nullptr);
        window_ = handle_->widgetSetting();
        QVERIFY(window_);
    }

    void cleanupTestCase()
    {
        // The workers stop first: no frame is decoded by a protocol that
        // goes.
        rig_.reset();
        delete handle_;
        QVERIFY(!ProductHandle::me && !ProtocolParameter::me);
        device_.reset();
    }

    void init()
    {
        device_->waitQuiet(); // late answers of the last test pass first
        ScriptableDevice::Node& sensor = device_->cable();
        sensor.tof = ScriptableDevice::freshTimeOfFlightFrame();
        sensor.silent = false;
        sensor.replyDelayMs = 0;
        sensor.ignoredFields.clear();
        device_->takeFrames();
    }

    void cleanup()
    {
        window_->close();
        device_->stopStream();
    }

    // The handle: the registry's key for the sensor, its folder, series,
    // protocol, the parameter protocol and the window with its action.
    void handleBringsTheWindow()
    {
        QCOMPARE(ProductHandle::createInstance(this), handle_);
        QCOMPARE(int(handle_->productType_), 3);
        QCOMPARE(handle_->productType_, ProductType::Quenvira);
        QCOMPARE(handle_->productKey_, QString("tof"));
        QCOMPARE(handle_->seriesNames_, (QMap<int, QString>{{0, "Quenvira"}}));
        QCOMPARE(handle_->protocolNames_, QStringList{"Zolta_Quenvira_Frame0"});
        QVERIFY(protocol() && protocol()->parent() == handle_);
        QCOMPARE(handle_->pages_, QList<QWidget*>{window_});
        QCOMPARE(handle_->actions_, QList<QAction*>{window_->actionVisible()});
        QVERIFY(!handle_->activated_ && !window_->actionVisible()->isVisible());
        QVERIFY(!window_->parent());
        QVERIFY(!protocol()->isUsingForRead());
    }

    void windowLayout()
    {
        QCOMPARE(window_->windowTitle(), QString("Quenvira Setting"));
        QCOMPARE(window_->actionVisible()->text(), QString("Quenvira Setting"));
        QCOMPARE(window_->readButton()->text(), QString("Read Parameter"));
        QCOMPARE(window_->writeButton()->text(), QString("Write Parameter"));
        QVERIFY(window_->statusBar()->isVisibleTo(window_));

        const auto grids = window_->centralWidget()->findChildren<QGridLayout*>();
        QGroupBox* fov = window_->centralWidget()->findChild<QGroupBox*>();
        QVERIFY(fov);
        QCOMPARE(fov->title(), QString("FOV"));
        QStringList rows;
        QStringList fovRows;
        for (const QGridLayout* grid : grids)
            (grid->parentWidget() == fov ? fovRows : rows) = gridTexts(grid);
        QCOMPARE(rows.mid(0, 1), QStringList{"Local Time(ms)"});
        QCOMPARE(rows.mid(2), (QStringList{"ID", "Baudrate", "Interface", "Output", "Range"}));
        QCOMPARE(fovRows, (QStringList{"X", "Offset", "Y", "Offset"}));

        QCOMPARE(optionTexts(window_->interfaceGroup()), (QStringList{"UART", "CAN"}));
        QCOMPARE(optionTexts(window_->outputGroup()), (QStringList{"ACTIVE", "INQUIRE"}));
        QCOMPARE(optionTexts(window_->rangeGroup()), (QStringList{"SHORT", "MEDIUM", "LONG"}));
        QCOMPARE(window_->idBox()->minimum(), 0);
        QCOMPARE(window_->idBox()->maximum(), 255);
        for (QSpinBox* box : {window_->fovXBox(), window_->fovYBox()})
            QCOMPARE((QList<int>{box->minimum(), box->maximum(), box->value()}), (QList<int>{15, 27, 27}));
        for (QSpinBox* box : {window_->fovXOffsetBox(), window_->fovYOffsetBox()})
            QCOMPARE((QList<int>{box->minimum(), box->maximum(), box->value()}), (QList<int>{-6, 6, 0}));

        // fresh: the first option of every group, the ten rates of no interface
        QCOMPARE(shown().mid(1, 4), (QList<QVariant>{0, 0, 0, "115200"}));
        QCOMPARE(items(window_->baudrateBox()),
                 (QStringList{"115200", "230400", "460800", "921600", "1000000", "1382400", "1843200", "2000000",
                              "2764800", "3000000"}));
        QCOMPARE(window_->appliedInterface_, 255);
        QCOMPARE(window_->baudrates_, (QMap<int, QStringList>{{0, kUart}, {1, kCan}}));

        // the editors and both buttons only while the port is open
        QVERIFY(!window_->centralWidget()->isEnabled());
        QVERIFY(rig_->open(device_->portPath()));
        QVERIFY(window_->centralWidget()->isEnabled());
    }

    // The read fills every editor; the offset byte FA shows -6.
    void readFillsTheWindow()
    {
        ScriptableDevice::Node& sensor = device_->cable();
        sensor.setTofField("id", 7);
        sensor.setTofField("mode", 0x0B); // CAN, INQUIRE, LONG
        sensor.setTofField("baudRate", 500000);
        sensor.setTofField("fovX", 20);
        sensor.setTofField("fovY", 18);
        sensor.setTofField("fovXOffset", 0xFA);
        sensor.setTofField("fovYOffset", 3);

        QCOMPARE(click(window_->readButton()), QString("Read parameter succeeded"));
        QCOMPARE(device_->framesWithHeader(QByteArray::fromHex("5420")),
                 QList<QByteArray>{protocol()->updateReadCommand()});
        QCOMPARE(shown(), (QList<QVariant>{7, 1, 1, 2, "500000", 20, -6, 18, 3}));
        QCOMPARE(items(window_->baudrateBox()), kCan);
        const quint32 localTime = window_->localTimeLabel()->text().toUInt();
        QVERIFY(localTime >= 100000u);
        QVERIFY(window_->readButton()->isEnabled());

        // the registry's read goes through the window
        sensor.setTofField("id", 8);
        QCOMPARE(handle_->readParameter(), QString());
        QCOMPARE(window_->idBox()->value(), 8);
    }

    // Range 3 has no option, a field of view of 30 is beyond the box: both
    // are logged or marked and shown as the sensor's current values, and a
    // write with nothing touched sends them back unchanged. A range with an
    // option takes the extra option away again.
    void valuesWithoutChoiceAreKept()
    {
        window_->rangeGroup()->button(1)->setChecked(true);
        device_->cable().setTofField("mode", 0x0C); // UART, ACTIVE, range 3
        device_->cable().setTofField("fovX", 30);
        device_->cable().setTofField("fovYOffset", 0xF0); // -16
        LogCapture log;
        QCOMPARE(window_->readParameter(), QString());
        QCOMPARE(log.lines(QtWarningMsg, "Range mode is illegal. 3").size(), 1);
        QCOMPARE(window_->rangeGroup()->checkedId(), 3);
        QCOMPARE(window_->rangeGroup()->checkedButton()->text(), QString("3 (current)"));
        QVERIFY(window_->rangeGroup()->checkedButton()->isVisibleTo(window_));
        QCOMPARE(window_->interfaceGroup()->checkedId(), 0);
        QCOMPARE(window_->fovXBox()->text(), QString("30 (current)"));
        QCOMPARE(protocol()->receivedFrame().mode.bits, quint8(0x0C));

        device_->takeFrames();
        QCOMPARE(window_->writeParameter(), QString());
        const QByteArray sent = device_->framesWithHeader(QByteArray::fromHex("5420")).value(0);
        QCOMPARE(int(quint8(sent.at(9))) & 0x0F, 0x0C);
        QCOMPARE(int(quint8(sent.at(15))), 30);
        QCOMPARE(int(quint8(sent.at(18))), 0xF0);

        device_->cable().setTofField("mode", 0x04); // MEDIUM
        QCOMPARE(window_->readParameter(), QString());
        QCOMPARE(window_->rangeGroup()->checkedId(), 1);
        for (QAbstractButton* option : window_->rangeGroup()->buttons())
            QCOMPARE(option->isVisibleTo(window_), option->text() != "3 (current)");
    }

    // The rate lists follow the interface; a rate the list lacks is logged.
    void ratesFollowTheInterface()
    {
        QComboBox* rates = window_->baudrateBox();
        QAbstractButton* uart = window_->interfaceGroup()->button(0);
        QAbstractButton* can = window_->interfaceGroup()->button(1);
        uart->click();
        QCOMPARE(items(rates), kUart);

        // a reply on UART at 1382400: the selection stays
        rates->setCurrentText("460800");
        device_->cable().setTofField("baudRate", 1382400);
        LogCapture log;
        QCOMPARE(window_->readParameter(), QString());
        QCOMPARE(log.lines(QtWarningMsg, "Baudrate is illegal. 1382400").size(), 1);
        QCOMPARE(rates->currentText(), QString("1382400 (current)"));

        rates->setCurrentText("1000000");
        can->click();
        QCOMPARE(items(rates), kCan);
        QCOMPARE(rates->currentText(), QString("1000000"));

        uart->click();
        rates->setCurrentText("921600");
        can->click();
        QCOMPARE(rates->currentText(), QString("100000"));

        // the applied interface again: no refill
        rates->setCurrentIndex(2);
        QSignalSpy inserted(rates->model(), &QAbstractItemModel::rowsInserted);
        can->click();
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(rates->currentText(), QString("500000"));
    }

    // A write sends the edited fields over the frame it keeps and compares
    // the reply field by field.
    void writeComparesTheReply_data()
    {
        QTest::addColumn<QStringList>("kept"); // fields the sensor does not take
        QTest::addColumn<QString>("error");
        QTest::newRow("all applied") << QStringList{} << QString();
        QTest::newRow("fovX and fovY kept") << QStringList{"fovX", "fovY"} << "the sensor did not take FOV X, FOV Y";
        QTest::newRow("id and y offset kept") << QStringList{"fovYOffset", "id"}
                                              << "the sensor did not take ID, FOV Y Offset";
        QTest::newRow("mode and rate kept") << QStringList{"mode", "baudRate"}
                                            << "the sensor did not take Interface, Output, Range, Baudrate";
    }
    void writeComparesTheReply()
    {
        QFETCH(QStringList, kept);
        QFETCH(QString, error);
        QCOMPARE(window_->readParameter(), QString());
        for (const QString& field : kept)
            device_->cable().ignoredFields.insert(field);

        window_->idBox()->setValue(12);
        window_->interfaceGroup()->button(1)->click();
        window_->outputGroup()->button(1)->click();
        window_->rangeGroup()->button(2)->click();
        window_->baudrateBox()->setCurrentText("250000");
        window_->fovXBox()->setValue(16);
        window_->fovXOffsetBox()->setValue(-6);
        window_->fovYBox()->setValue(26);
        window_->fovYOffsetBox()->setValue(6);
        device_->takeFrames();

        const QString shownText = click(window_->writeButton());
        QCOMPARE(shownText, error.isEmpty() ? QString("Write parameter succeeded") : "Write parameter failed," + error);

        QByteArray expected = QByteArray::fromHex("542000ff" "0c" "00000000" "0b" "ffff" "90d003" "101afa06")
                              + QByteArray(12, '\xff') + QByteArray(1, '\0');
        ScriptableDevice::writeSum(expected);
        QCOMPARE(device_->framesWithHeader(QByteArray::fromHex("5420")), QList<QByteArray>{expected});
        if (error.isEmpty())
            QCOMPARE(shown(), (QList<QVariant>{12, 1, 1, 2, "250000", 16, -6, 26, 6}));
        else
            QCOMPARE(window_->writeButton()->isEnabled(), true);
    }

    // A write keeps the command bits of earlier writes but for the read
    // flag; the mode bits the window does not edit follow the sensor's last
    // reply, not an earlier write.
    void writeFrameKeepsItsOtherBytes()
    {
        device_->cable().setTofField("mode", 0x50);
        QCOMPARE(window_->readParameter(), QString());
        protocol()->writeFrame_.mode.bits = 0xA0;
        protocol()->writeFrame_.command = 0x03;
        window_->rangeGroup()->button(1)->click();
        device_->takeFrames();
        QCOMPARE(window_->writeParameter(), QString());
        const QByteArray sent = device_->framesWithHeader(QByteArray::fromHex("5420")).value(0);
        QCOMPARE(int(quint8(sent.at(2))), 0x02); // bit 0 cleared, the rest kept
        QCOMPARE(int(quint8(sent.at(9))), 0x54);
        protocol()->writeFrame_ = ProtocolParameter::Frame_t();
    }

    // A sensor holding unusual bytes (upper mode bits, range 3, a rate and a
    // field of view the window does not offer): a write with nothing
    // touched sends every field back as read and leaves the sensor as it
    // was; a write of one field changes that field alone.
    void writesKeepWhatTheUserDidNotChange_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("offset"); // of the byte the edit changes, -1: none
        QTest::addColumn<int>("value");
        QTest::newRow("nothing touched") << QString() << -1 << 0;
        QTest::newRow("id") << "id" << 4 << 7;
        QTest::newRow("output") << "output" << 9 << 0x9E;
        QTest::newRow("range") << "range" << 9 << 0x94;
        QTest::newRow("fovY") << "fovY" << 16 << 20;
    }
    void writesKeepWhatTheUserDidNotChange()
    {
        QFETCH(QString, edit);
        QFETCH(int, offset);
        QFETCH(int, value);
        ScriptableDevice::Node& sensor = device_->cable();
        sensor.setTofField("id", 200);
        sensor.setTofField("mode", 0x9C); // upper bits set, UART, ACTIVE, range 3
        sensor.setTofField("baudRate", 1382400);
        sensor.setTofField("fovX", 30);
        sensor.setTofField("fovY", 9);
        sensor.setTofField("fovXOffset", 0x85);
        sensor.setTofField("fovYOffset", 0x7F);
        window_->interfaceGroup()->button(0)->click(); // the UART rates
        QCOMPARE(window_->readParameter(), QString());
        const QByteArray read = sensor.tof;

        if (edit == "id")
            window_->idBox()->setValue(7);
        else if (edit == "output")
            window_->outputGroup()->button(1)->click();
        else if (edit == "range")
            window_->rangeGroup()->button(1)->click();
        else if (edit == "fovY")
            window_->fovYBox()->setValue(20);
        device_->takeFrames();
        QCOMPARE(click(window_->writeButton()), QString("Write parameter succeeded"));

        QByteArray expected = read;
        if (offset >= 0)
            expected[offset] = char(value);
        const QByteArray sent = device_->framesWithHeader(QByteArray::fromHex("5420")).value(0);
        for (int at : {4, 9, 12, 13, 14, 15, 16, 17, 18}) {
            QVERIFY2(sent.at(at) == expected.at(at), qPrintable(QString("byte %1: read %2, written %3")
                                                                     .arg(at)
                                                                     .arg(quint8(read.at(at)), 2, 16, QChar('0'))
                                                                     .arg(quint8(sent.at(at)), 2, 16, QChar('0'))));
        }
        // the sensor holds what it held, the edited field aside (its clock
        // runs on)
        const auto withoutClock = [](QByteArray frame) { return frame.replace(5, 4, QByteArray(4, '\0')).left(31).toHex(' '); };
        QCOMPARE(withoutClock(sensor.tof), withoutClock(expected));
    }

    // What the sensor refused stays on screen past the 6 s of a success,
    // until the user's next operation shows its own outcome.
    void refusedWriteStaysShown()
    {
        QCOMPARE(window_->readParameter(), QString());
        device_->cable().ignoredFields.insert("fovX");
        window_->fovXBox()->setValue(16);
        const QString refused = "Write parameter failed,the sensor did not take FOV X";
        QCOMPARE(click(window_->writeButton()), refused);
        QTest::qWait(7000);
        QCOMPARE(window_->statusBar()->currentMessage(), refused);
        QCOMPARE(click(window_->readButton()), QString("Read parameter succeeded"));
    }

    // No answer: each request goes once and ends with "Time out.".
    void silenceTimesOut()
    {
        device_->cable().silent = true;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(click(window_->readButton()), QString("Read parameter failed,Time out."));
        QVERIFY(clock.elapsed() >= 3000);
        QCOMPARE(click(window_->writeButton()), QString("Write parameter failed,Time out."));
        QCOMPARE(device_->framesWithHeader(QByteArray::fromHex("5420")).size(), 2);
        QVERIFY(window_->readButton()->isEnabled() && window_->writeButton()->isEnabled());
    }

    // While the sensor streams: unplugged while an answer is on its way,
    // or answering twice or too late. Each action ends with its text, the
    // port keeps its rate, the window is usable as far as the port allows,
    // and a sensor plugged in anew is read as usual.
    void faultsUnderLoad_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("shown");
        const QString readFailed = "Read parameter failed,Time out.";
        const QString writeFailed = "Write parameter failed,Time out.";
        QTest::newRow("read, unplugged") << "read" << "unplug" << readFailed;
        QTest::newRow("read, twice") << "read" << "twice" << "Read parameter succeeded";
        QTest::newRow("read, late") << "read" << "late" << readFailed;
        QTest::newRow("write, unplugged") << "write" << "unplug" << writeFailed;
        QTest::newRow("write, twice") << "write" << "twice" << "Write parameter succeeded";
        QTest::newRow("write, late") << "write" << "late" << writeFailed;
    }
    void faultsUnderLoad()
    {
        QFETCH(QString, action);
        QFETCH(QString, fault);
        QFETCH(QString, shown);
        const auto stream = [this] {
            device_->setStream(10, [time = quint32(0)]() mutable {
                return ScriptableDevice::timeOfFlightFrame(time += 10, 1500, 0, 900);
            });
        };
        stream();
        QTRY_VERIFY(device_->streamedFrames() >= 5);
        const int rate = rig_->port()->baudRate(QSerialPort::AllDirections);
        QVERIFY(device_->injectFault(fault, 50)); // the write waits only 100 ms

        QCOMPARE(click(action == "read" ? window_->readButton() : window_->writeButton()), shown);
        const bool open = fault != "unplug";
        QCOMPARE(rig_->port()->isOpen(), open);
        QCOMPARE(rig_->port()->baudRate(QSerialPort::AllDirections), rate);
        QVERIFY(!QApplication::activeModalWidget());
        QWidget* central = window_->centralWidget();
        QVERIFY(window_->readButton()->isEnabledTo(central) && window_->writeButton()->isEnabledTo(central));
        QCOMPARE(central->isEnabled(), open);
        QVERIFY(!protocol()->isUsingForRead());

        if (!open) {
            device_.reset(new ScriptableDevice);
            device_->becomeTimeOfFlightSensor();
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

    // Closed, a read registers the protocol for its request only; shown, it
    // stays registered; closed or hidden again, it is out. The clicked
    // button waits, the other one stays.
    void readingFollowsTheWindow()
    {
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
        QVERIFY(protocol()->isUsingForRead());
        QCOMPARE(window_->readParameter(), QString());
        QVERIFY(protocol()->isUsingForRead());
        window_->close();
        QVERIFY(!protocol()->isUsingForRead());

        window_->show();
        handle_->handleActivated(false); // another product became current
        QVERIFY(window_->isHidden());
        QVERIFY(!protocol()->isUsingForRead());
    }
};

ZTEST_MAIN(TestQuenviraSetting)
#include "tst_quenvirasetting.moc"
