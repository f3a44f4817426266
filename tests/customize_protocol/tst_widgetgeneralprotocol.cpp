// The data window of a customized protocol and its send snapshots, driven as
// a user drives them against a device on a pseudo-terminal: the panes by the
// protocol's mode, the frame composed from the item widgets and sent, the
// values and frames that do not fit refused, scaled values shown (and
// exported) as sent, the snapshots sent once and timed, in hex and text,
// kept across a restart, renamed and deleted, and what a closed port does to
// all of it.
#include "../device_link/xlsxreadback.h"
#include "../products/pellaron/protocols/uwbtestsupport.h"
#include "customizetestsupport.h"
#include "dialoganswerer.h"
#include "seriallinkrig.h"
#include "testenvironment.h"
#include "virtualserialdevice.h"

#include "ModelView/Model/Resource/dataresourceitem.h"
#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "common/widgets/fixedsplitter.h"
#include "common/widgets/plaintexteditwithfile.h"
#include "common/widgets/zbuttontexteditable.h"
#include "common/dothem.h"
#include "common/zcolorschememanager.h"
#include "common/zpathlocal.h"
#include "customize_protocol/flagitem.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/hexarrayitem.h"
#include "customize_protocol/lineitem.h"
#include "customize_protocol/valueitem.h"
#include "customize_protocol/rootitem.h"
#include "customize_protocol/widgetgeneralprotocol.h"
#include "customize_protocol/widgetmultisend.h"
#include "customize_protocol/widgetsinglesend.h"
#include "device_link/export/dataexportmanager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QTextCodec>
#include <QTimer>
#include <QToolButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace CustomizeProtocol;
using CustomizeTest::make;
using CustomizeTest::windowOf;

namespace {

// Header, length field, a value in hundredths, a flag byte and a CRC-16
// (MODBUS) tail.
const char kSensor[] = R"({"name":"%1","mode":"%2","block":[
    {"use":"frame_header","hex":"AA 55"},
    {"use":"frame_length","data_type":"uint16_t"},
    {"use":"line","name":"temperature","data_type":"int16_t/100"},
    {"use":"flag","name":"status","bit_field":[{"name":"power","bits":1,"elements":["off","on"]},{"bits":2},
                                               {"name":"mode","bits":3,"elements":["idle=2","run","fault=7"]}]},
    {"use":"frame_tail","check_type":"crc","bytes":2,"polynomial":"32773","initial_value":"65535","final_xor":"0",
     "reflect_input":true,"reflect_output":true}]})";

std::unique_ptr<GeneralProtocol> sensor(const QString& name, const QString& mode = "read_write")
{
    return make(QString(kSensor).arg(name, mode));
}

// Sets the sensor's write widgets as a user does: the value typed and
// confirmed, the flag chosen in its combo boxes.
void enter(GeneralProtocol* protocol, const QString& temperature, const QString& power, const QString& mode)
{
    auto* line = dynamic_cast<LineItem*>(protocol->rootItem()->items().at(2));
    auto* flag = dynamic_cast<FlagItem*>(protocol->rootItem()->items().at(3));
    QLineEdit* edit = line->edits().at(0);
    edit->setText(temperature);
    QTest::keyClick(edit, Qt::Key_Return);
    flag->combos().at(0)->setCurrentIndex(flag->combos().at(0)->findText(power));
    flag->combos().at(1)->setCurrentIndex(flag->combos().at(1)->findText(mode));
}

ZButtonTextEditable* nameButton(QWidget* panel)
{
    return panel->findChild<ZButtonTextEditable*>(QStringLiteral("nameButton"));
}

template <typename T>
T* part(QWidget* panel, const char* name)
{
    return panel->findChild<T*>(QLatin1String(name));
}

// Renames a panel as the user does: the name editor, the text, Enter.
void rename(QWidget* panel, const QString& text)
{
    ZButtonTextEditable* button = nameButton(panel);
    button->setEditEnabled();
    button->nameEditor()->setText(text);
    QTest::keyClick(button->nameEditor(), Qt::Key_Return);
}

QStringList names(CustomizeProtocol::WidgetMultiSend* list)
{
    QStringList found;
    for (const ::WidgetSingleSend* panel : list->items())
        found << panel->name();
    return found;
}

// One value of every integer type, then scaled ones; the header AA.
const char kRanges[] = R"({"name":"Ranges","mode":"write","block":[
    {"use":"frame_header","hex":"AA"},
    {"use":"value","name":"u8","data_type":"uint8_t"},
    {"use":"value","name":"u16","data_type":"uint16_t"},
    {"use":"value","name":"u24","data_type":"uint24_t"},
    {"use":"value","name":"u32","data_type":"uint32_t"},
    {"use":"value","name":"u64","data_type":"uint64_t"},
    {"use":"value","name":"i8","data_type":"int8_t"},
    {"use":"value","name":"i16","data_type":"int16_t"},
    {"use":"value","name":"i24","data_type":"int24_t"},
    {"use":"value","name":"i32","data_type":"int32_t"},
    {"use":"value","name":"i64","data_type":"int64_t"},
    {"use":"value","name":"t","data_type":"int16_t/100"},
    {"use":"value","name":"s","data_type":"uint8_t/100"},
    {"use":"line","name":"w","data_type":"int32_t/1000[2]"},
    {"use":"value","name":"f","data_type":"float"},
    {"use":"value","name":"U","data_type":"uint64_t/100"},
    {"use":"value","name":"I","data_type":"int64_t/100"},
    {"use":"value","name":"n","data_type":"uint8_t/13000000"},
    {"use":"value","name":"L","data_type":"int64_t/13000000"},
    {"use":"value","name":"h","data_type":"double/0.5"}]})";
// The byte counts of those values, in order.
const QList<int> kRangesSizes{1, 2, 3, 4, 8, 1, 2, 3, 4, 8, 2, 1, 8, 4, 8, 8, 1, 8, 8};

// The Ranges frame with every value 0 but the bytes of the one at index.
QByteArray rangesFrame(int index, const QByteArray& bytes)
{
    QByteArray frame = QByteArray::fromHex("aa");
    for (int i = 0; i < kRangesSizes.size(); ++i)
        frame += i == index ? bytes : QByteArray(kRangesSizes.at(i), '\0');
    return frame;
}

// The texts the labels of the window show.
QStringList shownTexts(QWidget* window)
{
    QStringList texts;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isHidden() && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

// A hex array between a length field and a one-byte sum; the types of the
// frame's length and of the array's count are the protocol's.
const char kLong[] = R"({"name":"Long","mode":"write","block":[{"use":"frame_header","hex":"AA 55"},
    {"use":"frame_length","data_type":"%1"},{"use":"hex_array","name":"raw","length":{"data_type":"%2"}},
    {"use":"frame_tail","check_type":"sum","bytes":1}]})";

// One value of the given type, read and written.
const char kScaled[] = R"({"name":"Scaled","mode":"read_write","block":[{"use":"frame_header","hex":"AB 56"},
    {"use":"value","name":"v","data_type":"%1"}]})";

bool openNothing(const QString&)
{
    return true;
}

QStringList storedNames(const QString& protocolName)
{
    QSettings settings;
    settings.beginGroup(protocolName + "/Snapshoots");
    return settings.childGroups();
}

} // namespace

class TestWidgetGeneralProtocol : public QObject
{
    Q_OBJECT

    std::unique_ptr<SerialLinkRig> rig_;
    std::unique_ptr<CustomizeTest::CurrentModel> model_;
    std::unique_ptr<VirtualSerialDevice> device_;

    LineResourceItem* line(const QString& belong, const QString& name) const { return model_->line(belong, name); }

    bool openPort() { return rig_->open(device_->portPath()); }

private slots:
    void initTestCase()
    {
        ZPathLocal::init();
        setUrlOpener(openNothing);
        rig_ = std::make_unique<SerialLinkRig>();
        model_ = std::make_unique<CustomizeTest::CurrentModel>();
        device_ = std::make_unique<VirtualSerialDevice>();
    }

    void cleanupTestCase()
    {
        rig_.reset();
        model_.reset();
        device_.reset();
        delete DataExportManager::me;
    }

    void cleanup()
    {
        rig_->close();
        device_->takeReceived();
    }

    // A snapshot taken while frames come in, in a window of a small screen
    // under the program's style: the received frames go on showing the
    // newest one, every new panel is scrolled into sight, and its name
    // editor shows the name whole.
    void snapshotsKeepTheWindowInSight()
    {
        QTemporaryDir schemes;
        ZColorSchemeManager::createInstance(schemes.path(), this)->applyColorScheme(QString());
        const DoThem plainStyle([] {}, [] {
            qApp->setStyleSheet(QString());
            delete ZColorSchemeManager::me;
        });
        auto protocol = sensor("InSight");
        protocol->setIsUsingForRead(true);
        auto window = windowOf(protocol.get());
        window->resize(1000, 420);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        enter(protocol.get(), "12.34", "on", "fault");
        PlainTextEditWithFile* received = window->receivedView();
        QScrollBar* bar = received->verticalScrollBar();
        const auto receive = [&](int count) {
            const int before = received->blockCount();
            for (int i = 0; i < count; ++i)
                ProtocolFrameExtraction::me->appendNewData(QByteArray::fromHex("aa550900d20439a3e5"));
            return QTest::qWaitFor(
                [&] {
                    window->updateData();
                    return received->blockCount() >= before + count;
                },
                5000);
        };
        const auto inSight = [](QWidget* widget, QScrollArea* area) {
            return area->viewport()->rect().contains(QRect(widget->mapTo(area->viewport(), QPoint()), widget->size()));
        };
        QVERIFY(receive(40));
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());

        CustomizeProtocol::WidgetMultiSend* list = window->multiSend();
        auto* listArea = list->findChild<QScrollArea*>();
        auto* windowArea = window->findChild<QScrollArea*>("QAbstractScrollArea_WithoutBorder");
        for (int n = 1; n <= 4; ++n) {
            window->snapshotButton()->click();
            QCOMPARE(list->items().size(), n);
            ZButtonTextEditable* button = nameButton(list->items().last());
            QLineEdit* editor = button->nameEditor();
            QTRY_VERIFY2(inSight(button, listArea) && inSight(button, windowArea), qPrintable(QString::number(n)));
            // The name fits its editor: it sits in the middle, as the editor
            // centres a text that fits (one that does not is scrolled to
            // the cursor at its end, cutting off its first letters). The
            // editor places its text when it paints.
            editor->repaint();
            const QString name = editor->text();
            QVERIFY(name.startsWith("unnamed"));
            // Where the text starts and ends: the caret positions change
            // half a letter into the first and the last letter.
            const int y = editor->height() / 2;
            int from = 0;
            while (from < editor->width() && editor->cursorPositionAt(QPoint(from, y)) < 1)
                ++from;
            int to = editor->width() - 1;
            while (to > 0 && editor->cursorPositionAt(QPoint(to, y)) > name.size() - 1)
                --to;
            const QFontMetrics metrics = editor->fontMetrics();
            const int left = from - metrics.horizontalAdvance(name.front()) / 2;
            const int right = editor->width() - 1 - to - metrics.horizontalAdvance(name.back()) / 2;
            QVERIFY2(qAbs(left - right) <= 3, qPrintable(QStringLiteral("%1: %2 | %3").arg(name).arg(left).arg(right)));
            QTest::keyClick(editor, Qt::Key_Return);

            QVERIFY(receive(3));
            QCOMPARE(bar->value(), bar->maximum());
        }
        protocol->setIsUsingForRead(false);
    }

    void panesFollowTheMode_data()
    {
        CustomizeTest::addModeRows();
    }

    void panesFollowTheMode()
    {
        QFETCH(QString, mode);
        QFETCH(bool, reads);
        QFETCH(bool, writes);
        auto protocol = sensor("Panes_" + mode, mode);
        auto window = windowOf(protocol.get());

        QCOMPARE(window->findChildren<PlainTextEditWithFile*>().size(), reads ? 1 : 0);
        if (reads)
            QCOMPARE(window->receivedView()->placeholderText(), QString("data received"));
        QCOMPARE(bool(window->writeView()), writes);
        QCOMPARE(bool(window->sendButton()), writes);
        QCOMPARE(bool(window->snapshotButton()), writes);
        QCOMPARE(window->findChildren<CustomizeProtocol::WidgetMultiSend*>().size(), writes ? 1 : 0);
        QStringList captions;
        for (const QPushButton* button : window->findChildren<QPushButton*>())
            captions << button->text();
        QCOMPARE(captions.contains("Send"), writes);
        QCOMPARE(captions.contains("Snapshoot"), writes);
        if (writes) {
            QCOMPARE(window->writeView()->placeholderText(), QString("data for write"));
            QVERIFY(window->writeView()->isReadOnly());
            QVERIFY(window->writeView()->toPlainText().isEmpty()); // until the first edit
            QVERIFY(!window->sendButton()->isEnabled());          // the port is closed
        }

        // The outer splitter: the frames pane, the item tree, then the
        // script panes.
        auto* outer = window->findChild<FixedSplitter*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(outer->count(), 2);
        QCOMPARE(outer->widget(1), protocol->rootItem()->widget());
        auto* script = new QWidget;
        window->addScriptWidget(script);
        QCOMPARE(outer->count(), 3);
        auto* area = qobject_cast<QScrollArea*>(outer->widget(2));
        QVERIFY(area);
        QCOMPARE(area->objectName(), QString("QAbstractScrollArea_WithoutBorder"));
        QCOMPARE(area->widget(), script);

        QVERIFY(openPort());
        if (writes)
            QVERIFY(window->sendButton()->isEnabled());
        rig_->close();
        if (writes)
            QVERIFY(!window->sendButton()->isEnabled());
    }

    // Through the port both ways: frames from the device are listed and
    // decoded; the frame composed from the widgets is what Send delivers,
    // and the item tree shows it as sent.
    void composesSendsAndShowsTheSentFrame()
    {
        auto protocol = sensor("Composer");
        protocol->setIsUsingForRead(true);
        auto window = windowOf(protocol.get());
        QVERIFY(openPort());

        QVERIFY(device_->write(QByteArray::fromHex("00aa550900d20419a23d11")));
        QTRY_COMPARE(protocol->receivedFrameCount(), 1);
        window->updateData();
        const QStringList lines = window->receivedView()->toPlainText().split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(1), QString("aa 55 09 00 d2 04 19 a2 3d"));
        auto* temperature = dynamic_cast<LineItem*>(protocol->rootItem()->items().at(2));
        QCOMPARE(temperature->labels().at(0)->text(), QString("     12.34"));

        enter(protocol.get(), "12.34", "on", "fault");
        QCOMPARE(window->writeView()->toPlainText(), QString("aa 55 09 00 d2 04 39 a3 e5 "));
        enter(protocol.get(), "-5.25", "on", "idle");
        const QString composed = window->writeView()->toPlainText();
        QVERIFY2(composed.startsWith("aa 55 09 00 f3 fd 11 "), qPrintable(composed));
        const QByteArray frame = QByteArray::fromHex(composed.toLatin1());
        QVERIFY(protocol->verify(frame.constData())); // its own CRC

        QTest::mouseClick(window->sendButton(), Qt::LeftButton);
        QVERIFY(device_->waitForReceived(9));
        QCOMPARE(device_->takeReceived(), frame);
        QVERIFY(line("Composer", "temperature_w"));
        QCOMPARE(line("Composer", "temperature_w")->values(), QList<double>{-5.25});
        QCOMPARE(temperature->edits().at(0)->text(), QString("     -5.25"));
        protocol->setIsUsingForRead(false);
    }

    // A snapshot of the composed frame, sent with its name button and on
    // its timer; closing the port stops the timer and disables the panel's
    // sending until the port opens again, without restarting the timer.
    void snapshotsSendOnceAndTimed()
    {
        auto protocol = sensor("Timed");
        auto window = windowOf(protocol.get());
        QVERIFY(openPort());
        CustomizeProtocol::WidgetMultiSend* list = window->multiSend();
        window->snapshotButton()->click();
        QVERIFY(list->items().isEmpty()); // nothing composed yet

        enter(protocol.get(), "12.34", "on", "fault");
        window->snapshotButton()->click();
        QCOMPARE(list->items().size(), 1);
        auto* panel = static_cast<CustomizeProtocol::WidgetSingleSend*>(list->items().first());
        const SnapshotData data = panel->data();
        QCOMPARE(data.name, QString("unnamed"));
        QCOMPARE(data.content, QString("aa 55 09 00 d2 04 39 a3 e5 "));
        QVERIFY(data.hex);
        QCOMPARE(data.period, 20);
        QVERIFY(data.showDetails);
        QVERIFY(!nameButton(panel)->nameEditor()->isHidden()); // named at once
        QCOMPARE(QSettings().value("Timed/Snapshoots/unnamed/Content").toString(), data.content);
        QVERIFY(!QSettings().contains("Timed/Snapshoots/unnamed/Peried")); // the list saves the rest

        QTest::mouseClick(nameButton(panel), Qt::LeftButton);
        QVERIFY(device_->waitForReceived(9));
        QCOMPARE(device_->takeReceived(), QByteArray::fromHex("aa550900d20439a3e5"));
        QCOMPARE(line("Timed", "temperature_w")->values(), QList<double>{12.34});

        // Every 50 ms while the box is checked.
        auto* timed = part<QCheckBox>(panel, "timedBox");
        auto* period = part<QSpinBox>(panel, "periodBox");
        QCOMPARE(timed->text(), QString("Timed Send(ms)"));
        QCOMPARE(period->minimum(), 1);
        QCOMPARE(period->maximum(), 100000000);
        QVERIFY(timed->isEnabled());
        period->setValue(50);
        timed->setChecked(true);
        auto* timer = panel->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(timer->interval(), 50);
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
        QVERIFY(device_->waitForReceived(4 * 9, 5000));
        QTRY_VERIFY(line("Timed", "temperature_w")->values().size() >= 5);

        // A new period takes effect when its editing finishes.
        period->setValue(40);
        QCOMPARE(timer->interval(), 50);
        emit period->editingFinished();
        QCOMPARE(timer->interval(), 40);

        rig_->close();
        QVERIFY(!timed->isChecked());
        QVERIFY(!timer->isActive());
        QVERIFY(!timed->isEnabled());
        // the name stays editable, only a click does not send
        QVERIFY(nameButton(panel)->isEnabled() && !nameButton(panel)->isClickEnabled());
        const QByteArray sent = device_->takeReceived();
        QVERIFY(sent.size() >= 4 * 9);
        QCOMPARE(sent.size() % 9, 0);
        QCOMPARE(sent, QByteArray::fromHex("aa550900d20439a3e5").repeated(sent.size() / 9));

        QVERIFY(openPort());
        QVERIFY(timed->isEnabled());
        QVERIFY(nameButton(panel)->isClickEnabled());
        QVERIFY(!timed->isChecked());
        QVERIFY(!device_->waitForReceived(1, 200));
    }

    void hexAndTextContent_data()
    {
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text AB") << false << "AB" << QByteArray("AB");
        QTest::newRow("text utf-8") << false << QString::fromUtf8("h\xc3\xa9 0x") << QByteArray("h\xc3\xa9 0x");
        QTest::newRow("hex AB") << true << "AB" << QByteArray::fromHex("ab");
        QTest::newRow("hex ABC") << true << "ABC" << QByteArray::fromHex("ab0c");
        QTest::newRow("hex 12 3") << true << "12 3" << QByteArray::fromHex("1203");
        QTest::newRow("hex, others dropped") << true << "x1y2,3" << QByteArray::fromHex("1203");
    }

    void hexAndTextContent()
    {
        QFETCH(bool, hex);
        QFETCH(QString, content);
        QFETCH(QByteArray, bytes);
        auto protocol = sensor("Content");
        auto window = windowOf(protocol.get());
        QVERIFY(openPort());
        SnapshotData data;
        data.name = "x";
        data.content = content;
        data.hex = hex;
        CustomizeProtocol::WidgetSingleSend* panel = window->multiSend()->addNewItemManual(data);
        QCOMPARE(part<QCheckBox>(panel, "hexBox")->isChecked(), hex);
        QTest::mouseClick(nameButton(panel), Qt::LeftButton);
        QVERIFY(device_->waitForReceived(bytes.size()));
        QCOMPARE(device_->takeReceived(), bytes);
        window.reset();
        QSettings().remove("Content");
    }

    // Snapshots need not be frames of the protocol: such text is sent as it
    // is, and the tree shows what it can of it, said once a second.
    void textThatIsNoFrameIsSentAndReportedOnce()
    {
        auto protocol = sensor("Loose");
        auto window = windowOf(protocol.get());
        QVERIFY(openPort());
        SnapshotData data;
        data.name = "text";
        data.content = "AB";
        data.hex = false;
        auto* panel = window->multiSend()->addNewItemManual(data);
        LogCapture log;
        for (int i = 0; i < 20; ++i)
            panel->send();
        QVERIFY(device_->waitForReceived(40));
        QCOMPARE(device_->takeReceived(), QByteArray("AB").repeated(20));
        const QStringList reports = log.lines(QtWarningMsg, "Loose sent frame shown in part");
        QCOMPARE(reports.size(), 1);
    }

    // Sends that find the port closed write nothing, show nothing as sent
    // and leave a warning in the log.
    void sendOnAClosedPortSaysSo()
    {
        auto protocol = sensor("Closed");
        auto window = windowOf(protocol.get());
        enter(protocol.get(), "1", "off", "run");
        SnapshotData data;
        data.name = "ping";
        data.content = "01 02";
        auto* panel = window->multiSend()->addNewItemManual(data);
        QVERIFY(!window->sendButton()->isEnabled());
        QVERIFY(!nameButton(panel)->isClickEnabled());
        QVERIFY(!part<QCheckBox>(panel, "timedBox")->isEnabled());

        LogCapture log;
        window->send();
        panel->send();
        QCOMPARE(log.lines(QtWarningMsg, "Closed: the frame was not sent, the serial port is not open").size(), 1);
        QCOMPARE(log.lines(QtWarningMsg, "Closed: snapshot \"ping\" was not sent, the serial port is not open").size(), 1);
        QVERIFY(!line("Closed", "temperature_w") || line("Closed", "temperature_w")->values().isEmpty());
        QVERIFY(!device_->waitForReceived(1, 100));
    }

    // A typed value that does not fit its field, after its factor, or that
    // is no number at all, is refused where it is typed: its field and the
    // box tell it with the field's range, the frame is not composed and
    // Send sends nothing; the field keeps what was typed. The edges of
    // every range are sent exactly; an empty field sends 0. Numbers read
    // alike in every language (here the Chinese one): decimal, with a
    // point.
    void valuesOutOfRangeAreRefused_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("bytes"); // empty: refused
        QTest::addColumn<QString>("said");     // why, and the range
        const auto sent = [](int index, const char* typed, const char* hex) {
            QTest::addRow("%s = '%s'", qPrintable(QString::number(index)), typed)
                << index << QString(typed) << QByteArray::fromHex(hex) << QString();
        };
        const auto refused = [](int index, const char* typed, const char* range) {
            QTest::addRow("%s = %s refused", qPrintable(QString::number(index)), typed)
                << index << QString(typed) << QByteArray() << QString("does not fit, the field takes ") + range;
        };
        const auto noNumber = [](int index, const char* typed, const char* range) {
            QTest::addRow("%s = '%s' no number", qPrintable(QString::number(index)), typed)
                << index << QString(typed) << QByteArray() << QString("is no number, the field takes ") + range;
        };
        sent(0, "255", "ff");
        refused(0, "256", "whole numbers from 0 to 255");
        refused(0, "300", "whole numbers from 0 to 255");
        refused(0, "-1", "whole numbers from 0 to 255");
        refused(0, "12.5", "whole numbers from 0 to 255");
        sent(1, "65535", "ffff");
        refused(1, "65536", "whole numbers from 0 to 65535");
        sent(2, "16777215", "ffffff");
        refused(2, "16777216", "whole numbers from 0 to 16777215");
        sent(3, "4294967295", "ffffffff");
        refused(3, "4294967296", "whole numbers from 0 to 4294967295");
        sent(4, "18446744073709551615", "ffffffffffffffff");
        refused(4, "18446744073709551616", "whole numbers from 0 to 18446744073709551615");
        sent(5, "-128", "80");
        sent(5, "127", "7f");
        refused(5, "128", "whole numbers from -128 to 127");
        refused(5, "-129", "whole numbers from -128 to 127");
        sent(6, "-32768", "0080");
        sent(6, "32767", "ff7f");
        refused(6, "32768", "whole numbers from -32768 to 32767");
        sent(7, "-8388608", "000080");
        sent(7, "8388607", "ffff7f");
        refused(7, "-8388609", "whole numbers from -8388608 to 8388607");
        sent(8, "-2147483648", "00000080");
        sent(8, "2147483647", "ffffff7f");
        refused(8, "2147483648", "whole numbers from -2147483648 to 2147483647");
        sent(9, "-9223372036854775808", "0000000000000080");
        sent(9, "9223372036854775807", "ffffffffffffff7f");
        refused(9, "9223372036854775808", "whole numbers from -9223372036854775808 to 9223372036854775807");
        sent(10, "-327.68", "0080");
        sent(10, "327.67", "ff7f");
        refused(10, "400", "numbers from -327.68 to 327.67");
        refused(10, "-327.69", "numbers from -327.68 to 327.67");
        sent(11, "2.55", "ff");
        sent(11, "0.29", "1d");
        refused(11, "2.56", "numbers from 0 to 2.55");
        sent(12, "-2147483.648", "00000080" "00000000");
        sent(12, "2147483.647", "ffffff7f" "00000000");
        refused(12, "2147483.648", "numbers from -2147483.648 to 2147483.647");
        noNumber(0, "abc", "whole numbers from 0 to 255");
        noNumber(0, "0x10", "whole numbers from 0 to 255");
        noNumber(0, "1,0", "whole numbers from 0 to 255");
        sent(0, "", "00");
        sent(0, "  ", "00");
        sent(0, "1e2", "64");
        noNumber(4, "18 446", "whole numbers from 0 to 18446744073709551615");
        noNumber(10, "3,5", "numbers from -327.68 to 327.67");
        noNumber(10, "3.5.1", "numbers from -327.68 to 327.67");
        sent(10, "3.5", "5e01");
        sent(10, "+1.5e1", "dc05");
        sent(10, "", "0000");
        noNumber(13, "abc", "numbers from -3.402823e+38 to 3.402823e+38");
        noNumber(13, "1,5", "numbers from -3.402823e+38 to 3.402823e+38");
        sent(13, "1.5", "0000c03f");
        sent(13, "", "00000000");
        // 64 bits, exactly: whole numbers given with decimals, and scaled
        // values to the last step of their range.
        sent(4, "9007199254740993.0", "0100000000002000");
        sent(9, "9223372036854775807.00", "ffffffffffffff7f");
        const char* u64 = "numbers from 0 to 184467440737095516.15";
        sent(14, "184467440737095516.15", "ffffffffffffffff");
        sent(14, "184467440737095516", "f0ffffffffffffff");
        sent(14, "100000000000000000.01", "0100e8890423c78a");
        sent(14, "1734400000123.456", "3a309725be9d0000");
        refused(14, "184467440737095520", u64);
        refused(14, "184467440737095516.16", u64);
        refused(14, "100000000000000000000000000000000000000", u64);
        const char* i64 = "numbers from -92233720368547758.08 to 92233720368547758.07";
        sent(15, "92233720368547758.07", "ffffffffffffff7f");
        sent(15, "-92233720368547758.08", "0000000000000080");
        sent(15, "-0.005", "ffffffffffffffff");
        refused(15, "92233720368547758.08", i64);
        refused(15, "-92233720368547758.09", i64);
        refused(15, "nan", i64);
        refused(15, "inf", i64);
        noNumber(15, "1,5", i64);
        noNumber(15, "0x1F", i64);
        // The ends told are taken as typed, also where the factor leaves
        // more than six decimals; the step beyond is refused.
        sent(13, "3.402823e+38", "fdff7f7f");
        sent(16, "0.000019", "f7");
        refused(16, "0.00002", "numbers from 0 to 0.000019");
        const char* wide = "numbers from -709490156681.1366 to 709490156681.1366";
        sent(17, "709490156681.1366", "f8ffffffffffff7f");
        sent(17, "-709490156681.1366", "0800000000000080");
        refused(17, "709490156681.136601", wide);
        refused(17, "-709490156681.136601", wide);
        sent(18, "1.7976931348623157e+308", "ffffffffffffdf7f");
        refused(18, "1e309", "numbers from -1.7976931348623157e+308 to 1.7976931348623157e+308");
    }
    void valuesOutOfRangeAreRefused()
    {
        QFETCH(int, index);
        QFETCH(QString, typed);
        QFETCH(QByteArray, bytes);
        const QLocale locale;
        const DoThem restoreLocale([] { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); },
                                   [locale] { QLocale::setDefault(locale); });
        auto protocol = make(kRanges);
        auto window = windowOf(protocol.get());
        QVERIFY(openPort());
        auto* item = CustomizeTest::itemAt<ValueItem>(protocol.get(), index + 1);
        QVERIFY(item);
        QLineEdit* edit = item->edits().at(0);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::mouseClick(window->sendButton(), Qt::LeftButton);

        if (bytes.isEmpty()) {
            const QString name = item->variant().names.at(0);
            QFETCH(QString, said);
            const QString told = QString("%1: %2 %3").arg(name, typed, said);
            QCOMPARE(edit->toolTip(), told);
            QCOMPARE(shownTexts(window.get()).count(told), 2); // in the box and by the Send button
            QCOMPARE(edit->text(), typed);
            QVERIFY(window->writeView()->toPlainText().isEmpty());
            // Nothing went out: the next frame sent is the first to arrive.
            edit->clear();
            QTest::keyClick(edit, Qt::Key_Return);
            QVERIFY(edit->toolTip().isEmpty());
            QVERIFY(!shownTexts(window.get()).join('\n').contains("the field takes"));
            bytes = QByteArray(kRangesSizes.at(index), '\0');
            QTest::mouseClick(window->sendButton(), Qt::LeftButton);
        }
        const QByteArray frame = rangesFrame(index, bytes);
        QVERIFY(device_->waitForReceived(frame.size()));
        QCOMPARE(device_->takeReceived().toHex(), frame.toHex());
    }

    // Two values refused at once, as typed into a protocol of a uint8 and a
    // hundredths field: each is named in its own box, both by Send.
    void everyRefusedValueIsNamed()
    {
        auto protocol = make(R"({"name":"Two","mode":"write","block":[{"use":"frame_header","hex":"AA"},
            {"use":"value","name":"a","data_type":"uint8_t"},{"use":"value","name":"t","data_type":"int16_t/100"}]})");
        auto window = windowOf(protocol.get());
        QVERIFY(openPort());
        QLineEdit* a = CustomizeTest::itemAt<ValueItem>(protocol.get(), 1)->edits().at(0);
        QLineEdit* t = CustomizeTest::itemAt<ValueItem>(protocol.get(), 2)->edits().at(0);
        a->setText("300");
        QTest::keyClick(a, Qt::Key_Return);
        t->setText("400");
        QTest::keyClick(t, Qt::Key_Return);
        const QString aSaid = "a: 300 does not fit, the field takes whole numbers from 0 to 255";
        const QString tSaid = "t: 400 does not fit, the field takes numbers from -327.68 to 327.67";
        QVERIFY2(shownTexts(window.get()).contains(aSaid + "\n" + tSaid), qPrintable(shownTexts(window.get()).join('|')));
        LogCapture log;
        window->send();
        QCOMPARE(log.lines(QtWarningMsg, "Two: the frame was not sent, a value does not fit its field").size(), 1);
        t->setText("-1.5");
        QTest::keyClick(t, Qt::Key_Return);
        a->setText("44");
        QTest::keyClick(a, Qt::Key_Return);
        QTest::mouseClick(window->sendButton(), Qt::LeftButton);
        QVERIFY(device_->waitForReceived(4));
        QCOMPARE(device_->takeReceived().toHex(), QByteArray("aa2c6aff"));
    }

    // A frame longer than its length field can tell, and an array longer
    // than its count can tell, are refused as a value that does not fit:
    // told by the Send button (and under the array), said in the log,
    // nothing sent. The longest frame the field tells goes out with its
    // length.
    void framesLongerThanTheirFieldsAreRefused_data()
    {
        QTest::addColumn<QString>("lengthType");
        QTest::addColumn<QString>("countType");
        QTest::addColumn<int>("bytes");  // in the array
        QTest::addColumn<QString>("told"); // empty: sent
        const QString frameOf = "frame_length: the frame of %1 bytes does not fit, the field (%2) takes lengths up to %3";
        const QString countOf = "raw: %1 bytes do not fit, the length field (%2) takes counts up to %3";
        QTest::newRow("uint8 frame of 255") << "uint8_t" << "uint16_t" << 249 << QString();
        QTest::newRow("uint8 frame of 256") << "uint8_t" << "uint16_t" << 250 << frameOf.arg(256).arg("uint8_t").arg(255);
        QTest::newRow("uint8 frame of 306") << "uint8_t" << "uint16_t" << 300 << frameOf.arg(306).arg("uint8_t").arg(255);
        QTest::newRow("int8 frame of 127") << "int8_t" << "uint8_t" << 122 << QString();
        QTest::newRow("int8 frame of 128") << "int8_t" << "uint8_t" << 123 << frameOf.arg(128).arg("int8_t").arg(127);
        QTest::newRow("uint8 count of 255") << "uint16_t" << "uint8_t" << 255 << QString();
        QTest::newRow("uint8 count of 256") << "uint16_t" << "uint8_t" << 256 << countOf.arg(256).arg("uint8_t").arg(255);
        QTest::newRow("both") << "uint8_t" << "uint8_t" << 300
                              << countOf.arg(300).arg("uint8_t").arg(255) + "\n" + frameOf.arg(305).arg("uint8_t").arg(255);
    }
    void framesLongerThanTheirFieldsAreRefused()
    {
        QFETCH(QString, lengthType);
        QFETCH(QString, countType);
        QFETCH(int, bytes);
        QFETCH(QString, told);
        auto protocol = make(QString(kLong).arg(lengthType, countType));
        auto window = windowOf(protocol.get());
        QVERIFY(openPort());
        auto* array = CustomizeTest::itemAt<HexArrayItem>(protocol.get(), 2);
        QVERIFY(array);
        array->writeEdit()->setPlainText(QString("a5 ").repeated(bytes));
        LogCapture log;
        QTest::mouseClick(window->sendButton(), Qt::LeftButton);

        const int lengthSize = lengthType.contains("16") ? 2 : 1;
        const int countSize = countType.contains("16") ? 2 : 1;
        if (told.isEmpty()) {
            const int size = 2 + lengthSize + countSize + bytes + 1;
            QVERIFY(device_->waitForReceived(size));
            const QByteArray frame = device_->takeReceived();
            QCOMPARE(frame.size(), size);
            QCOMPARE(int(quint8(frame.at(2))) + (lengthSize == 2 ? 256 * quint8(frame.at(3)) : 0), size);
            QVERIFY(protocol->updateLength(frame.constData(), ulong(frame.size())));
            QCOMPARE(protocol->length(), size);
            QVERIFY(protocol->verify(frame.constData()));
            QVERIFY(window->refusalLabel()->isHidden());
            return;
        }
        QCOMPARE(window->refusalLabel()->text(), told);
        QVERIFY(!window->refusalLabel()->isHidden());
        QVERIFY(window->writeView()->toPlainText().isEmpty());
        const QStringList notSent = log.lines(QtWarningMsg, "Long: the frame was not sent");
        QCOMPARE(notSent.size(), 1);
        for (const QString& line : told.split('\n'))
            QVERIFY2(notSent.first().contains(line), qPrintable(notSent.first()));
        // The array's own refusal is told under it and in its tool tip.
        const QString countTold = told.split('\n').first().startsWith("raw:") ? told.split('\n').first() : QString();
        QCOMPARE(array->writeEdit()->toolTip(), countTold);
        QCOMPARE(array->refusalLabel()->text(), countTold);
        QCOMPARE(array->refusalLabel()->isHidden(), countTold.isEmpty());

        // Nothing went out: the next frame sent is the first to arrive.
        array->writeEdit()->setPlainText("01");
        QTest::mouseClick(window->sendButton(), Qt::LeftButton);
        QVERIFY(window->refusalLabel()->isHidden());
        QVERIFY(array->refusalLabel()->isHidden());
        const int size = 2 + lengthSize + countSize + 1 + 1;
        QVERIFY(device_->waitForReceived(size));
        const QByteArray frame = device_->takeReceived();
        QCOMPARE(frame.size(), size);
        QVERIFY(protocol->updateLength(frame.constData(), ulong(frame.size())));
        QVERIFY(protocol->verify(frame.constData()));
    }

    // An integer, scaled or not, shows the digits the device sent, in its
    // box and in the workbook, and what it shows, typed back, sends the
    // same bytes, and so does a second Send: a table of types, factors and
    // edges, 64 bits wide too. A scaled float keeps its text of single
    // precision; a floating value beyond the six-decimal rounding's reach
    // shows every digit it has.
    void valuesShowWhatWasSent_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("typesBack");
        const auto row = [](const char* type, const char* hex, const QString& shown, int width = 10,
                            bool typesBack = true) {
            QTest::addRow("%s %s", type, hex) << QString(type) << QByteArray::fromHex(hex) << shown << width
                                              << typesBack;
        };
        row("int16_t/100", "ff7f", "327.67");
        row("int16_t/100", "0080", "-327.68");
        row("uint16_t/1000", "ffff", "65.535");
        row("uint24_t/100", "ffffff", "167772.15");
        row("int24_t/100", "ffff7f", "83886.07");
        row("int24_t/1000", "000080", "-8388.608");
        row("uint8_t/100", "ff", "2.55");
        row("int8_t/10", "81", "-12.7");
        row("uint16_t/7", "0100", "0.142857");
        row("int16_t/-100", "ff7f", "-327.67");
        row("int32_t/1000", "ffffff7f", "2147483.647", 20);
        row("uint32_t/100", "ffffffff", "42949672.95", 20);
        // 32767 narrowed to single precision: six decimals of a float need
        // not type back to its bits.
        row("float/100", "00feff46", "327.670016", 10, false);
        row("uint64_t/1000", "40e2e7776d290600", "1734400000123.456", 20);
        row("uint64_t/100", "ffffffffffffffff", "184467440737095516.15", 20);
        row("uint64_t/100", "f0ffffffffffffff", "184467440737095516", 20);
        row("int64_t/100", "0000000000000080", "-92233720368547758.08", 20);
        row("int64_t/100", "ffffffffffffff7f", "92233720368547758.07", 20);
        row("int64_t/1000000", "15cdcb619cd31118", "1734400000123.456789", 20);
        row("uint64_t/7", "ffffffffffffffff", "2635249153387078802.142857", 20);
        // Unscaled, as numbers: every digit, beyond 2^53 too.
        row("uint64_t", "ffffffffffffffff", "18446744073709551615", 0);
        row("uint64_t", "15cdcb619cd31118", "1734400000123456789", 0);
        row("int64_t", "0000000000000080", "-9223372036854775808", 0);
        row("int64_t", "ffffffffffffff7f", "9223372036854775807", 0);
        row("int64_t", "000000000000e0ff", "-9007199254740992", 0);
        row("uint32_t", "ffffffff", "4294967295", 0);
        // Floating values beyond the reach of the six-decimal rounding, as
        // the finite numbers they are.
        row("float", "ffff7f7f", "340282346638528859811704183484516925440");
        row("float", "9ec97fff", "-339999995214436424907732413799364296704");
        row("float/100", "9ec97f7f", "3399999952144364296300988966690095104");
        row("double", "ffffffffffffef7f",
            "1797693134862315708145274237317043567980705675258449965989174768031572607800285387605895586327668781"
            "7154045895351438246423432132688946418276846754670353751698604991057655128207624549009038932894407586"
            "8508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184"
            "124858368");
        row("double", "9c7500883ce4377e",
            "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864"
            "0437044438328838781769425232353604305756447921847867069828483872009265758037378302337947880900593689"
            "5323497079994508111903896764088007465274278014249457925878882005684283811566947219638686545940054016"
            "0");
    }
    void valuesShowWhatWasSent()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(int, width);
        const QString text = shown.rightJustified(width);
        auto protocol = make(QString(kScaled).arg(type));
        protocol->setIsUsingForRead(true);
        auto window = windowOf(protocol.get());
        QVERIFY(openPort());
        DataExportManager* exports = DataExportManager::instance();
        exports->handleStatusChanged(true);
        QVERIFY(device_->write(QByteArray::fromHex("ab56") + bytes));
        QTRY_COMPARE(exports->rowCount(), 1);
        exports->handleStatusChanged(false);
        protocol->setIsUsingForRead(false);
        window->updateData();
        auto* item = CustomizeTest::itemAt<ValueItem>(protocol.get(), 1);
        QCOMPARE(item->labels().at(0)->text(), text);
        const QVector<QStringList> rows = XlsxReadBack(exports->lastSavedFileName()).rows("Scaled");
        QCOMPARE(rows, (QVector<QStringList>{{"v"}, {text}}));
        QFETCH(bool, typesBack);
        if (!typesBack)
            return;

        QLineEdit* edit = item->edits().at(0);
        edit->clear();
        QTest::keyClicks(edit, shown);
        QTest::keyClick(edit, Qt::Key_Return);
        const QByteArray frame = QByteArray::fromHex("ab56") + bytes;
        QTest::mouseClick(window->sendButton(), Qt::LeftButton);
        QVERIFY(window->refusalLabel()->isHidden());
        QVERIFY(device_->waitForReceived(frame.size()));
        QCOMPARE(device_->takeReceived().toHex(), frame.toHex());
        QCOMPARE(edit->text(), text); // the frame sent, shown
        // What the field shows now sends the same frame again.
        QTest::mouseClick(window->sendButton(), Qt::LeftButton);
        QVERIFY(device_->waitForReceived(frame.size()));
        QCOMPARE(device_->takeReceived().toHex(), frame.toHex());
    }

    // A refused value is named as it was typed, however long: the refusal,
    // in the value's box and by Send, wraps within its pane and stands
    // there whole across, with no sideways scroll.
    void aLongRefusedValueStaysInView()
    {
        auto protocol = make(R"({"name":"Long","mode":"write","block":[{"use":"frame_header","hex":"AA"},
            {"use":"value","name":"a","data_type":"uint8_t"}]})");
        auto window = windowOf(protocol.get());
        window->resize(1000, 600);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QLineEdit* a = CustomizeTest::itemAt<ValueItem>(protocol.get(), 1)->edits().at(0);
        const QString typed(300, '9');
        a->setText(typed);
        QTest::keyClick(a, Qt::Key_Return);
        QList<QLabel*> told;
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (!label->isHidden() && label->text().contains(typed))
                told << label;
        }
        QCOMPARE(told.size(), 2);
        for (QLabel* label : qAsConst(told)) {
            QScrollArea* area = nullptr;
            for (QWidget* up = label->parentWidget(); up && !area; up = up->parentWidget())
                area = qobject_cast<QScrollArea*>(up);
            QVERIFY(area);
            const auto inView = [label, area] {
                const int right = label->mapTo(area->viewport(), QPoint(label->width(), 0)).x();
                return area->horizontalScrollBar()->maximum() == 0 && right <= area->viewport()->width();
            };
            QTRY_VERIFY2(inView(), qPrintable(QString("%1 wide in a view %2 wide, scrolling sideways by %3")
                                                  .arg(label->width())
                                                  .arg(area->viewport()->width())
                                                  .arg(area->horizontalScrollBar()->maximum())));
        }
    }

    // A panel given an empty name leaves the list at once, before the
    // window (and with it the list) goes and saves; it is gone from the
    // settings and never comes back.
    void panelThatDeletesItselfLeavesTheList()
    {
        auto protocol = sensor("Leaving");
        auto window = windowOf(protocol.get());
        QVERIFY(openPort());
        enter(protocol.get(), "2", "on", "run");
        window->snapshotButton()->click();
        rename(window->multiSend()->items().first(), "kept");
        window->snapshotButton()->click();
        QPointer<::WidgetSingleSend> doomed = window->multiSend()->items().last();
        rename(doomed, "doomed");
        QCOMPARE(storedNames("Leaving"), (QStringList{"doomed", "kept"}));
        rename(doomed, QString());
        QVERIFY(doomed); // deleted later
        QCOMPARE(names(window->multiSend()), QStringList{"kept"});
        window.reset(); // before the deferred deletion
        QVERIFY(doomed.isNull());
        QCOMPARE(storedNames("Leaving"), QStringList{"kept"});

        // A panel deleted otherwise leaves as well.
        protocol = sensor("Leaving");
        window = windowOf(protocol.get());
        QCOMPARE(names(window->multiSend()), QStringList{"kept"});
        delete window->multiSend()->items().first();
        QVERIFY(window->multiSend()->items().isEmpty());
        window.reset();
    }

    // Snapshots across a restart: renamed, refused names, deleted, the
    // values the list saves and the defaults of missing keys.
    void snapshotsSurviveARestart()
    {
        {
            QSettings settings;
            settings.setValue("Keeper/Snapshoots/bare/Content", "0a 0b");
            settings.setValue("Keeper/Other", 1); // not a snapshot: untouched
        }
        auto protocol = sensor("Keeper");
        auto window = windowOf(protocol.get());
        QVERIFY(openPort());
        CustomizeProtocol::WidgetMultiSend* list = window->multiSend();
        QCOMPARE(names(list), QStringList{"bare"});
        SnapshotData bare = list->items().first()->data();
        QCOMPARE(bare.content, QString("0a 0b"));
        QVERIFY(bare.hex);
        QCOMPARE(bare.period, 10);
        QVERIFY(bare.showDetails);

        enter(protocol.get(), "3", "on", "run");
        const QString pingContent = window->writeView()->toPlainText();
        window->snapshotButton()->click();
        ::WidgetSingleSend* ping = list->items().last();
        QCOMPARE(ping->name(), QString("unnamed"));
        QVERIFY(storedNames("Keeper").contains("unnamed"));
        rename(ping, "ping");
        QCOMPARE(storedNames("Keeper"), (QStringList{"bare", "ping"}));
        part<QCheckBox>(ping, "hexBox")->setChecked(false);
        part<QSpinBox>(ping, "periodBox")->setValue(250);
        part<QToolButton>(ping, "detailsToggle")->setChecked(false);
        QVERIFY(part<QPlainTextEdit>(ping, "contentEdit")->isHidden());
        QCOMPARE(part<QToolButton>(ping, "detailsToggle")->arrowType(), Qt::RightArrow);

        // Names that would lose a snapshot at the next start are refused.
        window->snapshotButton()->click();
        ::WidgetSingleSend* other = list->items().last();
        QCOMPARE(other->name(), QString("unnamed"));
        for (const QString& name : {QString("ping"), QString("bare"), QString("a/b"), QString("a\\b")}) {
            DialogAnswerer<QMessageBox> answer([](QMessageBox* box) { box->accept(); });
            rename(other, name);
            QTRY_COMPARE(answer.seen(), 1);
            QCOMPARE(other->name(), QString("unnamed"));
            QCOMPARE(nameButton(other)->text(), QString("unnamed"));
        }
        // A second snapshot while "unnamed" is taken gets a name of its own.
        window->snapshotButton()->click();
        QCOMPARE(list->items().last()->name(), QString("unnamed 2"));
        rename(list->items().last(), QString());

        // Names that need escaping in the settings file read back the same.
        const QStringList odd = {"with blank",  QString::fromUtf8("\xc3\xbcml\xc3\xa4ut \xe2\x82\xac"),
                                 "x=y",         "[bracket]", "semi;colon", "#hash", "percent%41", " leading",
                                 "trailing ",   "comma,separated", "quote\"d", "UPPER"};
        rename(other, odd.first());
        for (int i = 1; i < odd.size(); ++i) {
            SnapshotData data;
            data.name = odd.at(i);
            data.content = QString::number(i, 16);
            window->multiSend()->addNewItemManual(data);
        }
        window.reset();
        protocol.reset();

        QSettings settings;
        settings.sync();
        {
            // As the next start reads the file.
            const QString copy = TestEnvironment::instance()->tempDir() + "/copy.ini";
            QFile::remove(copy);
            QVERIFY(QFile::copy(TestEnvironment::instance()->settingsFile(), copy));
            QSettings file(copy, QSettings::IniFormat);
            file.setIniCodec(QTextCodec::codecForLocale());
            file.beginGroup("Keeper/Snapshoots");
            QStringList stored = file.childGroups();
            QStringList expected = QStringList{"bare", "ping"} + odd;
            stored.sort();
            expected.sort();
            QCOMPARE(stored, expected);
        }
        QCOMPARE(settings.value("Keeper/Other").toInt(), 1);
        QVERIFY(!storedNames("Keeper").contains("unnamed"));
        QVERIFY(!storedNames("Keeper").contains("unnamed 2"));
        settings.beginGroup("Keeper/Snapshoots/ping");
        QCOMPARE(settings.childKeys().size(), 4);
        QCOMPARE(settings.value("Content").toString(), pingContent);
        QCOMPARE(settings.value("Hex").toBool(), false);
        QCOMPARE(settings.value("Peried").toInt(), 250);
        QCOMPARE(settings.value("ShowDetails").toBool(), false);
        settings.endGroup();

        protocol = sensor("Keeper");
        window = windowOf(protocol.get());
        list = window->multiSend();
        QStringList expected = QStringList{"bare", "ping"} + odd;
        QStringList restored = names(list);
        expected.sort();
        restored.sort();
        QCOMPARE(restored, expected);
        for (const ::WidgetSingleSend* panel : list->items()) {
            const SnapshotData data = panel->data();
            QCOMPARE(nameButton(const_cast<::WidgetSingleSend*>(panel))->text(), data.name);
            if (data.name == "ping") {
                QCOMPARE(data.content, pingContent);
                QVERIFY(!data.hex);
                QCOMPARE(data.period, 250);
                QVERIFY(!data.showDetails);
                QVERIFY(part<QPlainTextEdit>(const_cast<::WidgetSingleSend*>(panel), "contentEdit")->isHidden());
            } else if (data.name == "bare") {
                QCOMPARE(data.period, 10);
            } else if (data.name != odd.first()) {
                QCOMPARE(data.content, QString::number(odd.indexOf(data.name), 16));
            }
        }
    }
};

ZTEST_MAIN(TestWidgetGeneralProtocol)
#include "tst_widgetgeneralprotocol.moc"
