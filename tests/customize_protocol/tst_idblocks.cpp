// Id items, id blocks and groups: the ids and their numbers, one block per
// distinct id with its own resources and tile, the tiles' lights across
// refreshes, the tile sizes kept in the settings file, the export order, and
// what a stream must not do to them: build blocks from anything but the
// description resolved at load, grow without bound, race the size handlers,
// or lead outside the frame with its count.
#include "../products/pellaron/protocols/uwbtestsupport.h"
#include "customizetestsupport.h"
#include "testenvironment.h"

#include "common/widgets/zflowlayout.h"
#include "common/zcolorschememanager.h"
#include "common/ziconsmanager.h"
#include "common/widgets/zlabel.h"
#include "customize_protocol/blockwithiditem.h"
#include "customize_protocol/createiditem.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/groupitem.h"
#include "customize_protocol/idblockitem.h"
#include "customize_protocol/iditembase.h"
#include "customize_protocol/itemslib.h"
#include "customize_protocol/lineitem.h"
#include "customize_protocol/parsescope.h"
#include "customize_protocol/protocolglobals.h"
#include "customize_protocol/rootitem.h"
#include "customize_protocol/valueitem.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace CustomizeProtocol;
using CustomizeTest::itemAt;
using CustomizeTest::make;
using CustomizeTest::refusal;

namespace {

// A protocol "P" of the header A5, a one-byte length field, the given items
// and a one-byte sum.
QString framed(const QString& items, const QString& name = "P", const QString& mode = "read")
{
    // The items are spliced in after the header and the length field, so the first given item has
    // index 2 in the protocol. The itemAt calls below count from there. The three arguments go
    // into one arg() call, so a "%1" inside a name or an item is not replaced again.
    return QStringLiteral(R"({"name":"%1","mode":"%2","block":[{"use":"frame_header","hex":"A5"},
        {"use":"frame_length","data_type":"uint8_t"},%3,{"use":"frame_tail","check_type":"sum","bytes":1}]})")
        .arg(name, mode, items);
}

// The frame of that protocol around the body: header, length, body, sum.
QByteArray frameOf(const QByteArray& body)
{
    // The length byte counts the whole frame: header, itself, body and sum, hence the 3. The body
    // 00 gives a5 04 00 a9. One byte holds lengths up to 255, so a body may have at most 252
    // bytes.
    QByteArray frame = QByteArray::fromHex("a5");
    frame.append(char(body.size() + 3)).append(body);
    quint8 sum = 0;
    // The sum covers header, length and body and wraps at 256. It is taken before the sum byte is
    // appended, so it does not include itself.
    for (char byte : frame)
        sum = quint8(sum + quint8(byte));
    return frame.append(char(sum));
}

// A group of one-byte integer ids, each followed by a one-byte value "v".
const char kIntegerGroup[] = R"({"use":"group","block_count":{"data_type":"uint8_t"},
    "block_id":{"data_type":"uint8_t"},"block":[{"use":"value","name":"v","data_type":"uint8_t"}]})";

// The texts of the labels in a tile's first row: the id's text is one.
QStringList tileTexts(const IdBlockItem* block)
{
    // Just direct children of the tile are searched, so the labels of the items inside the block
    // and the light's pixmap labels on their stacked pages stay out. Labels without text are
    // skipped.
    QStringList texts;
    for (const QLabel* label : block->widget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

// The id texts of the tiles in the order they stand in the item's flow.
QStringList tileOrder(const IdBlockContainerItem* item)
{
    QStringList order;
    // The flow is reached through the first block's tile, so the item must have at least one block
    // and a refresh must have made the tiles before this is called. The cast relies on the tiles'
    // parent having a ZFlowLayout.
    auto* flow = static_cast<ZFlowLayout*>(item->blocks().first()->widget()->parentWidget()->layout());
    for (int i = 0; i < flow->count(); ++i) {
        // Blocks are matched to layout entries by widget pointer, so the result shows the visible
        // order rather than the order of the map. A layout entry that is no block's tile adds
        // nothing.
        for (const IdBlockItem* block : item->blocks()) {
            if (block->widget() == flow->itemAt(i)->widget())
                order << block->name();
        }
    }
    return order;
}

// Maps each block's id text to its light. Level 2 means the id was in the newest frame, 1 that it
// was just in an earlier frame since the last refresh, 0 that it was in none. Two ids with the
// same text would share one entry.
QMap<QString, int> lightsOf(const IdBlockContainerItem* item)
{
    QMap<QString, int> lights;
    for (const IdBlockItem* block : item->blocks())
        lights.insert(block->name(), block->noticeLevel());
    return lights;
}

} // namespace

// Each test makes its own protocol with make(), feeds it frames through updateData() and, where
// tiles matter, calls updateGuiFromReceived() to act as the window's refresh. Values, export rows
// and blocks can be checked right after the decoding; tiles, lights and labels need the refresh
// first. The resource model is shared by all tests, so a test that counts resources has to filter
// by protocol name.
class TestIdBlocks : public QObject
{
    Q_OBJECT

    std::unique_ptr<CustomizeTest::CurrentModel> model_;
    // The colour scheme manager gets this folder's path, so the folder has to last as long as the
    // tests do; as a member it is removed with the test object.
    QTemporaryDir schemeFolder_;

private slots:
    void initTestCase()
    {
        // The model has to exist before a protocol is made, because lines are looked up in it by
        // protocol name and value name. It is released in cleanupTestCase, ahead of the test
        // object's own destruction.
        model_ = std::make_unique<CustomizeTest::CurrentModel>();
        ZColorSchemeManager::createInstance(schemeFolder_.path(), this)->applyColorScheme(QString());
    }
    void cleanupTestCase() { model_.reset(); }
    // Qt Test calls init() before each test function and each data row. Clearing the library keeps
    // the entries that one test loads from resolving imports in the next.
    void init() { gItemsLib_ = nullptr; }

    // A role id's number is the role shifted left by 8 bits per byte of the role's type, plus the
    // id. Role 1 and id 3 give 1 * 256 + 3 = 259. Without a data_type, role and id take one byte
    // each.
    void idsTellTheirTextAndNumber_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::addColumn<QVariant>("exported");
        const QString roles = R"({"type":"pellaron_role_id","role":{"elements":["N","A","T"]},"id":{}})";
        // The bytes are little endian: 34 12 is 0x1234, which is 4660. An integer id is exported
        // as a number, a role id as its text.
        QTest::newRow("uint16 id") << R"({"data_type":"uint16_t"})" << QByteArray::fromHex("3412") << "4660" << 4660
                                   << QVariant(4660);
        QTest::newRow("type given") << R"({"type":"integer_id","data_type":"int8_t"})" << QByteArray::fromHex("ff")
                                    << "-1" << -1 << QVariant(-1);
        // The bytes are 0x3fc00000, which is 1.5 as a float. The text is padded to ten characters
        // and is also what gets exported, while the number stays 0, so different float ids would
        // share one number.
        QTest::newRow("float id: number 0") << R"({"data_type":"float"})" << QByteArray::fromHex("0000c03f")
                                            << "       1.5" << 0 << QVariant("       1.5");
        QTest::newRow("role A, id 3") << roles << QByteArray::fromHex("0103") << "A3" << 259 << QVariant("A3");
        // Role 9 has no name in the list, so the text is the id alone, but the role still counts
        // in the number: 9 * 256 + 3 = 2307. Ids with equal texts can therefore still be told
        // apart by number.
        QTest::newRow("role outside the names") << roles << QByteArray::fromHex("0903") << "3" << 2307
                                                << QVariant("3");
        // The role is two bytes wide, so it is shifted by 16 bits: 1 * 65536 + 2 = 0x10002. With a
        // fixed shift of 8 it would overlap the two-byte id.
        QTest::newRow("shift by the role's width")
            << R"({"type":"pellaron_role_id","role":{"elements":["N","A"],"data_type":"uint16_t"},
                   "id":{"data_type":"uint16_t"}})"
            << QByteArray::fromHex("01000200") << "A2" << 0x10002 << QVariant("A2");
        // Role -1 and id -2 are added rather than joined bit by bit: -256 - 2 = -258, which is
        // 0xfffffefe. A bitwise or would give 0xfffffffe and lose the role.
        QTest::newRow("negative role and id") << R"({"type":"pellaron_role_id","role":{"elements":["N"],
                                                    "data_type":"int8_t"},"id":{"data_type":"int8_t"}})"
                                              << QByteArray::fromHex("fffe") << "-2" << int(0xfffffefe)
                                              << QVariant("-2");
    }
    void idsTellTheirTextAndNumber()
    {
        QFETCH(QString, description);
        QFETCH(QByteArray, bytes);
        // The id item is made without a parent and decoded straight from the row's bytes, with no
        // frame or protocol around it.
        std::unique_ptr<IdItemBase> item(createIdItem(Json::parse(description.toStdString()), nullptr));
        QCOMPARE(item->minimumLength(), bytes.size());
        // updateValue() moves the position on by what it read, and this must equal
        // minimumLength(), since callers work out where the block's items start from it. The id
        // adds one entry to the export row and none to the named values.
        int position = 0;
        QHash<QString, QVariant> named;
        QList<QVariant> values;
        item->updateValue(bytes.constData(), &position, &named, &values);
        QCOMPARE(position, bytes.size());
        QVERIFY(named.isEmpty());
        QTEST(values.value(0), "exported");
        QTEST(item->id().text, "text");
        QTEST(item->id().number, "number");
    }

    void lengthsAndRefusals_data()
    {
        QTest::addColumn<QString>("items");
        QTest::addColumn<int>("length");   // of the protocol, header, length field and sum included
        QTest::addColumn<QString>("refusal");
        // A group's least length is that of its count, as it may hold no block: header 1 + count 1
        // + sum 1 = 3.
        QTest::newRow("group: the count alone") << kIntegerGroup << 3 << "";
        // A block with id is always present, so its id and items count in full: header 1 + id 2 +
        // reserved 4 + three int16_t 6 + sum 1 = 14.
        QTest::newRow("block with id: id and block")
            << R"({"use":"block_with_id","block_id":{"data_type":"uint16_t"},
                   "block":[{"use":"reserved","bytes":4},{"use":"value","name":"v","data_type":"int16_t[3]"}]})"
            << 14 << "";
        QTest::newRow("id type is case-sensitive")
            << R"({"use":"block_with_id","block_id":{"type":"Integer_ID","data_type":"uint8_t"},"block":[]})" << 0
            << R"(Integer_ID IdItem is not supported in {"type":"Integer_ID","data_type":"uint8_t"})";
        // Keys are read with the JSON library's at(), so a missing one is refused at load with the
        // library's own message instead of taking a default.
        QTest::newRow("no block") << R"({"use":"group","block_count":{"data_type":"uint8_t"},
                                         "block_id":{"data_type":"uint8_t"}})"
                                  << 0 << "[json.exception.out_of_range.403] key 'block' not found";
        QTest::newRow("count without type") << R"({"use":"group","block_count":{},"block_id":{"data_type":"uint8_t"},
                                                   "block":[]})"
                                            << 0 << "[json.exception.out_of_range.403] key 'data_type' not found";
        QTest::newRow("role names missing")
            << R"({"use":"block_with_id","block_id":{"type":"pellaron_role_id","role":{},"id":{}},"block":[]})" << 0
            << "[json.exception.out_of_range.403] key 'elements' not found";
        QTest::newRow("role name no text")
            << R"({"use":"block_with_id","block_id":{"type":"pellaron_role_id","role":{"elements":[1]},"id":{}},
                   "block":[]})"
            << 0 << "[json.exception.type_error.302] type must be string, but is number";
        QTest::newRow("id no object")
            << R"({"use":"block_with_id","block_id":{"type":"pellaron_role_id","role":{"elements":[]},"id":3},
                   "block":[]})"
            << 0 << "[json.exception.type_error.304] cannot use at() with number";
        // The number is an int. A four-byte role would need a shift by 32 bits, the whole width of
        // an int, so three bytes are the most a role may have.
        QTest::newRow("role too wide for the number")
            << R"({"use":"block_with_id","block_id":{"type":"pellaron_role_id","role":{"elements":[],
                   "data_type":"uint32_t"},"id":{}},"block":[]})"
            << 0
            << R"(role of 4 bytes is not supported, at most 3 in {"type":"pellaron_role_id","role":{"elements":[],"data_type":"uint32_t"},"id":{}})";
        QTest::newRow("unknown count type") << R"({"use":"group","block_count":{"data_type":"uint9_t"},
                                                   "block_id":{"data_type":"uint8_t"},"block":[]})"
                                            << 0 << "data type uint9_t is not supported";
        // The items inside a block are checked at load as well, so a malformed one is refused then
        // and not when the first id arrives.
        QTest::newRow("malformed block item")
            << R"({"use":"group","block_count":{"data_type":"uint8_t"},"block_id":{"data_type":"uint8_t"},
                   "block":[{"use":"Value","name":"v","data_type":"uint8_t"}]})"
            << 0 << R"(use is not supported in {"use":"Value","name":"v","data_type":"uint8_t"})";
        // The size of a group depends on the count in the received frame, so a length field behind
        // it has no fixed place from which the frame's length could be read.
        QTest::newRow("length field after a group")
            << R"({"use":"reserved","bytes":1},)" + QString(kIntegerGroup) + R"(,{"use":"frame_length","data_type":"uint8_t"})"
            << 0 << "frame_length cannot follow items of variable size";
    }
    void lengthsAndRefusals()
    {
        QFETCH(QString, items);
        QFETCH(QString, refusal);
        const QString description = QStringLiteral(
            R"({"name":"P","block":[{"use":"frame_header","hex":"A5"},%1,{"use":"frame_tail","check_type":"sum","bytes":1}]})")
                                        .arg(items);
        // The call is qualified because the fetched column named refusal hides the function of the
        // same name.
        const QString refused = CustomizeTest::refusal(description);
        // An empty expectation is handled apart, because every string starts with the empty string
        // and a refused description would pass. Otherwise the beginning of the message is enough.
        QVERIFY2(refusal.isEmpty() ? refused.isEmpty() : refused.startsWith(refusal), qPrintable(refused));
        if (refusal.isEmpty()) {
            auto protocol = make(description);
            QTEST(protocol->length(), "length");
        }
    }

    void roleIdGroupMakesTilesLinesAndExportRows()
    {
        // The capture has to start before make(), because the lines checked below are logged while
        // the description is loaded.
        LogCapture log;
        auto protocol = make(framed(R"({"use":"group","block_count":{"data_type":"uint8_t"},
            "block_id":{"type":"pellaron_role_id","role":{"elements":["N","A","T"]},"id":{}},
            "block":[{"use":"line","name":"d","data_type":"uint16_t/1000"}]})"));
        QCOMPARE(protocol->exportHeaders(), (QStringList{"block_count", "id", "d"}));
        // The block's description and length are logged once, at load.
        QCOMPARE(log.lines(QtInfoMsg, "blockItem minimum length:2").size(), 1);
        QCOMPARE(log.lines(QtInfoMsg, "[\n  {\n    \"use\": \"line\",\n    \"name\": \"d\"").size(), 1);

        // T5 first in the frame, A3 second.
        const QByteArray tA = frameOf(QByteArray::fromHex("02" "0205" "d204" "0103" "e803"));
        // Most tests pass the frame straight to updateData(). Here the length and the sum made by
        // frameOf() are also put through the checks that come before the decoding.
        QVERIFY(protocol->updateLength(tA.constData(), ulong(tA.size())));
        QVERIFY(protocol->verify(tA.constData()));
        protocol->updateData(tA);
        auto* group = itemAt<GroupItem>(protocol.get(), 2);
        QVERIFY(group);
        // Two orders exist side by side: blocks() is sorted by number, here 259 for A3 and 517 for
        // T5, while ids() and the export row keep the order of the frame, in which T5 comes first.
        QCOMPARE(group->blocks().keys(), (QList<int>{259, 517}));
        QCOMPARE(group->blocks().value(259)->name(), QString("A3"));
        QCOMPARE(group->blocks().value(517)->name(), QString("T5"));
        QCOMPARE(group->ids(), (QList<int>{517, 259}));
        QCOMPARE(protocol->handleExportValues(), (QList<QVariant>{2, "T5", "     1.234", "A3", "         1"}));
        // A value inside an id block is named by its own name, a bar and the id's text. The plain
        // name "d" has no line, so a plot has to ask for one id's line.
        const QHash<QString, QVariant> values = protocol->values();
        QCOMPARE(values.value("block_count"), QVariant(2));
        QCOMPARE(values.value("d|T5"), QVariant("     1.234"));
        QCOMPARE(values.value("d|A3"), QVariant("         1"));
        QCOMPARE(model_->line("P", "d|T5")->value(), 1.234);
        QCOMPARE(model_->line("P", "d|A3")->value(), 1.0);
        QVERIFY(!model_->line("P", "d"));

        // The window's refresh: the group's box is a pane of the root's
        // splitter, the tiles stand by number, labelled with the id's text.
        protocol->updateGuiFromReceived();
        QVERIFY(group->box());
        QCOMPARE(group->box()->parentWidget(), protocol->rootItem()->widget()->findChild<QSplitter*>());
        QCOMPARE(tileOrder(group), (QStringList{"A3", "T5"}));
        QVERIFY(tileTexts(group->blocks().value(259)).contains("A3"));
        QCOMPARE(group->countLabel()->valueLabel()->text(), QString("2"));
        QCOMPARE(group->countLabel()->nameLabel()->text(), QString("Nodes of current frame"));
        // A block's items have the order of the "block" list in the description, so index 0 is the
        // line. The cast from the base type gives null if the item is of another kind.
        auto* line = dynamic_cast<LineItem*>(group->blocks().value(517)->items().value(0));
        QCOMPARE(line->labels().value(0)->text(), QString("     1.234"));
        QVERIFY(group->blocks().value(517)->widget()->isAncestorOf(line->box()));
    }

    void lightsFollowTheRefreshes()
    {
        auto protocol = make(framed(kIntegerGroup));
        auto* group = itemAt<GroupItem>(protocol.get(), 2);
        // The hex holds the count, then one id byte and one value byte per block: 02 0511 0222 is
        // id 5 with 0x11 and id 2 with 0x22.
        auto frame = [](const char* hex) { return frameOf(QByteArray::fromHex(hex)); };
        using L = QMap<QString, int>;

        protocol->updateData(frame("02" "0511" "0222"));
        QCOMPARE(protocol->values().value("block_count"), QVariant(2));
        QCOMPARE(protocol->handleExportValues().mid(0, 2), (QList<QVariant>{2, 5}));
        QCOMPARE(group->ids(), (QList<int>{5, 2}));
        // A refresh makes the tiles of ids seen for the first time and then sets the lights. Both
        // ids were in the newest frame, so both are 2. The tiles stand by number, 2 before 5,
        // although the frame had 5 first.
        protocol->updateGuiFromReceived();
        QCOMPARE(tileOrder(group), (QStringList{"2", "5"}));
        QCOMPARE(lightsOf(group), (L{{"2", 2}, {"5", 2}}));
        QCOMPARE(group->countLabel()->valueLabel()->text(), QString("2"));
        const QString firstTime = group->blocks().value(5)->timeText();
        QCOMPARE(firstTime, protocol->rootItem()->receivedTime_);
        QVERIFY(!firstTime.isEmpty());
        // The pages: gray, cyan, green.
        const auto* pages = group->blocks().value(5)->widget()->findChild<QStackedWidget*>();
        // The pages have the order of the notice levels 0, 1 and 2, so this order must change
        // together with the levels.
        const EIconOriginal::EIconOriginal lights[] = {EIconOriginal::kLightGray5, EIconOriginal::kLightCyan,
                                                       EIconOriginal::kLightGreen5};
        QCOMPARE(pages->count(), 3);
        for (int page = 0; page < 3; ++page) {
            // The pixmaps are compared as images because QPixmap has no comparison by content. The
            // null check keeps two missing icons from counting as equal.
            const QImage shown = static_cast<QLabel*>(pages->widget(page))->pixmap(Qt::ReturnByValue).toImage();
            QVERIFY(!shown.isNull());
            QCOMPARE(shown, ZIconsManager::me->icon(lights[page]).pixmap(25, 25).toImage());
        }

        // Only id 2 since: 5 turns gray and keeps its time.
        protocol->updateData(frame("01" "0233"));
        protocol->updateGuiFromReceived();
        QCOMPARE(lightsOf(group), (L{{"2", 2}, {"5", 0}}));
        QCOMPARE(group->blocks().value(5)->timeText(), firstTime);
        QCOMPARE(group->countLabel()->valueLabel()->text(), QString("1"));

        // 5 in an earlier frame of the same refresh: cyan, with the newest
        // frame's receive time.
        protocol->updateData(frame("02" "0544" "0255"));
        protocol->updateData(frame("01" "0266"));
        protocol->updateGuiFromReceived();
        QCOMPARE(lightsOf(group), (L{{"2", 2}, {"5", 1}}));
        QCOMPARE(group->blocks().value(5)->timeText(), protocol->rootItem()->receivedTime_);

        // One id twice: one tile, decoded twice (the later value stays).
        protocol->updateData(frame("02" "0777" "0788"));
        // The export row follows the frame, so a repeated id gives two entries with 0x77 and 0x88.
        // The named value has one key, "v|7", and there the second block overwrites the first. The
        // count label shows the frame's 2 although one tile lights up.
        QCOMPARE(protocol->handleExportValues(), (QList<QVariant>{2, 7, 0x77, 7, 0x88}));
        protocol->updateGuiFromReceived();
        QCOMPARE(tileOrder(group), (QStringList{"2", "5", "7"}));
        QCOMPARE(lightsOf(group), (L{{"2", 0}, {"5", 0}, {"7", 2}}));
        QCOMPARE(group->countLabel()->valueLabel()->text(), QString("2"));
        QCOMPARE(protocol->values().value("v|7"), QVariant(0x88));

        // No block at all: every light gray, count 0.
        protocol->updateData(frame("00"));
        protocol->updateGuiFromReceived();
        QCOMPARE(lightsOf(group), (L{{"2", 0}, {"5", 0}, {"7", 0}}));
        QCOMPARE(group->countLabel()->valueLabel()->text(), QString("0"));

        // No frame since the last refresh: nothing changes.
        protocol->updateGuiFromReceived();
        QCOMPARE(lightsOf(group), (L{{"2", 0}, {"5", 0}, {"7", 0}}));
    }

    // A block with id carries one block per frame, so after several frames the id decoded last
    // gets 2 and others since the last refresh get 1. Here 9 comes first and 3 second, so 3 is lit
    // green.
    void blockWithIdLightsTheIdDecodedLast()
    {
        auto protocol = make(framed(R"({"use":"block_with_id","block_id":{"data_type":"uint8_t"},
            "block":[{"use":"value","name":"v","data_type":"uint8_t"}]}, {"use":"value","name":"after","data_type":"uint8_t"})"));
        QCOMPARE(protocol->exportHeaders(), (QStringList{"id", "v", "after"}));
        auto* item = itemAt<BlockWithIdItem>(protocol.get(), 2);
        // The block's items have a fixed size, so the item behind it stands at the same place in
        // each frame, whichever id was decoded.
        QVERIFY(!item->hasVariableSize());
        protocol->updateData(frameOf(QByteArray::fromHex("0911" "aa")));
        protocol->updateData(frameOf(QByteArray::fromHex("0322" "bb")));
        QCOMPARE(protocol->handleExportValues(), (QList<QVariant>{3, 0x22, 0xbb}));
        QCOMPARE(item->currentId(), 3);
        protocol->updateGuiFromReceived();
        QCOMPARE(tileOrder(item), (QStringList{"3", "9"}));
        QCOMPARE(lightsOf(item), (QMap<QString, int>{{"3", 2}, {"9", 1}}));
        // A block with id has no count in the frame and so, unlike a group, no count label.
        QVERIFY(!item->box()->findChild<ZLabel*>());
        // The pane of tiles beside the root's flow does not squeeze the flow
        // below its widest box.
        auto* splitter = protocol->rootItem()->widget()->findChild<QSplitter*>();
        QCOMPARE(splitter->count(), 2);
        QCOMPARE(splitter->widget(1), item->box());
        QVERIFY(splitter->widget(0)->minimumSizeHint().width() >
                itemAt<ValueItem>(protocol.get(), 3)->box()->minimumSizeHint().width());
    }

    // Names are built from the inside out: the value's name, the inner id, then the outer id, as
    // in "v|7|A3". The settings keys put the outer id between the protocol's name and the size's
    // name.
    void nestedIdBlocksNameTheirValuesAndKeys()
    {
        auto protocol = make(framed(R"({"use":"block_with_id",
            "block_id":{"type":"pellaron_role_id","role":{"elements":["N","A"]},"id":{}},
            "block":[{"use":"line","name":"x","data_type":"int8_t"},)" + QString(kIntegerGroup) + "]}"));
        QCOMPARE(protocol->exportHeaders(), (QStringList{"id", "x", "block_count", "id", "v"}));
        // The body reads: A3, x = fe = -2, inner count 2, id 7 with 0x11 and id 8 with 0x22.
        protocol->updateData(frameOf(QByteArray::fromHex("0103" "fe" "02" "0711" "0822")));
        QCOMPARE(protocol->values().value("v|7|A3"), QVariant(0x11));
        QCOMPARE(protocol->values().value("x|A3"), QVariant(-2));
        QVERIFY(model_->line("P", "x|A3"));
        protocol->updateGuiFromReceived();
        auto* outer = itemAt<BlockWithIdItem>(protocol.get(), 2);
        // The inner group belongs to the A3 block, since each outer block builds its own items.
        // Index 1 is the group, behind the line "x" at index 0.
        IdBlockItem* a3 = outer->blocks().value(259);
        auto* inner = dynamic_cast<GroupItem*>(a3->items().value(1));
        // The key contains "|A3", so the tiles inside A3 keep a size apart from those inside other
        // outer blocks. The outer item has no outer id and uses the plain key.
        QCOMPARE(inner->widthKey(), QString("P/|A3/NodeWidth"));
        QCOMPARE(inner->heightKey(), QString("P/|A3/NodeHeight"));
        QCOMPARE(outer->widthKey(), QString("P/NodeWidth"));
        // The inner group's box is a pane of the A3 tile's splitter.
        QCOMPARE(inner->box()->parentWidget()->parentWidget(), a3->widget());
        QCOMPARE(tileOrder(inner), (QStringList{"7", "8"}));
    }

    void tileSizesAreKeptInTheSettings()
    {
        QSettings settings;
        // The stored width 20 lies below the spin box's least value, 25. Removing the height makes
        // the default of 250 show, whatever an earlier run has left behind.
        settings.setValue("Sizes/NodeWidth", 20);
        settings.remove("Sizes/NodeHeight");
        auto protocol = make(framed(QString(kIntegerGroup) + "," + kIntegerGroup, "Sizes"));
        auto* first = itemAt<GroupItem>(protocol.get(), 2);
        auto* second = itemAt<GroupItem>(protocol.get(), 3);
        protocol->updateData(frameOf(QByteArray::fromHex("01" "0111" "01" "0222")));
        protocol->updateGuiFromReceived();
        // Clamped to the spin box's range, not written back.
        QCOMPARE(first->widthBox()->value(), 25);
        QCOMPARE(first->heightBox()->value(), 250);
        QCOMPARE(first->widthBox()->prefix(), QString("Node Width: "));
        QCOMPARE(first->heightBox()->prefix(), QString("Node Height: "));
        QCOMPARE(first->blocks().value(1)->widget()->size(), QSize(25, 250));
        QCOMPARE(settings.value("Sizes/NodeWidth").toInt(), 20);

        // Editing resizes every tile made so far and stores the value under
        // the key the two groups share; a tile made later takes the size.
        first->widthBox()->setValue(180);
        emit first->widthBox()->editingFinished();
        first->heightBox()->setValue(90);
        emit first->heightBox()->editingFinished();
        QCOMPARE(first->blocks().value(1)->widget()->size(), QSize(180, 90));
        // Both groups share the key, but an edit resizes the tiles of its own group alone. The
        // second group's tiles keep 25 by 250 although the stored size is now 180 by 90.
        QCOMPARE(second->blocks().value(2)->widget()->size(), QSize(25, 250));
        settings.sync();
        QCOMPARE(settings.value("Sizes/NodeWidth").toInt(), 180);
        QCOMPARE(settings.value("Sizes/NodeHeight").toInt(), 90);
        // The first group gets the new id 3 and the second a count of 0. The new tile takes its
        // size from the spin boxes when the refresh makes it.
        protocol->updateData(frameOf(QByteArray::fromHex("01" "0333" "00")));
        protocol->updateGuiFromReceived();
        QCOMPARE(first->blocks().value(3)->widget()->size(), QSize(180, 90));

        // A protocol made afterwards reads them.
        auto again = make(framed(kIntegerGroup, "Sizes"));
        // Group boxes are made by a refresh, so a frame and a refresh are needed before the spin
        // boxes can be read.
        again->updateData(frameOf(QByteArray::fromHex("01" "0111")));
        again->updateGuiFromReceived();
        QCOMPARE(itemAt<GroupItem>(again.get(), 2)->widthBox()->value(), 180);
        QCOMPARE(itemAt<GroupItem>(again.get(), 2)->blocks().value(1)->widget()->size(), QSize(180, 90));
    }

    void composingWritesAnEmptyGroup()
    {
        auto protocol = make(framed(QString(kIntegerGroup) + R"(,{"use":"block_with_id","block_id":{"data_type":"uint16_t"},
            "block":[{"use":"value","name":"w","data_type":"uint8_t"}]},{"use":"value","name":"z","data_type":"uint8_t"})",
                                    "W", "read_write"));
        auto* z = itemAt<ValueItem>(protocol.get(), 4);
        // The edits exist once the GUI has been generated, so this has to come before edits() is
        // used.
        protocol->rootItem()->generateGui();
        z->edits().at(0)->setText("9");
        const QByteArray composed = protocol->updateDataFromGui();
        // A group is written as its count 0 with no blocks. The block with id is written as a
        // two-byte id and a one-byte value, all zero, and the edit gives 09. The body has 5 bytes,
        // so the length byte is 8.
        QCOMPARE(composed, frameOf(QByteArray::fromHex("00" "000000" "09")));
        protocol->updateData(composed);
        QCOMPARE(protocol->values().value("z"), QVariant(9));
        // Decoding the composed frame makes a block for id 0, because a zero id is an id like any
        // other; hence the key "w|0".
        QCOMPARE(protocol->values().value("w|0"), QVariant(0));
        // Showing a sent frame moves on by the least lengths.
        protocol->updateGuiForWrite(composed);
        // The value z is found behind header 1, length 1, group 1 and block 3, that is at offset
        // 6. A wrong step over the group or the block would show another byte here.
        QCOMPARE(z->edits().at(0)->text(), QString("9"));
    }

    // Mended: blocks of new ids are built from the description as it was
    // resolved at load, not by resolving it again on the decoding thread.
    void newIdsBuildFromTheDescriptionResolvedAtLoad()
    {
        // The entries import one another: "inner" takes its id from "small" and its value from
        // "v". Resolving at load has to go through all these levels, not just the first.
        gItemsLib_ = Json::parse(R"({"id":{"type":"pellaron_role_id","role":{"elements":["N","A"]},"id":{}},
            "v":{"use":"value","name":"v","data_type":"int16_t"},
            "inner":{"use":"group","block_count":{"data_type":"uint8_t"},"block_id":{"import":"small"},
                     "block":[{"import":"v"}]},
            "small":{"data_type":"uint8_t"}})");
        auto protocol = make(framed(R"({"use":"group","block_count":{"data_type":"uint8_t"},
            "block_id":{"import":"id"},"block":[{"import":"v"},{"import":"inner"}]})"));
        // The headers come from the description, once for the outer and once for the inner group,
        // and do not grow with the ids received.
        QCOMPARE(protocol->exportHeaders(), (QStringList{"block_count", "id", "v", "block_count", "id", "v"}));
        auto* group = itemAt<GroupItem>(protocol.get(), 2);
        QVERIFY(!QString::fromStdString(group->blockDescription().dump()).contains("import"));

        // Another file is loaded meanwhile, without those entries.
        gItemsLib_ = Json::parse(R"({"v":{"use":"reserved","bytes":7}})");
        // The list of names is filled while descriptions are loaded. Building a block for a new id
        // creates the same kinds of items but must leave the list unchanged, or the decoding
        // thread would write to it.
        const QStringList headersBefore = gVariantNames_;
        LogCapture log;
        // The body reads A3 with v = 0x0102, inner id 4 and 3, then N5 with v = 4, inner id 6 and
        // 7. Both outer ids are new, so both blocks and their inner groups are built on the worker
        // thread.
        QFuture<void> decoding = QtConcurrent::run([&] {
            protocol->updateData(frameOf(QByteArray::fromHex("02" "0103" "0201" "01" "04" "0300"
                                                                   "0005" "0400" "01" "06" "0700")));
        });
        // The results are read after the worker has ended, so the checks below do not run
        // alongside the decoding.
        decoding.waitForFinished();
        QCOMPARE(gVariantNames_, headersBefore);
        QVERIFY(log.lines(QtWarningMsg).isEmpty());
        QVERIFY(log.lines(QtInfoMsg, "blockItem").isEmpty());
        const QHash<QString, QVariant> values = protocol->values();
        QCOMPARE(values.value("v|A3"), QVariant(0x102));
        QCOMPARE(values.value("v|4|A3"), QVariant(3));
        QCOMPARE(values.value("v|N5"), QVariant(4));
        QCOMPARE(values.value("v|6|N5"), QVariant(7));
        QCOMPARE(group->blocks().keys(), (QList<int>{5, 259}));

        // Nothing is looked up in a library: not even one without the
        // entries makes a difference.
        const Json empty = Json::object();
        QStringList names;
        QList<ResourceType> types;
        // Offsets: header 0, length 1, count 2, id A9 at 3 and 4, v at 5 and 6, inner count 7, sum
        // 8. The group is called directly, so decoding starts at 2 and must stop at 8, before the
        // sum.
        const QByteArray body = QByteArray::fromHex("a5" "00" "01" "0109" "0800" "00" "00");
        // The group checks its count against the size of the received frame. As updateData() is
        // bypassed here, the size has to be set by hand.
        protocol->rootItem()->setReceivedFrameSize(body.size());
        int position = 2;
        QHash<QString, QVariant> named;
        QList<QVariant> row;
        {
            // Within this scope, lookups and new names go to the local objects instead of the
            // globals. The names gathered are those of the one new block A9 with its inner group;
            // the outer count and id already existed.
            ParseScope scope(&empty, &names, &types);
            group->updateValue(body.constData(), &position, &named, &row);
        }
        QCOMPARE(position, 8);
        QCOMPARE(named.value("v|A9"), QVariant(8));
        QCOMPARE(names, (QStringList{"v", "block_count", "id", "v"}));
        QCOMPARE(gVariantNames_, headersBefore);
    }

    // Mended: each item keeps at most 256 blocks; blocks of further ids are
    // ignored with one warning (a fixed-size block's bytes are skipped).
    void blocksPerItemAreCapped()
    {
        auto protocol = make(framed(R"({"use":"group","block_count":{"data_type":"uint8_t"},
            "block_id":{"data_type":"uint32_t"},"block":[{"use":"value","name":"v","data_type":"uint8_t"}]},
            {"use":"value","name":"after","data_type":"uint8_t"})", "Capped"));
        auto* group = itemAt<GroupItem>(protocol.get(), 2);
        LogCapture log;
        // The fixed seed makes each run use the same ids. 2000 frames of ten 32-bit ids go far
        // beyond the limit of 256.
        QRandomGenerator random(34);
        for (int i = 0; i < 2000; ++i) {
            QByteArray body(1, char(10));
            for (int b = 0; b < 10; ++b) {
                const quint32 id = random.generate();
                // A block takes five bytes, four of id and one of value, so the body is 1 + 50 + 1
                // = 52 bytes and fits the one-byte length.
                body.append(reinterpret_cast<const char*>(&id), 4).append(char(b));
            }
            body.append(char(0x5A));
            protocol->updateData(frameOf(body));
            QCOMPARE(protocol->values().value("after"), QVariant(0x5A)); // ignored blocks skipped
        }
        QCOMPARE(group->blocks().size(), IdBlockContainerItem::kBlocksLimit);
        // Without nested groups the root's total equals the count of this single item. The total
        // is kept across the whole tree.
        QCOMPARE(protocol->rootItem()->idBlockCount(), IdBlockContainerItem::kBlocksLimit);
        const QStringList warnings = log.lines(QtWarningMsg, "Capped: a group keeps the blocks of at most 256 ids");
        QCOMPARE(warnings.size(), 1);
        QVERIFY(log.lines(QtWarningMsg, "frame dropped").isEmpty());

        // Kept ids still decode, between ignored ones.
        const int kept = group->blocks().firstKey();
        // Count 3: id 0x7fffffff, the kept id with 0x42, id 0x7ffffffe, then the value behind the
        // group. Neither of the outer two ids gets a block.
        QByteArray body = QByteArray::fromHex("03" "ffffff7f01");
        body.append(reinterpret_cast<const char*>(&kept), 4).append(char(0x42)).append(QByteArray::fromHex("feffff7f03" "77"));
        protocol->updateData(frameOf(body));
        QCOMPARE(protocol->values().value("v|" + group->blocks().first()->name()), QVariant(0x42));
        // Ignored ids do not appear in ids(), and the count label shows the 1 block decoded
        // instead of the 3 that the frame announces.
        QCOMPARE(group->ids(), QList<int>{kept});
        QCOMPARE(protocol->values().value("after"), QVariant(0x77));
        protocol->updateGuiFromReceived();
        QCOMPARE(group->countLabel()->valueLabel()->text(), QString("1"));
    }

    // When an id gets no block, its bytes can be skipped just if their number is fixed. A
    // hex_array tells its length inside the block, so the items behind it cannot be found and the
    // frame is dropped.
    void ignoredBlocksOfVariableSizeGiveTheFrameUp()
    {
        auto protocol = make(framed(R"({"use":"block_with_id","block_id":{"data_type":"uint16_t"},
            "block":[{"use":"hex_array","length":{"data_type":"uint8_t"}}]})", "Variable"));
        auto* item = itemAt<BlockWithIdItem>(protocol.get(), 2);
        QVERIFY(item->hasVariableSize());
        // These frames use up the limit with the ids 0 to 255: the varying low byte, a high byte
        // 00, then the length 2 and two bytes.
        for (int id = 0; id < 256; ++id)
            protocol->updateData(frameOf(QByteArray(1, char(id)) + QByteArray::fromHex("00" "02abcd")));
        QCOMPARE(item->blocks().size(), 256);
        LogCapture log;
        // The bytes 00 01 are id 256, the first one beyond the limit.
        protocol->updateData(frameOf(QByteArray::fromHex("0001" "01ab")));
        QCOMPARE(log.lines(QtWarningMsg, "Variable: frame dropped, the block of id 256 is not kept and its size is not "
                                         "fixed").size(),
                 1);
        // The dropped frame leaves no export row, not even the one of the frame before it. A kept
        // id decodes as usual afterwards.
        QCOMPARE(protocol->handleExportValues(), QList<QVariant>());
        protocol->updateData(frameOf(QByteArray::fromHex("0500" "01ab")));
        QCOMPARE(protocol->handleExportValues(), (QList<QVariant>{5, 1, "ab"}));
    }

    // Mended: with nested groups the whole tree keeps at most 4096 blocks, so
    // that random ids cannot use up the memory either.
    void aStreamOfRandomIdsStaysBounded()
    {
        auto protocol = make(framed(R"({"use":"block_with_id","block_id":{"data_type":"uint16_t"},
            "block":[{"use":"group","block_count":{"data_type":"uint8_t"},"block_id":{"data_type":"uint16_t"},
                      "block":[{"use":"line","name":"r","data_type":"uint8_t"}]}]})", "Noisy"));
        LogCapture log;
        // A frame adds at most nine blocks, one outer and eight inner, so at least 456 frames are
        // needed to reach 4096. The 20000 frames leave plenty to be refused.
        QRandomGenerator random(4);
        for (int i = 0; i < 20000; ++i) {
            QByteArray body;
            for (int b = 0; b < 9; ++b) {
                // Outer ids from a narrower range, so that kept ones recur.
                const quint16 id = quint16(random.bounded(b == 0 ? 300 : 65536));
                body.append(reinterpret_cast<const char*>(&id), 2);
                // For b = 0 the byte behind the id is the inner group's count, 8. For the other
                // eight rounds it is the line's value. The body has 9 * 3 = 27 bytes.
                body.append(char(b == 0 ? 8 : random.bounded(256))); // the count, then each block's line
            }
            protocol->updateData(frameOf(body));
            if (i % 1000 == 0) {
                protocol->updateGuiFromReceived();
                QCoreApplication::processEvents(); // as the event loop would between refreshes
            }
        }
        protocol->updateGuiFromReceived();
        QCoreApplication::processEvents();
        // The total must be reached exactly, not just stay below the limit; otherwise a counter
        // that ran ahead of the real blocks would go unnoticed.
        QCOMPARE(protocol->rootItem()->idBlockCount(), RootItem::kIdBlocksLimit);
        auto* outer = itemAt<BlockWithIdItem>(protocol.get(), 2);
        QVERIFY(outer->blocks().size() <= IdBlockContainerItem::kBlocksLimit);
        // The blocks are counted again by walking the tree. Outer and inner blocks together have
        // to equal the root's counter, while each item also obeys its own limit of 256.
        int inner = 0;
        for (IdBlockItem* block : outer->blocks()) {
            const int count = dynamic_cast<GroupItem*>(block->items().at(0))->blocks().size();
            QVERIFY(count <= IdBlockContainerItem::kBlocksLimit);
            inner += count;
        }
        QCOMPARE(outer->blocks().size() + inner, RootItem::kIdBlocksLimit);
        QCOMPARE(log.lines(QtWarningMsg, "Noisy: the protocol keeps at most 4096 id blocks").size(), 1);
        int lines = 0;
        // The model holds lines of other tests' protocols too, so they are filtered by the
        // protocol they belong to. An inner block has one line, so there cannot be more lines than
        // blocks.
        for (BaseItem* item : model_->model()->resourceModels().value(ResourceType::Line)->items())
            lines += static_cast<LineResourceItem*>(item)->belong() == "Noisy";
        QVERIFY(lines <= RootItem::kIdBlocksLimit);
    }

    // Mended: the size handlers walk the blocks under the protocol's mutex,
    // which the decoding holds while it adds blocks.
    void tileSizeHandlersWaitForTheDecoding()
    {
        auto protocol = make(framed(kIntegerGroup, "Race"));
        auto* group = itemAt<GroupItem>(protocol.get(), 2);
        protocol->updateData(frameOf(QByteArray::fromHex("01" "0011")));
        protocol->updateGuiFromReceived();

        QSemaphore locked;
        std::atomic<bool> released{false};
        // The worker sets the flag while it still holds the mutex, because the locker unlocks at
        // the end of the lambda. If the handler waits for the mutex, the flag is set by the time
        // it returns.
        QFuture<void> holder = QtConcurrent::run([&] {
            QMutexLocker locker(protocol->decodingMutex());
            locked.release();
            QThread::msleep(200);
            released = true;
        });
        // Waits until the worker has the mutex. Without this the handler could run first and prove
        // nothing.
        locked.acquire();
        group->widthBox()->setValue(77);
        emit group->widthBox()->editingFinished();
        QVERIFY(released);
        holder.waitForFinished();

        // Decoding new ids on another thread while the sizes change.
        std::atomic<bool> stop{false};
        std::atomic<int> rounds{0};
        QFuture<void> decoding = QtConcurrent::run([&] {
            // The frame is count 2, id 0 with value 1, and the running id with value 2. The
            // running id goes through 0 to 255, so new blocks are added for the first 256 rounds.
            for (; !stop; ++rounds) {
                const int id = rounds % 256;
                protocol->updateData(frameOf(QByteArray::fromHex("0200").append(char(1)).append(char(id)).append(char(2))));
            }
        });
        // The loop goes on until both at least 300 edits and 512 decodings are done. That gives
        // two passes over the ids however the threads are scheduled.
        for (int i = 0; i < 300 || rounds < 512; ++i) {
            group->widthBox()->setValue(100 + i % 50);
            emit group->widthBox()->editingFinished();
            if (i % 20 == 0)
                protocol->updateGuiFromReceived();
        }
        // The flag has to be set before waiting, or the worker would never end. The wait is needed
        // as well, because the worker uses local variables of this function by reference.
        stop = true;
        decoding.waitForFinished();
        // Ids 0 to 255 make exactly as many blocks as an item may keep, so none is ignored and
        // none is lost while the sizes change.
        QCOMPARE(group->blocks().size(), 256);
    }

    // Mended: a count whose blocks cannot fit gives the frame up before any
    // block is made, and a block that runs past the end stops inside it.
    void groupCountsBeyondTheFrameDropIt_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<int>("blocks");
        const QString fixed = R"([{"use":"value","name":"v","data_type":"uint8_t"}])";
        const QString variable = R"([{"use":"hex_array","length":{"data_type":"uint8_t"}}])";
        // The need is counted up to the end of the blocks, without the sum: header 1 + length 1 +
        // count 1 + 200 * 2 = 403. With 255 blocks it is 3 + 510 = 513. The check comes first, so
        // no block is made.
        QTest::newRow("count beyond the frame") << fixed << QByteArray::fromHex("c8" "0111" "0222") << "its items need 403" << 0;
        QTest::newRow("count of the largest") << fixed << QByteArray::fromHex("ff" "0111") << "its items need 513" << 0;
        // By least lengths two blocks need 3 + 2 * 2 = 7 bytes, which fits, so decoding starts.
        // The second block's length byte is at offset 7 and asks for 9 bytes from offset 8 on: 17.
        // Both blocks have been made by then.
        QTest::newRow("last block cut") << variable << QByteArray::fromHex("02" "0101aa" "0209bb") << "its items need 17" << 2;
    }
    void groupCountsBeyondTheFrameDropIt()
    {
        QFETCH(QString, block);
        QFETCH(QByteArray, body);
        auto protocol = make(framed(QStringLiteral(R"({"use":"group","block_count":{"data_type":"uint8_t"},
            "block_id":{"data_type":"uint8_t"},"block":%1})").arg(block), "Counted"));
        auto* group = itemAt<GroupItem>(protocol.get(), 2);
        LogCapture log;
        protocol->updateData(frameOf(body));
        const QStringList dropped = log.lines(QtWarningMsg, "Counted: frame dropped");
        QCOMPARE(dropped.size(), 1);
        QFETCH(QString, cause);
        QVERIFY2(dropped.at(0).contains(cause), qPrintable(dropped.at(0)));
        // A dropped frame is not counted as received and leaves no export row, but blocks made
        // before the drop stay, as the last column tells.
        QCOMPARE(protocol->receivedFrameCount(), 0);
        QCOMPARE(protocol->handleExportValues(), QList<QVariant>());
        QTEST(int(group->blocks().size()), "blocks");
        // The next frame that fits decodes.
        protocol->updateData(frameOf(QByteArray::fromHex("00")));
        // The count of 1 shows that the drop left nothing behind that would spoil the next frame.
        QCOMPARE(protocol->receivedFrameCount(), 1);
    }
};

// The test class is declared in this source file, so the moc output for its Q_OBJECT has to be
// included at the end, after the class is complete.
ZTEST_MAIN(TestIdBlocks)
#include "tst_idblocks.moc"
