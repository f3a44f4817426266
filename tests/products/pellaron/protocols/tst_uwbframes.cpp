/*
 * Sends hand-built frames through a running pipeline to the UWB decoders and checks what comes
 * out: queued records, chart resources, exported rows, window item calls and log lines. Damaged
 * frames are mixed in between good ones to show that they leave no trace in the results. The slots
 * depend on their order: initTestCase() registers the window item makers, decodersOfAProtocol()
 * creates the decoders, and the later slots reach them through their static me pointers.
 * diagnostics() replaces the anchor and the tag decoder, and cleanupTestCase() deletes what is
 * left.
 */
#include "uwbtestsupport.h"

#include "../../../device_link/xlsxreadback.h"

#include "ModelView/Model/Resource/attituderesourceitem.h"
#include "ModelView/Model/Resource/scatter3dresourceitem.h"
#include "ModelView/Model/Resource/scatterresourceitem.h"
#include "common/zmessagehandler.h"
#include "common/zpathlocal.h"
#include "device_link/export/dataexportmanager.h"
#include "device_link/system/pellaronrole.h"
#include "products/pellaron/protocols/decoderwindowitem.h"
#include "products/pellaron/protocols/framedecoders.h"
#include "products/pellaron/protocols/framewindows.h"
#include "products/pellaron/protocols/protocolanchorframe0.h"
#include "products/pellaron/protocols/protocolerrorframe0.h"
#include "products/pellaron/protocols/protocolnodeframe0.h"
#include "products/pellaron/protocols/protocolnodeframe2.h"
#include "products/pellaron/protocols/protocoltagframe0.h"

#include <QSettings>

#include <atomic>

using namespace Pellaron;

namespace {

// The full protocol name serves as the decoder's name, as the key of its resources in the model
// and as the title of its export sheet.
const QString kAnchor = QStringLiteral("Zolta_Pellaron_Anchor_Frame0");
const QString kTag = QStringLiteral("Zolta_Pellaron_Tag_Frame0");
const QString kNode0 = QStringLiteral("Zolta_Pellaron_Node_Frame0");
const QString kError = QStringLiteral("Zolta_Pellaron_Error_Frame0");

// The window side of node frame 0 and the error frame as the displays give it.
class TestWindowItem : public QObject, public DecoderWindowItem
{
public:
    // The parent is the decoder, so the item is destroyed together with it.
    explicit TestWindowItem(QObject* parent)
        : QObject(parent)
    {
    }
    void generateResource() override { ++generated; }
    void setUpdated() override { ++updates; }

    // Atomic, so the test can read the counts while another thread raises them. They are never
    // reset, and the tests compare them with totals since the item was made.
    std::atomic<int> generated{0};
    std::atomic<int> updates{0};
};

// Reports success without opening anything, so a test run starts no outside program.
bool openNothing(const QString&)
{
    return true;
}

} // namespace

class TestUwbFrames : public QObject
{
    Q_OBJECT

private:
    UwbPipeline* pipeline_ = nullptr;
    // Set by the item makers when the decoders are created. The decoders own the items, so these
    // pointers must not be used once their decoder is deleted.
    TestWindowItem* node0Item_ = nullptr;
    TestWindowItem* errorItem_ = nullptr;

    // Valid only between initTestCase() and cleanupTestCase(), since it goes through the pipeline.
    ModelManager* model() const { return pipeline_->model(); }

    // Ends the export begun with handleStatusChanged(true) and reads the sheet back from the saved
    // file. The status change has to come first, as the name of the saved file is asked for right
    // after it. Row 0 of the result holds the titles.
    QVector<QStringList> finishExport(const QString& sheet)
    {
        DataExportManager::instance()->handleStatusChanged(false);
        return XlsxReadBack(DataExportManager::instance()->lastSavedFileName()).rows(sheet);
    }

private slots:
    void initTestCase()
    {
        // The per-frame Debug lines are only made while Debug output is on.
        ZMessageHandler::enableDebugOutput();
        ZPathLocal::init();
        setUrlOpener(openNothing);
        // The anchor frame stays the current protocol for the whole run, also while tag, node and
        // error frames are sent.
        setCurrentProtocolNameProvider([] { return kAnchor; });
        // The makers have to be in place before decodersOfAProtocol() creates the decoders. The
        // lambda keeps the new item in the member and returns it in one expression.
        FrameWindows::setItemMaker(kNode0, [this](ProtocolBase* decoder) {
            return node0Item_ = new TestWindowItem(decoder);
        });
        FrameWindows::setItemMaker(kError, [this](ProtocolBase* decoder) {
            return errorItem_ = new TestWindowItem(decoder);
        });
        pipeline_ = new UwbPipeline;
        QVERIFY(pipeline_->isOpen());
    }

    void cleanupTestCase()
    {
        // The pipeline goes before the decoders it feeds. Deleting a null me is harmless, so this
        // also works when a single test was run and some decoders were never made.
        delete pipeline_;
        delete ProtocolAnchorFrame0::me;
        delete ProtocolTagFrame0::me;
        delete ProtocolNodeFrame0::me;
        delete ProtocolErrorFrame0::me;
        // Made by the "node frame 2" row of decodersOfAProtocol(); no other slot here uses it.
        delete ProtocolNodeFrame2::me;
        delete DataExportManager::me;
    }

    // The protocol switch's decoders: the frame's own decoder, and node
    // frame 0 and the error frame beside every UWB output protocol.
    void decodersOfAProtocol_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QStringList>("decoders");
        // The order matters to the comparison: the protocol's own decoder first, then node frame
        // 0, then the error frame.
        QTest::newRow("anchor frame") << kAnchor << QStringList{kAnchor, kNode0, kError};
        QTest::newRow("tag frame") << kTag << QStringList{kTag, kNode0, kError};
        QTest::newRow("node frame 2") << "Zolta_Pellaron_Node_Frame2"
                                      << QStringList{"Zolta_Pellaron_Node_Frame2", kNode0, kError};
        // Node frame 0 is its own protocol here and also one of the companions, yet it must be
        // listed once.
        QTest::newRow("node frame 0 itself") << kNode0 << QStringList{kNode0, kError};
        QTest::newRow("node frame 4, decoded elsewhere") << "Zolta_Pellaron_Node_Frame4" << QStringList{kNode0, kError};
        QTest::newRow("NMEA0183") << "NMEA0183" << QStringList{kNode0, kError};
        // Outside the UWB family not even the two companions are made, so the list is empty.
        QTest::newRow("not a UWB protocol") << "Zolta_Other_Frame0" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void decodersOfAProtocol()
    {
        QFETCH(QString, protocol);
        QFETCH(QStringList, decoders);
        QStringList names;
        // Without a parent the decoders outlive this row. That is intended: the later slots use
        // them through me, and cleanupTestCase() deletes them.
        for (ProtocolBase* decoder : createFrameDecoders(protocol, nullptr)) {
            names << decoder->name_;
            // Switches the decoder on for reading; the pipeline tests below rely on this and don't
            // do it again, except for the decoders diagnostics() makes anew.
            decoder->setIsUsingForRead(true);
        }
        QCOMPARE(names, decoders);
    }

    void recognitionAndTitles()
    {
        ProtocolAnchorFrame0* anchor = ProtocolAnchorFrame0::me;
        // The length is given because the second byte is zero; a plain C string would end before
        // it.
        QCOMPARE(anchor->header_, QByteArray("\x55\x00", 2));
        QCOMPARE(anchor->length_, 896);
        QVERIFY(anchor->isFixedLength_);
        // qt_metacast() answers with null for a class or interface the object doesn't have. Anchor
        // and tag frames must take part in the export, node frame 0 and the error frame must not.
        QVERIFY(anchor->qt_metacast("DataExportObserver"));
        // The second "id" starts the group of one anchor. The titles hold that group once, while a
        // row repeats its 12 values for each anchor slot.
        QCOMPARE(anchor->exportHeaders_,
                 (QStringList{"role", "id", "localTime(ms)", "systemTime(ms)", "voltage(V)", "id", "pos_x(m)", "pos_y(m)",
                              "pos_z(m)", "dis_0(m)", "dis_1(m)", "dis_2(m)", "dis_3(m)", "dis_4(m)", "dis_5(m)",
                              "dis_6(m)", "dis_7(m)"}));
        QByteArray frame = anchorFrame0({}, 0, 0, 0, 0, 0, 0);
        QVERIFY(anchor->verify(frame.constData()));
        // 895 is the last of the 896 bytes; changing the end mark alone must be enough to refuse
        // the frame.
        frame[895] = char(0xEF);
        QVERIFY(!anchor->verify(frame.constData()));

        ProtocolTagFrame0* tag = ProtocolTagFrame0::me;
        QCOMPARE(tag->header_, QByteArray("\x55\x01", 2));
        QCOMPARE(tag->length_, 128);
        QVERIFY(tag->qt_metacast("DataExportObserver"));
        // 33 titles are the 14 of position, velocity and distances and the 19 checked after them.
        QCOMPARE(tag->exportHeaders_.size(), 33);
        QCOMPARE(tag->exportHeaders_.mid(0, 14),
                 (QStringList{"pos_x(m)", "pos_y(m)", "pos_z(m)", "vel_x(m/s)", "vel_y(m/s)", "vel_z(m/s)", "dis_0(m)",
                              "dis_1(m)", "dis_2(m)", "dis_3(m)", "dis_4(m)", "dis_5(m)", "dis_6(m)", "dis_7(m)"}));
        QCOMPARE(tag->exportHeaders_.mid(14),
                 (QStringList{"g_x(rad/s)", "g_y(rad/s)", "g_z(rad/s)", "a_x(m/s^2)", "a_y(m/s^2)", "a_z(m/s^2)",
                              "angle_x(deg)", "angle_y(deg)", "angle_z(deg)", "q_0", "q_1", "q_2", "q_3",
                              "localTime(ms)", "systemTime(ms)", "eop_x(m)", "eop_y(m)", "eop_z(m)", "voltage(V)"}));

        ProtocolNodeFrame0* node0 = ProtocolNodeFrame0::me;
        QCOMPARE(node0->header_, QByteArray("\x55\x02", 2));
        QCOMPARE(node0->minLength_, 11);
        QVERIFY(!node0->qt_metacast("DataExportObserver"));
        QVERIFY(node0->exportHeaders_.isEmpty());
        // The item has two base classes, so the cast moves the pointer to its DecoderWindowItem
        // part and gives both sides the same type.
        QCOMPARE(node0->specialItem(), static_cast<DecoderWindowItem*>(node0Item_));
        QCOMPARE(node0Item_->parent(), node0);
        // This is the default. silentNodeIsReportedOffline() shortens it and doesn't restore it,
        // so this check has to run earlier.
        QCOMPARE(node0->checkPeried(), 1200);

        ProtocolErrorFrame0* error = ProtocolErrorFrame0::me;
        QCOMPARE(error->header_, QByteArray("\x54\xFA", 2));
        QCOMPARE(error->length_, 32);
        QVERIFY(!error->qt_metacast("DataExportObserver"));
        QCOMPARE(errorItem_->parent(), error);
    }

    // Two anchor frames from the device, a third with a wrong end mark
    // between them; per-anchor resources, the repeated id and the rows.
    void anchorFrameThroughThePipeline()
    {
        ProtocolAnchorFrame0* decoder = ProtocolAnchorFrame0::me;
        // Three slots with two ids: 5 comes twice with different values, which shows what becomes
        // of a repeated id. 65535 is the largest distance two bytes can hold.
        const QByteArray first = anchorFrame0({{3, -1000, 2000, 3000, {1000, 1, 2, 3, 4, 5, 6, 65535}},
                                               {5, 1, 2, 3, {0, 0, 0, 0, 0, 0, 0, 0}},
                                               {5, 4000, 5000, 6000, {100, 200, 300, 400, 500, 600, 700, 800}}},
                                              11111, 300, 3304, 22222, 9, kRoleTag);
        // Positions are three bytes, low byte first, in two's complement: -1000 is 0xFFFC18, sent
        // as 18 fc ff. The distance 1000 is 0x03E8 in two bytes, sent as e8 03.
        QCOMPARE(first.mid(4, 3), QByteArray::fromHex("18fcff"));
        QCOMPARE(first.mid(13, 2), QByteArray::fromHex("e803"));
        QByteArray wrongEnd = first;
        wrongEnd[895] = char(0xEF);
        // Changes pos_x of anchor 3 from -1000 to -1024, so the frame would show as -1.024 in the
        // line if it were accepted.
        wrongEnd[4] = char(0);
        const QByteArray empty = anchorFrame0({}, 11112, 0, 3300, 22223, 9, kRoleTag);

        LogCapture log;
        // The export has to be running before the frames are sent, or their rows would be missing.
        DataExportManager::instance()->handleStatusChanged(true);
        QVERIFY(pipeline_->send(first + wrongEnd + empty));
        const auto records = waitForRecords(decoder, 2);
        const QVector<QStringList> rows = finishExport(kAnchor);
        // Leaves time for a third record that should not come; the sum below counts the late ones
        // too.
        QTest::qWait(50);
        QCOMPARE(records.size() + decoder->takeAllDatas().size(), 2);
        QCOMPARE(records.at(0)->rawData, first);
        QCOMPARE(records.at(0)->systemTime, 22222u);
        QCOMPARE(records.at(0)->nodes.size(), 3);
        QCOMPARE(records.at(0)->nodes.at(0).role, qint8(0x77));
        QCOMPARE(records.at(1)->rawData, empty);
        QVERIFY(records.at(1)->nodes.isEmpty());

        // Positions are divided by 1000 and distances by 100: -1000 becomes -1 and 65535 becomes
        // 655.35. Anchor 5 ends with the values of its second slot, 4000 becoming 4.
        QCOMPARE(linesMismatch(model(), kAnchor,
                               {{"pos_x[3](m)", -1}, {"pos_y[3](m)", 2}, {"pos_z[3](m)", 3}, {"dis_0[3](m)", 10},
                                {"dis_1[3](m)", 0.01}, {"dis_7[3](m)", 655.35}, {"pos_x[5](m)", 4}, {"pos_z[5](m)", 6},
                                {"dis_7[5](m)", 8}, {"voltage(V)", 3.3}}),
                 QString());
        // The first frame has three slots but two different ids, so it counts 2; the frame without
        // anchors adds a 0.
        QCOMPARE(static_cast<LineResourceItem*>(findResource(model(), ResourceType::Line, kAnchor, "validNodeCount"))->values(),
                 (QList<double>{2, 0}));
        // Both slots of the repeated id add a point to the same line, in the order they stand in
        // the frame.
        QCOMPARE(static_cast<LineResourceItem*>(findResource(model(), ResourceType::Line, kAnchor, "pos_x[5](m)"))->values(),
                 (QList<double>{f(0.001), 4}));
        QStringList lines = resourceNames(model(), ResourceType::Line, kAnchor);
        // 3 positions and 8 distances make 11 lines for each of the two ids; the other two are the
        // voltage and the count of valid nodes.
        QCOMPARE(lines.size(), 2 * 11 + 2);
        QVERIFY(!lines.contains("plr"));
        QCOMPARE(resourceNames(model(), ResourceType::Scatter, kAnchor), (QStringList{"3", "5"}));
        QCOMPARE(resourceNames(model(), ResourceType::Scatter3D, kAnchor), (QStringList{"3", "5"}));
        const Scatter3DValue a3 =
            static_cast<Scatter3DResourceItem*>(findResource(model(), ResourceType::Scatter3D, kAnchor, "3"))->value();
        QVERIFY(near(a3.px, -1) && near(a3.py, 2) && near(a3.pz, 3) && a3.ez == 0.f);
        QVERIFY(findResource(model(), ResourceType::Data, kAnchor, "data"));

        const QStringList repeats = log.lines(QtWarningMsg, "id repeat:");
        QCOMPARE(repeats.size(), 1);
        QVERIFY2(repeats.first().endsWith("id repeat: (3, 5, 5)"), qPrintable(repeats.first()));

        // The titles and two frames; the frame with the wrong end mark gets no row.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0), decoder->exportHeaders_);
        // Five values for the frame, then 12 for each slot: id, three positions, eight distances.
        // The repeated id keeps both its groups here, so the row has 5 + 3 * 12 = 41 values.
        QCOMPARE(rowMismatch(rows.at(1), {2, 9, 11111, 22222, f(3.304), 3, -1, 2, 3, 10, 0.01, 0.02, 0.03, 0.04, 0.05, 0.06,
                                          655.35, 5, f(0.001), f(0.002), f(0.003), 0, 0, 0, 0, 0, 0, 0, 0, 5, 4, 5, 6,
                                          1, 2, 3, 4, 5, 6, 7, 8}),
                 QString());
        QCOMPARE(rowMismatch(rows.at(2), {2, 9, 11112, 22223, 3.3}), QString());
    }

    void tagFrameThroughThePipeline()
    {
        ProtocolTagFrame0* decoder = ProtocolTagFrame0::me;
        TagFrame t;
        t.id = 42;
        t.pos[0] = -1000, t.pos[1] = 2500, t.pos[2] = 1200;
        t.vel[0] = 10000, t.vel[1] = -5, t.vel[2] = 0;
        for (int i = 0; i < 8; ++i)
            t.dis[i] = 1000 * (i + 1) + i;
        t.gyro[0] = 0.125f, t.gyro[1] = -2, t.gyro[2] = 3;
        t.acc[0] = 9.75f, t.acc[1] = -0.5f, t.acc[2] = 0;
        t.r012[0] = 77, t.r4 = 78, t.r5 = 79, t.r6 = 80, t.plr = 300, t.r7 = 81;
        t.angle[0] = 10000, t.angle[1] = -10000, t.angle[2] = 4500;
        t.q[0] = 0.5f, t.q[1] = -0.5f, t.q[2] = 0.25f, t.q[3] = 1;
        // 4000000001 is above the largest signed 32-bit number, so a time handled as signed would
        // come out negative.
        t.localTime = 31, t.systemTime = 4000000001u;
        t.eop[0] = 0xFF, t.eop[1] = 15, t.eop[2] = 0;
        t.millivolts = 3304;
        const QByteArray good = tagFrame0(t);
        QCOMPARE(good.mid(4, 3), QByteArray::fromHex("18fcff"));
        // Velocity 10000 is 0x2710 in three bytes, low byte first. The angles below take two bytes
        // each, so -10000 is 0xD8F0, sent as f0 d8.
        QCOMPARE(good.mid(13, 3), QByteArray::fromHex("102700"));
        QCOMPARE(good.mid(82, 4), QByteArray::fromHex("1027f0d8"));
        QByteArray badSum = good;
        badSum[127] = char(badSum[127] + 1);
        // The second frame differs from the first in its time and pos_x only; the other expected
        // line values hold for both.
        t.systemTime = 5;
        t.pos[0] = 0;
        const QByteArray second = tagFrame0(t);

        DataExportManager::instance()->handleStatusChanged(true);
        QVERIFY(pipeline_->send(good + badSum + second));
        auto records = waitForRecords(decoder, 2);
        const QVector<QStringList> rows = finishExport(kTag);
        QTest::qWait(50);
        records += decoder->takeAllDatas();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(0)->systemTime, 4000000001u);
        QCOMPARE(records.at(0)->frame.id, quint8(42));
        // The record keeps the frame as it came over the wire, so the structure must stay exactly
        // 128 bytes without padding.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&records.at(0)->frame), 128), good);
        QCOMPARE(records.at(1)->systemTime, 5u);

        // The scales differ by quantity: velocity 10000 becomes 1, angle 10000 becomes 100, and
        // the eop byte 255 becomes 2.55. pos_x is 0 from the second frame.
        QCOMPARE(linesMismatch(model(), kTag,
                               {{"pos_x(m)", 0},       {"pos_y(m)", 2.5},       {"pos_z(m)", 1.2},
                                {"vel_x(m/s)", 1},     {"vel_y(m/s)", -0.0005}, {"vel_z(m/s)", 0},
                                {"dis_0(m)", 1},       {"dis_7(m)", 8.007},     {"g_x(rad/s)", 0.125},
                                {"g_y(rad/s)", -2},    {"g_z(rad/s)", 3},       {"a_x(m/s^2)", 9.75},
                                {"a_y(m/s^2)", -0.5},  {"a_z(m/s^2)", 0},       {"angle_x(deg)", 100},
                                {"angle_y(deg)", -100}, {"angle_z(deg)", 45},   {"q_0", 0.5},
                                {"q_1", -0.5},         {"q_2", 0.25},           {"q_3", 1},
                                {"eop_x(m)", 2.55},    {"eop_y(m)", 0.15},      {"eop_z(m)", 0},
                                {"voltage(V)", 3.304}}),
                 QString());
        // Two values show that the frame with the bad checksum added no point; it would have
        // brought another -1.
        QCOMPARE(static_cast<LineResourceItem*>(findResource(model(), ResourceType::Line, kTag, "pos_x(m)"))->values(),
                 (QList<double>{-1, 0}));
        // The voltage line exists but starts switched off, unlike the position.
        QVERIFY(!findResource(model(), ResourceType::Line, kTag, "voltage(V)")->isUsed());
        QVERIFY(findResource(model(), ResourceType::Line, kTag, "pos_x(m)")->isUsed());
        QCOMPARE(resourceNames(model(), ResourceType::Line, kTag).size(), 31); // the titles but the two times
        QVERIFY(!findResource(model(), ResourceType::Line, kTag, "plr"));

        const ScatterValue tag2d =
            static_cast<ScatterResourceItem*>(findResource(model(), ResourceType::Scatter, kTag, "tag"))->value();
        QVERIFY(tag2d.px == 0.f && near(tag2d.py, 2.5) && tag2d.ez == 0.f);
        const Scatter3DValue tag3d =
            static_cast<Scatter3DResourceItem*>(findResource(model(), ResourceType::Scatter3D, kTag, "tag"))->value();
        // The 3-D item takes the three angles as its rotation, while ez of the flat one stays 0.
        QVERIFY(near(tag3d.pz, f(1.2)) && tag3d.ex == 100.f && tag3d.ey == -100.f && tag3d.ez == 45.f);
        QCOMPARE(static_cast<AttitudeResourceItem*>(findResource(model(), ResourceType::Attitude, kTag, "tag"))->value(),
                 QVector3D(100, -100, 45));

        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0), decoder->exportHeaders_);
        QCOMPARE(rowMismatch(rows.at(1), {-1, 2.5, f(1.2), 1, f(-0.0005), 0, 1, f(2.001), f(3.002), f(4.003), f(5.004),
                                          f(6.005), f(7.006), f(8.007), 0.125, -2, 3, 9.75, -0.5, 0, 100, -100, 45, 0.5,
                                          -0.5, 0.25, 1, 31, 4000000001.0, f(2.55), f(0.15), 0, f(3.304)}),
                 QString());
        QCOMPARE(rows.at(2).size(), 33);
    }

    // The anchor and the tag frame with the diagnostics feature: packet loss
    // rate and reserved values first in the rows and as lines.
    void diagnostics()
    {
        // The feature takes effect when a decoder is created, so the old ones have to go first.
        // The setting can be removed right after the new ones are made, which keeps it from the
        // decoders of later tests.
        delete ProtocolAnchorFrame0::me;
        delete ProtocolTagFrame0::me;
        QSettings().setValue("HidedFeatures", QStringList{ProtocolBase::kDiagnosticsFeatureCode});
        ProtocolAnchorFrame0* anchor = ProtocolAnchorFrame0::createInstance(nullptr);
        ProtocolTagFrame0* tag = ProtocolTagFrame0::createInstance(nullptr);
        QSettings().remove("HidedFeatures");
        QCOMPARE(anchor->exportHeaders_.size(), 18);
        QCOMPARE(anchor->exportHeaders_.first(), "plr");
        // The 33 usual titles and 8 in front of them: the packet loss rate and seven reserved
        // values.
        QCOMPARE(tag->exportHeaders_.size(), 41);
        QCOMPARE(tag->exportHeaders_.mid(0, 9), (QStringList{"plr", "r0", "r1", "r2", "r4", "r5", "r6", "r7", "pos_x(m)"}));

        ModelManager own(TestEnvironment::instance()->tempDir() + "/diagnostics.ini",
                         {ResourceType::Data, ResourceType::Line, ResourceType::Scatter});
        own.load();
        // This model is local to the test, so the pipeline's own model has to be set again before
        // the function ends.
        UwbPipeline::setModel(&own);
        anchor->setIsUsingForRead(true);
        tag->setIsUsingForRead(true);
        DataExportManager::instance()->handleStatusChanged(true);
        // The frames go straight to updateData() without the device, so no waiting is needed
        // before the export is closed.
        anchor->updateData(anchorFrame0({{7, 1, 2, 3, {1, 2, 3, 4, 5, 6, 7, 8}}}, 1, 300, 3000, 2, 3, kRoleAnchor));
        TagFrame t;
        t.plr = 150, t.r012[0] = 1.5f, t.r012[1] = 2.5f, t.r012[2] = 3.5f, t.r4 = 4.5f, t.r5 = 200, t.r6 = 60000,
        t.r7 = 255;
        tag->updateData(tagFrame0(t));
        DataExportManager::instance()->handleStatusChanged(false);
        const XlsxReadBack book(DataExportManager::instance()->lastSavedFileName());
        UwbPipeline::setModel(model());
        anchor->takeAllDatas();
        tag->takeAllDatas();

        // 300 gives 0.5 here and 150 gives 0.25 for the tag: the raw count is divided by 600.
        QCOMPARE(linesMismatch(&own, kAnchor, {{"plr", 0.5}, {"pos_x[7](m)", 0.001}}), QString());
        QCOMPARE(linesMismatch(&own, kTag, {{"plr", 0.25}, {"r0", 1.5}, {"r1", 2.5}, {"r2", 3.5}, {"r4", 4.5},
                                            {"r5", 200}, {"r6", 60000}, {"r7", 255}}),
                 QString());
        // A model without the 3-D kinds: those items are absent and skipped.
        QCOMPARE(resourceNames(&own, ResourceType::Scatter, kAnchor), QStringList{"7"});
        QVERIFY(findResource(&own, ResourceType::Scatter, kTag, "tag"));
        QCOMPARE(own.resourceModels().value(ResourceType::Scatter3D, nullptr), nullptr);
        // value() gives an empty row if the export has none, so the comparison fails with a
        // message instead of stopping the program.
        QCOMPARE(rowMismatch(book.rows(kAnchor).value(1), {0.5, 1, 3, 1, 2, 3, 7, 0.001, 0.002, 0.003, 0.01, 0.02, 0.03,
                                                           0.04, 0.05, 0.06, 0.07, 0.08}),
                 QString());
        QCOMPARE(book.rows(kTag).value(1).size(), 41);
        QCOMPARE(rowMismatch(book.rows(kTag).value(1).mid(0, 8), {0.25, 1.5, 2.5, 3.5, 4.5, 200, 60000, 255}), QString());
    }

    // Data-transmission frames: blocks with their data, the window item
    // started once and told of every record, a block that runs past the end
    // drops its frame.
    void nodeFrame0ThroughThePipeline()
    {
        ProtocolNodeFrame0* decoder = ProtocolNodeFrame0::me;
        // The blocks cover the sizes that matter: a short one, an empty one, and 300 bytes, which
        // needs both bytes of the length field.
        const QByteArray blocks = nodeFrame0({{kRoleSlave, 7, QByteArray::fromHex("0102030405")},
                                              {kRoleMaster, 0, QByteArray()},
                                              {kRoleSlave, 200, QByteArray(300, '\x42')}});
        const QByteArray none = nodeFrame0({});
        QCOMPARE(none.size(), 12);
        // The frame claims 3 blocks but carries 2, so reading the third would run past the end.
        const QByteArray lying = nodeFrame0({{kRoleSlave, 9, QByteArray::fromHex("0102")}, {kRoleSlave, 9, QByteArray()}}, 3);
        QByteArray longBlock = nodeFrame0({{kRoleSlave, 9, QByteArray::fromHex("0102")}});
        longBlock[13] = char(4); // the block claims one byte more than the frame holds, checksum included
        // The old checksum is cut off and a new one added, so the frame passes verification and is
        // dropped for its length alone.
        longBlock = sealed(longBlock.left(longBlock.size() - 1));

        LogCapture log;
        QVERIFY(pipeline_->send(blocks + lying + longBlock + none));
        auto records = waitForRecords(decoder, 2);
        QTest::qWait(50);
        records += decoder->takeAllDatas();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(0)->rawData, blocks);
        QCOMPARE(records.at(0)->systemTime, 0u);
        QCOMPARE(records.at(0)->frame.nodeCount, quint8(3));
        QCOMPARE(records.at(0)->nodes.size(), 3);
        QCOMPARE(records.at(0)->nodes.at(0).head.id, quint8(7));
        QCOMPARE(records.at(0)->nodes.at(0).head.role, quint8(kRoleSlave));
        QCOMPARE(records.at(0)->nodes.at(0).data, QByteArray::fromHex("0102030405"));
        QVERIFY(records.at(0)->nodes.at(1).data.isEmpty());
        QCOMPARE(records.at(0)->nodes.at(2).data, QByteArray(300, '\x42'));
        QCOMPARE(records.at(0)->nodes.at(2).head.length.value(), quint16(300));
        QCOMPARE(records.at(1)->rawData, none);
        QVERIFY(records.at(1)->nodes.isEmpty());

        const QStringList dropped = log.lines(QtDebugMsg, "verify successed,but length not enough:");
        // Both damaged frames are verified first and then logged with their bytes in hex, in the
        // order they were sent.
        QCOMPARE(dropped.size(), 2);
        QVERIFY(dropped.at(0).endsWith(kNode0 + " verify successed,but length not enough: "
                                       + QString::fromLatin1(lying.toHex(' '))));
        QVERIFY(dropped.at(1).endsWith(QString::fromLatin1(longBlock.toHex(' '))));
        // Totals since the item was made: started once, told twice. Any test that sends node frame
        // 0 before this one would change them.
        QCOMPARE(node0Item_->generated.load(), 1);
        QCOMPARE(node0Item_->updates.load(), 2);
        QVERIFY(resourceNames(model(), ResourceType::Line, kNode0).isEmpty());
    }

    // A watched node that stops sending is reported at every tick after one
    // period of silence; nodes that keep sending, and ids beyond the count,
    // are not.
    void silentNodeIsReportedOffline()
    {
        ProtocolNodeFrame0* decoder = ProtocolNodeFrame0::me;
        const int period = 600;
        // Count 8 watches the ids 0 to 7; the id 20 sent below lies outside.
        decoder->setCheckNodeCount(8);
        decoder->setCheckPeried(period);
        QCOMPARE(decoder->checkPeried(), period);
        LogCapture log;
        decoder->setIsChecking(true);
        QVERIFY(decoder->isChecking());

        // Builds one frame with the nodes 0 to last, so blocksOf(6) is the same stream with node 7
        // fallen silent.
        auto blocksOf = [](int last) {
            QList<DataBlock> blocks;
            for (int id = 0; id <= last; ++id)
                blocks << DataBlock{kRoleSlave, id, QByteArray(1, char(id))};
            blocks << DataBlock{kRoleSlave, 20, QByteArray()}; // beyond the count
            return nodeFrame0(blocks);
        };
        QElapsedTimer clock;
        clock.start();
        // 1500 ms is more than two periods of 600 ms, so a false report would have had its chance
        // to appear.
        while (clock.elapsed() < 2 * period + 300) {
            QVERIFY(pipeline_->send(blocksOf(7)));
            QTest::qWait(25);
        }
        QCOMPARE(log.lines(QtCriticalMsg, "offline nodes:"), QStringList());

        clock.restart();
        // Stops at the first report that names node 7, or gives up after ten periods, 6 s. The
        // other nodes go on sending meanwhile.
        while (log.lines(QtCriticalMsg, "DT of node 7").isEmpty() && clock.elapsed() < 10 * period) {
            QVERIFY(pipeline_->send(blocksOf(6)));
            QTest::qWait(25);
        }
        // Checking is switched off before the log is read, so the watch doesn't go on into the
        // next test.
        decoder->setIsChecking(false);
        QVERIFY(!decoder->isChecking());
        const QStringList reports = log.lines(QtCriticalMsg, "offline nodes:");
        QVERIFY(!reports.isEmpty());
        const QString report = reports.first();
        // The message spans two lines, and the count of 1 shows that no other node was reported
        // with node 7.
        const QRegularExpression line("offline nodes: 1\nDT of node 7 is offline, time elapsed: (\\d+) ms$");
        const QRegularExpressionMatch match = line.match(report);
        QVERIFY2(match.hasMatch(), qPrintable(report));
        QVERIFY(match.captured(1).toInt() > period);
        QVERIFY(!report.contains("node 20"));
        // Empties the queue of the records that the two sending loops left behind.
        decoder->takeAllDatas();
    }

    // Error frames are caught while another UWB protocol is current; the
    // window's warning names the node, the set bits and the marks.
    void errorFrameThroughThePipeline()
    {
        ProtocolErrorFrame0* decoder = ProtocolErrorFrame0::me;
        // 0x81 sets bits 0 and 7, and the second mark is 5 while the others are 0. The frame named
        // all sets the eight bits and three marks, with a role of 9.
        const QByteArray first = errorFrame0(kRoleAnchor, 3, 123456, 0x81, 0, 5, 0);
        const QByteArray plain = errorFrame0(kRoleTag, 2, 7, 0, 0, 0, 0);
        const QByteArray all = errorFrame0(9, 1, 8, 0xFF, 1, 2, 3);
        QByteArray badSum = first;
        // Flipping one bit is sure to change the checksum byte, whatever its value.
        badSum[31] = char(badSum[31] ^ 1);
        QVERIFY(pipeline_->send(first + badSum + plain + all));
        auto records = waitForRecords(decoder, 3);
        QTest::qWait(50);
        records += decoder->takeAllDatas();
        QCOMPARE(records.size(), 3);
        // The record begins with the 32 bytes of the frame just as they were sent.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(records.at(0).data()), 32), first);
        QCOMPARE(records.at(0)->errorBits, quint8(0x81));
        QCOMPARE(errorItem_->generated.load(), 1);
        QCOMPARE(errorItem_->updates.load(), 3);

        LogCapture log;
        // logErrors() is called directly on the collected records, so the warnings are counted
        // without a window that shows them.
        ProtocolErrorFrame0::logErrors(records);
        const QStringList warnings = log.lines(QtWarningMsg, "Pellaron error occurred");
        QCOMPARE(warnings.size(), 3);
        // The node is its role letter and id, A3. Bit 0 gives nodeRepeat and bit 7
        // dtLengthOverflow; marks that are 0 are left out.
        QVERIFY2(warnings.at(0).endsWith("Pellaron error occurred, A3, systemTime:123456, nodeRepeat, dtLengthOverflow, "
                                         "errorTypeMark1:5"),
                 qPrintable(warnings.at(0)));
        QVERIFY(warnings.at(1).endsWith("Pellaron error occurred, T2, systemTime:7"));
        // Role 9 has no letter, so the id stands alone. The eight names follow the bits from 0 to
        // 7, then come the marks.
        QVERIFY(warnings.at(2).endsWith("Pellaron error occurred, 1, systemTime:8, nodeRepeat, lpsSettingFrameError, "
                                        "anchorCoordinateError, restart, hardFault, uwbTxError, posAbnormalZero, "
                                        "dtLengthOverflow, errorTypeMark0:1, errorTypeMark1:2, errorTypeMark2:3"));
        // A bracketed part stands before the text, which is why the checks above compare the end
        // of the line.
        QVERIFY(warnings.at(0).startsWith("["));
    }
};

ZTEST_MAIN(TestUwbFrames)
#include "tst_uwbframes.moc"
