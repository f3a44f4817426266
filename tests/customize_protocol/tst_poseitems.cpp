// The items that mark decoded numbers as an orientation or a place:
// attitudes, positions and the position with attitude. What they publish
// (lines, attitudes, 2-D and 3-D points, for received and for sent frames),
// under which names, in which order, with 3-D display switched off, their
// widgets and composing, and the descriptions they refuse.
#include "customizetestsupport.h"
#include "testenvironment.h"

#include "ModelView/Model/Resource/attituderesourceitem.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/Model/Resource/scatter3dresourceitem.h"
#include "ModelView/Model/Resource/scatterresourceitem.h"
#include "customize_protocol/attitudeitem.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/positionattitudeitem.h"
#include "customize_protocol/positionitem.h"
#include "customize_protocol/protocolglobals.h"
#include "customize_protocol/rootitem.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace CustomizeProtocol;
using CustomizeTest::kAllKinds;
using CustomizeTest::cellOf;
using CustomizeTest::itemAt;
using CustomizeTest::make;
using CustomizeTest::refusal;
using CustomizeTest::windowOf;

namespace {

// A protocol "Pose" of the header 55 and the given items.
QString withItems(const QString& mode, const QString& items)
{
    // The header is item 0 of the root, so the items under test start at index 1 and frames in
    // this class begin with the byte 55. Several items may be passed as one text, separated by
    // commas. Both places are filled by a single arg() call, so a percent sign within the items is
    // not taken for a further place.
    return QStringLiteral(R"({"name":"Pose","mode":"%1","block":[{"use":"frame_header","hex":"55"},%2]})")
        .arg(mode, items);
}

// Neither part has a name, so the tests find the elements as pos_0 to pos_2 and angle_0 to
// angle_2. The two parts take 3 * 4 + 3 * 2 = 18 bytes.
const char kPositionAttitude[] = R"({"use":"position_attitude","position":{"data_type":"float[3]"},
                                     "attitude":{"data_type":"int16_t/10[3]"}})";
// Position 1, 2, 3 as floats, then the attitude 10, 20, 30 in tenths.
const char kPoseBytes[] = "0000803f0000004000004040" "6400c8002c01";

// The cast is unchecked: the item must have been looked up under the kind Attitude. The same holds
// for the helpers below with their own kinds.
QVector3D attitudeOf(BaseResourceItem* item)
{
    return static_cast<AttitudeResourceItem*>(item)->value();
}

// The point's x and y followed by ez, its angle, not its z. A position alone leaves that angle at
// 0, while a position with attitude puts its third angle there.
QList<float> scatterOf(BaseResourceItem* item)
{
    const ScatterValue v = static_cast<ScatterResourceItem*>(item)->value();
    return {v.px, v.py, v.ez};
}

// The three coordinates first, then the three angles, so a position without attitude ends in three
// zeros.
QList<float> scatter3DOf(BaseResourceItem* item)
{
    const Scatter3DValue v = static_cast<Scatter3DResourceItem*>(item)->value();
    return {v.px, v.py, v.pz, v.ex, v.ey, v.ez};
}

double lineOf(BaseResourceItem* item)
{
    return static_cast<LineResourceItem*>(item)->value();
}

// Makes values comparable as numbers, whatever form they are held in: a padded text such as "
// 3" becomes 3. A text that is no number would become 0, so a 0 in the result may also mean an
// unreadable value.
QList<double> numbers(const QList<QVariant>& values)
{
    QList<double> found;
    for (const QVariant& value : values)
        found << value.toDouble();
    return found;
}

} // namespace

// Each test makes a protocol, feeds it frames as hex, and then looks up what the items published
// in the current model by kind, by the protocol's name and by resource name. Received frames go in
// through updateData(), sent ones through updateGuiForWrite(), whose resources end in "_w".
class TestPoseItems : public QObject
{
    Q_OBJECT

    std::unique_ptr<CustomizeTest::CurrentModel> model_;

    // The default for belong is the protocol name written by withItems(); a description with
    // another name has to pass its own.
    BaseResourceItem* resource(ResourceType kind, const QString& name, const QString& belong = "Pose")
    {
        return model_->resource(kind, belong, name);
    }

private slots:
    // Qt Test runs this before every test function and every data row, so resources published by
    // one do not show up in the lookups of the next.
    void init() { model_ = std::make_unique<CustomizeTest::CurrentModel>(kAllKinds, "pose.ini"); }
    // Runs after a failed test too. The protocols are locals of the test functions, so they are
    // gone before the model is, and the file is removed last, once the model made with its name no
    // longer exists.
    void cleanup()
    {
        model_.reset();
        QFile::remove(TestEnvironment::instance()->tempDir() + "/pose.ini");
    }

    void attitudeItemPublishesTheAngles()
    {
        auto protocol = make(withItems("read_write", R"({"use":"attitude","name":"att","data_type":"float[3]"})"));
        // One header byte and three floats of four bytes: 1 + 3 * 4 = 13.
        QCOMPARE(protocol->length(), 13);
        QCOMPARE(protocol->exportHeaders(), (QStringList{"att_0", "att_1", "att_2"}));
        // The floats are little-endian: 00002041 is 0x41200000, which is 10; the next two are 20
        // and 30.
        protocol->updateData(QByteArray::fromHex("55" "00002041" "0000a041" "0000f041"));
        QVERIFY(resource(ResourceType::Attitude, "att"));
        QCOMPARE(attitudeOf(resource(ResourceType::Attitude, "att")), QVector3D(10, 20, 30));
        QCOMPARE(model_->names(ResourceType::Line), (QStringList{"att_0", "att_1", "att_2"}));
        QCOMPARE(lineOf(resource(ResourceType::Line, "att_2")), 30.0);
        QCOMPARE(protocol->values().value("att_1").toDouble(), 20.0);

        // A sent frame: the "_w" attitude and lines.
        protocol->updateGuiForWrite(QByteArray::fromHex("55" "0000803f" "00000040" "00004040"));
        QCOMPARE(attitudeOf(resource(ResourceType::Attitude, "att_w")), QVector3D(1, 2, 3));
        QCOMPARE(lineOf(resource(ResourceType::Line, "att_0_w")), 1.0);
        // The received attitude must keep its angles: a sent frame has its own resource and does
        // not overwrite this one.
        QCOMPARE(attitudeOf(resource(ResourceType::Attitude, "att")), QVector3D(10, 20, 30));
    }

    void positionItemPublishesThePoint()
    {
        auto protocol = make(withItems("read_write", R"({"use":"position","name":"p","data_type":"int16_t/100[3]"})"));
        // Raw little-endian integers divided by 100: 6400 is 100 and gives 1, c800 is 200 and
        // gives 2, 2c01 is 300 and gives 3.
        protocol->updateData(QByteArray::fromHex("55" "6400c8002c01"));
        QCOMPARE(scatterOf(resource(ResourceType::Scatter, "p")), (QList<float>{1, 2, 0}));
        QCOMPARE(scatter3DOf(resource(ResourceType::Scatter3D, "p")), (QList<float>{1, 2, 3, 0, 0, 0}));
        QCOMPARE(lineOf(resource(ResourceType::Line, "p_1")), 2.0);
        // The value by name is compared as exact text here, padding to ten characters included; a
        // change of the width breaks this line though the number stays the same.
        QCOMPARE(protocol->values().value("p_2"), QVariant("         3")); // the codec's text

        // Negative raw values keep their sign through the scaling: f6ff is -10 and gives -0.1,
        // 1400 is 20 and gives 0.2, 1e00 is 30 and gives 0.3.
        protocol->updateGuiForWrite(QByteArray::fromHex("55" "f6ff14001e00"));
        QCOMPARE(scatterOf(resource(ResourceType::Scatter, "p_w")), (QList<float>{-0.1f, 0.2f, 0}));
        QCOMPARE(scatter3DOf(resource(ResourceType::Scatter3D, "p_w")), (QList<float>{-0.1f, 0.2f, 0.3f, 0, 0, 0}));
    }

    void moreThanThreeElementsEachHaveTheirLine()
    {
        auto protocol = make(withItems("read", R"({"use":"attitude","name":"q","data_type":"int8_t[4]"})"));
        protocol->updateData(QByteArray::fromHex("55" "01020304"));
        QCOMPARE(model_->names(ResourceType::Line), (QStringList{"q_0", "q_1", "q_2", "q_3"}));
        QCOMPARE(protocol->handleExportValues(), (QList<QVariant>{1, 2, 3, 4}));
        // The attitude takes the first three elements; the fourth is found in the lines and the
        // export row alone.
        QCOMPARE(attitudeOf(resource(ResourceType::Attitude, "q")), QVector3D(1, 2, 3));
    }

    void positionAttitudeItemDecodesAndPublishesInOrder()
    {
        auto protocol = make(withItems("read", kPositionAttitude));
        QCOMPARE(protocol->length(), 19);
        // Index 1 is the pose, after the frame header. Its 18 bytes and the header's one make up
        // the 19 above.
        QCOMPARE(protocol->rootItem()->items().at(1)->minimumLength(), 18);
        QCOMPARE(protocol->exportHeaders(), (QStringList{"pos_0", "pos_1", "pos_2", "angle_0", "angle_1", "angle_2"}));
        protocol->updateData(QByteArray::fromHex(QByteArray("55") + kPoseBytes));
        QCOMPARE(numbers(protocol->handleExportValues()), (QList<double>{1, 2, 3, 10, 20, 30}));
        const QHash<QString, QVariant> values = protocol->values();
        // Six entries for six elements: the pose as a whole adds no value of its own beside them.
        QCOMPARE(values.size(), 6);
        QCOMPARE(values.value("pos_2").toDouble(), 3.0);
        QCOMPARE(values.value("angle_0").toDouble(), 10.0);
        // Lines in element order, the position's first; the pose resources
        // are named by the (empty) suffix.
        QCOMPARE(model_->names(ResourceType::Line),
                 (QStringList{"pos_0", "pos_1", "pos_2", "angle_0", "angle_1", "angle_2"}));
        QCOMPARE(lineOf(resource(ResourceType::Line, "angle_1")), 20.0);
        QCOMPARE(attitudeOf(resource(ResourceType::Attitude, "")), QVector3D(10, 20, 30));
        // The third number is the angle 30, not the position's z of 3: the flat point shows the
        // place from above with its heading.
        QCOMPARE(scatterOf(resource(ResourceType::Scatter, "")), (QList<float>{1, 2, 30}));
        QCOMPARE(scatter3DOf(resource(ResourceType::Scatter3D, "")), (QList<float>{1, 2, 3, 10, 20, 30}));
    }

    void insideABlockTheNamesCarryItsSuffix()
    {
        // A reserved item of zero bytes fills the description without taking up any of the frame,
        // so the block added by hand starts right after the header.
        auto protocol = make(withItems("read", R"({"use":"reserved","bytes":0})"));
        RootItem* root = protocol->rootItem();
        root->addItem(new PureBlockItem(Json::array({Json::parse(kPositionAttitude),
                                                     Json::parse(R"({"use":"position","name":"p",
                                                                     "data_type":"uint8_t[3]"})")}),
                                        Id_t{"node", 1}, root));
        // Comes after the block is added and before the first frame is decoded; keep this order
        // when adding items by hand.
        protocol->finishParse();
        protocol->updateData(QByteArray::fromHex(QByteArray("55") + kPoseBytes + "010203"));
        QCOMPARE(lineOf(resource(ResourceType::Line, "pos_0|node")), 1.0);
        QCOMPARE(protocol->values().value("angle_2|node").toDouble(), 30.0);
        // The suffix is "|" and the block's id. The pose resources have no name before it, so
        // "|node" is all that is left; "_w" goes behind the suffix, as in "|node_w".
        QCOMPARE(attitudeOf(resource(ResourceType::Attitude, "|node")), QVector3D(10, 20, 30));
        QCOMPARE(scatterOf(resource(ResourceType::Scatter, "|node")), (QList<float>{1, 2, 30}));
        QCOMPARE(scatter3DOf(resource(ResourceType::Scatter3D, "p|node")), (QList<float>{1, 2, 3, 0, 0, 0}));
        protocol->updateGuiForWrite(QByteArray::fromHex(QByteArray("55") + kPoseBytes + "040506"));
        QVERIFY(resource(ResourceType::Attitude, "|node_w"));
        QVERIFY(resource(ResourceType::Line, "angle_0|node_w"));
        QVERIFY(resource(ResourceType::Scatter, "p|node_w"));
    }

    void blocksOfNewIdsHoldThemToo()
    {
        // The items of an id block are built while frames decode.
        auto protocol = make(withItems("read", QStringLiteral(R"({"use":"block_with_id",
            "block_id":{"data_type":"uint8_t"},"block":[%1]})").arg(kPositionAttitude)));
        // The byte after the header is the block id, 7 here and 9 in the next frame. Both carry
        // the same pose, so the resources differ by their suffix, "|7" and "|9".
        protocol->updateData(QByteArray::fromHex(QByteArray("5507") + kPoseBytes));
        protocol->updateData(QByteArray::fromHex(QByteArray("5509") + kPoseBytes));
        QCOMPARE(lineOf(resource(ResourceType::Line, "pos_1|7")), 2.0);
        QCOMPARE(scatter3DOf(resource(ResourceType::Scatter3D, "|9")), (QList<float>{1, 2, 3, 10, 20, 30}));
        // Two ids have been decoded, yet the elements are listed once and without suffix; the
        // column "id" tells the rows apart.
        QCOMPARE(protocol->exportHeaders(),
                 (QStringList{"id", "pos_0", "pos_1", "pos_2", "angle_0", "angle_1", "angle_2"}));
    }

    void withoutThreeDimensionsOnlyLinesAndTwoDimensions()
    {
        // The model from init() was made with 3-D display on, so it is replaced. The setting is in
        // place just while the new model is built and removed before anything can fail, so it
        // cannot leak into later tests.
        model_.reset();
        QSettings().setValue("Is3DEnabled", false);
        model_ = std::make_unique<CustomizeTest::CurrentModel>(kAllKinds, "pose.ini");
        QSettings().remove("Is3DEnabled");
        auto protocol = make(withItems("read_write", QStringLiteral(R"(%1,
            {"use":"attitude","name":"att","data_type":"float[3]"},
            {"use":"position","name":"p","data_type":"int8_t[3]"})").arg(kPositionAttitude)));
        const QByteArray frame =
            QByteArray::fromHex(QByteArray("55") + kPoseBytes + "00002041" "0000a041" "0000f041" "010203");
        // More than one frame, so that decoding goes on past the first with no attitude or 3-D
        // model behind the items.
        for (int i = 0; i < 3; ++i)
            protocol->updateData(frame);
        protocol->updateGuiForWrite(frame);
        QCOMPARE(model_->model()->resourceModels().value(ResourceType::Attitude), nullptr);
        QCOMPARE(model_->model()->resourceModels().value(ResourceType::Scatter3D), nullptr);
        QCOMPARE(scatterOf(resource(ResourceType::Scatter, "")), (QList<float>{1, 2, 30}));
        QCOMPARE(scatterOf(resource(ResourceType::Scatter, "p")), (QList<float>{1, 2, 0}));
        QVERIFY(resource(ResourceType::Scatter, "p_w"));
        // Six elements of the pose, three of the attitude and three of the position make 12 lines,
        // once for received and once for sent frames.
        QCOMPARE(model_->names(ResourceType::Line).size(), 2 * 12);
        QCOMPARE(lineOf(resource(ResourceType::Line, "att_2")), 30.0);
        // The header is at 0 and the pose at 1, so the attitude is at 2 and the position at 3.
        auto* attitude = itemAt<AttitudeItem>(protocol.get(), 2);
        QCOMPARE(attitude->attitudeResource(), nullptr);
        QCOMPARE(itemAt<PositionItem>(protocol.get(), 3)->scatter3DResource(), nullptr);
    }

    void widgetsByMode_data()
    {
        CustomizeTest::addModeRows();
    }
    void widgetsByMode()
    {
        QFETCH(QString, mode);
        QFETCH(bool, reads);
        QFETCH(bool, writes);
        auto protocol = make(withItems(mode, kPositionAttitude));
        std::unique_ptr<DataWidgetBase> window = windowOf(protocol.get());
        auto* item = itemAt<PositionAttitudeItem>(protocol.get(), 1);
        QVERIFY(item->widget());
        const QList<QGroupBox*> boxes = item->widget()->findChildren<QGroupBox*>();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.at(0)->title(), QString("position"));
        QCOMPARE(boxes.at(1)->title(), QString("attitude"));
        QCOMPARE(item->positionValueLabels().size(), reads ? 3 : 0);
        QCOMPARE(item->attitudeValueLabels().size(), reads ? 3 : 0);
        QCOMPARE(item->positionEdits().size(), writes ? 3 : 0);
        QCOMPARE(item->attitudeEdits().size(), writes ? 3 : 0);
        if (reads) {
            QCOMPARE(cellOf(item->attitudeValueLabels().at(2)), QPoint(2, 0));
            QCOMPARE(item->positionValueLabels().at(0)->parentWidget(), boxes.at(0));
        }
        // The first number of a cell follows the element's index, the second tells labels from
        // edits: edits stand at 1 beside the labels and move to 0 when the mode shows no labels.
        if (writes)
            QCOMPARE(cellOf(item->positionEdits().at(1)), QPoint(1, reads ? 1 : 0));
        if (reads) {
            protocol->updateData(QByteArray::fromHex(QByteArray("55") + kPoseBytes));
            // A second, different frame shows that the labels take the latest one: 0000a040 is 5,
            // and 9cff is -100 in tenths, so -10. The labels are read after the window's own
            // updateData().
            protocol->updateData(QByteArray::fromHex("55" "0000a040000000000000803f" "9cff00000000"));
            window->updateData();
            QCOMPARE(item->positionValueLabels().at(0)->text(), QString("         5"));
            QCOMPARE(item->attitudeValueLabels().at(0)->text(), QString("       -10"));
        }
        // The window was made from the protocol and shows its items, so it goes first.
        window.reset();
    }

    void composesAndShowsSentFrames()
    {
        auto protocol = make(withItems("write", kPositionAttitude));
        // Composing before the window exists sends zeros.
        QCOMPARE(protocol->updateDataFromGui(), QByteArray::fromHex("55" "000000000000000000000000" "000000000000"));
        std::unique_ptr<DataWidgetBase> window = windowOf(protocol.get());
        auto* item = itemAt<PositionAttitudeItem>(protocol.get(), 1);
        QSignalSpy changed(protocol->rootItem(), &RootItem::uiChanged);
        const QStringList texts{"1", "2", "3", "10", "20", "30"};
        for (int i = 0; i < 3; ++i) {
            item->positionEdits().at(i)->setText(texts.at(i));
            item->attitudeEdits().at(i)->setText(texts.at(i + 3));
        }
        // setText() does not emit editingFinished, so the six texts set above count for nothing
        // and this one emission gives exactly one uiChanged.
        emit item->attitudeEdits().at(2)->editingFinished();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(protocol->updateDataFromGui(), QByteArray::fromHex(QByteArray("55") + kPoseBytes));

        // An angle beyond its field composes nothing; the field says why.
        item->attitudeEdits().at(2)->setText("3276.8");
        QStringList refused;
        QVERIFY(protocol->updateDataFromGui(&refused).isEmpty());
        // The limits are those of int16_t divided by 10: -32768 gives -3276.8 and 32767 gives
        // 3276.7. The typed 3276.8 would need 32768, one too many.
        const QString said = "angle_2: 3276.8 does not fit, the field takes numbers from -3276.8 to 3276.7";
        QCOMPARE(refused, QStringList{said});
        QCOMPARE(item->attitudeEdits().at(2)->toolTip(), said);
        item->attitudeEdits().at(2)->setText("30");
        // The list still holds the refusal from before; the check below relies on the call
        // emptying it, and on the field losing its tool tip.
        QCOMPARE(protocol->updateDataFromGui(&refused), QByteArray::fromHex(QByteArray("55") + kPoseBytes));
        QVERIFY(refused.isEmpty() && item->attitudeEdits().at(2)->toolTip().isEmpty());

        // Showing a sent frame: the "_w" resources and the edits take it;
        // the values by name and the export row stay as they were.
        for (QLineEdit* edit : item->positionEdits())
            edit->clear();
        protocol->updateGuiForWrite(QByteArray::fromHex("55" "0000803f0000004000004040" "0a0014001e00"));
        QCOMPARE(item->positionEdits().at(2)->text(), QString("         3"));
        QCOMPARE(item->attitudeEdits().at(0)->text(), QString("         1"));
        QCOMPARE(attitudeOf(resource(ResourceType::Attitude, "_w")), QVector3D(1, 2, 3));
        QCOMPARE(scatterOf(resource(ResourceType::Scatter, "_w")), (QList<float>{1, 2, 3}));
        QCOMPARE(scatter3DOf(resource(ResourceType::Scatter3D, "_w")), (QList<float>{1, 2, 3, 1, 2, 3}));
        // In a sent frame the angles' lines come before the position's, the reverse of the order
        // for a received frame.
        QCOMPARE(model_->names(ResourceType::Line),
                 (QStringList{"angle_0_w", "angle_1_w", "angle_2_w", "pos_0_w", "pos_1_w", "pos_2_w"}));
        QCOMPARE(lineOf(resource(ResourceType::Line, "pos_1_w")), 2.0);
        QVERIFY(protocol->values().isEmpty());
        QVERIFY(protocol->handleExportValues().isEmpty());
        window.reset();
    }

    void refusedDescriptions_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");
        // This row expects the offending description at the end of the message; the other rows
        // give fragments, which is enough as the message is searched, not compared whole.
        QTest::newRow("attitude of two") << R"({"use":"attitude","name":"a","data_type":"float[2]"})"
                                         << "attitude needs a data_type of at least 3 elements, it has 2 in "
                                            R"({"use":"attitude","name":"a","data_type":"float[2]"})";
        // A data_type without a count in brackets has one element.
        QTest::newRow("position of one") << R"({"use":"position","name":"p","data_type":"int16_t"})"
                                         << "position needs a data_type of at least 3 elements, it has 1 in";
        // The parts are judged one by one: a good position does not make up for an attitude that
        // is too short, and the message names the part.
        QTest::newRow("short part") << R"({"use":"position_attitude","position":{"data_type":"float[3]"},
                                           "attitude":{"data_type":"float[2]"}})"
                                    << "attitude needs a data_type of at least 3 elements, it has 2 in";
        QTest::newRow("no attitude") << R"({"use":"position_attitude","position":{"data_type":"float[3]"}})"
                                     << "key 'attitude' not found";
        // The words expected here, in the row above and in the row below are the JSON library's
        // own, so a library that words its errors differently changes these rows.
        QTest::newRow("part no object") << R"({"use":"position_attitude","position":"float[3]",
                                               "attitude":{"data_type":"float[3]"}})"
                                        << "cannot use at() with string";
        QTest::newRow("data_type no string") << R"({"use":"position_attitude","position":{"data_type":3},
                                               "attitude":{"data_type":"float[3]"}})"
                                        << "type must be string, but is number";
        QTest::newRow("count no number") << R"({"use":"position_attitude","position":{"data_type":"float[x]"},
                                                "attitude":{"data_type":"float[3]"}})"
                                         << "arrayLength";
    }
    void refusedDescriptions()
    {
        QFETCH(QString, item);
        QFETCH(QString, message);
        const QString refused = refusal(withItems("read", item));
        QVERIFY2(refused.contains(message), qPrintable(refused));
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included after it;
// without that the Q_OBJECT members would be undefined at link time.
ZTEST_MAIN(TestPoseItems)
#include "tst_poseitems.moc"
