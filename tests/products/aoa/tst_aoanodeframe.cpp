// The angle-of-arrival node frame through the running frame pipeline: its
// recognition data, the head and per-node values in the lines of the
// model, frames whose count does not fit their length, the bounded record
// queue, the export rows, and the node window that the decoder's "data"
// resource builds: tiles, lights, raw pane, header values and tile size.
#include "../pellaron/displays/framewindowtestsupport.h"
#include "scaledfont.h"
#include "../../device_link/xlsxreadback.h"

#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "common/widgets/zflowlayout.h"
#include "common/zmessagehandler.h"
#include "common/zpathlocal.h"
#include "device_link/export/dataexportmanager.h"
#include "products/aoa/protocolaoanodeframe0.h"
#include "products/aoa/widgetaoanodeframe0.h"
#include "scriptabledevice.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>

#include <memory>

using namespace Pellaron;

namespace {

const QString kFrame = QStringLiteral("Zolta_Pellaron_AOA_Node_Frame0");
// "pc: hh:mm:ss.zzz", the computer's time of reception.
const QString kPc = QStringLiteral("pc: \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d");

using Block = ScriptableDevice::AoaBlock;

QByteArray aoaFrame(quint32 systemTime, const QList<Block>& blocks, int count = -1, quint8 role = kRoleAnchor,
                    quint8 id = 1)
{
    return ScriptableDevice::aoaNodeFrame(role, id, 4321, systemTime, 3700, blocks, count);
}

QStringList tileNames(const QList<QWidget*>& tiles)
{
    QStringList names;
    for (QWidget* tile : tiles)
        names << static_cast<WidgetAoaNode0*>(tile)->roleIdText();
    return names;
}

bool openNothing(const QString&)
{
    return true;
}

} // namespace

class TestAoaNodeFrame : public QObject
{
    Q_OBJECT

    std::unique_ptr<UwbPipeline> pipeline_;
    std::unique_ptr<FrameCounter> counter_;

    ModelManager* model() const { return pipeline_->model(); }
    ProtocolAoaNodeFrame0* decoder() const { return ProtocolAoaNodeFrame0::me; }

    void stream(const QList<QByteArray>& frames) { QVERIFY(streamFrames(pipeline_.get(), counter_.get(), frames)); }

    LineResourceItem* line(const QString& name) const
    {
        return static_cast<LineResourceItem*>(findResource(model(), ResourceType::Line, kFrame, name));
    }

    WidgetAoaNodeFrame0* makeWindow() const
    {
        DataResourceItem* item = dataItem(model(), kFrame);
        if (!item || !item->widgetFactory())
            return nullptr;
        DataWidgetBase* widget = item->widgetFactory()->createWidget(item, nullptr);
        if (widget && widget->isVisible())
            return nullptr;
        return qobject_cast<WidgetAoaNodeFrame0*>(widget);
    }

private slots:
    void initTestCase()
    {
        ZMessageHandler::enableDebugOutput();
        ZPathLocal::init();
        setUrlOpener(openNothing);
        pipeline_ = std::make_unique<UwbPipeline>(QList<ResourceType>{ResourceType::Data, ResourceType::Line});
        QVERIFY(pipeline_->isOpen());
        ProtocolAoaNodeFrame0* made = ProtocolAoaNodeFrame0::createInstance(this);
        QCOMPARE(ProtocolAoaNodeFrame0::createInstance(nullptr), made);
        QCOMPARE(made->parent(), this);
        made->setIsUsingForRead(true);
        counter_ = std::make_unique<FrameCounter>(made);
    }

    void cleanupTestCase()
    {
        pipeline_.reset();
        counter_.reset();
        delete ProtocolAoaNodeFrame0::me;
        QVERIFY(!ProtocolAoaNodeFrame0::me);
        delete DataExportManager::me;
    }

    void recognitionData()
    {
        QCOMPARE(decoder()->name(), kFrame);
        QCOMPARE(decoder()->header(), QByteArray::fromHex("5507"));
        QVERIFY(decoder()->isFixedLength());
        QCOMPARE(decoder()->minLength(), 21);
        QCOMPARE(decoder()->exportHeaders(),
                 (QStringList{"localTime(ms)", "systemTime(ms)", "voltage(V)", "nodeCount", "role", "id", "dis(m)",
                              "angle(deg)", "fpRssi(dB)", "rxRssi(dB)"}));

        // the length rule: undecided below 4 bytes; a length below 21 keeps
        // the last one
        ProtocolAoaNodeFrame0* d = decoder();
        const QByteArray two = aoaFrame(1, {{1, 1, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0}});
        QCOMPARE(two.size(), 44);
        QVERIFY(!d->updateLength(two.constData(), 3));
        QVERIFY(d->updateLength(two.constData(), 4));
        QCOMPARE(d->length(), 44);
        const QByteArray ten = ScriptableDevice::aoaNodeFrame(1, 1, 0, 0, 0, {}, 0, 10);
        QVERIFY(d->updateLength(ten.constData(), ulong(ten.size())));
        QCOMPARE(d->length(), 44);
    }

    // The one-node example, then frames of two nodes, of none, of extreme
    // values and of one node twice, all through the port; each gives a
    // record and an export row of 4 + 6 values per node.
    void framesIntoLinesRecordsAndRows()
    {
        const QByteArray one = aoaFrame(98765, {{kRoleAnchor, 3, 10000, -200, 200, 181}});
        QCOMPARE(one.mid(21, 11).left(9), QByteArray::fromHex("010310270038ffc8b5"));
        const QByteArray two = aoaFrame(98766, {{kRoleTag, 7, -1, qint16(-32768), 0, 255}, {kRoleAnchor, 3, 1, 1, 1, 1}});
        const QByteArray none = aoaFrame(98767, {});
        QCOMPARE(none.size(), 22);
        const QByteArray twice = aoaFrame(98768, {{kRoleAnchor, 3, 500, 100, 2, 4}, {kRoleAnchor, 3, 2500, -100, 6, 8}});
        // a role without an acronym: the id alone names the node
        const QByteArray oddRole = aoaFrame(98769, {{9, 3, 7000, 0, 0, 0}});

        DataExportManager::instance()->handleStatusChanged(true);
        decoder()->takeAllDatas();
        stream({one});
        QCOMPARE(linesMismatch(model(), kFrame,
                               {{"voltage(V)", 3.7}, {"localTime(ms)", 4321}, {"systemTime(ms)", 98765},
                                {"dis[A3](m)", 10}, {"angle[A3](deg)", -2}, {"fpRssi[A3](dB)", -100},
                                {"rxRssi[A3](dB)", -90.5}}),
                 QString());
        stream({two, none, twice, oddRole});
        const QVector<QStringList> rows = [] {
            DataExportManager::instance()->handleStatusChanged(false);
            return XlsxReadBack(DataExportManager::instance()->lastSavedFileName()).rows(kFrame);
        }();

        QCOMPARE(resourceNames(model(), ResourceType::Line, kFrame),
                 (QStringList{"angle[3](deg)", "angle[A3](deg)", "angle[T7](deg)", "dis[3](m)", "dis[A3](m)",
                              "dis[T7](m)", "fpRssi[3](dB)", "fpRssi[A3](dB)", "fpRssi[T7](dB)", "localTime(ms)",
                              "rxRssi[3](dB)", "rxRssi[A3](dB)", "rxRssi[T7](dB)", "systemTime(ms)", "voltage(V)"}));
        QVERIFY(line("voltage(V)")->isUsed() && line("dis[T7](m)")->isUsed());
        QVERIFY(!line("localTime(ms)")->isUsed() && !line("systemTime(ms)")->isUsed());
        QCOMPARE(line("systemTime(ms)")->values(), (QList<double>{98765, 98766, 98767, 98768, 98769}));
        // the same node twice in one frame: the second block wins
        QCOMPARE(line("dis[A3](m)")->values(), (QList<double>{10, f(0.001), 0.5, 2.5}));
        QCOMPARE(linesMismatch(model(), kFrame,
                               {{"dis[T7](m)", -0.001}, {"angle[T7](deg)", -327.68}, {"fpRssi[T7](dB)", 0},
                                {"rxRssi[T7](dB)", -127.5}, {"angle[A3](deg)", -1}, {"fpRssi[A3](dB)", -3},
                                {"rxRssi[A3](dB)", -4}, {"dis[3](m)", 7}}),
                 QString());

        const auto records = decoder()->takeAllDatas();
        QCOMPARE(records.size(), 5);
        QCOMPARE(records.at(0)->rawData, one);
        QCOMPARE(records.at(0)->systemTime, 98765u);
        QCOMPARE(records.at(0)->frame.localTime.value(), 4321u);
        QCOMPARE(records.at(0)->nodes.size(), 1);
        QCOMPARE(records.at(1)->nodes.at(0).angle.value(), qint16(-32768));
        QVERIFY(records.at(2)->nodes.isEmpty());
        QVERIFY(records.at(0)->localTime >= 0 && records.at(0)->localTime < 86400000);

        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows.at(0), decoder()->exportHeaders_);
        QCOMPARE(rowMismatch(rows.at(1), {4321, 98765, f(3.7), 1, 1, 3, 10, -2, -100, -90.5}), QString());
        QCOMPARE(rowMismatch(rows.at(2), {4321, 98766, f(3.7), 2, 2, 7, -0.001, f(-327.68), 0, -127.5, 1, 3, 0.001,
                                          0.01, -0.5, -0.5}),
                 QString());
        QCOMPARE(rows.at(2).size(), 16);
        QCOMPARE(rowMismatch(rows.at(3), {4321, 98767, f(3.7), 0}), QString());
        QCOMPARE(rowMismatch(rows.at(5), {4321, 98769, f(3.7), 1, 9, 3, 7, 0, 0, 0}), QString());
    }

    // A frame that passes its checksum but whose count does not fit its
    // length is dropped whole: nothing of it is read beyond its end, no
    // value, record or row comes of it; the good frame after it is decoded.
    void framesWhoseCountDoesNotFitAreDropped_data()
    {
        QTest::addColumn<QByteArray>("lying");
        QTest::newRow("count one too high") << aoaFrame(5, {{kRoleTag, 101, 1000, 0, 0, 0}}, 2);
        QTest::newRow("head only, count 255") << aoaFrame(5, {}, 255);
        QByteArray cut = aoaFrame(5, {{kRoleTag, 101, 1000, 0, 0, 0}, {kRoleTag, 102, 1000, 0, 0, 0}});
        cut.chop(6); // the second block is cut short
        QTest::newRow("last block cut short") << sealed(cut.left(cut.size() - 1));
    }
    void framesWhoseCountDoesNotFitAreDropped()
    {
        QFETCH(QByteArray, lying);
        QVERIFY(ScriptableDevice::sumIsGood(lying));
        decoder()->takeAllDatas();
        const QByteArray good = aoaFrame(6, {{kRoleTag, 103, 1000, 0, 0, 0}});
        LogCapture log;
        stream({lying + good});
        const auto records = waitForRecords(decoder(), 1);
        QTest::qWait(50);
        QCOMPARE(records.size() + decoder()->takeAllDatas().size(), 1);
        QCOMPARE(records.first()->rawData, good);
        QVERIFY(!line("dis[T101](m)") && !line("dis[T102](m)"));
        QVERIFY(line("dis[T103](m)"));
        QCOMPARE(log.lines(QtDebugMsg, kFrame + " verify successed,but length not enough:").size(), 1);
    }

    // 1000 records at most; each further frame drops the oldest, warned.
    void queueIsBounded()
    {
        decoder()->takeAllDatas();
        LogCapture log;
        for (quint32 i = 0; i < 1002; ++i)
            decoder()->updateData(aoaFrame(i, {}));
        const QString warning = kFrame + ":datas_.size() > 1000, previous data will be discarded";
        QCOMPARE(log.lines(QtWarningMsg, warning).size(), 1);
        const auto records = decoder()->takeAllDatas();
        QCOMPARE(records.size(), 1000);
        QCOMPARE(records.first()->systemTime, 2u);
        QCOMPARE(records.last()->systemTime, 1001u);
    }

    // The factory of the "data" resource makes the window hidden, with its
    // default tile size and header row.
    void windowOfTheDataResource()
    {
        QSettings().remove(kFrame);
        std::unique_ptr<WidgetAoaNodeFrame0> window(makeWindow());
        QVERIFY(window);
        QCOMPARE(window->protocolName(), kFrame);
        // 400 x 130, or wider where the tile's lines need more in the font
        // in use (the test platform's font is larger than a desktop's)
        QVERIFY(window->nodeWidthSpinBox()->value() >= 400);
        QCOMPARE(window->nodeHeightSpinBox()->value(), 130);
        QCOMPARE(window->nodeWidthSpinBox()->minimum(), 25);
        QCOMPARE(window->nodeWidthSpinBox()->maximum(), 10000);
        const HeadLabels& head = window->headLabels();
        QCOMPARE(head.localTimeLabel_->nameLabel()->text(), QString("localTime(ms)"));
        QCOMPARE(head.systemTimeLabel_->nameLabel()->text(), QString("systemTime(ms)"));
        QCOMPARE(head.voltageLabel_->nameLabel()->text(), QString("voltage(V)"));
        QCOMPARE(head.localTimeLabel_->y(), head.voltageLabel_->y()); // one row
    }

    // With a large desktop font (144 dpi) the default tile grows to what
    // its lines need: the time line and every caption stay whole inside the
    // tile; a size the user stored stays.
    void tileLinesStayInsideTheTileAtALargeFont_data()
    {
        QTest::addColumn<qreal>("fontScale");
        QTest::newRow("default font") << 1.0;
        QTest::newRow("144 dpi") << 1.5;
    }
    void tileLinesStayInsideTheTileAtALargeFont()
    {
        QFETCH(qreal, fontScale);
        QSettings().remove(kFrame);
        const ScaledFont font(fontScale);
        decoder()->takeAllDatas();
        std::unique_ptr<WidgetAoaNodeFrame0> window(makeWindow());
        QVERIFY(window);
        stream({aoaFrame(86399999, {{kRoleAnchor, 0, 10000, -18000, 200, 181}}, -1, kRoleAnchor, 4)});
        window->updateData();
        window->resize(1400, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        WidgetAoaNode0* tile = window->tile(kRoleAnchor, 0);
        QVERIFY(tile);
        QVERIFY(tile->width() >= 400 && tile->height() >= 130);
        const QString cut = cutTexts(tile);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));

        // a stored size is the user's
        QSettings().setValue(kFrame + "/NodeWidth", 250);
        std::unique_ptr<WidgetAoaNodeFrame0> stored(makeWindow());
        QCOMPARE(stored->nodeWidthSpinBox()->value(), 250);
        QSettings().remove(kFrame);
    }

    // Three records in one pass: the first names T7, the last A0 and T5.
    void refreshPass()
    {
        decoder()->takeAllDatas();
        std::unique_ptr<WidgetAoaNodeFrame0> window(makeWindow());
        const QList<QByteArray> frames = {
            aoaFrame(0, {{kRoleTag, 7, 1000, 100, 10, 20}}, -1, kRoleTag, 9),
            aoaFrame(3723004, {}, -1, kRoleTag, 9),
            aoaFrame(5000, {{kRoleAnchor, 0, 10000, -200, 200, 181}, {kRoleTag, 5, 1234, 4500, 2, 3}}, -1, kRoleAnchor, 4),
        };
        stream(frames);
        window->updateData();

        QCOMPARE(tileNames(window->tilesInOrder()), (QStringList{"A0", "T5", "T7"}));
        for (QWidget* each : window->tilesInOrder()) {
            auto* tile = static_cast<WidgetAoaNode0*>(each);
            QCOMPARE(tile->statusText(), QString("Changed"));
            QCOMPARE(tile->size(), QSize(window->nodeWidthSpinBox()->value(), 130));
        }
        QVERIFY(window->tile(kRoleAnchor, 0)->isLit() && window->tile(kRoleTag, 5)->isLit());
        QVERIFY(!window->tile(kRoleTag, 7)->isLit());
        QVERIFY(QRegularExpression("^" + kPc + "$").match(window->tile(kRoleTag, 7)->timeText()).hasMatch());
        QVERIFY(QRegularExpression("^system: 00:00:05\\.000, " + kPc + "$")
                    .match(window->tile(kRoleAnchor, 0)->timeText())
                    .hasMatch());

        WidgetAoaNode0* a0 = window->tile(kRoleAnchor, 0);
        QCOMPARE(valueOf(a0->disLabel()), QString("10"));
        QCOMPARE(valueOf(a0->angleLabel()), QString("-2"));
        QCOMPARE(valueOf(a0->fpRssiLabel()), QString("-100"));
        QCOMPARE(valueOf(a0->rxRssiLabel()), QString("-90.5"));
        QCOMPARE(a0->angleLabel()->nameLabel()->text(), QString("angle(deg)"));
        QCOMPARE(a0->disLabel()->y(), a0->angleLabel()->y()); // 2 x 2
        QCOMPARE(a0->fpRssiLabel()->x(), a0->disLabel()->x());
        QCOMPARE(valueOf(window->tile(kRoleTag, 5)->angleLabel()), QString("45"));
        QCOMPARE(valueOf(window->tile(kRoleTag, 7)->disLabel()), QString("1"));

        QCOMPARE(valueOf(window->nodeCountLabel()), QString("2"));
        QCOMPARE(window->roleIdLabel()->text(), QString("A4"));
        QCOMPARE(valueOf(window->headLabels().localTimeLabel_), QString("4321"));
        QCOMPARE(valueOf(window->headLabels().systemTimeLabel_), QString("5000"));
        QCOMPARE(valueOf(window->headLabels().voltageLabel_), QString("3.7"));

        QString raw = window->rawTextEdit()->toPlainText();
        raw.replace(QRegularExpression(kPc), "PC");
        QCOMPARE(raw, rawBlocks({rawBlock("PC", frames.at(0)), rawBlock("system: 01:02:03.004, PC", frames.at(1)),
                                 rawBlock("system: 00:00:05.000, PC", frames.at(2))}));
        // a frame of a later pass stands directly under them
        const QByteArray fourth = aoaFrame(6000, {}, -1, kRoleTag, 9);
        stream({fourth});
        window->updateData();
        raw = window->rawTextEdit()->toPlainText();
        raw.replace(QRegularExpression(kPc), "PC");
        QCOMPARE(raw, rawBlocks({rawBlock("PC", frames.at(0)), rawBlock("system: 01:02:03.004, PC", frames.at(1)),
                                 rawBlock("system: 00:00:05.000, PC", frames.at(2)),
                                 rawBlock("system: 00:00:06.000, PC", fourth)}));

        // a new width: every tile, the setting, and a window made later
        window->nodeWidthSpinBox()->setValue(300);
        emit window->nodeWidthSpinBox()->editingFinished();
        QCOMPARE(window->tile(kRoleTag, 7)->width(), 300);
        QCOMPARE(QSettings().value(kFrame + "/NodeWidth").toInt(), 300);
        std::unique_ptr<WidgetAoaNodeFrame0> later(makeWindow());
        QCOMPARE(later->nodeWidthSpinBox()->value(), 300);
        QSettings().remove(kFrame);

        // clearing removes every tile, the raw text and the header values;
        // the next frame makes its tiles again
        stream({aoaFrame(6, {{kRoleAnchor, 2, 1, 0, 0, 0}})});
        dataItem(model(), kFrame)->handleDataCleared();
        window->updateData();
        QCOMPARE(window->tileCount(), 0);
        QCOMPARE(window->rawTextEdit()->toPlainText(), QString());
        QCOMPARE(valueOf(window->headLabels().voltageLabel_), QString());
        QCOMPARE(valueOf(window->headLabels().localTimeLabel_), QString());
        stream({aoaFrame(7, {{kRoleAnchor, 2, 1, 0, 0, 0}})});
        window->updateData();
        QCOMPARE(tileNames(window->tilesInOrder()), QStringList{"A2"});
    }
};

ZTEST_MAIN(TestAoaNodeFrame)
#include "tst_aoanodeframe.moc"
