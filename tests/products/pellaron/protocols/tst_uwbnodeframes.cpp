/*
 * Checks the three node frame decoders from raw bytes to their three outputs: values in the
 * model's resources, records in a queue and rows in an exported workbook. Most tests build frames
 * with the support helpers, send them through one shared pipeline or straight into updateData,
 * wait for the records and only then close the export and compare. The decoders, the pipeline and
 * its model live from initTestCase to cleanupTestCase, so resources made by one test are still
 * there in the next. Tests that need a fresh decoder or a model of their own delete and recreate
 * the decoder, and point the pipeline back at the shared model afterwards.
 */
#include "uwbtestsupport.h"

#include "../../../device_link/xlsxreadback.h"

#include "ModelView/Model/Resource/attituderesourceitem.h"
#include "ModelView/Model/Resource/dataresourceitem.h"
#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/Model/Resource/scatter3dresourceitem.h"
#include "ModelView/Model/Resource/scatterresourceitem.h"
#include "common/zdisplaydrops.h"
#include "common/zmessagehandler.h"
#include "common/zpathlocal.h"
#include "device_link/export/dataexportmanager.h"
#include "products/pellaron/protocols/framewindows.h"
#include "products/pellaron/protocols/pellaron.h"
#include "products/pellaron/protocols/protocolnodeframe1.h"
#include "products/pellaron/protocols/protocolnodeframe2.h"
#include "products/pellaron/protocols/protocolnodeframe3.h"

#include <QSettings>

using namespace Pellaron;

namespace {

// These three strings serve as the owner name of the resources, the sheet name in the export and
// the prefix of the log lines. recognitionAndTitles also cuts the class name out of them at
// character 20, so their length matters.
const QString kFrame1 = QStringLiteral("Zolta_Pellaron_Node_Frame1");
const QString kFrame2 = QStringLiteral("Zolta_Pellaron_Node_Frame2");
const QString kFrame3 = QStringLiteral("Zolta_Pellaron_Node_Frame3");

// Marks the factory that the tests install, so that a dynamic_cast can tell whether a decoder's
// data resource got it. The widget it returns is null because the tests compare the factory only.
class TestWindowFactory : public DataWidgetBaseFactory
{
public:
    DataWidgetBase* createWidget(DataResourceItem*, QWidget*) override { return nullptr; }
};

// Stands in for the url opener and reports success, so a test run starts no outside program.
bool openNothing(const QString&)
{
    return true;
}

} // namespace

// Qt runs the private slots in the order they are declared, and a slot with a matching _data slot
// runs once for each row. The order counts here: the exact resource lists in the pipeline tests
// hold only while no earlier test has added other nodes to the shared model.
class TestUwbNodeFrames : public QObject
{
    Q_OBJECT

private:
    UwbPipeline* pipeline_ = nullptr;

    ModelManager* model() const { return pipeline_->model(); }

    // Gives null when no such line exists, which the tests use to prove that a value was not
    // published. The cast is unchecked and relies on the lookup being limited to the Line kind.
    LineResourceItem* line(const QString& belong, const QString& name) const
    {
        return static_cast<LineResourceItem*>(findResource(model(), ResourceType::Line, belong, name));
    }

    // linesMismatch gives an empty string when everything agrees, so a failure prints the text of
    // the mismatch. The comparison is with the newest value of a line: pos_y[T3] receives 2.5 and
    // then 0, and 0 is expected. A failing QCOMPARE leaves this helper only, and the calling test
    // runs on.
    void verifyLines(const QString& belong, const QList<QPair<QString, double>>& expected)
    {
        QCOMPARE(linesMismatch(model(), belong, expected), QString());
    }

    // Has to run before the frames are sent, since the tests expect a row for each frame decoded
    // between the start and the end of the export.
    QString startExport()
    {
        DataExportManager::instance()->handleStatusChanged(true);
        return DataExportManager::instance()->fileName();
    }

    // Call it only after waitForRecords or a direct updateData, otherwise the export could end
    // before the last frame is decoded. The workbook is read back from the last saved name, which
    // is asked for after the export was stopped.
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
        setCurrentProtocolNameProvider([] { return kFrame2; });
        // Installed before the decoders are created, so that the data resources they make later
        // carry this factory; nodeFrame1ThroughThePipeline checks that for frame 1.
        for (const QString& name : {kFrame1, kFrame2, kFrame3})
            FrameWindows::setFactoryMaker(name, [] { return new TestWindowFactory; });
        pipeline_ = new UwbPipeline;
        QVERIFY(pipeline_->isOpen());
        ProtocolNodeFrame1::createInstance(nullptr)->setIsUsingForRead(true);
        ProtocolNodeFrame2::createInstance(nullptr)->setIsUsingForRead(true);
        ProtocolNodeFrame3::createInstance(nullptr)->setIsUsingForRead(true);
        // While an instance exists, createInstance hands it out again, even when called with
        // another parent. A test that wants a new decoder therefore has to delete the current one
        // first.
        QCOMPARE(ProtocolNodeFrame1::createInstance(this), ProtocolNodeFrame1::me);
    }

    void cleanupTestCase()
    {
        // The pipeline goes first, while the decoders it feeds still exist.
        delete pipeline_;
        delete ProtocolNodeFrame1::me;
        delete ProtocolNodeFrame2::me;
        delete ProtocolNodeFrame3::me;
        // Deleting a decoder must clear its me pointer. Otherwise the tests that delete and
        // recreate one would get the dead instance back from createInstance.
        QVERIFY(!ProtocolNodeFrame1::me);
        delete DataExportManager::me;
    }

    // The rows hold the decoder pointers themselves, so initTestCase must have created the
    // decoders by now.
    void recognitionAndTitles_data()
    {
        QTest::addColumn<QObject*>("decoder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("minLength");
        QTest::addColumn<QStringList>("titles");
        // The minimum length is one less than the shortest complete frame: it covers the head up
        // to and including the node count, but not the checksum. Frame 1 has a minimum of 27 and
        // measures 28 bytes without nodes; frame 3 has 21 and measures 22.
        QTest::newRow("node frame 1")
            << static_cast<QObject*>(ProtocolNodeFrame1::me) << kFrame1 << QByteArray("\x55\x03", 2) << 27
            << QStringList{"role", "id", "systemTime(ms)", "localTime(ms)", "voltage(V)", "nodeCount", "role", "id",
                           "pos_x(m)", "pos_y(m)", "pos_z(m)"};
        QTest::newRow("node frame 2")
            << static_cast<QObject*>(ProtocolNodeFrame2::me) << kFrame2 << QByteArray("\x55\x04", 2) << 119
            << QStringList{"localTime(ms)", "systemTime(ms)", "eop_x(m)",      "eop_y(m)",      "eop_z(m)",
                           "pos_x(m)",      "pos_y(m)",       "pos_z(m)",      "vel_x(m/s)",    "vel_y(m/s)",
                           "vel_z(m/s)",    "g_x(rad/s)",     "g_y(rad/s)",    "g_z(rad/s)",    "a_x(m/s^2)",
                           "a_y(m/s^2)",    "a_z(m/s^2)",     "angle_x(deg)",  "angle_y(deg)",  "angle_z(deg)",
                           "q_0",           "q_1",            "q_2",           "q_3",           "voltage(V)",
                           "nodeCount",     "role",           "id",            "dis(m)",        "fpRssi(dB)",
                           "rxRssi(dB)"};
        QTest::newRow("node frame 3") << static_cast<QObject*>(ProtocolNodeFrame3::me) << kFrame3
                                      << QByteArray("\x55\x05", 2) << 21
                                      << QStringList{"localTime(ms)", "systemTime(ms)", "voltage(V)", "nodeCount", "role",
                                                     "id", "dis(m)", "fpRssi(dB)", "rxRssi(dB)"};
    }

    // Recognition settings, the length rule of the extraction and the titles.
    void recognitionAndTitles()
    {
        QFETCH(QObject*, decoder);
        QFETCH(QString, name);
        QFETCH(QByteArray, header);
        QFETCH(int, minLength);
        QFETCH(QStringList, titles);
        auto* protocol = qobject_cast<ProtocolBase*>(decoder);
        QVERIFY(protocol);
        QCOMPARE(protocol->name_, name);
        // The first 20 characters, up to and including "Node_", are cut off, so the name ending in
        // Frame1 must belong to the class Pellaron::ProtocolNodeFrame1.
        QCOMPARE(QString(decoder->metaObject()->className()), "Pellaron::ProtocolNode" + name.mid(20));
        QVERIFY(decoder->qt_metacast("DataExportObserver"));
        QCOMPARE(protocol->header_, header);
        // The flag is set although these frames vary in size with their nodes; updateLength puts
        // the size of the frame at hand into length_, as the steps below show.
        QVERIFY(protocol->isFixedLength_);
        QCOMPARE(protocol->minLength_, minLength);
        QCOMPARE(protocol->exportHeaders_, titles);

        const int before = protocol->length_;
        QVERIFY(before >= minLength);
        // The length field sits in bytes 2 and 3, so three bytes are too few to read it and the
        // call has to report that by returning false.
        QVERIFY(!protocol->updateLength(header.constData(), 3));
        QByteArray head = header + QByteArray(2, '\0');
        head[2] = char(minLength - 1);
        // A length below the minimum still returns true: the field could be read, but its value is
        // not taken over. For frame 1 that is 26 against a minimum of 27.
        QVERIFY(protocol->updateLength(head.constData(), 4));
        QCOMPARE(protocol->length_, before); // below the minimum: kept
        head[2] = char(minLength);
        QVERIFY(protocol->updateLength(head.constData(), 4));
        QCOMPARE(protocol->length_, minLength);
        // Low byte first: 0x2C is 44 and 0x01 in the high byte adds 256, which makes 300. A
        // decoder that read one byte only would end up at 44, or keep the old length where 44 is
        // below its minimum.
        head[2] = char(0x2C);
        head[3] = char(0x01);
        QVERIFY(protocol->updateLength(head.constData(), 4));
        QCOMPARE(protocol->length_, 300);
    }

    // Frames from the device, between noise, through the running pipeline:
    // the values land in the named resources, the records in the queue and the
    // rows in the export.
    void nodeFrame1ThroughThePipeline()
    {
        ProtocolNodeFrame1* decoder = ProtocolNodeFrame1::me;
        // The head takes 27 bytes, with the voltage at offset 24, and each node adds 11: role, id
        // and three signed 24-bit coordinates. So the first x coordinate starts at 29, and -1500
        // is 0xFFFA24, stored as 24 fa ff.
        const QByteArray tagOnly = nodeFrame1(kRoleAnchor, 7, 123456, 654321, 0x0CE8, {{kRoleTag, 3, -1500, 2500, 100}});
        QCOMPARE(tagOnly.mid(24, 2), QByteArray::fromHex("e80c"));
        QCOMPARE(tagOnly.mid(29, 3), QByteArray::fromHex("24faff"));
        // 0x7FFFFF and -0x800000 are the two ends of the signed 24-bit range. A wrong sign
        // extension would show at once, as 8388.607 and -8388.608 are expected after the division
        // by 1000.
        const QByteArray twoNodes = nodeFrame1(kRoleAnchor, 7, 123556, 654421, 3300,
                                               {{kRoleAnchor, 3, 1000, -2000, 0x7FFFFF}, {kRoleTag, 3, -0x800000, 0, 0}});
        const QByteArray noNodes = nodeFrame1(kRoleNode, 8, 123656, 654521, 3250, {});
        QCOMPARE(noNodes.size(), 28);

        LogCapture log;
        const QString file = startExport();
        QVERIFY(!file.isEmpty());
        // The noise contains header bytes on purpose: 55 ff is a wrong second byte, and the lone
        // 55 at the end stands directly before the 55 03 of the next frame. Neither may cost a
        // real frame.
        QVERIFY(pipeline_->send(QByteArray::fromHex("0055ff") + tagOnly + QByteArray::fromHex("55")));
        // This frame has 50 bytes, so the first send stops inside its first node block, and the
        // rest arrives together with the whole next frame. The decoder has to get one complete
        // frame from the two pieces.
        QVERIFY(pipeline_->send(twoNodes.left(30)));
        QVERIFY(pipeline_->send(twoNodes.mid(30) + noNodes));
        const auto records = waitForRecords(decoder, 3);
        const QVector<QStringList> rows = finishExport(kFrame1);

        QCOMPARE(records.size(), 3);
        QCOMPARE(records.at(0)->rawData, tagOnly);
        QCOMPARE(records.at(0)->systemTime, 123456u);
        QCOMPARE(records.at(0)->frame.voltage.value(), quint16(3304));
        QCOMPARE(records.at(0)->frame.localTime.value(), 654321u);
        QCOMPARE(records.at(0)->nodes.size(), 1);
        // Records keep the raw integers of the frame, while lines and export rows hold scaled
        // values: -1500 here is -1.5 in pos_x[T3].
        QCOMPARE(records.at(0)->nodes.at(0).pos[0].value(), -1500);
        QCOMPARE(records.at(1)->nodes.size(), 2);
        QCOMPARE(records.at(1)->nodes.at(0).role, qint8(kRoleAnchor));
        QVERIFY(records.at(2)->nodes.isEmpty());
        QCOMPARE(records.at(2)->frame.id, quint8(8));
        // This localTime belongs to the record and differs from the frame's own field of that
        // name, which is 654321 in the first frame. It must lie within one day, as 86400000 is 24
        // hours in milliseconds.
        QVERIFY(records.at(2)->localTime >= 0 && records.at(2)->localTime < 86400000);

        // The voltage belongs to the head, so it gets one value for each of the three frames. The
        // x line of T3 gets two, since the last frame lists no nodes.
        QCOMPARE(line(kFrame1, "voltage(V)")->values(), (QList<double>{f(3.304), f(3.3), f(3.25)}));
        QCOMPARE(line(kFrame1, "pos_x[T3](m)")->values(), (QList<double>{f(-1.5), f(-8388.608)}));
        verifyLines(kFrame1, {{"pos_y[T3](m)", 0}, {"pos_z[T3](m)", 0}, {"pos_x[A3](m)", 1},
                              {"pos_y[A3](m)", -2}, {"pos_z[A3](m)", 8388.607}});
        // The whole list is compared so that an extra line fails too. Role, id, the two times and
        // the node count are exported for frame 1 but get no line.
        QCOMPARE(resourceNames(model(), ResourceType::Line, kFrame1),
                 (QStringList{"pos_x[A3](m)", "pos_x[T3](m)", "pos_y[A3](m)", "pos_y[T3](m)", "pos_z[A3](m)",
                              "pos_z[T3](m)", "voltage(V)"}));
        QCOMPARE(resourceNames(model(), ResourceType::Scatter, kFrame1), (QStringList{"A3", "T3"}));
        QCOMPARE(resourceNames(model(), ResourceType::Scatter3D, kFrame1), (QStringList{"A3", "T3"}));
        const ScatterValue tag2d =
            static_cast<ScatterResourceItem*>(findResource(model(), ResourceType::Scatter, kFrame1, "A3"))->value();
        QVERIFY(near(tag2d.px, 1) && near(tag2d.py, -2) && tag2d.ez == 0.f);
        const Scatter3DValue anchor3d =
            static_cast<Scatter3DResourceItem*>(findResource(model(), ResourceType::Scatter3D, kFrame1, "A3"))->value();
        QVERIFY(near(anchor3d.pz, f(8388.607)) && anchor3d.ex == 0.f && anchor3d.ez == 0.f);

        auto* data = static_cast<DataResourceItem*>(findResource(model(), ResourceType::Data, kFrame1, "data"));
        QVERIFY(data && data->isUsed());
        QVERIFY(dynamic_cast<TestWindowFactory*>(data->widgetFactory()));

        // Frame 1 reports the anchor block as an unexpected role, yet A3 has its lines and scatter
        // points above and is exported below. The message is information only and does not drop
        // the node. The tag blocks cause no message.
        const QStringList invalid = log.lines(QtDebugMsg, "Invalid node role encountered");
        QCOMPARE(invalid.size(), 1);
        QVERIFY2(invalid.first().endsWith("Invalid node role encountered,role:1,id:3,raw data:"
                                          + QString::fromLatin1(twoNodes.toHex(' '))),
                 qPrintable(invalid.first()));

        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0), decoder->exportHeaders_);
        // A row is the head with its node count, followed by the five values of each node. A
        // second node simply continues to the right, beyond the titles, which name one node block
        // only.
        QCOMPARE(rowMismatch(rows.at(1), {1, 7, 123456, 654321, f(3.304), 1, 2, 3, -1.5, 2.5, f(0.1)}), QString());
        QCOMPARE(rowMismatch(rows.at(2), {1, 7, 123556, 654421, f(3.3), 2, 1, 3, 1, -2, f(8388.607), 2, 3,
                                          f(-8388.608), 0, 0}),
                 QString());
        QCOMPARE(rowMismatch(rows.at(3), {0, 8, 123656, 654521, 3.25, 0}), QString());
    }

    void nodeFrame2ThroughThePipeline()
    {
        ProtocolNodeFrame2* decoder = ProtocolNodeFrame2::me;
        NodeFrame2Head h;
        h.systemTime = 900001;
        h.localTime = 777;
        // Each kind of value has its own scale, which the expected lines below show: eop is
        // divided by 100 (15 gives 0.15), positions by 1000, velocities by 10000 (-20000 gives -2)
        // and angles by 100 (-4500 gives -45).
        h.eop[0] = 0x0F, h.eop[1] = 200, h.eop[2] = 255;
        h.pos[0] = -1500, h.pos[1] = 2500, h.pos[2] = 300;
        h.vel[0] = 1000, h.vel[1] = -20000, h.vel[2] = 5;
        h.gyro[0] = 0.5f, h.gyro[1] = -0.25f, h.gyro[2] = 1.5f;
        h.acc[0] = 9.81f, h.acc[1] = 0, h.acc[2] = -1;
        h.angle[0] = 1000, h.angle[1] = -4500, h.angle[2] = -9000;
        h.q[0] = 1, h.q[1] = 0, h.q[2] = -0.5f, h.q[3] = 0.25f;
        h.r[0] = -7, h.plr = 300; // diagnostic: not published without the feature
        h.millivolts = 3304;
        // Signal strengths are unsigned bytes in steps of minus one half: 0xA0 is 160 and becomes
        // -80, and 255 becomes -127.5. The distance is signed, so -5 has to come out as -0.005.
        const QByteArray first = nodeFrame2(h, {{kRoleAnchor, 2, 1234, 0xA0, 10}, {kRoleNode, 3, -5, 0, 255},
                                                {kRoleAnchor, 3, 10000, 1, 2}});
        // The third angle is at offset 80: -9000 as a 16-bit number is 0xDCD8, stored low byte
        // first.
        QCOMPARE(first.mid(80, 2), QByteArray::fromHex("d8dc"));
        h.systemTime = 900101;
        h.pos[0] = 0;
        const QByteArray second = nodeFrame2(h, {{kRoleTag, 9, 1, 2, 3}});

        LogCapture log;
        startExport();
        // The stray 55 04 is a complete header whose length field would be the next frame's own 55
        // 04, read as 0x0455 or 1109 bytes. The second frame must still be found behind it.
        QVERIFY(pipeline_->send(first + QByteArray::fromHex("5504") + second));
        const auto records = waitForRecords(decoder, 2);
        const QVector<QStringList> rows = finishExport(kFrame2);
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(0)->rawData, first);
        QCOMPARE(records.at(0)->systemTime, 900001u);
        QCOMPARE(records.at(0)->nodes.size(), 3);
        QCOMPARE(records.at(0)->frame.q[2].value(), -0.5f);
        QCOMPARE(records.at(1)->nodes.at(0).id, quint8(9));

        QCOMPARE(line(kFrame2, "pos_x(m)")->values(), (QList<double>{-1.5, 0}));
        verifyLines(kFrame2, {{"pos_y(m)", 2.5},     {"pos_z(m)", 0.3},      {"vel_x(m/s)", 0.1},
                              {"vel_y(m/s)", -2},    {"vel_z(m/s)", 0.0005}, {"g_x(rad/s)", 0.5},
                              {"g_y(rad/s)", -0.25}, {"g_z(rad/s)", 1.5},    {"a_x(m/s^2)", 9.81},
                              {"a_y(m/s^2)", 0},     {"a_z(m/s^2)", -1},     {"angle_x(deg)", 10},
                              {"angle_y(deg)", -45}, {"angle_z(deg)", -90},  {"q_0", 1},
                              {"q_1", 0},            {"q_2", -0.5},          {"q_3", 0.25},
                              {"eop_x(m)", 0.15},    {"eop_y(m)", 2},        {"eop_z(m)", 2.55},
                              {"voltage(V)", 3.304}, {"dis[A2](m)", 1.234},  {"fpRssi[A2](dB)", -80},
                              {"rxRssi[A2](dB)", -5}, {"dis[N3](m)", -0.005}, {"fpRssi[N3](dB)", 0},
                              {"rxRssi[N3](dB)", -127.5}, {"dis[A3](m)", 10}, {"dis[T9](m)", 0.001},
                              {"fpRssi[T9](dB)", -1}, {"rxRssi[T9](dB)", -1.5}});
        // 22 lines for the motion and position values, one for the voltage and three for each of
        // the nodes A2, N3, A3 and T9, 35 in all. Neither of the two times has a line here.
        QCOMPARE(resourceNames(model(), ResourceType::Line, kFrame2).size(), 22 + 1 + 4 * 3);
        QVERIFY(!line(kFrame2, "plr"));
        QVERIFY(!line(kFrame2, "systemTime(ms)"));

        const ScatterValue tag2d =
            static_cast<ScatterResourceItem*>(findResource(model(), ResourceType::Scatter, kFrame2, "tag"))->value();
        // The point shows the newest frame, in which x was set to 0, while y still comes from the
        // unchanged 2500. Unlike frame 1, the 3D point below also carries the three angles.
        QVERIFY(tag2d.px == 0.f && near(tag2d.py, 2.5) && tag2d.ez == 0.f);
        const Scatter3DValue tag3d =
            static_cast<Scatter3DResourceItem*>(findResource(model(), ResourceType::Scatter3D, kFrame2, "tag"))->value();
        QVERIFY(near(tag3d.pz, f(0.3)) && near(tag3d.ex, 10) && near(tag3d.ey, -45) && near(tag3d.ez, -90));
        const QVector3D attitude =
            static_cast<AttitudeResourceItem*>(findResource(model(), ResourceType::Attitude, kFrame2, "tag"))->value();
        QCOMPARE(attitude, QVector3D(10, -45, -90));
        QVERIFY(findResource(model(), ResourceType::Data, kFrame2, "data"));

        // Frame 2 takes anchors and nodes without a message and reports the tag T9, the reverse of
        // frame 1 for tags and anchors. The second count shows that no other node was reported.
        QCOMPARE(log.lines(QtDebugMsg, "Invalid node role encountered,role:2,id:9,").size(), 1);
        QCOMPARE(log.lines(QtDebugMsg, "Invalid node role encountered").size(), 1);

        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0), decoder->exportHeaders_);
        const QList<double> head = {777,  900001, 0.15, 2,     2.55,  -1.5, 2.5, f(0.3), f(0.1), -2,   f(0.0005),
                                    0.5,  -0.25,  1.5,  f(9.81), 0, -1,  10,  -45,    -90,    1,   0,
                                    -0.5, 0.25,   f(3.304), 3};
        QCOMPARE(rowMismatch(rows.at(1), head + QList<double>{1, 2, f(1.234), -80, -5, 0, 3, f(-0.005), 0, -127.5, 1, 3,
                                                              10, -0.5, -1}),
                 QString());
        // 26 head columns and five for the single node.
        QCOMPARE(rows.at(2).size(), 26 + 5);
    }

    void nodeFrame3ThroughThePipeline()
    {
        ProtocolNodeFrame3* decoder = ProtocolNodeFrame3::me;
        // A node block has 7 bytes behind a 21-byte head, so the distances begin at 23, 30 and 37.
        // The last one, 10000, is 0x2710 and is stored as 10 27 00.
        const QByteArray three = nodeFrame3(4321, 98765, 3304, {{kRoleAnchor, 3, -1, 255, 0}, {kRoleNode, 1, -0x800000, 0, 1},
                                                                {kRoleAnchor, 4, 10000, 20, 30}});
        QCOMPARE(three.mid(23, 3), QByteArray::fromHex("ffffff"));
        QCOMPARE(three.mid(37, 3), QByteArray::fromHex("102700"));
        const QByteArray oddRoles = nodeFrame3(4322, 98865, 3300, {{kRoleTag, 5, 1, 2, 3}, {-1, 6, 1, 2, 3}});
        const QByteArray none = nodeFrame3(4323, 98965, 3200, {});
        QCOMPARE(none.size(), 22);

        LogCapture log;
        startExport();
        QVERIFY(pipeline_->send(three + oddRoles + none));
        const auto records = waitForRecords(decoder, 3);
        const QVector<QStringList> rows = finishExport(kFrame3);
        QCOMPARE(records.size(), 3);
        QCOMPARE(records.at(0)->systemTime, 98765u);
        QCOMPARE(records.at(0)->frame.localTime.value(), 4321u);
        QCOMPARE(records.at(1)->nodes.at(1).role, qint8(-1));
        QVERIFY(records.at(2)->nodes.isEmpty());

        // Frame 3 makes lines for both times but leaves them unused at first, while the voltage
        // starts as used. Unused lines still collect values, as the three system times show.
        QVERIFY(!line(kFrame3, "localTime(ms)")->isUsed());
        QVERIFY(!line(kFrame3, "systemTime(ms)")->isUsed());
        QVERIFY(line(kFrame3, "voltage(V)")->isUsed());
        QCOMPARE(line(kFrame3, "systemTime(ms)")->values(), (QList<double>{98765, 98865, 98965}));
        // Known roles give the letter in a line's name: A, N or T. Role -1 has none, so its node
        // appears as plain [6] instead of being lost.
        verifyLines(kFrame3, {{"localTime(ms)", 4323}, {"voltage(V)", 3.2}, {"dis[A3](m)", -0.001},
                              {"fpRssi[A3](dB)", -127.5}, {"rxRssi[A3](dB)", 0}, {"dis[N1](m)", -8388.608},
                              {"rxRssi[N1](dB)", -0.5}, {"dis[A4](m)", 10}, {"dis[T5](m)", 0.001}, {"dis[6](m)", 0.001}});
        QVERIFY(line(kFrame3, "dis[A3](m)")->isUsed());

        const QStringList invalid = log.lines(QtDebugMsg, "Invalid node role encountered");
        // One message for each block with an unexpected role, even when both are in the same
        // frame.
        QCOMPARE(invalid.size(), 2);
        QVERIFY(invalid.at(0).contains("role:2,id:5,raw data:" + QString::fromLatin1(oddRoles.toHex(' '))));
        QVERIFY(invalid.at(1).contains("role:-1,id:6,"));

        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0), decoder->exportHeaders_);
        QCOMPARE(rowMismatch(rows.at(1), {4321, 98765, f(3.304), 3, 1, 3, -0.001, -127.5, 0, 0, 1, f(-8388.608), 0, -0.5,
                                          1, 4, 10, -10, -15}),
                 QString());
        QCOMPARE(rowMismatch(rows.at(3), {4323, 98965, f(3.2), 0}), QString());
    }

    // A frame with a good checksum whose node count claims more blocks than
    // it holds is dropped whole with a log line; the good frame after it is
    // decoded.
    void lyingFramesAreDropped_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QByteArray>("lying");
        QTest::addColumn<QByteArray>("good");
        QTest::addColumn<QString>("unseen"); // a resource of the lying frame only

        // The last argument replaces the true node count. Two blocks would need 50 bytes, but the
        // frame holds only 39. The ids from 101 up keep the unseen resource names apart from the
        // nodes of the earlier tests, whose resources are still in the shared model.
        QTest::newRow("node frame 1, count one too high")
            << 1 << nodeFrame1(kRoleTag, 1, 5, 5, 3000, {{kRoleTag, 101, 1, 2, 3}}, 2)
            << nodeFrame1(kRoleTag, 1, 6, 6, 3000, {{kRoleTag, 102, 1, 2, 3}}) << "pos_x[T101](m)";
        QTest::newRow("node frame 1, head only, count 255")
            << 1 << nodeFrame1(kRoleTag, 1, 5, 5, 3000, {}, 255) << nodeFrame1(kRoleTag, 1, 6, 6, 3000, {}) << "";
        QByteArray cut = nodeFrame1(kRoleTag, 1, 5, 5, 3000, {{kRoleTag, 103, 1, 2, 3}, {kRoleTag, 104, 1, 2, 3}});
        // Five bytes fewer than the 50 of a two-node frame break the second block and leave the
        // first one whole. T103 must still get no line, so the size has to be checked before
        // anything is published.
        QTest::newRow("node frame 1, last block cut short")
            << 1 << sealed(cut.left(cut.size() - 5)) << nodeFrame1(kRoleTag, 1, 6, 6, 3000, {}) << "pos_x[T103](m)";
        QTest::newRow("node frame 2, count one too high")
            << 2 << nodeFrame2(NodeFrame2Head(), {{kRoleAnchor, 101, 1, 2, 3}}, 2)
            << nodeFrame2(NodeFrame2Head(), {}) << "dis[A101](m)";
        QTest::newRow("node frame 3, count one too high")
            << 3 << nodeFrame3(1, 2, 3000, {{kRoleAnchor, 101, 1, 2, 3}}, 2) << nodeFrame3(1, 3, 3000, {})
            << "dis[A101](m)";
        QByteArray short3 = nodeFrame3(1, 2, 3000, {{kRoleAnchor, 102, 1, 2, 3}});
        // Taking two bytes off a 29-byte frame leaves too little room for the 7-byte block in
        // front of the checksum. A size check that counted the checksum as block data would be too
        // generous here.
        QTest::newRow("node frame 3, block running into the checksum")
            << 3 << sealed(short3.left(short3.size() - 2)) << nodeFrame3(1, 3, 3000, {}) << "dis[A102](m)";
    }

    void lyingFramesAreDropped()
    {
        QFETCH(int, which);
        QFETCH(QByteArray, lying);
        QFETCH(QByteArray, good);
        QFETCH(QString, unseen);
        const QString name = which == 1 ? kFrame1 : which == 2 ? kFrame2 : kFrame3;
        LogCapture log;
        // The good frame follows in the same send, so its record proves that the lying frame was
        // already handled. No fixed wait is needed to show that nothing came of it.
        QVERIFY(pipeline_->send(lying + good));
        QList<QByteArray> raw;
        if (which == 1) {
            for (const auto& record : waitForRecords(ProtocolNodeFrame1::me, 1))
                raw << record->rawData;
        } else if (which == 2) {
            for (const auto& record : waitForRecords(ProtocolNodeFrame2::me, 1))
                raw << record->rawData;
        } else {
            for (const auto& record : waitForRecords(ProtocolNodeFrame3::me, 1))
                raw << record->rawData;
        }
        QCOMPARE(raw, QList<QByteArray>{good});
        const QStringList lines = log.lines(QtDebugMsg, " verify successed,but length not enough:");
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().endsWith(name + " verify successed,but length not enough: "
                                        + QString::fromLatin1(lying.toHex(' '))),
                 qPrintable(lines.first()));
        if (!unseen.isEmpty())
            QVERIFY(!line(name, unseen));
    }

    // The record queue holds 1000 records; each further record drops the
    // oldest, with a warning at most once a second that counts the rest.
    void queueIsBounded()
    {
        ProtocolNodeFrame3* decoder = ProtocolNodeFrame3::me;
        // Removes leftovers of earlier tests, as the numbers below count on an empty queue.
        decoder->takeAllDatas();
        QVERIFY(decoder->takeAllDatas().isEmpty());
        LogCapture log;
        // The system time numbers the records from 0 to 1000. Record 1001 in the row pushes out
        // number 0 and brings the first warning.
        for (quint32 i = 0; i < 1001; ++i)
            decoder->updateData(nodeFrame3(1, i, 3000, {}));
        const QString warning = kFrame3 + ":datas_.size() > 1000, previous data will be discarded";
        QCOMPARE(log.lines(QtWarningMsg, warning).size(), 1);
        // These two push out numbers 1 and 2 within the warning interval, so they are counted
        // without a new line in the log.
        decoder->updateData(nodeFrame3(1, 1001, 3000, {}));
        decoder->updateData(nodeFrame3(1, 1002, 3000, {}));
        QCOMPARE(log.lines(QtWarningMsg, warning).size(), 1);
        QVERIFY(log.lines(QtWarningMsg, warning).first().endsWith(warning));
        QTest::qWait(Pellaron::DataQueue<int>::kWarningIntervalMs + 50);
        // Pushes out number 3 and warns again, reporting the two silent drops but not its own.
        // Numbers 4 to 1003 remain, exactly 1000 records.
        decoder->updateData(nodeFrame3(1, 1003, 3000, {}));
        const QStringList lines = log.lines(QtWarningMsg, warning);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.last().endsWith(warning + " (2 more discarded since the last warning)"), qPrintable(lines.last()));

        const auto records = decoder->takeAllDatas();
        QCOMPARE(records.size(), 1000);
        QCOMPARE(records.first()->systemTime, 4u);
        QCOMPARE(records.last()->systemTime, 1003u);
        QVERIFY(decoder->takeAllDatas().isEmpty());
        decoder->updateData(nodeFrame3(1, 5, 3000, {}));
        QCOMPARE(decoder->takeAllDatas().size(), 1);
        QCOMPARE(log.lines(QtWarningMsg, warning).size(), 2);
    }

    // What a queue drops between two takes of a shown window counts as left
    // out of the view; a queue nobody takes (a hidden window) adds nothing.
    void dropsOfAShownWindowAreCounted()
    {
        Pellaron::DataQueue<int> queue(QStringLiteral("Zolta_Test_Queue"));
        LogCapture log;
        const qint64 before = ZDisplayDrops::total();
        // Five entries are dropped, but nobody has taken from the queue yet, so the total must
        // stay as it was.
        for (int i = 0; i < 1005; ++i)
            queue.append(QSharedPointer<int>::create(i));
        QCOMPARE(ZDisplayDrops::total(), before);
        queue.takeAll(); // the first take: the window is being shown from now on
        QCOMPARE(ZDisplayDrops::total(), before);
        // Entries 0, 1 and 2 are dropped, so the oldest one left is 3 and the total grows by 3.
        // The five drops from before the first take are not added later.
        for (int i = 0; i < 1003; ++i)
            queue.append(QSharedPointer<int>::create(i));
        QCOMPARE(queue.takeAll().first().operator*(), 3);
        QCOMPARE(ZDisplayDrops::total(), before + 3);
        // A take without new drops adds nothing, so the three may be counted once only.
        queue.append(QSharedPointer<int>::create(0));
        queue.takeAll();
        QCOMPARE(ZDisplayDrops::total(), before + 3);
    }

    // With the diagnostics feature node frame 2 publishes and exports the
    // packet loss rate, the reserved values and the system time.
    void nodeFrame2Diagnostics()
    {
        // The feature setting has to be in place when the decoder is created, so the old instance
        // must go first. The setting is removed right after the creation to keep it from decoders
        // created later.
        delete ProtocolNodeFrame2::me;
        QVERIFY(!ProtocolNodeFrame2::me);
        QSettings().setValue("HidedFeatures", QStringList{"other", ProtocolBase::kDiagnosticsFeatureCode});
        ProtocolNodeFrame2* decoder = ProtocolNodeFrame2::createInstance(nullptr);
        QSettings().remove("HidedFeatures");
        QCOMPARE(decoder->exportHeaders_.mid(0, 11),
                 (QStringList{"plr", "r0", "r1", "r2", "r4", "r5", "r6", "r7", "r8", "r9", "localTime(ms)"}));
        // The 31 usual titles and ten diagnostic ones in front of them; there is no r3 among them.
        QCOMPARE(decoder->exportHeaders_.size(), 41);

        ModelManager own(TestEnvironment::instance()->tempDir() + "/diagnostics.ini",
                         {ResourceType::Data, ResourceType::Line});
        own.load();
        UwbPipeline::setModel(&own);
        NodeFrame2Head h;
        h.plr = 300;
        h.r[0] = -7, h.r[1] = 0x7FFFFF, h.r[2] = 3;
        h.r456[0] = 1.5f, h.r456[1] = 2.5f, h.r456[2] = -3.5f;
        h.r7 = 7, h.r8 = 8, h.r9 = 9;
        // Above the range of a signed 32-bit number, where it would turn into -294967296. Line and
        // export must both show 4000000000.
        h.systemTime = 4000000000u;
        decoder->setIsUsingForRead(true);
        DataExportManager::instance()->handleStatusChanged(true);
        decoder->updateData(nodeFrame2(h, {{kRoleAnchor, 1, 1000, 0, 0}}));
        const QVector<QStringList> rows = finishExport(kFrame2);
        // Done before the first check that could end the test, because own is destroyed with this
        // function and the pipeline must not be left pointing at it.
        UwbPipeline::setModel(model());

        QStringList names = {"plr", "r0", "r1", "r2", "r4", "r5", "r6", "r7", "r8", "r9", "systemTime(ms)"};
        const QList<double> values = {0.5, -7, 0x7FFFFF, 3, 1.5, 2.5, -3.5, 7, 8, 9, 4000000000.0};
        for (int i = 0; i < names.size(); ++i) {
            auto* item = static_cast<LineResourceItem*>(findResource(&own, ResourceType::Line, kFrame2, names.at(i)));
            QVERIFY2(item && near(item->value(), values.at(i)), qPrintable(names.at(i)));
        }
        // Kinds the model does not offer are skipped.
        QVERIFY(findResource(&own, ResourceType::Line, kFrame2, "pos_x(m)"));
        // own was built with the kinds Data and Line only, so the decoder must get along without a
        // scatter model and still fill the lines.
        QCOMPARE(own.resourceModels().value(ResourceType::Scatter, nullptr), nullptr);
        QCOMPARE(rows.size(), 2);
        // Ten diagnostic columns before the 26 head columns, then five for the one node.
        QCOMPARE(rows.at(1).size(), 36 + 5);
        QCOMPARE(rowMismatch(rows.at(1).mid(0, 12), {0.5, -7, 0x7FFFFF, 3, 1.5, 2.5, -3.5, 7, 8, 9, 0, 4000000000.0}),
                 QString());
        decoder->takeAllDatas();
    }

    // Frames of noise that pass the checksum list made-up nodes: a decoder
    // makes resources for the first 512 nodes (role and id) only, warns once
    // and keeps decoding, recording and exporting every node; nodes with
    // resources keep being written.
    void madeUpNodesGetNoResourcesBeyondTheBound()
    {
        // The bound counts the nodes a decoder has already made resources for. A new instance
        // starts from zero, which the exact numbers below depend on.
        delete ProtocolNodeFrame3::me;
        ProtocolNodeFrame3* decoder = ProtocolNodeFrame3::createInstance(nullptr);
        decoder->setIsUsingForRead(true);
        ModelManager own(TestEnvironment::instance()->tempDir() + "/noise.ini",
                         {ResourceType::Data, ResourceType::Line});
        own.load();
        UwbPipeline::setModel(&own);
        LogCapture log;
        startExport();
        // Roles 0, 1 and 2 with ids 0 to 199: 600 nodes, 200 a frame.
        for (int role = 0; role < 3; ++role) {
            QList<RangeNode> nodes;
            // Filled in the order N0 to N199, A0 to A199, T0 to T199: the first two frames use 400
            // places, and the remaining 112 go to T0 to T111. The distance 1000 + id makes each
            // node recognizable in lines and rows.
            for (int id = 0; id < 200; ++id)
                nodes.append({role, id, 1000 + id, 2, 4});
            decoder->updateData(nodeFrame3(1, quint32(role), 3000, nodes));
        }
        // Known nodes keep being written after the bound was reached.
        decoder->updateData(nodeFrame3(1, 3, 3000, {{kRoleNode, 5, 7777, 2, 4}, {kRoleTag, 150, 8888, 2, 4}}));
        const QVector<QStringList> rows = finishExport(kFrame3);
        UwbPipeline::setModel(model());

        const QString warning = kFrame3 + ": 512 nodes have resources already, further new nodes get none";
        QCOMPARE(log.lines(QtWarningMsg, warning).size(), 1);
        // Three head lines (both times and the voltage) and three for each of the 512 nodes, 1539
        // in all.
        QCOMPARE(resourceNames(&own, ResourceType::Line, kFrame3).size(), 3 + 512 * 3);
        auto lineOf = [&](const QString& name) {
            return static_cast<LineResourceItem*>(findResource(&own, ResourceType::Line, kFrame3, name));
        };
        QVERIFY(lineOf("dis[T111](m)")); // the 512th node
        QVERIFY(!lineOf("dis[T112](m)"));
        QVERIFY(!lineOf("rxRssi[T199](dB)"));
        // One value from before the bound was reached and one from after it: 1005 gives 1.005 and
        // 7777 gives 7.777.
        const QList<double> n5 = lineOf("dis[N5](m)")->values();
        QVERIFY(n5.size() == 2 && near(n5.at(0), f(1.005)) && near(n5.at(1), f(7.777)));
        QVERIFY(near(lineOf("dis[A199](m)")->value(), f(1.199)));

        const auto records = waitForRecords(decoder, 4);
        QCOMPARE(records.size(), 4);
        QCOMPARE(records.at(2)->nodes.size(), 200);
        QCOMPARE(int(records.at(2)->nodes.last().id), 199);
        QCOMPARE(records.at(3)->nodes.size(), 2);
        QCOMPARE(rows.size(), 5);
        // Four head columns and 200 nodes of five values, 1004 in all: the export keeps the 88
        // nodes that got no resources.
        QCOMPARE(rows.at(3).size(), 4 + 5 * 200);
        QCOMPARE(rowMismatch(rows.at(3).mid(rows.at(3).size() - 5), {2, 199, f(1.199), -1, -2}), QString());
        // T150 is beyond the bound and has no line, but its distance of 8.888 still reaches the
        // export next to that of N5.
        QCOMPARE(rowMismatch(rows.at(4), {1, 3, 3, 2, 0, 5, f(7.777), -1, -2, 2, 150, f(8.888), -1, -2}), QString());
    }
};

// Provides the main function for the test class. The moc include after it is needed because the
// Q_OBJECT class is defined in a source file and not in a header.
ZTEST_MAIN(TestUwbNodeFrames)
#include "tst_uwbnodeframes.moc"
