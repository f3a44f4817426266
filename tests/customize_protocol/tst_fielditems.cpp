// The items that carry a frame's fields: values and lines with their boxes,
// edit fields and line resources; hex arrays with their log and editor and
// the counts that must not lead outside a frame; flags with their element
// rules, bit layout, labels and combo boxes. And the sensor file that uses
// them with a CRC-16 tail, decoded and composed.
#include "../products/pellaron/protocols/uwbtestsupport.h"
#include "customizetestsupport.h"
#include "testenvironment.h"

#include "ModelView/Model/Resource/baseresourcemodel.h"
#include "ModelView/Model/Resource/dataresourceitem.h"
#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/Resource/datawidgetbase.h"
#include "ModelView/View/currentmodelmanager.h"
#include "customize_protocol/flagitem.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/hexarrayitem.h"
#include "customize_protocol/lineitem.h"
#include "customize_protocol/protocolglobals.h"
#include "customize_protocol/rootitem.h"
#include "customize_protocol/valueitem.h"
#include "customize_protocol/widgetgeneralprotocol.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

using namespace CustomizeProtocol;
using CustomizeTest::cellOf;
using CustomizeTest::itemAt;
using CustomizeTest::make;
using CustomizeTest::windowOf;
using CustomizeTest::refusal;

namespace {

// A protocol of the header 55 and the given items.
QString withItems(const QString& mode, const QString& items)
{
    // The arg call takes both texts at once, so a percent mark inside the items is not filled in
    // again. The header is one byte and item 0 of the block, so the caller's first item is item 1
    // and starts at byte 1 of the frame.
    return QStringLiteral(R"({"name":"Items","mode":"%1","block":[{"use":"frame_header","hex":"55"},%2]})")
        .arg(mode, items);
}

// The frame is 9 bytes: 2 of header, 2 of length, 2 of temperature, 1 of flags and 2 of CRC. The
// flag uses bit 0 for power, skips bits 1 and 2, and has mode in bits 3 to 5. The mode elements
// count on from the number before them, so idle is 2, run is 3 and fault is 7.
const char kSensor[] = R"({"name":"Sensor","mode":"read_write","block":[
    {"use":"frame_header","hex":"AA 55"},
    {"use":"frame_length","data_type":"uint16_t"},
    {"use":"line","name":"temperature","data_type":"int16_t/100"},
    {"use":"flag","name":"status","bit_field":[{"name":"power","bits":1,"elements":["off","on"]},{"bits":2},
                                               {"name":"mode","bits":3,"elements":["idle=2","run","fault=7"]}]},
    {"use":"frame_tail","check_type":"crc","bytes":2,"polynomial":"32773","initial_value":"65535","final_xor":"0",
     "reflect_input":true,"reflect_output":true}]})";

} // namespace

// Each test builds its protocols from JSON text, so what the tests share is the current model.
// Lines are looked up there by the protocol's name and their own, and withItems gives the name
// Items every time, so a line that a test looks for should have a name no other test uses.
class TestFieldItems : public QObject
{
    Q_OBJECT

    std::unique_ptr<CustomizeTest::CurrentModel> model_;

    // A null result means that the model has no such line; namesAndLinesInAnIdBlock relies on that
    // to show that a name was not made.
    LineResourceItem* line(const QString& belong, const QString& name) const { return model_->line(belong, name); }

private slots:
    // The model is made before any protocol, because decoding a line item puts its values into a
    // line of the current model.
    void initTestCase() { model_ = std::make_unique<CustomizeTest::CurrentModel>(); }
    void cleanupTestCase() { model_.reset(); }

    void sensorFileDecodesAndComposes()
    {
        auto protocol = make(kSensor);
        QCOMPARE(protocol->length(), 9);
        QCOMPARE(protocol->exportHeaders(), (QStringList{"temperature", "power", "mode"}));
        // The fields are little-endian: 09 00 is the length 9 and d2 04 is 0x04D2 = 1234, which
        // the type int16_t/100 turns into 12.34. The flag byte 19 is binary 00011001: bit 0 set
        // gives on, and bits 3 to 5 hold 3, which is run.
        const QByteArray frame = QByteArray::fromHex("aa550900d20419a23d");
        QVERIFY(protocol->updateLength(frame.constData(), 9));
        QVERIFY(protocol->verify(frame.constData()));
        QByteArray corrupted = frame;
        // The low byte of the temperature goes from D2 to D3 while the CRC stays, so header and
        // length still match and the check of the tail alone has to refuse the frame.
        corrupted[4] = char(0xD3);
        QVERIFY(!protocol->verify(corrupted.constData()));

        protocol->updateData(frame);
        const QHash<QString, QVariant> values = protocol->values();
        // A scaled value is passed on as text padded to ten characters, the same in the named
        // values, the export row and the label. The line resource keeps the plain number, so it is
        // compared with 12.34 below.
        QCOMPARE(values.value("temperature"), QVariant("     12.34"));
        QCOMPARE(values.value("power"), QVariant("on"));
        QCOMPARE(values.value("mode"), QVariant("run"));
        QCOMPARE(protocol->handleExportValues(), (QList<QVariant>{"     12.34", "on", "run"}));
        LineResourceItem* temperature = line("Sensor", "temperature");
        QVERIFY(temperature);
        QCOMPARE(temperature->value(), 12.34);

        // The window shows the values; its write widgets compose the frame.
        std::unique_ptr<DataWidgetBase> window = windowOf(protocol.get());
        window->updateData();
        auto* value = itemAt<LineItem>(protocol.get(), 2);
        auto* flag = itemAt<FlagItem>(protocol.get(), 3);
        QCOMPARE(value->labels().at(0)->text(), QString("     12.34"));
        QCOMPARE(flag->labels().at(0)->text(), QString("on"));
        QCOMPARE(flag->labels().at(1)->text(), QString("run"));
        value->edits().at(0)->setText("12.34");
        // The entry is found by its text because the element values 2, 3 and 7 are not positions
        // in the combo box.
        flag->combos().at(0)->setCurrentIndex(flag->combos().at(0)->findText("on"));
        flag->combos().at(1)->setCurrentIndex(flag->combos().at(1)->findText("fault"));
        auto* general = static_cast<WidgetGeneralProtocol*>(window.get());
        // Setting an edit field's text from code does not emit editingFinished, so the temperature
        // gets into the composed text when a combo box changes. The flag byte is 39, binary
        // 00111001: power 1 and mode 7.
        QCOMPARE(general->writeView()->toPlainText(), QString("aa 55 09 00 d2 04 39 a3 e5 ")); // the combo announced it
        // Only the temperature and the two flags come from widgets; the header, the length 09 00
        // and the CRC a3 e5 are filled in by the composing.
        QCOMPARE(protocol->updateDataFromGui(), QByteArray::fromHex("aa550900d20439a3e5"));

        // Showing the sent frame fills the write widgets and the "_w" line.
        value->edits().at(0)->clear();
        protocol->updateGuiForWrite(QByteArray::fromHex("aa550900e7fd11d1e7"));
        // e7 fd is 0xFDE7, as a signed 16-bit number -537, hence -5.37. The flag byte 11 has bit 0
        // set and 2 in bits 3 to 5, so the combo boxes show on and idle.
        QCOMPARE(value->edits().at(0)->text(), QString("     -5.37"));
        QCOMPARE(flag->combos().at(0)->currentText(), QString("on"));
        QCOMPARE(flag->combos().at(1)->currentText(), QString("idle"));
        QVERIFY(line("Sensor", "temperature_w"));
        QCOMPARE(line("Sensor", "temperature_w")->value(), -5.37);
        // The decoding side keeps what it decoded.
        QCOMPARE(value->variant().value, QVariant(QVariantList{"     12.34"}));
        // Still 3, the run of the received frame, although the sent frame held 2. Showing a sent
        // frame must not write to the state that decoding filled, or the two directions would mix.
        QCOMPARE(flag->fields().at(1).value, 3u);
        window.reset();
    }

    void valueBoxesAndNames()
    {
        auto protocol = make(withItems("read_write", R"({"use":"value","name":"acc","data_type":"int16_t[5]"},
                                                        {"use":"value","name":"x","data_type":"uint8_t"})"));
        // An array type adds its index to each name, while a single value keeps its name bare. The
        // length is 1 + 5 * 2 + 1 = 12 bytes.
        QCOMPARE(protocol->exportHeaders(), (QStringList{"acc_0", "acc_1", "acc_2", "acc_3", "acc_4", "x"}));
        QCOMPARE(protocol->length(), 12);
        std::unique_ptr<DataWidgetBase> window = windowOf(protocol.get());
        auto* acc = itemAt<ValueItem>(protocol.get(), 1);
        QCOMPARE(acc->box()->title(), QString("acc"));
        QCOMPARE(acc->labels().size(), 5);
        QCOMPARE(acc->edits().size(), 5);
        // The first coordinate runs from 0 to 3 and then starts again while the second goes up by
        // one. Label 4 is therefore at (0, 1), and the edit fields begin at the next free second
        // coordinate, 2, so that edit 4 is at (0, 3).
        QCOMPARE(cellOf(acc->labels().at(3)), QPoint(3, 0));
        QCOMPARE(cellOf(acc->labels().at(4)), QPoint(0, 1));
        QCOMPARE(cellOf(acc->edits().at(0)), QPoint(0, 2));
        QCOMPARE(cellOf(acc->edits().at(4)), QPoint(0, 3));
        QCOMPARE(acc->labels().at(0)->font().family(), QFont("monospace").family());

        // Two frames between refreshes: the labels show the second, the
        // named values and export rows were made for both.
        protocol->updateData(QByteArray::fromHex("55" "0100ffff0080020003002a"));
        // The bytes 00 80 are 0x8000, the lowest int16_t, so this also shows that the sign
        // survives. The named values are read before any refresh of the window, which proves that
        // they do not depend on it.
        QCOMPARE(protocol->values().value("acc_2"), QVariant(-32768));
        protocol->updateData(QByteArray::fromHex("55" "0a0000000000000000002b"));
        // The row is that of the second frame: 0a 00 is 10, the other four elements are 0 and 2b
        // is 43.
        QCOMPARE(protocol->handleExportValues(), (QList<QVariant>{10, 0, 0, 0, 0, 0x2b}));
        window->updateData();
        QCOMPARE(acc->labels().at(0)->text(), QString("10"));
        QCOMPARE(itemAt<ValueItem>(protocol.get(), 2)->labels().at(0)->text(), QString("43"));

        // Composing takes the edit fields; empty ones send 0.
        acc->edits().at(0)->setText("-2");
        acc->edits().at(2)->setText("300");
        // -2 becomes fe ff and 300, which is 0x012C, becomes 2c 01. The last byte is the value x,
        // whose edit field was never filled.
        QCOMPARE(protocol->updateDataFromGui(), QByteArray::fromHex("55" "feff" "0000" "2c01" "0000" "0000" "00"));
        window.reset();
    }

    void namesAndLinesInAnIdBlock()
    {
        // withItems needs at least one item for its JSON to be valid. A reserved item of 0 bytes
        // takes no room, so the block added below still starts right after the header.
        auto protocol = make(withItems("read_write", R"({"use":"reserved","bytes":0})"));
        RootItem* root = protocol->rootItem();
        auto* block = new PureBlockItem(Json::parse(R"([{"use":"line","name":"v","data_type":"uint8_t[2]"}])"),
                                        Id_t{"A3", 3}, root);
        root->addItem(block);
        // This comes after addItem, so that it works on a tree that already holds the block.
        protocol->finishParse();
        protocol->updateData(QByteArray::fromHex("550708"));
        // The index comes first and the block's id after a bar, so element 1 of v is v_1|A3 and
        // has the byte 08.
        QCOMPARE(protocol->values().value("v_1|A3"), QVariant(8));
        QVERIFY(line("Items", "v_0|A3"));
        QCOMPARE(line("Items", "v_1|A3")->value(), 8.0);
        protocol->updateGuiForWrite(QByteArray::fromHex("550506"));
        QCOMPARE(line("Items", "v_0|A3_w")->value(), 5.0);
        // The suffix of the write line goes after the id, as in v_0|A3_w. Code that builds or
        // looks up these names has to keep that order: index, id, then _w.
        QVERIFY(!line("Items", "v_0_w|A3"));
    }

    void readAndWriteWidgetsByMode_data()
    {
        CustomizeTest::addModeRows();
    }
    void readAndWriteWidgetsByMode()
    {
        QFETCH(QString, mode);
        QFETCH(bool, reads);
        QFETCH(bool, writes);
        auto protocol = make(withItems(mode, R"({"use":"value","name":"x","data_type":"uint8_t"},
            {"use":"hex_array","name":"raw","length":{"data_type":"uint8_t"}},
            {"use":"flag","bit_field":[{"name":"a","bits":1,"elements":["no","yes"]},{"name":"b","bits":1,"elements":["x"]}]})"));
        // The widgets are generated straight from the root item, without a window, since the test
        // only looks at which of them exist. A side that the mode leaves out has empty lists or a
        // null editor, so code using these widgets must check before it takes one.
        protocol->rootItem()->generateGui();
        auto* value = itemAt<ValueItem>(protocol.get(), 1);
        auto* array = itemAt<HexArrayItem>(protocol.get(), 2);
        auto* flag = itemAt<FlagItem>(protocol.get(), 3);
        QCOMPARE(value->labels().size(), reads ? 1 : 0);
        QCOMPARE(value->edits().size(), writes ? 1 : 0);
        QCOMPARE(array->readEdit() != nullptr, reads);
        QCOMPARE(array->writeEdit() != nullptr, writes);
        QCOMPARE(array->box()->title(), QString("raw"));
        QCOMPARE(flag->labels().size(), reads ? 2 : 0);
        QCOMPARE(flag->combos().size(), writes ? 2 : 0);
        const QList<QGroupBox*> groups = flag->widget()->findChildren<QGroupBox*>();
        // Each named bit field has a group box of its own, titled with the field's name, within
        // the one widget of the flag item.
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0)->title(), QString("a"));
        if (reads && writes) {
            auto* layout = groups.at(1)->layout();
            QCOMPARE(layout->itemAt(0)->widget(), flag->labels().at(1));
            QCOMPARE(layout->itemAt(1)->widget(), flag->combos().at(1));
        }
        if (writes) {
            QCOMPARE(flag->combos().at(0)->count(), 2);
            // The entry's data is the element's value as an unsigned number. The type matters,
            // because composing needs the value and not the entry's position.
            QCOMPARE(flag->combos().at(0)->itemData(1), QVariant(1u));
            // A combo box and an edit field announce their edits.
            QSignalSpy changed(protocol->rootItem(), &RootItem::uiChanged);
            flag->combos().at(0)->setCurrentIndex(1);
            // The signal is emitted by hand because it otherwise comes only from a user leaving
            // the field or pressing Enter. With the combo box's change before it, exactly two
            // announcements are expected, so one edit must not be announced twice.
            emit value->edits().at(0)->editingFinished();
            QCOMPARE(changed.size(), 2);
        }
    }

    void hexArraysDecodeAndCompose()
    {
        auto protocol = make(withItems("read_write", R"({"use":"hex_array","length":{"data_type":"uint8_t"}},
                                                        {"use":"value","name":"after","data_type":"uint8_t"})"));
        // A hex array has two export columns, its count and its bytes, and they have these default
        // names when the item has none. The minimum length of 3 counts the header, the count byte
        // and the value after, with the array taken as empty.
        QCOMPARE(protocol->exportHeaders(), (QStringList{"data_length", "hex_array", "after"}));
        QCOMPARE(protocol->length(), 3);
        // The count 03 moves the value after from byte 2 to byte 5, where 2a is 42. In the next
        // frame the count is 0, the array is an empty text and 2b follows the count directly.
        protocol->updateData(QByteArray::fromHex("5503aabbcc2a"));
        QCOMPARE(protocol->handleExportValues(), (QList<QVariant>{3, "aa bb cc", 42}));
        protocol->updateData(QByteArray::fromHex("55002b"));
        QCOMPARE(protocol->handleExportValues(), (QList<QVariant>{0, "", 43}));

        std::unique_ptr<DataWidgetBase> window = windowOf(protocol.get());
        window->updateData();
        auto* array = itemAt<HexArrayItem>(protocol.get(), 1);
        const QStringList log = array->readEdit()->toPlainText().split('\n');
        QCOMPARE(log.size(), 4);
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$").match(log.at(0)).hasMatch());
        QCOMPARE(log.at(1), QString("aa bb cc"));
        QCOMPARE(log.at(3), QString());

        array->writeEdit()->setPlainText("aabbcc");
        QCOMPARE(protocol->updateDataFromGui(), QByteArray::fromHex("5503aabbcc00"));
        array->writeEdit()->setPlainText("0x12");
        // The text is not read as the single byte 12. The result is what pairing the digits 0, 1
        // and 2 from the left gives, with the x passed over: 01, then the lone 2 as 02. The count
        // follows from the bytes and is 2.
        QCOMPARE(protocol->updateDataFromGui(), QByteArray::fromHex("5502010200"));
        protocol->updateGuiForWrite(QByteArray::fromHex("550201022a"));
        // Only the array's own bytes are shown: neither the count before them nor the 2a of the
        // next item.
        QCOMPARE(array->writeEdit()->toPlainText(), QString("01 02"));
        window.reset();
    }

    // A count that is negative or runs past the frame drops the frame: the
    // walk never moves backwards or reads beyond the end.
    void hexArrayCountsStayInsideTheFrame_data()
    {
        QTest::addColumn<QString>("lengthType");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("reason");
        // ff as an int8_t is -1, which would move the walk back into bytes it has already passed.
        QTest::newRow("negative") << "int8_t" << QByteArray::fromHex("55ff0102") << "hex_array count -1 is negative";
        // The header, the count byte and the 4 bytes it announces make 6, but the frame has 4.
        QTest::newRow("past the end") << "uint8_t" << QByteArray::fromHex("55040102")
                                      << "the frame holds 4 bytes, its items need 6";
        // All 64 bits are set. Narrowed to an int this would be -1, so the count must be judged at
        // its full size; the message has to speak of too many bytes and not of a negative count.
        // The number needed is left out of the expected text.
        QTest::newRow("beyond any int") << "uint64_t" << QByteArray::fromHex("55ffffffffffffffff0102")
                                        << "the frame holds 11 bytes, its items need";
        // These bytes are the float -1.5, which is cut towards zero to -1 and then refused as
        // negative.
        QTest::newRow("floating") << "float" << QByteArray::fromHex("550000c0bf")
                                  << "hex_array count -1 is negative";
        // Minus infinity has no integer value, so it is held at the lowest 64-bit integer before
        // the count is judged. Plus infinity, in the next row, ends as a count that runs past the
        // frame.
        QTest::newRow("floating minus infinity") << "float" << QByteArray::fromHex("55000080ff")
                                                 << "hex_array count -9223372036854775808 is negative";
        QTest::newRow("floating infinity") << "float" << QByteArray::fromHex("550000807f")
                                           << "the frame holds 5 bytes, its items need";
    }
    void hexArrayCountsStayInsideTheFrame()
    {
        QFETCH(QString, lengthType);
        QFETCH(QByteArray, frame);
        QFETCH(QString, reason);
        auto protocol = make(withItems("read", QStringLiteral(R"({"use":"hex_array","length":{"data_type":"%1"}})")
                                                    .arg(lengthType)));
        LogCapture log;
        protocol->updateData(frame);
        // The frame is dropped as a whole: nothing of it counts as received, even though the
        // header before the array was fine.
        QCOMPARE(protocol->receivedFrameCount(), 0);
        const QStringList dropped = log.lines(QtWarningMsg, "Items: frame dropped");
        QCOMPARE(dropped.size(), 1);
        QVERIFY2(dropped.at(0).contains(reason), qPrintable(dropped.at(0)));
        // A sent frame with the same bad count takes another path: it is shown as far as it can
        // be, with one warning, where a received frame is discarded.
        protocol->updateGuiForWrite(frame);
        QCOMPARE(log.lines(QtWarningMsg, "sent frame shown in part").size(), 1);
    }

    void hiddenWindowKeepsBoundedLists()
    {
        auto protocol = make(withItems("read", R"({"use":"hex_array","length":{"data_type":"uint8_t"}},
                                                  {"use":"value","name":"v","data_type":"uint16_t"},
                                                  {"use":"flag","bit_field":{"name":"f","bits":8,"elements":["a"]}})"));
        for (int i = 0; i < 3000; ++i) {
            // Each frame has an array of one byte, the low byte of i, then i itself as a
            // little-endian uint16_t and a flag byte of 0. The content thus tells which frames
            // were kept.
            QByteArray frame = QByteArray::fromHex("5501") + char(i & 0xFF) + char(i & 0xFF) + char(i >> 8) + '\0';
            protocol->updateData(frame);
        }
        auto* array = itemAt<HexArrayItem>(protocol.get(), 1);
        // No window exists yet to take the arrays, so the list would grow with each frame if it
        // had no limit. The window's first refresh takes them all and leaves the list empty.
        QCOMPARE(array->receivedArrayCount(), HexArrayItem::kReceivedArraysLimit);
        std::unique_ptr<DataWidgetBase> window = windowOf(protocol.get());
        window->updateData();
        QCOMPARE(array->receivedArrayCount(), 0);
        const QStringList log = array->readEdit()->toPlainText().split('\n');
        QCOMPARE(log.size(), 2 * HexArrayItem::kReceivedArraysLimit);
        // 2999 is 0x0BB7, so the low byte b7 in the last line shows that the oldest arrays are
        // given up and the newest kept.
        QCOMPARE(log.last(), QString("b7")); // frame 2999
        QCOMPARE(itemAt<ValueItem>(protocol.get(), 2)->labels().at(0)->text(), QString("2999"));
        // The log keeps its newest lines however often it is fed.
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 800; ++i)
                protocol->updateData(QByteArray::fromHex("5501000000ff"));
            window->updateData();
        }
        // Two lines for each array, as before: the log is cut to the same number of entries as the
        // waiting list, so neither grows in a long session.
        QCOMPARE(array->readEdit()->blockCount(), 2 * HexArrayItem::kReceivedArraysLimit);
        window.reset();
    }

    // As many bytes as the count can tell are composed; more are refused
    // and told under the array, nothing composed.
    void hexArrayComposesNoMoreThanItsFieldTells()
    {
        auto protocol = make(withItems("write", R"({"use":"hex_array","length":{"data_type":"int8_t"}})"));
        protocol->rootItem()->generateGui();
        auto* array = itemAt<HexArrayItem>(protocol.get(), 1);
        array->writeEdit()->setPlainText(QString("ab").repeated(127));
        QStringList refused;
        const QByteArray frame = protocol->updateDataFromGui(&refused);
        // The header and the count byte come before the 127 bytes, and 127 is the highest count an
        // int8_t can hold.
        QCOMPARE(frame.size(), 2 + 127);
        QCOMPARE(quint8(frame.at(1)), quint8(127));
        QVERIFY(refused.isEmpty());
        // isHidden asks about the label's own state. isVisible would not do, because it is false
        // for any child whose parents are not shown.
        QVERIFY(array->refusalLabel()->isHidden());

        array->writeEdit()->setPlainText(QString("ab").repeated(200));
        // An empty result is how a refusal reaches the caller, and the list says why. Cutting the
        // array short or letting 200 wrap in the int8_t would instead make a frame whose count
        // does not match its bytes.
        QVERIFY(protocol->updateDataFromGui(&refused).isEmpty());
        const QString said = "hex_array: 200 bytes do not fit, the length field (int8_t) takes counts up to 127";
        QCOMPARE(refused, QStringList{said});
        QCOMPARE(array->writeEdit()->toolTip(), said);
        QCOMPARE(array->refusalLabel()->text(), said);
        QVERIFY(!array->refusalLabel()->isHidden());
    }

    void flagElementsAndLayout_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("elements"); // value=name of the first field
        // An element without a number takes the value after the one before it, so b follows 5 as
        // 6.
        QTest::newRow("counted on") << R"({"name":"f","bits":3,"elements":["a=5","b"]})" << 1 << "5=a 6=b";
        // A number of 0 counts as no number at all: b is the second element and gets 1, not 0. On
        // the first element, as in the next row, this makes no difference.
        QTest::newRow("=0 after the first") << R"({"name":"f","bits":3,"elements":["a","b=0"]})" << 1 << "0=a 1=b";
        QTest::newRow("=0 on the first") << R"({"name":"f","bits":3,"elements":["a=0","b"]})" << 1 << "0=a 1=b";
        QTest::newRow("later name wins") << R"({"name":"f","bits":3,"elements":["x=3","y=3"]})" << 1 << "3=y";
        QTest::newRow("first word") << R"({"name":"f","bits":3,"elements":["Low Power","=9","on=2x"]})" << 1
                                    << "0=Low 1=9 2=on"; // "=9" holds the word 9
        // The number is too big to be used, so b is counted on from 7. The 8 is listed although a
        // field of 3 bits can hold no more than 7.
        QTest::newRow("digits beyond an int") << R"({"name":"f","bits":3,"elements":["a=7","b=99999999999"]})" << 1
                                              << "7=a 8=b";
        QTest::newRow("8 bits") << R"({"name":"f","bits":8,"elements":[]})" << 1 << "";
        QTest::newRow("9 bits") << R"([{"name":"f","bits":8,"elements":[]},{"bits":1}])" << 2 << "";
        QTest::newRow("16 bits") << R"([{"bits":8},{"name":"f","bits":8,"elements":[]}])" << 2 << "";
        // A fraction and a boolean are both taken as a number of bits. Flags occupy 1, 2 or 4
        // bytes, so 17 bits go straight to 4 and not to 3.
        QTest::newRow("17 bits") << R"([{"bits":16.9},{"name":"f","bits":true,"elements":[]}])" << 4 << "";
        QTest::newRow("32 bits") << R"({"name":"f","bits":32,"elements":[]})" << 4 << "";
        // A flag without any bits still occupies one byte. Its list of fields is empty, which is
        // why the test checks that before it asks for the first field.
        QTest::newRow("no bits") << "[]" << 1 << "";
    }
    void flagElementsAndLayout()
    {
        QFETCH(QString, fields);
        auto protocol = make(withItems("read", QStringLiteral(R"({"use":"flag","bit_field":%1})").arg(fields)));
        auto* flag = itemAt<FlagItem>(protocol.get(), 1);
        QTEST(flag->minimumLength(), "length");
        QStringList elements;
        if (!flag->fields().isEmpty()) {
            // A QMap is walked in ascending order of its keys, so the joined text does not depend
            // on the order in which the elements were given.
            const QMap<quint32, QString>& map = flag->fields().first().elements;
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                elements << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
        }
        QTEST(elements.join(' '), "elements");
    }

    void flagBitsDecodeAndCompose()
    {
        auto protocol = make(withItems("read_write", R"({"use":"flag","name":"status","bit_field":[{"bits":8},
            {"name":"x","bits":8,"elements":["zero","one"]},{"name":"wide","bits":16,"elements":["w=65535"]}]})"));
        auto* flag = itemAt<FlagItem>(protocol.get(), 1);
        QCOMPARE(flag->minimumLength(), 4);
        // Field 0 is x, not the unnamed run of 8 bits before it. Unnamed bits get no entry in the
        // list and only move the start of the fields that follow.
        QCOMPARE(flag->fields().at(0).startBit, 8);
        QCOMPARE(flag->fields().at(1).startBit, 16);
        // The ff lies in the unnamed bits and must not change anything. x is the byte 01, and wide
        // is ff ff = 65535.
        protocol->updateData(QByteArray::fromHex("55ff01ffff"));
        QCOMPARE(protocol->values().value("x"), QVariant("one"));
        QCOMPARE(protocol->values().value("wide"), QVariant("w"));
        // The item's own name is no value; only the bit fields put entries into the named values.
        QVERIFY(!protocol->values().contains("status"));
        protocol->updateData(QByteArray::fromHex("5500060000"));
        QCOMPARE(protocol->handleExportValues(), (QList<QVariant>{"", ""})); // values without element

        protocol->rootItem()->generateGui();
        flag->combos().at(0)->setCurrentIndex(1);
        flag->combos().at(1)->setCurrentIndex(0);
        // The unnamed bits are sent as 0, whatever the last received frame had in them.
        QCOMPARE(protocol->updateDataFromGui(), QByteArray::fromHex("550001ffff"));
        // A sent value without element leaves the selection alone.
        protocol->updateGuiForWrite(QByteArray::fromHex("5500000100"));
        // In the sent frame x is 0, which selects zero, while wide is 1 and has no element, so w
        // stays selected.
        QCOMPARE(flag->combos().at(0)->currentText(), QString("zero"));
        QCOMPARE(flag->combos().at(1)->currentText(), QString("w"));

        unsigned int word = 0;
        setBit(&word, 33, true);
        // Bit positions wrap at 32: 33 is bit 1, whose value is 2. Reading bit 33 below looks at
        // that same bit.
        QCOMPARE(word, 2u);
        QVERIFY(getBit(word, 1) && getBit(word, 33) && !getBit(word, 0));
        setBit(&word, 1, false);
        QCOMPARE(word, 0u);
    }

    void refusesMalformedItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");
        // A message that begins with json.exception is the JSON library's own and comes through
        // unchanged. The protocol's own checks mostly end with the JSON they refused, so that the
        // user can find the place.
        QTest::newRow("value without name") << R"({"use":"value","data_type":"uint8_t"})"
                                            << "[json.exception.out_of_range.403] key 'name' not found";
        QTest::newRow("line of no type") << R"({"use":"line","name":"v","data_type":"int"})"
                                         << "data type int is not supported";
        QTest::newRow("hex array without length") << R"({"use":"hex_array","name":"h"})"
                                                  << "[json.exception.out_of_range.403] key 'length' not found";
        // 32 and 1 are each allowed alone; it is the sum of 33 that is refused, since the fields
        // share one 32-bit word.
        QTest::newRow("flag of 33 bits")
            << R"({"use":"flag","bit_field":[{"name":"a","bits":32,"elements":[]},{"bits":1}]})"
            << R"(bit_field of more than 32 bits is not supported in {"use":"flag","bit_field":[{"name":"a","bits":32,"elements":[]},{"bits":1}]})";
        QTest::newRow("flag field of negative bits")
            << R"({"use":"flag","bit_field":[{"bits":-3},{"name":"a","bits":8,"elements":[]}]})"
            << R"(bits -3 is illegal in {"use":"flag","bit_field":[{"bits":-3},{"name":"a","bits":8,"elements":[]}]})";
        QTest::newRow("named field without elements") << R"({"use":"flag","bit_field":{"name":"a","bits":1}})"
                                                      << "[json.exception.out_of_range.403] key 'elements' not found";
        QTest::newRow("bits a text") << R"({"use":"flag","bit_field":{"bits":"1"}})"
                                     << "[json.exception.type_error.302] type must be number, but is string";
        QTest::newRow("element not a text") << R"({"use":"flag","bit_field":{"name":"a","bits":1,"elements":[1]}})"
                                            << "[json.exception.type_error.302] type must be string, but is number";
        QTest::newRow("reserved bytes beyond an int") << R"({"use":"reserved","bytes":2.5e32})"
                                                      << R"(bytes 2.5e+32 is out of range in {"use":"reserved","bytes":2.5e+32})";
        // 4294967297 is 2^32 + 1 and would become 1 if it were narrowed to 32 bits, a plausible
        // field of the wrong size. It is therefore refused before the conversion.
        QTest::newRow("bits beyond an int") << R"({"use":"flag","bit_field":{"bits":4294967297}})"
                                            << R"(bits 4294967297 is out of range in {"bits":4294967297})";
        QTest::newRow("field not an object") << R"({"use":"flag","bit_field":[3]})"
                                             << "[json.exception.type_error.304] cannot use at() with number";
    }
    void refusesMalformedItems()
    {
        QFETCH(QString, item);
        // The whole message is compared, so rewording one in the program means changing its row
        // above.
        QTEST(refusal(withItems("read", item)), "message");
    }
};

ZTEST_MAIN(TestFieldItems)
#include "tst_fielditems.moc"
