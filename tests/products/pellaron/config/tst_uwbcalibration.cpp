// The UWB calibration panel against a scriptable node on a pseudo-terminal:
// the frame on the wire, reading, writing with rounding and the echo check,
// and what the panel shows and allows while it waits.
#include "../protocols/uwbtestsupport.h"
#include "scriptabledevice.h"
#include "seriallinkrig.h"
#include "testenvironment.h"

#include "common/widgets/zcolortextlabel.h"
#include "products/pellaron/config/protocoluwbcalibration.h"
#include "products/pellaron/config/widgetuwbcalibration.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Drives the real calibration panel through a serial link against a scripted node and checks both
// ends: the bytes the node received, and the text, values and button states the panel shows. One
// rig, device and panel serve all tests, while init() gives each test a fresh node state and an
// empty frame record. Qt Test runs the slots in declaration order, and that order matters:
// panelAndProtocol() opens the port for the tests after it, and silentNodeTimesOut() closes it, so
// it has to stay last. Editor contents and the chosen offset type carry over from one test to the
// next.
class TestUwbCalibration : public QObject
{
    Q_OBJECT

    std::unique_ptr<SerialLinkRig> rig_;
    std::unique_ptr<ScriptableDevice> device_;
    std::unique_ptr<WidgetUwbCalibration> panel_;

    // Builds the node's answer by overwriting nine bytes, one for the type and two for each value,
    // so fieldsHex must hold exactly 18 hex digits. Fewer or more would shift the bytes that
    // follow.
    QByteArray calibration(const QByteArray& fieldsHex)
    {
        // bytes 0-2, then offset type and the four values
        QByteArray frame = device_->cable().calibration;
        frame.replace(3, 9, QByteArray::fromHex(fieldsHex));
        return frame;
    }

private slots:
    void initTestCase()
    {
        rig_.reset(new SerialLinkRig);
        device_.reset(new ScriptableDevice);
        panel_.reset(new WidgetUwbCalibration);
    }

    void cleanupTestCase()
    {
        // Teardown runs in the reverse order of initTestCase(), so the panel goes while the link
        // whose state it follows still exists.
        panel_.reset();
        device_.reset();
        rig_.reset();
    }

    void init()
    {
        // The wait has to come before takeFrames(). The record is then empty when a test starts,
        // which is what lets the tests take frames().first() as their own request.
        device_->waitQuiet(); // late answers of the last test pass first
        device_->cable() = ScriptableDevice::makeNode(1, 0);
        device_->takeFrames();
    }

    void panelAndProtocol()
    {
        ProtocolUwbCalibration* protocol = ProtocolUwbCalibration::me;
        QVERIFY(protocol);
        QCOMPARE(protocol->parent(), panel_.get());
        QVERIFY(protocol->name() != QString("Zolta_Pellaron_AOA_Parameter"));
        QCOMPARE(protocol->name(), QString("Zolta_Pellaron_Uwb_Calibration"));
        QCOMPARE(protocol->header(), QByteArray::fromHex("5403"));
        QCOMPARE(protocol->length(), 32);
        QVERIFY(protocol->emitParseFinished_);
        const QByteArray initial = protocol->frame().toByteArray();
        QCOMPARE(initial.left(12), QByteArray::fromHex("540300000000000000000000"));
        QCOMPARE(initial.mid(12, 15), QByteArray(15, '\xff'));
        // The guard takes bytes 27 to 30, low byte first, and the last byte holds the checksum. It
        // is still 0 here, while the frames captured at the node carry a good sum.
        QCOMPARE(ScriptableDevice::le(initial, 27, 4), ProtocolUwbCalibration::kGuard);
        QCOMPARE(int(initial[31]), 0);

        auto* form = qobject_cast<QFormLayout*>(panel_->layout());
        QVERIFY(form);
        QStringList captions;
        for (int row = 0; row < form->rowCount(); ++row) {
            // Rows without a label are skipped, so only captioned editors reach the list compared
            // below.
            if (QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole))
                captions << qobject_cast<QLabel*>(label->widget())->text();
        }
        QCOMPARE(captions, (QStringList{"Offset", "Xtrim", "AntennaTxDelay", "AntennaRxDelay", "AOA"}));
        QCOMPARE(panel_->readButton()->text(), QString("Read"));
        QCOMPARE(panel_->writeButton()->text(), QString("Write"));
        QCOMPARE(panel_->offsetType()->count(), 3);
        QCOMPARE(panel_->offsetType()->itemText(1), QString("antenna_delay"));
        // The limit is the lowest signed 16-bit value in thousandths: -32768 / 1000. The angle is
        // sent in hundredths, so its maximum of 180.0 becomes 18000 and fits the same width.
        QCOMPARE(panel_->xtrim()->minimum(), -32.768);
        QCOMPARE(panel_->xtrim()->decimals(), 3);
        QCOMPARE(panel_->aoa()->maximum(), 180.0);
        QCOMPARE(panel_->antennaRxDelay()->maximum(), 65535);

        // enabled only while the port is open
        QVERIFY(!panel_->readButton()->isEnabled() && !panel_->writeButton()->isEnabled());
        // The port stays open from here on; the later tests read and write without opening it
        // themselves.
        QVERIFY(rig_->open(device_->portPath()));
        QVERIFY(panel_->readButton()->isEnabled() && panel_->writeButton()->isEnabled());
    }

    void offsetTypeEnablesItsEditors_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<bool>>("enabled"); // xtrim, tx, rx, aoa
        QTest::newRow("xtrim") << 0 << QList<bool>{true, false, false, false};
        QTest::newRow("antenna_delay") << 1 << QList<bool>{false, true, true, false};
        QTest::newRow("aoa") << 2 << QList<bool>{false, false, false, true};
        // Index -1 means no selection in a QComboBox; the panel also ends up there after reading
        // an unknown type.
        QTest::newRow("none") << -1 << QList<bool>{false, false, false, false};
    }
    void offsetTypeEnablesItsEditors()
    {
        QFETCH(int, type);
        QFETCH(QList<bool>, enabled);
        panel_->offsetType()->setCurrentIndex(type);
        QCOMPARE((QList<bool>{panel_->xtrim()->isEnabled(), panel_->antennaTxDelay()->isEnabled(),
                              panel_->antennaRxDelay()->isEnabled(), panel_->aoa()->isEnabled()}),
                 enabled);
    }

    void readShowsTheNodesOffsets()
    {
        // Values are little-endian and the signed ones two's complement: 0c fe is 0xfe0c, or -500
        // thousandths, and 2e fb is 0xfb2e, or -1234 hundredths. The delays are plain counts, so
        // 10 40 is 0x4010 = 16400.
        device_->cable().calibration = calibration("01" "0cfe" "1040" "1a40" "2efb"); // -0.5, 16400, 16410, -12.34
        LogCapture log;
        QVERIFY(panel_->read().isEmpty());

        const QByteArray sent = device_->frames().first().bytes;
        // Byte 2 is 1 in a read request and 0 in a write. The type and value bytes of a read go
        // out as zeros, whatever the editors hold.
        QCOMPARE(sent.left(12), QByteArray::fromHex("540301000000000000000000"));
        QCOMPARE(sent.mid(12, 15), QByteArray(15, '\xff'));
        QCOMPARE(ScriptableDevice::le(sent, 27, 4), ProtocolUwbCalibration::kGuard);
        QVERIFY(ScriptableDevice::sumIsGood(sent));

        QCOMPARE(panel_->offsetType()->currentIndex(), 1);
        QCOMPARE(panel_->xtrim()->value(), -0.5);
        QCOMPARE(panel_->antennaTxDelay()->value(), 16400);
        QCOMPARE(panel_->antennaRxDelay()->value(), 16410);
        QCOMPARE(panel_->aoa()->value(), -12.34);
        QCOMPARE(panel_->statusLine()->text(), QString("Read parameter succeeded"));
        QCOMPARE(log.lines(QtInfoMsg, "Read parameter succeeded").size(), 1);
        // The flag must be down again once read() returns, after success here and after a time-out
        // in silentNodeTimesOut().
        QVERIFY(!ProtocolUwbCalibration::me->isUsingForRead());

        // an unknown offset type: logged, no selection, values still shown
        device_->cable().calibration = calibration("05" "d204" "0100" "0200" "0000");
        QVERIFY(panel_->read().isEmpty());
        QCOMPARE(log.lines(QtWarningMsg, "illegal offset value received: 5").size(), 1);
        QCOMPARE(panel_->offsetType()->currentIndex(), -1);
        QVERIFY(!panel_->xtrim()->isEnabled() && !panel_->aoa()->isEnabled());
        QCOMPARE(panel_->xtrim()->value(), 1.234);
        QCOMPARE(panel_->antennaRxDelay()->value(), 2);

        // nothing is written without an offset type
        device_->takeFrames();
        QCOMPARE(panel_->write(), QString("Write parameter refused: no offset type chosen"));
        QCOMPARE(panel_->statusLine()->text(), QString("Write parameter refused: no offset type chosen"));
        // Gives a wrongly sent frame time to reach the node; checked at once, the empty record
        // would prove little.
        QTest::qWait(50);
        QVERIFY(device_->frames().isEmpty());
    }

    // Values go out rounded to the nearest unit of their field.
    void writeRoundsToNearest_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("xtrim");
        QTest::addColumn<double>("aoa");
        QTest::addColumn<QByteArray>("xtrimBytes");
        QTest::addColumn<QByteArray>("aoaBytes");
        QTest::newRow("1.234") << 0 << 1.234 << 0.0 << QByteArray("d204") << QByteArray("0000");
        QTest::newRow("-0.5") << 0 << -0.5 << 0.0 << QByteArray("0cfe") << QByteArray("0000");
        // 1.001 * 1000 comes out just below 1001 in binary floating point. Truncating would send
        // 1000 (e803) instead of 1001 (e903). The 0.29 row does the same for the angle: 29 is 1d,
        // truncation would give 1c.
        QTest::newRow("1.001") << 0 << 1.001 << 0.0 << QByteArray("e903") << QByteArray("0000");
        QTest::newRow("aoa -12.34") << 2 << 0.0 << -12.34 << QByteArray("0000") << QByteArray("2efb");
        QTest::newRow("aoa 0.29") << 2 << 0.0 << 0.29 << QByteArray("0000") << QByteArray("1d00");
        // Both ends of the ranges: -32768 is 0x8000, sent as 00 80, and 18000 is 0x4650, sent as
        // 50 46. The row also shows that xtrim is sent although type 2 leaves its editor disabled.
        QTest::newRow("limits") << 2 << -32.768 << 180.0 << QByteArray("0080") << QByteArray("5046");
    }
    void writeRoundsToNearest()
    {
        QFETCH(int, type);
        QFETCH(double, xtrim);
        QFETCH(double, aoa);
        QFETCH(QByteArray, xtrimBytes);
        QFETCH(QByteArray, aoaBytes);
        panel_->offsetType()->setCurrentIndex(type);
        panel_->xtrim()->setValue(xtrim);
        panel_->aoa()->setValue(aoa);
        panel_->antennaTxDelay()->setValue(300);
        panel_->antennaRxDelay()->setValue(65535);
        LogCapture log;
        // An empty result means the exchange is complete and the echo check passed, so the frame
        // and the log can be examined straight away.
        QVERIFY(panel_->write().isEmpty());

        const QByteArray sent = device_->frames().first().bytes;
        QCOMPARE(sent.left(4), QByteArray::fromHex("540300") + char(type));
        QCOMPARE(sent.mid(4, 2).toHex(), xtrimBytes);
        // 300 is 0x012c, sent as 2c 01, and 65535 fills both bytes, which shows the delay is
        // handled as unsigned. Both go out although neither tested type enables their editors.
        QCOMPARE(sent.mid(6, 4).toHex(), QByteArray("2c01ffff"));
        QCOMPARE(sent.mid(10, 2).toHex(), aoaBytes);
        QCOMPARE(sent.mid(12, 15), QByteArray(15, '\xff'));
        QCOMPARE(ScriptableDevice::le(sent, 27, 4), ProtocolUwbCalibration::kGuard);
        QVERIFY(ScriptableDevice::sumIsGood(sent));
        QCOMPARE(log.lines(QtInfoMsg, "Write parameter succeeded").size(), 1);
        QVERIFY(log.lines(QtCriticalMsg).isEmpty());
        QCOMPARE(panel_->statusLine()->text(), QString("Write parameter succeeded"));
    }

    void echoMismatchIsReportedPerField()
    {
        // The node leaves this field out when it takes over a write, so its answer disagrees with
        // the 1234 sent. The other fields must still match, since exactly one error is expected.
        device_->cable().ignoredFields.insert("antennaTxDelay");
        panel_->offsetType()->setCurrentIndex(1);
        panel_->antennaTxDelay()->setValue(1234);
        LogCapture log;
        QCOMPARE(panel_->write(), QString("Write parameter failed, error type:offsetAntennaTxDelay"));
        QCOMPARE(log.lines(QtCriticalMsg).size(), 1);
        QVERIFY(log.lines(QtCriticalMsg).first().endsWith("Write parameter failed, error type:offsetAntennaTxDelay"));
        QVERIFY(log.lines(QtInfoMsg, "succeeded").isEmpty());
        QCOMPARE(panel_->statusLine()->text(), QString("Write parameter failed, error type:offsetAntennaTxDelay"));
        QCOMPARE(panel_->statusLine()->color(), QColor(Qt::red));
    }

    // Both buttons wait while a request is under way; a silent node ends in
    // a time-out the panel shows.
    void silentNodeTimesOut()
    {
        device_->cable().silent = true;
        QList<bool> duringWait;
        // The timer can fire only because click() keeps events running while it waits for the
        // answer. The time-out must therefore be longer than 200 ms; otherwise the list is still
        // empty at the comparison and the test fails. Capturing by reference works because click()
        // returns after the wait, with the locals still alive.
        QTimer::singleShot(200, this, [&] {
            duringWait << panel_->readButton()->isEnabled() << panel_->writeButton()->isEnabled();
        });
        LogCapture log;
        panel_->readButton()->click();
        QCOMPARE(duringWait, (QList<bool>{false, false}));
        QCOMPARE(panel_->statusLine()->text(), QString("Read parameter failed, error type: timeout"));
        QCOMPARE(log.lines(QtCriticalMsg, "Read parameter failed, error type: timeout").size(), 1);
        QVERIFY(panel_->readButton()->isEnabled() && panel_->writeButton()->isEnabled());
        QVERIFY(!ProtocolUwbCalibration::me->isUsingForRead());

        // closing the port meanwhile leaves both disabled afterwards
        duringWait.clear();
        // Closing the port does not change the reported error, which is still the time-out. The
        // end of the request must not simply enable the buttons again, but has to respect the port
        // state.
        QTimer::singleShot(200, this, [&] { rig_->close(); });
        // This relies on an offset type still being chosen, left at 1 by
        // echoMismatchIsReportedPerField(). Without one the write would be refused at once and
        // never reach the wait.
        panel_->writeButton()->click();
        QVERIFY(!panel_->readButton()->isEnabled() && !panel_->writeButton()->isEnabled());
        QCOMPARE(panel_->statusLine()->text(), QString("Write parameter failed, error type: timeout"));
    }
};

ZTEST_MAIN(TestUwbCalibration)
#include "tst_uwbcalibration.moc"
