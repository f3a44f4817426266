// Node frame 4 from a device on a pseudo-terminal: the decoder's resources,
// records and export rows, and its window with one box per tag.
#include "framewindowtestsupport.h"

#include "../../../device_link/xlsxreadback.h"

#include "ModelView/View/currentmodelmanager.h"
#include "common/widgets/zflowlayout.h"
#include "common/zmessagehandler.h"
#include "common/zpathlocal.h"
#include "device_link/export/dataexportmanager.h"
#include "products/pellaron/displays/protocolnodeframe4.h"
#include "products/pellaron/displays/widgetnodeframe4.h"

#include <QGroupBox>
#include <QSpinBox>

#include <memory>

using namespace Pellaron;

namespace {

const QString kFrame4 = QStringLiteral("Zolta_Pellaron_Node_Frame4");

// The sender A5 reports tag 5 with anchors 3 (0xFFFFFF mm) and 1 (1 m):
// 35 bytes.
QByteArray sampleFrame()
{
    return nodeFrame4(kRoleAnchor, 5, 123456, 987654, 0xFFFF, {{5, 255, {{3, 0xFFFFFF}, {1, 1000}}}});
}

// No tags: 22 bytes.
QByteArray emptyFrame()
{
    return nodeFrame4(kRoleAnchor, 5, 123457, 987754, 3300, {});
}

QStringList anchorTexts(const WidgetTag* tile)
{
    QStringList texts;
    for (const ZLabel* label : tile->anchorLabelsInOrder())
        texts << label->nameLabel()->text() + "=" + valueOf(label);
    return texts;
}

bool openNothing(const QString&)
{
    return true;
}

} // namespace

class TestNodeFrame4 : public QObject
{
    Q_OBJECT

private:
    UwbPipeline* pipeline_ = nullptr;
    std::unique_ptr<FrameCounter> counter_;

    ModelManager* model() const { return pipeline_->model(); }
    LineResourceItem* line(const QString& name) const
    {
        return static_cast<LineResourceItem*>(findResource(model(), ResourceType::Line, kFrame4, name));
    }

    void stream(const QList<QByteArray>& frames) { QVERIFY(streamFrames(pipeline_, counter_.get(), frames)); }

    std::unique_ptr<WidgetNodeFrame4> makeWindow()
    {
        return std::unique_ptr<WidgetNodeFrame4>(makeFrameWindow<WidgetNodeFrame4>(model(), kFrame4));
    }

private slots:
    void initTestCase()
    {
        ZMessageHandler::enableDebugOutput(); // the dropped-frame line is a Debug line
        ZPathLocal::init();
        setUrlOpener(openNothing);
        setCurrentProtocolNameProvider([] { return kFrame4; });
        pipeline_ = new UwbPipeline({ResourceType::Data, ResourceType::Line});
        QVERIFY(pipeline_->isOpen());
        ProtocolNodeFrame4::createInstance(nullptr)->setIsUsingForRead(true);
        QCOMPARE(ProtocolNodeFrame4::createInstance(this), ProtocolNodeFrame4::me);
        counter_ = std::make_unique<FrameCounter>(ProtocolNodeFrame4::me);
    }

    void cleanupTestCase()
    {
        delete pipeline_;
        counter_.reset();
        delete ProtocolNodeFrame4::me;
        QVERIFY(!ProtocolNodeFrame4::me);
        delete DataExportManager::me;
    }

    // Header, length rule and one export title per exported value.
    void recognitionAndTitles()
    {
        ProtocolNodeFrame4* decoder = ProtocolNodeFrame4::me;
        QCOMPARE(decoder->name(), kFrame4);
        QCOMPARE(decoder->header(), QByteArray("\x55\x06", 2));
        QVERIFY(decoder->isFixedLength());
        QCOMPARE(decoder->minLength(), 21);
        QVERIFY(decoder->qt_metacast("DataExportObserver"));
        QCOMPARE(decoder->exportHeaders(), (QStringList{"localTime(ms)", "systemTime(ms)", "voltage(V)", "nodeCount",
                                                       "id", "voltage(V)", "anchorCount", "id: dis(m)"}));

        const int before = decoder->length_;
        QVERIFY(before >= 21);
        QByteArray head("\x55\x06\x14\x00", 4);
        QVERIFY(!decoder->updateLength(head.constData(), 3));
        QVERIFY(decoder->updateLength(head.constData(), 4)); // 20: below the minimum, kept
        QCOMPARE(decoder->length_, before);
        head[2] = char(35);
        QVERIFY(decoder->updateLength(head.constData(), 4));
        QCOMPARE(decoder->length_, 35);
        head[2] = char(0x2C), head[3] = char(0x01);
        QVERIFY(decoder->updateLength(head.constData(), 4));
        QCOMPARE(decoder->length_, 300);
    }

    // The 35-byte frame and the 22-byte frame between noise: the head
    // values, one voltage line per tag, one distance line per pair, the
    // records and one export row per frame; a frame with a bad checksum gives
    // nothing.
    void framesThroughThePipeline()
    {
        ProtocolNodeFrame4* decoder = ProtocolNodeFrame4::me;
        decoder->takeAllDatas();
        const QByteArray sample = sampleFrame();
        const QByteArray empty = emptyFrame();
        QCOMPARE(sample.size(), 35);
        QCOMPARE(empty.size(), 22);
        QByteArray badSum = nodeFrame4(kRoleAnchor, 6, 1, 2, 3000, {{77, 20, {{9, 5}}}});
        badSum[badSum.size() - 1] = char(badSum.at(badSum.size() - 1) + 1);

        DataExportManager::instance()->handleStatusChanged(true);
        QVERIFY(pipeline_->send(QByteArray::fromHex("0055") + sample.left(10)));
        QVERIFY(pipeline_->send(sample.mid(10) + badSum + QByteArray::fromHex("5506") + empty));
        const auto records = waitForRecords(decoder, 2);
        DataExportManager::instance()->handleStatusChanged(false);
        const QVector<QStringList> rows =
            XlsxReadBack(DataExportManager::instance()->lastSavedFileName()).rows(kFrame4);

        QCOMPARE(records.size(), 2);
        const ProtocolNodeFrame4::Data& first = *records.at(0);
        QCOMPARE(first.rawData, sample);
        QCOMPARE(first.systemTime, 987654u);
        QCOMPARE(first.frame.localTime.value(), 123456u);
        QCOMPARE(first.frame.voltage.value(), quint16(0xFFFF));
        QCOMPARE(first.frame.role, quint8(kRoleAnchor));
        QCOMPARE(first.nodes.size(), 1);
        const ProtocolNodeFrame4::Node_t& tag = first.nodes.first();
        QCOMPARE(tag.head.id, quint8(5));
        QCOMPARE(tag.head.reserved[0], quint8(0xAA));
        QCOMPARE(tag.head.voltage, quint8(255));
        QCOMPARE(tag.anchorCount, quint8(2));
        QCOMPARE(tag.anchors, (QVector<quint32>{0xFFFFFF03u, 0x0003E801u}));
        QVERIFY(records.at(1)->nodes.isEmpty());
        QVERIFY(records.at(1)->localTime >= 0 && records.at(1)->localTime < 86400000);

        QCOMPARE(resourceNames(model(), ResourceType::Line, kFrame4),
                 (QStringList{"dis[T5-A1](m)", "dis[T5-A3](m)", "localTime(ms)", "systemTime(ms)", "voltage(V)",
                              "voltage[T5](V)"}));
        QVERIFY(!line("localTime(ms)")->isUsed() && !line("systemTime(ms)")->isUsed());
        QVERIFY(line("voltage(V)")->isUsed() && line("voltage[T5](V)")->isUsed() && line("dis[T5-A3](m)")->isUsed());
        QCOMPARE(line("voltage(V)")->values(), (QList<double>{f(65.535), f(3.3)}));
        QCOMPARE(line("systemTime(ms)")->values(), (QList<double>{987654, 987754}));
        QCOMPARE(linesMismatch(model(), kFrame4,
                               {{"localTime(ms)", 123457}, {"voltage[T5](V)", 12.75}, {"dis[T5-A3](m)", 16777.215},
                                {"dis[T5-A1](m)", 1}}),
                 QString());
        QCOMPARE(QString::number(line("dis[T5-A3](m)")->value(), 'g', 6), QString("16777.2"));
        auto* data = dataItem(model(), kFrame4);
        QVERIFY(data && data->isUsed() && data->widgetFactory());

        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0), decoder->exportHeaders());
        QCOMPARE(rows.at(1).size(), 8);
        QCOMPARE(rowMismatch(rows.at(1).mid(0, 7), {123456, 987654, f(65.535), 1, 5, 12.75, 2}), QString());
        QCOMPARE(rows.at(1).at(7), QString("3: 16777.2,1: 1"));
        QCOMPARE(rowMismatch(rows.at(2), {123457, 987754, f(3.3), 0}), QString());
    }

    // Two blocks of one tag: both are queued and exported, the later values
    // stay; a tag without anchors exports an empty distance text.
    void repeatedTagAndNoAnchors()
    {
        ProtocolNodeFrame4* decoder = ProtocolNodeFrame4::me;
        decoder->takeAllDatas();
        DataExportManager::instance()->handleStatusChanged(true);
        stream({nodeFrame4(kRoleAnchor, 1, 1, 2, 3000,
                           {{8, 60, {{2, 1500}}}, {8, 61, {{2, 2500}, {4, 1}}}, {9, 0, {}}})});
        DataExportManager::instance()->handleStatusChanged(false);
        const QVector<QStringList> rows =
            XlsxReadBack(DataExportManager::instance()->lastSavedFileName()).rows(kFrame4);
        const auto records = decoder->takeAllDatas();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first()->nodes.size(), 3);
        QCOMPARE(linesMismatch(model(), kFrame4,
                               {{"voltage[T8](V)", 3.05}, {"dis[T8-A2](m)", 2.5}, {"dis[T8-A4](m)", 0.001},
                                {"voltage[T9](V)", 0}}),
                 QString());
        QCOMPARE(line("dis[T8-A2](m)")->values().mid(line("dis[T8-A2](m)")->values().size() - 2),
                 (QList<double>{1.5, 2.5}));
        QVERIFY(!resourceNames(model(), ResourceType::Line, kFrame4).join(',').contains("T9-"));
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows.at(1).size() <= 4 + 3 * 4); // an empty text is a blank cell
        QCOMPARE(rows.at(1).at(7), QString("2: 1.5"));
        QCOMPARE(rows.at(1).at(11), QString("2: 2.5,4: 0.001"));
        QCOMPARE(rowMismatch(rows.at(1).mid(12, 3), {9, 0, 0}), QString());
        QCOMPARE(rows.at(1).value(15), QString());
    }

    // A frame with a good checksum whose tag or anchor counts describe more
    // bytes than lie before its checksum is dropped whole with a log line;
    // the good frame after it is decoded.
    void overrunningFramesAreDropped_data()
    {
        QTest::addColumn<QByteArray>("lying");
        QTest::addColumn<QString>("unseen"); // a resource of the lying frame only
        QTest::newRow("tag count one too high")
            << nodeFrame4(kRoleAnchor, 1, 1, 2, 3000, {{101, 20, {{1, 10}}}}, 2) << "voltage[T101](V)";
        QTest::newRow("head only, tag count 255") << nodeFrame4(kRoleAnchor, 1, 1, 2, 3000, {}, 255) << "";
        TagBlock longer{102, 20, {{1, 10}, {2, 20}}, 3};
        QTest::newRow("anchor count one too high")
            << nodeFrame4(kRoleAnchor, 1, 1, 2, 3000, {longer}) << "voltage[T102](V)";
        const QByteArray full = nodeFrame4(kRoleAnchor, 1, 1, 2, 3000, {{103, 20, {{1, 10}}}, {104, 20, {{1, 10}}}});
        QTest::newRow("last anchor entry cut short")
            << sealed(full.left(full.size() - 3)) << "voltage[T103](V)";
        QTest::newRow("tag block head cut short")
            << sealed(full.left(full.size() - 1 - 6)) << "voltage[T103](V)";
        TagBlock all{105, 20, {}, 255};
        QTest::newRow("anchor count 255, no entries") << nodeFrame4(kRoleAnchor, 1, 1, 2, 3000, {all}) << "voltage[T105](V)";
    }
    void overrunningFramesAreDropped()
    {
        QFETCH(QByteArray, lying);
        QFETCH(QString, unseen);
        ProtocolNodeFrame4* decoder = ProtocolNodeFrame4::me;
        decoder->takeAllDatas();
        const QByteArray good = nodeFrame4(kRoleAnchor, 1, 1, 3, 3000, {});
        LogCapture log;
        QVERIFY(pipeline_->send(lying + good));
        QList<QByteArray> raw;
        for (const auto& record : waitForRecords(decoder, 1))
            raw << record->rawData;
        QCOMPARE(raw, QList<QByteArray>{good});
        const QStringList lines = log.lines(QtDebugMsg, " verify successed,but length not enough:");
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().endsWith(kFrame4 + " verify successed,but length not enough: "
                                        + QString::fromLatin1(lying.toHex(' '))),
                 qPrintable(lines.first()));
        if (!unseen.isEmpty())
            QVERIFY(!line(unseen));
    }

    // The window: hidden from its factory, boxes of 350 x 200 (wider where
    // the box's lines need more in the font in use: the test platform's
    // font is larger than a desktop's), the newest head, one box per tag in
    // id order, anchor labels in id order.
    void window()
    {
        ProtocolNodeFrame4::me->takeAllDatas();
        std::unique_ptr<WidgetNodeFrame4> window = makeWindow();
        QVERIFY(window);
        QCOMPARE(window->protocolName(), kFrame4);
        QVERIFY(window->nodeWidthSpinBox()->value() >= 350);
        QCOMPARE(window->nodeHeightSpinBox()->value(), 200);
        QCOMPARE(WidgetNodeFrameCommon::nodeWidthKey(kFrame4), QString("Zolta_Pellaron_Node_Frame4/NodeWidth"));
        QCOMPARE(window->headLabels().localTimeLabel_->nameLabel()->text(), QString("localTime(ms)"));

        stream({sampleFrame()});
        window->updateData();
        QCOMPARE(window->tileCount(), 1);
        WidgetTag* t5 = window->tile(kRoleTag, 5);
        QVERIFY(t5);
        QCOMPARE(t5->roleIdText(), QString("T5"));
        QCOMPARE(t5->statusText(), QString("Changed"));
        QVERIFY(t5->isLit());
        QCOMPARE(t5->width(), window->nodeWidthSpinBox()->value());
        QCOMPARE(t5->height(), 200);
        QCOMPARE(t5->voltageLabel()->nameLabel()->text(), QString("voltage(V)"));
        QCOMPARE(valueOf(t5->voltageLabel()), QString("12.75"));
        QCOMPARE(t5->countLabel()->nameLabel()->text(), QString("Count"));
        QCOMPARE(valueOf(t5->countLabel()), QString("2"));
        QCOMPARE(anchorTexts(t5), (QStringList{"A1=1", "A3=16777.2"}));
        QCOMPARE(t5->findChild<QGroupBox*>()->title(), QString("dis(m)"));
        QCOMPARE(valueOf(window->nodeCountLabel()), QString("1"));
        QCOMPARE(window->roleIdLabel()->text(), QString("A5"));
        QCOMPARE(valueOf(window->headLabels().localTimeLabel_), QString("123456"));
        QCOMPARE(valueOf(window->headLabels().systemTimeLabel_), QString("987654"));
        QCOMPARE(valueOf(window->headLabels().voltageLabel_), QString("65.535"));
        QVERIFY(window->rawTextEdit()->toPlainText().contains(QString::fromLatin1(sampleFrame().toHex(' '))));

        // no tags: 0 nodes, the box stays unlit with its values
        stream({emptyFrame()});
        window->updateData();
        QCOMPARE(valueOf(window->nodeCountLabel()), QString("0"));
        QCOMPARE(valueOf(window->headLabels().voltageLabel_), QString("3.3"));
        QVERIFY(!t5->isLit());
        QCOMPARE(t5->statusText(), QString());
        QCOMPARE(anchorTexts(t5), (QStringList{"A1=1", "A3=16777.2"}));

        // anchors listed out of order join in id order; one absent keeps its
        // value; tags stand by id; the box shows the later of two blocks
        stream({nodeFrame4(kRoleTag, 1, 5, 6, 3000,
                           {{9, 40, {}}, {5, 20, {{3, 0}}}, {2, 1, {{1, 1}}}, {5, 21, {{7, 500}, {2, 250}, {3, 4}}}})});
        window->updateData();
        QCOMPARE(valueOf(t5->countLabel()), QString("3"));
        QCOMPARE(valueOf(t5->voltageLabel()), QString("1.05"));
        QCOMPARE(anchorTexts(t5), (QStringList{"A1=1", "A2=0.25", "A3=0.004", "A7=0.5"}));
        QCOMPARE(valueOf(window->tile(kRoleTag, 9)->countLabel()), QString("0"));
        QVERIFY(window->tile(kRoleTag, 9)->anchorLabelsInOrder().isEmpty());
        QStringList order;
        for (QWidget* tile : window->tilesInOrder())
            order << static_cast<WidgetTag*>(tile)->roleIdText();
        QCOMPARE(order, (QStringList{"T2", "T5", "T9"}));
        QCOMPARE(window->roleIdLabel()->text(), QString("T1"));
        QCOMPARE(valueOf(window->nodeCountLabel()), QString("4"));

        // cleared: every box goes
        dataItem(model(), kFrame4)->handleDataCleared();
        stream({sampleFrame()});
        window->updateData();
        QCOMPARE(window->tileCount(), 0);
        QCOMPARE(valueOf(window->headLabels().voltageLabel_), QString());
    }

    // Frames of noise that pass the checksum could name up to 65536
    // tag-anchor pairs: at most 4096 get a distance line (warned once), the
    // pairs that have one keep being written, and every frame is still
    // queued whole.
    void madeUpPairsGetNoLinesBeyondTheBound()
    {
        // a new decoder: none of its pairs has a line yet (its lines are in
        // the model below from here on; this is the last test)
        counter_.reset();
        delete ProtocolNodeFrame4::me;
        ProtocolNodeFrame4* decoder = ProtocolNodeFrame4::createInstance(nullptr);
        ModelManager own(TestEnvironment::instance()->tempDir() + "/noise4.ini", {ResourceType::Data, ResourceType::Line});
        own.load();
        UwbPipeline::setModel(&own);
        LogCapture log;
        // 17 tags of 255 anchors: 4335 pairs
        QList<TagBlock> tags;
        for (int t = 0; t < 17; ++t) {
            TagBlock tag{t, 40, {}};
            for (int a = 0; a < 255; ++a)
                tag.anchors.append({a, quint32(1000 + a)});
            tags.append(tag);
        }
        decoder->updateData(nodeFrame4(kRoleAnchor, 1, 1, 2, 3000, tags));
        decoder->updateData(nodeFrame4(kRoleAnchor, 1, 1, 3, 3000, {{0, 40, {{7, 4242}}}, {16, 41, {{254, 5}}}}));
        UwbPipeline::setModel(model());

        const QString warning = kFrame4 + ": 4096 tag-anchor pairs have resources already, further new pairs get none";
        QCOMPARE(log.lines(QtWarningMsg, warning).size(), 1);
        const QStringList names = resourceNames(&own, ResourceType::Line, kFrame4);
        QCOMPARE(names.filter("dis[").size(), 4096);
        QCOMPARE(names.filter("voltage[").size(), 17);
        auto lineOf = [&](const QString& name) {
            return static_cast<LineResourceItem*>(findResource(&own, ResourceType::Line, kFrame4, name));
        };
        QVERIFY(lineOf("dis[T16-A15](m)")); // the 4096th pair
        QVERIFY(!lineOf("dis[T16-A16](m)"));
        QCOMPARE(lineOf("dis[T0-A7](m)")->values(), (QList<double>{f(1.007), f(4.242)}));
        QVERIFY(lineOf("voltage[T16](V)")->value() == f(2.05));

        const auto records = decoder->takeAllDatas();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.first()->nodes.size(), 17);
        QCOMPARE(records.first()->nodes.last().anchors.size(), 255);
    }
};

ZTEST_MAIN(TestNodeFrame4)
#include "tst_nodeframe4.moc"
