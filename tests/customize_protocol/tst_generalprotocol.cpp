// A protocol built from its description: header, length field, reserved
// bytes and their frame lengths; the descriptions it refuses and why; length
// and check on the extraction side; decoding that never reads beyond a frame
// and never lets an exception out; the frames kept for a window that is not
// refreshed; composing a frame; the item tree's names and walks; and the
// protocol's Data resource and window.
#include "../products/pellaron/protocols/uwbtestsupport.h"
#include "customizetestsupport.h"
#include "testenvironment.h"

#include "ModelView/Model/Resource/dataresourceitem.h"
#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/Resource/datawidgetbase.h"
#include "ModelView/View/currentmodelmanager.h"
#include "common/widgets/plaintexteditwithfile.h"
#include "customize_protocol/fixeditem.h"
#include "customize_protocol/framelengthitem.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/itemkinds.h"
#include "customize_protocol/itemslib.h"
#include "customize_protocol/parseexception.h"
#include "customize_protocol/parsescope.h"
#include "customize_protocol/protocolglobals.h"
#include "customize_protocol/reserveditem.h"
#include "customize_protocol/rootitem.h"
#include "customize_protocol/widgetgeneralprotocol.h"
#include "customize_protocol/widgetgeneralprotocolfactory.h"

#include <QGroupBox>
#include <QPushButton>
#include <QPointer>
#include <QtConcurrent>
#include <QtTest>

#include <memory>
#include <stdexcept>

using namespace CustomizeProtocol;
using CustomizeTest::make;
using CustomizeTest::refusal;

namespace {

// An item of the test that throws while it decodes.
class ThrowingItem : public ProtocolItemBase
{
public:
    // The base keeps its own minimum length here. In nothingThrownLeavesTheDecoding a two-byte
    // frame therefore gets past the length check and the walk reaches the throw.
    explicit ThrowingItem(ProtocolItemBase* parent)
        : ProtocolItemBase(parent)
    {
    }
    void updateValue(const char*, int*, QHash<QString, QVariant>*, QList<QVariant>*) override
    {
        // A plain standard exception, raised by the item itself and not by the byte checks. Its
        // text must turn up in the warning about the dropped frame, so the two strings have to
        // stay in step.
        throw std::runtime_error("item failed");
    }
};

// An item of the test that records what it was given and takes a declared
// number of bytes (as an item of variable size would).
class GreedyItem : public ProtocolItemBase
{
public:
    // The take parameter is what the item consumes per frame, independent of the minimum it
    // reports. With a take of 4 the tree still counts it as 1 byte.
    GreedyItem(ProtocolItemBase* parent, int take)
        : ProtocolItemBase(parent)
        , take_(take)
    {
        // Kept at 1 even when take_ is larger, so that a frame can satisfy the tree's minimum
        // length and still be too short once the walk reaches this item.
        minimumLength_ = 1;
    }
    void updateValue(const char* data, int* position, QHash<QString, QVariant>* named, QList<QVariant>* values) override
    {
        // Must come before the read and before the position moves. Otherwise a short frame would
        // be read past its end, and a value would be stored for a frame that is then dropped.
        requireReceivedBytes(*position, take_);
        // The cast to quint8 keeps the byte unsigned: 0xFF is stored as 255, where a signed char
        // would give -1. The suffix carries the ids of the enclosing blocks, so equal items in
        // different blocks get different keys.
        named->insert("greedy" + nameSuffix(), int(quint8(data[*position])));
        values->append(take_);
        *position += take_;
    }
    void updateGuiForWrite(const char*, int* position) override
    {
        // The same order as on the read side: a sent frame that is too short leaves both the
        // position and the counter untouched, which lets a test tell from the counter whether the
        // walk got this far.
        requireSentBytes(*position, take_);
        *position += take_;
        ++shown;
    }
    // Counts the sent frames this item was reached with and had enough bytes for.
    int shown = 0;

private:
    int take_;
};

} // namespace

// One current model serves all the test functions, while each function builds its own protocol.
// The items library and the needed resource types are globals that outlive a function, so a test
// that depends on them sets them itself.
class TestGeneralProtocol : public QObject
{
    Q_OBJECT

    std::unique_ptr<CustomizeTest::CurrentModel> model_;

private slots:
    // Qt Test calls this before the first test function and cleanupTestCase after the last, so the
    // model outlasts every protocol and window that the functions create as locals.
    void initTestCase() { model_ = std::make_unique<CustomizeTest::CurrentModel>(); }
    void cleanupTestCase() { model_.reset(); }

    // Each row pairs a description with what the built protocol must report. The length is the sum
    // of all items, header and length field included.
    void buildsFramesFromItems_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("lengthOffset"); // -1: no length field
        QTest::addColumn<QString>("mode");
        // Length 12 is 2 header bytes, 2 for the uint16_t field and 8 reserved; the field starts
        // right after the header, at offset 2. No mode is given, so "read" is the default.
        QTest::newRow("hex header, length field after it")
            << R"({"name":"P","block":[{"use":"frame_header","hex":"55 AA"},{"use":"frame_length","data_type":"uint16_t"},
                  {"use":"reserved","bytes":8}]})"
            << QByteArray("\x55\xAA", 2) << 12 << 2 << "read";
        // The header need not come first. The offset counts from the start of the frame: 1
        // reserved, 1 header and 2 reserved bytes put the field at 4, and its 3 bytes make the
        // length 7. The single digit "5" becomes the byte 05.
        QTest::newRow("length field counts from the items before it")
            << R"({"name":"P","mode":"read_write","block":[{"use":"reserved","bytes":1},{"use":"frame_header","hex":"5"},
                  {"use":"reserved","bytes":2},{"use":"frame_length","data_type":"uint24_t"}]})"
            << QByteArray("\x05", 1) << 7 << 4 << "read_write";
        // A minimum_length is accepted when it equals the sum of the items, here 2 + 4 = 6.
        QTest::newRow("string header, no length field")
            << R"({"name":"P","mode":"write","minimum_length":6,"block":[{"use":"frame_header","string":"AB"},
                  {"use":"reserved","bytes":4}]})"
            << QByteArray("AB") << 6 << -1 << "write";
        // The lone last digit is padded on its own, giving AA 0B. Padding the digits as one string
        // from the front would give 0A AB instead.
        QTest::newRow("hex wins over string, odd digits padded")
            << R"({"name":"P","block":[{"use":"frame_header","hex":"AA B","string":"zz"}]})"
            << QByteArray("\xAA\x0B", 2) << 2 << -1 << "read";
    }
    void buildsFramesFromItems()
    {
        QFETCH(QString, description);
        auto protocol = make(description.toUtf8().constData());
        QTEST(protocol->header(), "header");
        QTEST(protocol->length(), "length");
        // The protocol and the root of its item tree must agree on the length, as none of these
        // items varies in size.
        QTEST(protocol->rootItem()->minimumLength(), "length");
        QFETCH(int, lengthOffset);
        // A protocol without a length field returns a null item, which is mapped to -1 to match
        // the column.
        QCOMPARE(protocol->frameLengthItem() ? protocol->frameLengthItem()->offset() : -1, lengthOffset);
        QTEST(protocol->modeText(), "mode");
        // A length field alone does not make a protocol variable: the rows that have one still
        // count as fixed, since their items have fixed sizes.
        QVERIFY(protocol->isFixedLength());
        QCOMPARE(protocol->name(), QString("P"));
        QCOMPARE(protocol->exportHeaders(), QStringList());
    }

    // Each row is compared with the whole text of the refusal, so rewording a message means
    // changing its row as well.
    void refusesMalformedDescriptions_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("message");
        // Messages starting with "[json.exception" are worded by the JSON library and passed on
        // unchanged. These rows therefore also depend on how that library phrases its errors.
        QTest::newRow("no name") << R"({"block":[]})" << "[json.exception.out_of_range.403] key 'name' not found";
        QTest::newRow("no block") << R"({"name":"P"})" << "[json.exception.out_of_range.403] key 'block' not found";
        QTest::newRow("block not a list")
            << R"({"name":"P","block":{"use":"frame_header","hex":"55"}})"
            << "[json.exception.type_error.302] type must be array, but is object";
        QTest::newRow("item without use") << R"({"name":"P","block":[{"hex":"55"}]})"
                                          << "[json.exception.out_of_range.403] key 'use' not found";
        QTest::newRow("mode in capitals")
            << R"({"name":"P","mode":"Read","block":[{"use":"frame_header","hex":"55"}]})"
            << "only support Read|Write|ReadWrite,current is Read";
        QTest::newRow("minimum length differs")
            << R"({"name":"P","minimum_length":5,"block":[{"use":"frame_header","hex":"55"},{"use":"reserved","bytes":3}]})"
            << "length calculated by items is 4,not equal to 5";
        QTest::newRow("two headers")
            << R"({"name":"P","block":[{"use":"frame_header","hex":"55"},{"use":"frame_header","hex":"66"}]})"
            << R"(frameHeader already existed in {"use":"frame_header","hex":"66"})";
        QTest::newRow("no header") << R"({"name":"P","block":[{"use":"reserved","bytes":3}]})"
                                   << "protocol P has no frame_header, its frames cannot be found";
        // The hex key is present but holds no hex digit, so the header comes out empty and is
        // refused like a missing one. A header with neither key gets a different message, in the
        // next row.
        QTest::newRow("empty header") << R"({"name":"P","block":[{"use":"frame_header","hex":"xyz"}]})"
                                      << "protocol P has no frame_header, its frames cannot be found";
        QTest::newRow("header of neither hex nor string")
            << R"({"name":"P","block":[{"use":"frame_header","text":"55"}]})"
            << R"(neither hex or string existed in {"use":"frame_header","text":"55"})";
        QTest::newRow("unknown check type")
            << R"({"name":"P","block":[{"use":"frame_header","hex":"55"},{"use":"frame_tail","check_type":"md5"}]})"
            << R"(check_type md5 is not supported in {"use":"frame_tail","check_type":"md5"})";
        // The frame takes 2 + 1 + 300 = 303 bytes, and a uint8_t ends at 255. The length field
        // counts the whole frame, not just what follows it.
        QTest::newRow("length field cannot hold the frame")
            << R"({"name":"P","block":[{"use":"frame_header","hex":"55AA"},{"use":"frame_length","data_type":"uint8_t"},
                  {"use":"reserved","bytes":300}]})"
            << "frame_length of type uint8_t cannot hold the frame length 303 (header and check included)";
        // The sign bit counts: 1 + 1 + 200 = 202 would fit a uint8_t but is above 127, the largest
        // int8_t.
        QTest::newRow("signed length field cannot hold the frame")
            << R"({"name":"P","block":[{"use":"frame_header","hex":"55"},{"use":"frame_length","data_type":"int8_t"},
                  {"use":"reserved","bytes":200}]})"
            << "frame_length of type int8_t cannot hold the frame length 202 (header and check included)";
        QTest::newRow("unknown length type")
            << R"({"name":"P","block":[{"use":"frame_header","hex":"55"},{"use":"frame_length","data_type":"uint12_t"}]})"
            << "data type uint12_t is not supported";
        QTest::newRow("use compared exactly")
            << R"({"name":"P","block":[{"use":"frame_header","hex":"55"},{"use":"Reserved","bytes":1}]})"
            << R"(use is not supported in {"use":"Reserved","bytes":1})";
        QTest::newRow("library entry missing")
            << R"({"name":"P","block":[{"use":"frame_header","hex":"55"},{"import":"x","name":"y"}]})"
            << R"(x do not exist in items lib in {"import":"x","name":"y"})";
        QTest::newRow("negative reserved bytes")
            << R"({"name":"P","block":[{"use":"frame_header","hex":"55"},{"use":"reserved","bytes":-1}]})"
            << R"(bytes -1 is illegal in {"use":"reserved","bytes":-1})";
        QTest::newRow("placeholder not a text")
            << R"({"name":"P","block":[{"use":"frame_header","hex":"55"},{"use":"reserved","bytes":1,"placeholder":7}]})"
            << "[json.exception.type_error.302] type must be string, but is number";
    }
    void refusesMalformedDescriptions()
    {
        QFETCH(QString, description);
        // The library is global, so it is emptied before every row. The row that imports "x"
        // relies on finding nothing there.
        gItemsLib_ = nullptr;
        QTEST(refusal(description.toUtf8().constData()), "message");
    }

    void itemsComeFromTheLibrary()
    {
        // Set before make, because imports are resolved while the description is parsed.
        gItemsLib_ = Json::parse(R"({"head":{"use":"frame_header","hex":"A5"},"pad":{"use":"reserved","bytes":3}})");
        // The import carries a hex of its own, FF, yet the header must come out as A5: the library
        // entry replaces the importing object and is not overridden by it. The pad entry adds its
        // 3 bytes to the 1 of the header.
        auto protocol = make(R"({"name":"P","block":[{"import":"head","hex":"FF"},{"import":"pad"}]})");
        QCOMPARE(protocol->header(), QByteArray("\xA5", 1));
        QCOMPARE(protocol->length(), 4);
        QCOMPARE(protocol->itemsLib(), gItemsLib_);
        // Emptied so that later tests do not see these entries. The next check also shows that an
        // item without an import passes through unchanged when there is no library.
        gItemsLib_ = nullptr;
        QCOMPARE(transformFromLib(Json::parse(R"({"use":"reserved"})")), Json::parse(R"({"use":"reserved"})"));
    }

    void parseScopeKeepsEachThreadToItsLibrary()
    {
        // The same key has 1 byte in the global library and 2 in the thread's own, so the number
        // returned tells which library was used.
        gItemsLib_ = Json::parse(R"({"x":{"use":"reserved","bytes":1}})");
        const Json own = Json::parse(R"({"x":{"use":"reserved","bytes":2}})");
        QStringList names;
        QList<ResourceType> types;
        // Runs on a pool thread and captures the locals by reference. They must stay alive, and
        // must not be read here, until the result has been fetched.
        QFuture<int> other = QtConcurrent::run([&] {
            ParseScope scope(&own, &names, &types);
            appendVariantName("v");
            appendNeededResourceTypes({ResourceType::Line});
            return transformFromLib(Json::parse(R"({"import":"x"})")).at("bytes").get<int>();
        });
        // result() blocks until the other thread is done, so it has to come before the checks on
        // names and types.
        QCOMPARE(other.result(), 2);
        // The scope belongs to the other thread: this one still resolves the import through the
        // global library and gets 1.
        QCOMPARE(transformFromLib(Json::parse(R"({"import":"x"})")).at("bytes").get<int>(), 1);
        QCOMPARE(names, QStringList{"v"});
        QCOMPARE(types, QList<ResourceType>{ResourceType::Line});
        // Names appended inside a scope go to the list given to it and not to the global one.
        QVERIFY(!gVariantNames_.contains("v"));
        gItemsLib_ = nullptr;
    }

    void neededResourceKindsInTableOrder()
    {
        QStringList uses;
        for (const ItemKind& kind : itemKinds())
            uses << kind.use;
        // The order of the table is pinned in full, so adding or moving a kind means updating this
        // list.
        QCOMPARE(uses, (QStringList{"reserved", "flag", "hex_array", "value", "line", "attitude", "position",
                                    "position_attitude", "group", "block_with_id"}));
        // Looks a kind up by its use text, compared by content and not by pointer. An unknown use
        // gives an empty list.
        auto typesOf = [](const char* use) {
            for (const ItemKind& kind : itemKinds()) {
                if (QByteArray(kind.use) == use)
                    return kind.resourceTypes;
            }
            return QList<ResourceType>();
        };
        using R = ResourceType;
        // Both orders of appending must end in the same list, so the result follows the fixed
        // order of kinds and not the order in which the items appear in a description.
        for (const auto& order : {QList<const char*>{"position", "line"}, QList<const char*>{"line", "position"}}) {
            // Reset on each pass, as the appends accumulate in a global. Data is there from the
            // start and must stay first.
            gNeededResourceTypes = {R::Data};
            for (const char* use : order)
                appendNeededResourceTypes(typesOf(use));
            QCOMPARE(gNeededResourceTypes, (QList<R>{R::Data, R::Line, R::Scatter, R::Scatter3D}));
        }
    }

    void lengthFieldSettlesCandidates()
    {
        auto protocol = make(R"({"name":"P","block":[{"use":"frame_header","hex":"55AA"},
                               {"use":"frame_length","data_type":"uint16_t"},{"use":"reserved","bytes":8}]})");
        // The field is little-endian: 0c 00 is 12, the sum of 2 header, 2 length and 8 reserved
        // bytes.
        const QByteArray head = QByteArray::fromHex("55aa0c00");
        // The field covers bytes 2 and 3, so 3 bytes at hand are one too few. The item answers -1,
        // and the protocol turns that into false.
        QCOMPARE(protocol->frameLengthItem()->updateLength(head.constData(), 3), -1);
        QVERIFY(!protocol->updateLength(head.constData(), 3)); // waits for the field
        QVERIFY(protocol->updateLength(head.constData(), 4));
        QCOMPARE(protocol->length(), 12);
        // 20 00 reads as 0x0020, which is 32. The length is taken over although only 4 bytes are
        // passed in.
        const QByteArray longer = QByteArray::fromHex("55aa2000");
        QVERIFY(protocol->updateLength(longer.constData(), 4)); // more than at hand: the extraction waits
        QCOMPARE(protocol->length(), 32);
        QVERIFY(!protocol->updateLength(QByteArray::fromHex("55aa0000").constData(), 4)); // 0: not a frame
        QVERIFY(protocol->verify(head.constData())); // no check item: every frame passes

        auto signedField = make(R"({"name":"P","block":[{"use":"frame_header","hex":"55"},
                                  {"use":"frame_length","data_type":"int16_t"}]})");
        // Read as unsigned, ff ff would be 65535 and pass for a long frame; the declared int16_t
        // makes it negative and the candidate is refused.
        QVERIFY(!signedField->updateLength(QByteArray::fromHex("55ffff").constData(), 3)); // -1: not a frame
        // 3 is the smallest length possible here, a 1-byte header plus the 2-byte field, and it
        // must be accepted.
        QVERIFY(signedField->updateLength(QByteArray::fromHex("550300").constData(), 3));
        QCOMPARE(signedField->length(), 3);
    }

    void composesFrames_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QByteArray>("frame");
        // The length 2 + 2 + 8 = 12 goes out low byte first as 0c 00, and the placeholder 7 is
        // repeated over all 8 reserved bytes.
        QTest::newRow("length written over its placeholder")
            << R"({"name":"P","mode":"write","block":[{"use":"frame_header","hex":"55AA"},
                  {"use":"frame_length","data_type":"uint16_t"},{"use":"reserved","bytes":8,"placeholder":"7"}]})"
            << QByteArray::fromHex("55aa0c000707070707070707");
        // Reserved bytes in turn: 0x1F gives 1f, 0X0a gives 0a, 300 is 0x12C and keeps its low
        // byte 2c, abc gives 00, no placeholder gives 00, -1 gives ff, and a bare 0x gives 00.
        // Text that is not a number thus falls back to zero without a refusal.
        QTest::newRow("placeholders")
            << R"({"name":"P","mode":"write","block":[{"use":"frame_header","hex":"01"},
                  {"use":"reserved","bytes":1,"placeholder":"0x1F"},{"use":"reserved","bytes":1,"placeholder":"0X0a"},
                  {"use":"reserved","bytes":1,"placeholder":"300"},{"use":"reserved","bytes":1,"placeholder":"abc"},
                  {"use":"reserved","bytes":1},{"use":"reserved","bytes":1,"placeholder":"-1"},
                  {"use":"reserved","bytes":1,"placeholder":"0x"}]})"
            << QByteArray::fromHex("011f0a2c0000ff00");
        // The field counts itself even at the end of the frame: 2 + 2 + 4 = 8, written as four
        // bytes, low byte first.
        QTest::newRow("length field last")
            << R"({"name":"P","mode":"write","block":[{"use":"frame_header","string":"AB"},
                  {"use":"reserved","bytes":2},{"use":"frame_length","data_type":"int32_t"}]})"
            << QByteArray::fromHex("4142000008000000");
    }
    void composesFrames()
    {
        QFETCH(QString, description);
        auto protocol = make(description.toUtf8().constData());
        QTEST(protocol->updateDataFromGui(), "frame");
    }

    void decodesFramesAndKeepsThemForTheWindow()
    {
        auto protocol = make(R"({"name":"Decode","block":[{"use":"frame_header","hex":"55AA"},
                               {"use":"frame_length","data_type":"uint16_t"},{"use":"reserved","bytes":2}]})");
        // No window exists yet, so both frames are queued in the protocol and counted by
        // receivedFrameCount.
        protocol->updateData(QByteArray::fromHex("55aa06000102"));
        protocol->updateData(QByteArray::fromHex("55aa06000304"));
        QCOMPARE(protocol->receivedFrameCount(), 2);
        auto* data = static_cast<DataResourceItem*>(protocol->dataResource());
        QVERIFY(data);
        QCOMPARE(data->belong(), QString("Decode"));
        QCOMPARE(data->name(), QString("data"));
        QVERIFY(data->isUpdated());
        QVERIFY(data->widgetFactory());

        // The window the data view makes from the factory gets both frames at
        // its next refresh, in arrival order, and the root the newest time.
        data->setDataCleared(true);
        std::unique_ptr<DataWidgetBase> window(data->widgetFactory()->createWidget(data, nullptr));
        auto* general = qobject_cast<WidgetGeneralProtocol*>(window.get());
        QVERIFY(general);
        // The refresh below is called by hand on a window that is never shown.
        QVERIFY(!general->isVisible());
        QCOMPARE(protocol->widget(), general);
        QVERIFY(general->receivedView());
        QVERIFY(!general->writeView()); // a protocol that only reads
        general->updateData();
        // The refresh takes the frames out of the queue, and it also resets the cleared mark that
        // was set on the data item above.
        QCOMPARE(protocol->receivedFrameCount(), 0);
        QVERIFY(!data->isDataCleared());
        // Each frame fills two lines, its time and then its bytes in hex, so two frames give four
        // lines with the bytes at the odd indexes.
        const QStringList lines = general->receivedView()->toPlainText().split('\n');
        QCOMPARE(lines.size(), 4);
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$").match(lines.at(0)).hasMatch());
        QCOMPARE(lines.at(1), QString("55 aa 06 00 01 02"));
        QCOMPARE(lines.at(3), QString("55 aa 06 00 03 04"));
        QCOMPARE(protocol->rootItem()->receivedTime_, lines.at(2));
        window.reset();
    }

    void dropsFramesItsItemsDoNotFit()
    {
        // The items need 2 + 1 + 5 = 8 bytes, and the greedy item added below raises the minimum
        // to 9 while really taking 4, so a complete frame needs 12.
        auto protocol = make(R"({"name":"Short","block":[{"use":"frame_header","hex":"55AA"},
                               {"use":"frame_length","data_type":"uint8_t"},{"use":"reserved","bytes":5}]})");
        // A variable item that claims more bytes than the frame holds.
        protocol->rootItem()->addItem(new GreedyItem(protocol->rootItem(), 4));
        LogCapture log;
        protocol->updateData(QByteArray::fromHex("55aa03")); // the length field says 3
        for (int i = 0; i < 50; ++i)
            protocol->updateData(QByteArray::fromHex("55aa090102030405ff")); // the greedy item overruns by 3
        // Both ways of failing must leave no trace: the 3-byte frame is below the minimum, while
        // the 9-byte one meets it and fails only inside the walk, at position 8 + 4 = 12.
        QCOMPARE(protocol->receivedFrameCount(), 0);
        QVERIFY(protocol->values().isEmpty());
        const QStringList dropped = log.lines(QtWarningMsg, "Short: frame dropped");
        QCOMPARE(dropped.size(), 1); // the rest held back for a second
        // 51 frames were dropped and the one line logged is about the first of them, hence 3 bytes
        // against 9.
        QVERIFY2(dropped.at(0).contains("the frame holds 3 bytes, its items need 9"), qPrintable(dropped.at(0)));

        // A frame that fits decodes all the same.
        protocol->updateData(QByteArray::fromHex("55aa0c0102030405ff000000"));
        // Dropping frames must not leave the protocol stuck: at 12 bytes the greedy item finds its
        // 4, and its first byte, ff at position 8, is stored as 255.
        QCOMPARE(protocol->receivedFrameCount(), 1);
        QCOMPARE(protocol->values().value("greedy"), QVariant(255));
    }

    void nothingThrownLeavesTheDecoding()
    {
        auto protocol = make(R"({"name":"Throws","block":[{"use":"frame_header","hex":"55"},{"use":"reserved","bytes":1}]})");
        protocol->rootItem()->addItem(new ThrowingItem(protocol->rootItem()));
        LogCapture log;
        // An exception leaving updateData would fail the test right here. Ten frames in a row also
        // check that the repeated warning is held back to one line.
        for (int i = 0; i < 10; ++i)
            protocol->updateData(QByteArray::fromHex("5501"));
        QCOMPARE(protocol->receivedFrameCount(), 0);
        const QStringList lines = log.lines(QtWarningMsg, "Throws: frame dropped, item failed");
        QCOMPARE(lines.size(), 1);
        QVERIFY(log.lines(QtCriticalMsg).isEmpty());
    }

    void keepsTheNewestFramesForAHiddenWindow()
    {
        auto protocol = make(R"({"name":"Hidden","block":[{"use":"frame_header","hex":"55"},{"use":"reserved","bytes":2}]})");
        LogCapture log;
        for (int i = 0; i < 2500; ++i) {
            QByteArray frame = QByteArray::fromHex("550000");
            // The frame carries its own number, low byte first, so the text shown later tells
            // which frames were kept.
            frame[1] = char(i & 0xFF);
            frame[2] = char(i >> 8);
            protocol->updateData(frame);
        }
        // When the limit is reached the oldest frames make way. 2500 arrive and the last 1000
        // stay, numbers 1500 to 2499.
        QCOMPARE(protocol->receivedFrameCount(), GeneralProtocol::kReceivedFramesLimit);
        QCOMPARE(log.lines(QtWarningMsg, "Hidden: its window is not refreshed").size(), 1);
        auto* data = static_cast<DataResourceItem*>(protocol->dataResource());
        std::unique_ptr<DataWidgetBase> window(data->widgetFactory()->createWidget(data, nullptr));
        window->updateData();
        const QStringList lines = static_cast<WidgetGeneralProtocol*>(window.get())->receivedView()->toPlainText().split('\n');
        QCOMPARE(lines.size(), 2 * GeneralProtocol::kReceivedFramesLimit);
        // 1500 is 0x05DC, shown as dc 05, and 2499 is 0x09C3, shown as c3 09.
        QCOMPARE(lines.at(1), QString("55 dc 05")); // frame 1500
        QCOMPARE(lines.last(), QString("55 c3 09")); // frame 2499
    }

    void factoryOutlivesItsProtocol()
    {
        auto protocol = make(R"({"name":"Gone","mode":"read_write","block":[{"use":"frame_header","hex":"55"}]})");
        protocol->generateGui();
        // Fetched while the protocol is alive; the data item and its factory are then used after
        // the protocol has been destroyed.
        auto* data = static_cast<DataResourceItem*>(protocol->dataResource());
        QVERIFY(data);
        protocol.reset();
        // The factory must notice that its protocol is gone. It still returns a widget, so the
        // caller gets no null, but not the protocol's own window.
        std::unique_ptr<DataWidgetBase> window(data->widgetFactory()->createWidget(data, nullptr));
        QVERIFY(window);
        QVERIFY(!qobject_cast<WidgetGeneralProtocol*>(window.get()));
    }

    void itemTreeNamesAndWalks()
    {
        auto protocol = make(R"({"name":"Tree","mode":"read_write","block":[{"use":"frame_header","hex":"55"}]})");
        RootItem* root = protocol->rootItem();
        QCOMPARE(root->protocolName(), QString("Tree"));
        QVERIFY(root->isForRead() && root->isForWrite());
        // The tree is filled from the inside out: inner has both its items before it goes into
        // outer, and outer is complete before it goes into the root. Every item is also
        // constructed with the parent it is added to.
        auto* outer = new PureBlockItem(Json::array(), Id_t{"A3", 259}, root);
        auto* inner = new PureBlockItem(Json::parse(R"([{"use":"reserved","bytes":2}])"), Id_t{"7", 7}, outer);
        auto* greedy = new GreedyItem(inner, 1);
        inner->addItem(greedy);
        outer->addItem(inner);
        root->addItem(outer);
        // inner holds 2 reserved bytes and 1 greedy byte; the root adds the 1-byte header to those
        // 3.
        QCOMPARE(inner->minimumLength(), 3);
        QCOMPARE(root->minimumLength(), 4);
        // The suffix lists the ids of the enclosing blocks from the nearest outwards, using their
        // text and not their number.
        QCOMPARE(greedy->nameSuffix(), QString("|7|A3"));
        QCOMPARE(inner->items().first()->nameSuffix(), QString("|7|A3"));
        // A block's own id is not part of its suffix, and the root adds nothing, so outer has an
        // empty one.
        QCOMPARE(outer->nameSuffix(), QString());
        QCOMPARE(greedy->rootItem(), root);
        QCOMPARE(inner->name(), QString("7"));
        QCOMPARE(inner->id().number, 7);

        // The walk reads each item where the one before it stopped.
        protocol->finishParse();
        // The header is at 0 and the reserved bytes are at 1 and 2, so the greedy item must read
        // position 3, which holds 42. A block that failed to pass the position on would yield 00.
        protocol->updateData(QByteArray::fromHex("55000042"));
        QCOMPARE(protocol->values().value("greedy|7|A3"), QVariant(0x42));
        QVERIFY(inner->isUpdated());

        // The window builds the tree's boxes; a refresh clears the marks.
        auto* data = static_cast<DataResourceItem*>(protocol->dataResource());
        std::unique_ptr<DataWidgetBase> window(data->widgetFactory()->createWidget(data, nullptr));
        QVERIFY(root->widget());
        window->updateData();
        QVERIFY(!inner->isUpdated());
        QVERIFY(qobject_cast<QGroupBox*>(outer->widget()));
        QCOMPARE(static_cast<QGroupBox*>(inner->widget())->title(), QString("7"));
        // The boxes nest as the items do: inner in outer, outer in the root's widget, and that in
        // the window.
        QVERIFY(outer->widget()->isAncestorOf(inner->widget()));
        QVERIFY(root->widget()->isAncestorOf(outer->widget()));
        QVERIFY(window->isAncestorOf(root->widget()));

        // A sent frame too short for the tree is shown as far as it goes.
        LogCapture log;
        // Two bytes cover the header and only half of the reserved item, so the walk stops before
        // the greedy item. The shortage ends in a warning and not in an exception.
        protocol->updateGuiForWrite(QByteArray::fromHex("5500"));
        QCOMPARE(greedy->shown, 0);
        QCOMPARE(log.lines(QtWarningMsg, "sent frame shown in part").size(), 1);
        protocol->updateGuiForWrite(QByteArray::fromHex("55000042"));
        QCOMPARE(greedy->shown, 1);
        window.reset();
    }

    void writeWindowComposesOnEdits()
    {
        // The composed length is 2 + 1 + 2 = 5, and the placeholder 0x10 fills both reserved
        // bytes.
        auto protocol = make(R"({"name":"Writer","mode":"write","block":[{"use":"frame_header","hex":"55AA"},
                               {"use":"frame_length","data_type":"uint8_t"},{"use":"reserved","bytes":2,"placeholder":"0x10"}]})");
        protocol->generateGui();
        auto* data = static_cast<DataResourceItem*>(protocol->dataResource());
        std::unique_ptr<DataWidgetBase> window(data->widgetFactory()->createWidget(data, nullptr));
        auto* general = static_cast<WidgetGeneralProtocol*>(window.get());
        QVERIFY(!general->receivedView());
        // Opening the window composes nothing; the text appears only with the first change.
        QVERIFY(general->writeView()->toPlainText().isEmpty());
        // Stands in for an edit by the user: the root's signal is what makes the window compose
        // the frame again.
        emit protocol->rootItem()->uiChanged();
        // The trailing space belongs to the expected text here, unlike the lines of the received
        // view.
        QCOMPARE(general->writeView()->toPlainText(), QString("55 aa 05 10 10 "));
        QVERIFY(!general->sendButton()->isEnabled()); // no port open
    }
};

// The class with Q_OBJECT is defined in a source file, so the generated moc code has to be
// included in the same file, after the class.
ZTEST_MAIN(TestGeneralProtocol)
#include "tst_generalprotocol.moc"
