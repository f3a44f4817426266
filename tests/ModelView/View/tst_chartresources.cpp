// The chart resources and their settings rows: what a refresh draws, how the
// drawing reaches the GUI thread, and how the rows edit the items.
#include "ModelView/Model/Resource/chartresourceitem.h"
#include "scaledfont.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/Model/Resource/scatter3dresourceitem.h"
#include "ModelView/Model/Resource/scatterresourceitem.h"
#include "ModelView/View/Resource/lineresource.h"
#include "ModelView/View/Resource/lineresourcesettingwidget.h"
#include "ModelView/View/Resource/scatter3dresourcesettingwidget.h"
#include "ModelView/View/Resource/scatterresource.h"
#include "ModelView/View/Resource/scatterresourcesettingwidget.h"
#include "ModelView/View/chartrendering.h"
#include "ModelView/View/viewlook.h"
#include "common/widgets/zcolorlabel.h"
#include "common/widgets/zcolortextlabel.h"
#include "common/widgets/zpopupshadowwindow.h"
#include "dialoganswerer.h"
#include "testenvironment.h"
#include "viewfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <atomic>

using namespace QtCharts;

namespace {
// Gives a QList, so that one comparison with a list written out in a test covers the number of
// points, their values and their order.
QList<QPointF> pointsOf(QXYSeries* series)
{
    return series->pointsVector().toList();
}

// Columns of the resource table as the layout settings window shows them.
QVariant tableCell(BaseResourceItem* item, int column)
{
    // Reads through the model and not from the item, so a test can tell whether a change has
    // reached the table as well.
    BaseResourceModel* table = item->resourceModel();
    // The row is the item's place in items(), looked up at each call because rows can shift. An
    // item that is not listed gives -1 and so an invalid cell.
    const int row = table->items().indexOf(item);
    return table->data(table->index(row, column));
}
} // namespace

// Where a test needs an item, it makes the fixture first and the resource after it. Locals go in
// reverse order, so a resource on the stack is destroyed while the fixture with its item still
// stands.
class TestChartResources : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Warnings and critical messages stay on: scatter3DSizesInPercent() fails if its critical
        // message does not come.
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\ndefault.info=false"));
        // Runs ahead of all tests; scatterCustomMarkerChoice() saves its picture under one of
        // these paths.
        ZPathLocal::init();
    }

    // The refresh runs in another thread and may only hand its points over. The series changes
    // when this thread handles events, which the checks before and after the first wait tell
    // apart.
    void lineDrawsTheLastLengthValuesHandedToTheGuiThread()
    {
        ViewFixture fixture("Line250");
        auto* item = fixture.resourceItem<LineResourceItem>(ResourceType::Line, "P", "L");
        LineResource resource(item, nullptr);
        resource.initSettings();
        // The numbers below rest on this default length: of the values 0 to 249 the last 200
        // remain, 50 to 249.
        QCOMPARE(item->length(), 200);
        for (int i = 0; i < 250; ++i)
            item->setData(LineResourceItem::ValueColumn, double(i));

        refreshInOtherThread(&resource);
        // The refresh thread never touches the series itself.
        QCOMPARE(resource.lineSeries()->count(), 0);
        QTRY_COMPARE(resource.lineSeries()->count(), 200);
        const QList<QPointF> points = pointsOf(resource.lineSeries());
        // The x values count from 0 within the kept part, whatever was dropped: value 50 stands at
        // 0, 150 at 100 and 249 at 199.
        QCOMPARE(points.first(), QPointF(0, 50));
        QCOMPARE(points.at(100), QPointF(100, 150));
        QCOMPARE(points.last(), QPointF(199, 249));

        // Several refreshes before the GUI thread draws: the newest wins.
        item->setData(LineResourceItem::ValueColumn, 1000.);
        // Hands over a line that ends in 1000. No events are handled before the next refresh, so
        // this one is still waiting when the empty line follows it.
        refreshInOtherThread(&resource);
        item->handleDataCleared();
        refreshInOtherThread(&resource);
        QTRY_COMPARE(resource.lineSeries()->count(), 0);
        // A second round of events: if the older refresh were still queued, it would bring its
        // points back here.
        QCoreApplication::processEvents();
        QCOMPARE(resource.lineSeries()->count(), 0);
    }

    // Runs of equal values draw the same line from their two ends.
    void lineHandsOverRunsByTheirEnds()
    {
        ViewFixture fixture("LineRuns");
        auto* item = fixture.resourceItem<LineResourceItem>(ResourceType::Line, "P", "L");
        LineResource resource(item, nullptr);
        resource.initSettings();
        for (double value : {1., 1., 1., 1., 2., 3., 3., 3., 2., 2.})
            item->setData(LineResourceItem::ValueColumn, value);
        // Called in the GUI thread, the refresh has drawn by the time it returns, so the check
        // needs no waiting.
        resource.handleDataChanged();
        // Ten values become seven points: the ones at 0 to 3 leave 0 and 3, the threes at 5 to 7
        // leave 5 and 7, the twos at 8 and 9 are already the ends of their run, and the single 2
        // at 4 stays one point.
        QCOMPARE(pointsOf(resource.lineSeries()),
                 (QList<QPointF>{{0, 1}, {3, 1}, {4, 2}, {5, 3}, {7, 3}, {8, 2}, {9, 2}}));
    }

    // Twenty rounds of a race: one thread refreshes whatever resource is listed while this one
    // creates, lists, unlists and deletes them. A mistake in the order shows as a crash and not as
    // a failed comparison.
    void resourceDeletedWhileTheRefreshThreadWorks()
    {
        ViewFixture fixture("LineDelete");
        auto* item = fixture.resourceItem<LineResourceItem>(ResourceType::Line, "P", "L");
        for (int i = 0; i < 200; ++i)
            item->setData(LineResourceItem::ValueColumn, double(i));
        // Takes the part of a list of resources that a refresh pass goes through; null means that
        // there is nothing to refresh. It is atomic because both threads use it without a common
        // lock.
        std::atomic<BaseResource*> listed{nullptr};
        std::atomic<int> passes{0};
        std::atomic<bool> stop{false};
        QThread* chartThread = QThread::create([&] {
            while (!stop) {
                // Taken before the pointer is read and held until the refresh is over. Reading the
                // pointer first would leave a gap in which its resource could be deleted.
                QReadLocker locker(&BaseResource::refreshLock());
                if (BaseResource* resource = listed.load())
                    resource->handleDataChanged();
                ++passes;
            }
        });
        chartThread->start();
        for (int round = 0; round < 20; ++round) {
            auto* resource = new LineResource(item, nullptr);
            resource->initSettings();
            // Listed only after initSettings(), so the other thread never meets a resource that is
            // half set up.
            listed = resource;
            const int before = passes;
            // The count is read after the listing, so at most one of these passes can have found
            // the list still empty. The others refresh this resource, so it is deleted in the
            // middle of its use.
            QTRY_VERIFY(passes > before + 20);
            // Unlisted first, then deleted once no pass uses it; what it
            // handed over and the GUI thread did not draw yet goes with it.
            listed = nullptr;
            BaseResource::deleteResource(resource);
        }
        // The order matters: the thread's lambda refers to locals of this function, and a QThread
        // must not be deleted while it runs.
        stop = true;
        chartThread->wait();
        delete chartThread;
        // Delivers what may still be queued from the last rounds. A drawing that had outlived its
        // resource would reach for a deleted object here.
        QCoreApplication::processEvents();
    }

    void lineFollowsItsSettingColumns()
    {
        ViewFixture fixture("LineSettings");
        auto* item = fixture.resourceItem<LineResourceItem>(ResourceType::Line, "P", "L");
        LineResource resource(item, nullptr);
        resource.initSettings();
        QLineSeries* series = resource.lineSeries();
        QCOMPARE(series->pen().width(), 2);
        // The series shows what seriesColor() makes of the item's colour. Red, set below, reaches
        // the series unchanged and can be compared directly.
        QCOMPARE(series->color(), seriesColor(item->color()));
        QVERIFY(series->isVisible());

        item->setData(LineResourceItem::WidthColumn, 5);
        QCOMPARE(series->pen().width(), 5);
        // Width and colour share one pen, so a change of either has to keep the other. That is why
        // both are checked after each change.
        QCOMPARE(series->pen().color(), seriesColor(item->color()));
        item->setData(ChartResourceItem::ColorColumn, QColor(Qt::red));
        QCOMPARE(series->color(), QColor(Qt::red));
        QCOMPARE(series->pen().width(), 5);
        QCOMPARE(resource.settingWidget()->nameLabel()->color(), QColor(Qt::red));

        resource.setVisible(false);
        QVERIFY(!series->isVisible());
        QVERIFY(!resource.settingWidget()->visibleBox()->isChecked());
        // A refresh pass passes an invisible item by: its mark stays.
        item->setData(LineResourceItem::ValueColumn, 3.);
        QVERIFY(item->isUpdated());
    }

    void settingsRowAndPopupEditTheItem()
    {
        ViewFixture fixture("LineRow");
        auto* item = fixture.resourceItem<LineResourceItem>(ResourceType::Line, "P", "L");
        LineResource resource(item, nullptr);
        resource.initSettings();
        ChartResourceSettingWidget* row = resource.settingWidget();
        row->show();
        QCOMPARE(row->nameLabel()->text(), QString("L"));
        QVERIFY(!row->nameLabel()->isChangeColorEnabled());

        // Visibility: the box, the series and the model's table follow.
        QTest::mouseClick(row->visibleBox(), Qt::LeftButton);
        QCOMPARE(item->isVisible(), false);
        QVERIFY(!resource.lineSeries()->isVisible());
        // Item and series follow the click at once, the table only after events have been handled,
        // hence the wait.
        QTRY_COMPARE(tableCell(item, BaseResourceItem::VisibleColumn).toBool(), false);
        QTest::mouseClick(row->visibleBox(), Qt::LeftButton);
        QVERIFY(resource.lineSeries()->isVisible());

        // The container list is read at the right click, the own container
        // selected, and refilling moves nothing.
        const QString own = item->containerName();
        // Added after the row was built, and with Z ahead of A: both have to be offered all the
        // same, and in sorted order.
        fixture.appendContainer<LineContainerItem>(ResourceType::Line, "Line Z");
        fixture.appendContainer<LineContainerItem>(ResourceType::Line, "Line A");
        // Listens from before the click, because filling the box can change its current entry, and
        // that must not be taken for a choice and move the item.
        QSignalSpy moved(item->resourceModel(), &BaseResourceModel::itemMoved);
        QTest::mouseClick(row, Qt::RightButton);
        QVERIFY(row->popupWindow()->isVisible());
        QStringList offered;
        for (int i = 0; i < row->containerBox()->count(); ++i)
            offered << row->containerBox()->itemText(i);
        // Sorted here as well, since the place of the own container depends on the name it was
        // given.
        QStringList expected{"Line A", own, "Line Z"};
        expected.sort();
        QCOMPARE(offered, expected);
        QCOMPARE(row->containerBox()->currentText(), own);
        QCOMPARE(moved.count(), 0);

        // Emitted without changing the box, whose current entry is still the own container. The
        // item goes to the first entry, so the row goes by the index in the signal and not by the
        // current text.
        emit row->containerBox()->activated(0);
        QCOMPARE(item->containerName(), QString("Line A"));
        // A change made by code sends no activated(), yet the item has to move as well.
        row->containerBox()->setCurrentText("Line Z");
        QCOMPARE(item->containerName(), QString("Line Z"));
        QTRY_COMPARE(tableCell(item, BaseResourceItem::ContainerNameColumn).toString(), QString("Line Z"));

        // Colour swatch: name, series and table.
        row->colorLabel()->setColor(QColor(Qt::darkGreen));
        QCOMPARE(item->color(), QColor(Qt::darkGreen));
        QCOMPARE(row->nameLabel()->color(), QColor(Qt::darkGreen));
        QCOMPARE(resource.lineSeries()->color(), QColor(Qt::darkGreen));

        // Width in the pop-up.
        auto* lineRow = static_cast<LineResourceSettingWidget*>(row);
        lineRow->widthBox()->setValue(7);
        // setValue() does not send editingFinished(), which comes when the user presses Enter or
        // leaves the box, so the test sends it itself.
        emit lineRow->widthBox()->editingFinished();
        QCOMPARE(item->width(), 7);
        QCOMPARE(resource.lineSeries()->pen().width(), 7);
    }

    // The telling name may be the whole string, stand at its start or come after other words, as
    // in the swrast row, so a comparison of whole strings would not do.
    void softwareRenderersAreKnown_data()
    {
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<bool>("software");
        QTest::newRow("llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
        QTest::newRow("softpipe") << "softpipe" << true;
        QTest::newRow("swrast") << "Mesa DRI swrast" << true;
        QTest::newRow("windows software") << "GDI Generic Software Rasterizer" << true;
        // Contains the word Mesa, as the swrast row does, but is a real card: that word must not
        // decide.
        QTest::newRow("graphics card") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << false;
        QTest::newRow("discrete card") << "NVIDIA GeForce RTX 3060/PCIe/SSE2" << false;
    }

    // Where OpenGL is a software rasterizer the 2-D series draw with the
    // raster painter; on a graphics card they draw with OpenGL.
    void softwareRenderersAreKnown()
    {
        QFETCH(QString, renderer);
        QFETCH(bool, software);
        QCOMPARE(ChartRendering::isSoftwareRenderer(renderer), software);
    }

    // The expected texts show six significant digits at most, switch to an exponent for very small
    // values and are filled up with blanks to twelve characters: "-42.5" gets seven.
    void lineValueLabel_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("fixed") << 3.14159 << "3.14159     ";
        QTest::newRow("exponent") << 0.0000001 << "1e-07       ";
        QTest::newRow("negative") << -42.5 << "-42.5       ";
    }

    // The value in the row has two sources: the refresh while the line is checked, and the item
    // itself while it is not. The test goes from the first to the second and back.
    void lineValueLabel()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        ViewFixture fixture("LineValue");
        auto* item = fixture.resourceItem<LineResourceItem>(ResourceType::Line, "P", "L");
        LineResource resource(item, nullptr);
        resource.initSettings();
        QLabel* label = static_cast<LineResourceSettingWidget*>(resource.settingWidget())->valueLabel();

        // A drawn line's value is shown by the refresh that draws the line,
        // not before.
        item->setData(LineResourceItem::ValueColumn, value);
        // Gives an update that does not wait for the refresh the chance to show itself; the label
        // has to be empty still.
        QCoreApplication::processEvents();
        QCOMPARE(label->text(), QString());
        resource.handleDataChanged();
        QCOMPARE(label->text(), text);
        QCOMPARE(resource.lineSeries()->count(), 1);

        // An unchecked line is not drawn: its row follows the item itself,
        // and of a burst of values ends with the last one.
        item->setData(LineResourceItem::VisibleColumn, false);
        // Events are handled after every value, so the row may update at any point within the
        // burst. What counts is that the last value, 499, is not lost if updates are held back.
        for (int i = 0; i < 500; ++i) {
            item->setData(LineResourceItem::ValueColumn, double(i));
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE(label->text(), QString("499         "));
        // A single value after the burst has to arrive as well, so the row must still be following
        // the item.
        item->setData(LineResourceItem::ValueColumn, value);
        QTRY_COMPARE(label->text(), text);

        // Checked again, the row shows what it held meanwhile and waits for
        // the refresh again.
        item->setData(LineResourceItem::VisibleColumn, true);
        item->setData(LineResourceItem::ValueColumn, 7.0);
        // Three update intervals are long enough for a row that still followed the item to show
        // the 7. The label keeps the old text, so the row has stopped doing so.
        QTest::qWait(3 * LineResourceSettingWidget::kValueIntervalMs);
        QCOMPARE(label->text(), text);
        resource.handleDataChanged();
        QCOMPARE(label->text(), QString("7           "));
    }

    // In the series list a line's name and its value never run into each
    // other, whatever the font's size: about a blank of the name's font lies
    // between the end of the name and the value.
    void lineNameAndValueStayApart_data()
    {
        QTest::addColumn<qreal>("fontScale");
        QTest::newRow("default font") << 1.0;
        // 144 dpi is one and a half times the usual 96.
        QTest::newRow("144 dpi") << 1.5;
    }
    void lineNameAndValueStayApart()
    {
        QFETCH(qreal, fontScale);
        // Declared first, so it is in place before any widget is made and until all of them are
        // gone.
        const ScaledFont font(fontScale);
        ViewFixture fixture("LineRow");
        auto* item = fixture.resourceItem<LineResourceItem>(ResourceType::Line, "Anchor_Frame0", "dis(m)");
        LineResource resource(item, nullptr);
        resource.initSettings();
        auto* row = static_cast<LineResourceSettingWidget*>(resource.settingWidget());
        // At its size hint the row has no width to spare, the tightest case for the two labels.
        row->resize(row->sizeHint());
        row->show();
        QVERIFY(QTest::qWaitForWindowExposed(row));
        // Shown as -1.23457e+06, which takes all twelve characters of the label text and leaves no
        // blanks as padding.
        item->setData(LineResourceItem::ValueColumn, -1234567.0);
        resource.handleDataChanged();
        QLabel* value = row->valueLabel();
        QTRY_COMPARE(value->text().trimmed(), QString("-1.23457e+06"));
        ZColorTextLabel* name = row->nameLabel();
        // Measured by the text and not by the label's width, because the label can be wider than
        // the name it shows.
        const int nameEnd = name->x() + name->fontMetrics().horizontalAdvance(name->text());
        // The value begins inside its label's frame and margins, so their width on the left counts
        // towards the gap.
        const int valueStart = value->x() + value->contentsRect().left();
        const int blank = name->fontMetrics().horizontalAdvance(QLatin1Char(' '));
        // Half a blank is enough to pass: with a blank 4 pixels wide, a gap of 2 passes and a gap
        // of 1 fails.
        QVERIFY2(valueStart - nameEnd >= blank / 2, qPrintable(QString("%1 to %2").arg(nameEnd).arg(valueStart)));
    }

    // One item drives three series: the marker with the newest position, and two tracks with the
    // last positions up to the track length.
    void scatterFollowsItsItemAndStaysBounded()
    {
        ViewFixture fixture("Scatter");
        auto* item = fixture.resourceItem<ScatterResourceItem>(ResourceType::Scatter, "P", "S");
        ScatterResource resource(item, nullptr);
        resource.initSettings();
        QCOMPARE(resource.series().size(), 3);
        QVERIFY(!resource.scatterTrackSeries()->isVisible());

        // A producer thread writes more positions than the track keeps.
        QThread* producer = QThread::create([item] {
            for (int i = 0; i < 600; ++i)
                item->setData(ScatterResourceItem::ValueColumn, QVariant::fromValue(ScatterValue{float(i), float(2 * i), 0.f}));
        });
        producer->start();
        // Waiting for the producer fixes the outcome: all 600 positions are in before the refresh,
        // although they were written by another thread.
        producer->wait();
        delete producer;

        refreshInOtherThread(&resource);
        QTRY_COMPARE(resource.lineTrackSeries()->count(), 500);
        QCOMPARE(pointsOf(resource.markerSeries()), QList<QPointF>({QPointF(599, 1198)}));
        // 600 positions less the 500 kept drop those numbered 0 to 99, so the track starts with
        // number 100 at (100, 200) and ends with 599 at (599, 1198).
        QCOMPARE(resource.lineTrackSeries()->at(0), QPointF(100, 200));
        QCOMPARE(resource.lineTrackSeries()->at(499), QPointF(599, 1198));
        // The scatter track is off: it keeps its old (no) points.
        QCOMPARE(resource.scatterTrackSeries()->count(), 0);

        item->setData(ScatterResourceItem::ShowScatterTrackColumn, true);
        QVERIFY(resource.scatterTrackSeries()->isVisible());
        item->setData(ScatterResourceItem::TrackLengthColumn, 10);
        // With the length now 10, the next refresh leaves this position and the nine before it, in
        // both tracks alike. The marker jumps to it.
        item->setData(ScatterResourceItem::ValueColumn, QVariant::fromValue(ScatterValue{-1.f, -1.f, 0.f}));
        resource.handleDataChanged();
        QCOMPARE(resource.scatterTrackSeries()->count(), 10);
        QCOMPARE(resource.lineTrackSeries()->count(), 10);
        QCOMPARE(resource.markerSeries()->at(0), QPointF(-1, -1));

        // Cleared: the marker goes, both shown tracks are empty.
        item->handleDataCleared();
        resource.handleDataChanged();
        QCOMPARE(resource.markerSeries()->count(), 0);
        QCOMPARE(resource.lineTrackSeries()->count(), 0);
        QCOMPARE(resource.scatterTrackSeries()->count(), 0);

        // Hidden: all three series, whatever their own switches say.
        resource.setVisible(false);
        // The scatter track was switched on above, so this also shows that hiding the resource
        // outweighs a series' own switch.
        for (QAbstractSeries* series : resource.series())
            QVERIFY(!series->isVisible());
    }

    // Follows the marker picture from its first drawing through changes of kind, heading, colour
    // and file. The picture itself stays upright; the heading goes into the transform of the brush
    // that paints with it.
    void scatterMarkerPictureAndHeading()
    {
        ViewFixture fixture("ScatterMarker");
        auto* item = fixture.resourceItem<ScatterResourceItem>(ResourceType::Scatter, "P", "S");
        ScatterResource resource(item, nullptr);
        // The marker waits for the whole set of columns.
        resource.updateSetting(ScatterResourceItem::MarkerTypeColumn);
        QVERIFY(resource.markerPixmap().isNull());
        resource.initSettings();
        QCOMPARE(resource.markerPixmap().size(), QSize(30, 30));
        QCOMPARE(resource.markerBrush().style(), Qt::TexturePattern);
        // The first heading, 0, is applied.
        QCOMPARE(resource.lastYaw(), 0.);

        item->setData(ScatterResourceItem::MarkerTypeColumn, 1);
        // The points probed below outline the triangle in the 30 by 30 picture: the apex is in the
        // middle near the upper edge, the base lies between y 24 and y 28, and the area beside it
        // is transparent.
        const QImage triangle = resource.markerPixmap().toImage();
        QCOMPARE(triangle.pixelColor(15, 3).alpha(), 255);  // below the apex
        QCOMPARE(triangle.pixelColor(15, 24).alpha(), 255); // above the base
        QCOMPARE(triangle.pixelColor(3, 3).alpha(), 0);
        QCOMPARE(triangle.pixelColor(15, 28).alpha(), 0);   // below the base
        QCOMPARE(triangle.pixelColor(3, 24).alpha(), 0);    // left of the base corner
        QCOMPARE(triangle.pixelColor(15, 12).rgb(), item->color().rgb());

        // Heading 90: the picture turns by -90 degrees about its centre.
        item->setData(ScatterResourceItem::ValueColumn, QVariant::fromValue(ScatterValue{1.f, 1.f, 90.f}));
        resource.handleDataChanged();
        QCOMPARE(resource.lastYaw(), 90.);
        // (15, 0) is the middle of the upper edge. Seen from the centre (15, 15) it lies at (0,
        // -15); turned by -90 degrees that becomes (-15, 0), so it lands on (0, 15), the middle of
        // the left edge.
        const QPointF apex = resource.markerBrush().transform().map(QPointF(15, 0));
        QVERIFY2(qAbs(apex.x() - 0) < 1e-9 && qAbs(apex.y() - 15) < 1e-9,
                 qPrintable(QString("%1,%2").arg(apex.x()).arg(apex.y())));

        // A new colour redraws the picture in it.
        item->setData(ChartResourceItem::ColorColumn, QColor(Qt::blue));
        QCOMPARE(resource.markerPixmap().toImage().pixelColor(15, 12).rgb(), QColor(Qt::blue).rgb());
        // A kind outside the list keeps the picture.
        const qint64 before = resource.markerPixmap().cacheKey();
        item->setData(ScatterResourceItem::MarkerTypeColumn, 7);
        // The cache key changes when a pixmap is replaced or painted on, so an equal key means the
        // very same picture and not a new one that looks alike.
        QCOMPARE(resource.markerPixmap().cacheKey(), before);
        // An unreadable image gives an empty picture.
        item->setData(ScatterResourceItem::MarkerFilePathColumn, "/nonexistent/marker.png");
        // Kind 2 takes its picture from the file path, so the path is set before the switch.
        item->setData(ScatterResourceItem::MarkerTypeColumn, 2);
        QVERIFY(resource.markerPixmap().isNull());
    }

    void circleMarkerFillsItsSquare()
    {
        // An odd size has a true centre pixel: 15 has fifteen pixels on either side. The other two
        // probes lie inside the circle near its top and outside it in the corner.
        const QImage circle = ScatterResource::circleMarkerPixmap(31, Qt::red).toImage();
        QCOMPARE(circle.size(), QSize(31, 31));
        QCOMPARE(circle.pixelColor(15, 15), QColor(Qt::red));
        QCOMPARE(circle.pixelColor(15, 1).alpha(), 255);
        QCOMPARE(circle.pixelColor(1, 1).alpha(), 0);
        // A size of 0 is no error but gives a null pixmap.
        QVERIFY(ScatterResource::triangleMarkerPixmap(0, Qt::red).isNull());
    }

    // Qt Charts replaces @xPoint and @yPoint with the coordinates of each point, so the format
    // stays the same while the marker moves.
    void scatterLabelFormat_data()
    {
        QTest::addColumn<bool>("showName");
        QTest::addColumn<bool>("showCoordinate");
        QTest::addColumn<QString>("format");
        QTest::newRow("name") << true << false << "S";
        QTest::newRow("coordinate") << false << true << "(@xPoint, @yPoint)";
        QTest::newRow("both") << true << true << "S:(@xPoint, @yPoint)";
        QTest::newRow("none") << false << false << "";
    }

    void scatterLabelFormat()
    {
        QFETCH(bool, showName);
        QFETCH(bool, showCoordinate);
        QFETCH(QString, format);
        ViewFixture fixture("ScatterLabel");
        auto* item = fixture.resourceItem<ScatterResourceItem>(ResourceType::Scatter, "P", "S");
        ScatterResource resource(item, nullptr);
        resource.initSettings();
        // Every row sets both columns, so the result does not depend on their defaults.
        item->setData(ScatterResourceItem::ShowNameColumn, showName);
        item->setData(ScatterResourceItem::ShowCoordinateColumn, showCoordinate);
        QCOMPARE(resource.markerSeries()->pointLabelsFormat(), format);
        // With neither part chosen the labels are switched off and not merely left with an empty
        // format.
        QCOMPARE(resource.markerSeries()->pointLabelsVisible(), !format.isEmpty());
    }

    void scatterTrackPens()
    {
        ViewFixture fixture("ScatterPens");
        auto* item = fixture.resourceItem<ScatterResourceItem>(ResourceType::Scatter, "P", "S");
        ScatterResource resource(item, nullptr);
        resource.initSettings();
        QCOMPARE(resource.lineTrackSeries()->pen().width(), 5);
        QCOMPARE(resource.scatterTrackSeries()->pen().width(), 8);
        QCOMPARE(resource.lineTrackSeries()->pen().color(), seriesColor(item->color()));
        // A new colour reaches both track pens; the widths stay.
        item->setData(ChartResourceItem::ColorColumn, QColor(Qt::darkCyan));
        // Compared after a change of colour only: the pens have to be changed in place, since new
        // ones would lose the widths 5 and 8.
        QCOMPARE(resource.scatterTrackSeries()->pen().color(), QColor(Qt::darkCyan));
        QCOMPARE(resource.scatterTrackSeries()->pen().width(), 8);
        QCOMPARE(resource.lineTrackSeries()->pen().color(), QColor(Qt::darkCyan));
    }

    // Choosing the picture kind without a file asks for one first, and the item changes only when
    // a file was chosen. The path has to be known before the kind is written.
    void scatterCustomMarkerChoice()
    {
        ViewFixture fixture("ScatterCustom");
        auto* item = fixture.resourceItem<ScatterResourceItem>(ResourceType::Scatter, "P", "S");
        ScatterResource resource(item, nullptr);
        resource.initSettings();
        auto* row = static_cast<ScatterResourceSettingWidget*>(resource.settingWidget());
        // The button for choosing a file is of use only with the picture kind, so it is disabled
        // for the circle.
        QVERIFY(!row->markerFileButton()->isEnabled());

        {
            // Cancelled: the marker stays a circle.
            DialogAnswerer<QFileDialog> cancel([](QFileDialog* dialog) { dialog->reject(); });
            // Opens the file dialog and comes back only after it was answered, so the answerer has
            // to be set up before this line. Its block ends before the next answerer is made.
            emit row->markerTypeBox()->activated(2);
            QCOMPARE(cancel.seen(), 1);
            QCOMPARE(cancel.title(), QString("Open File"));
        }
        QCOMPARE(item->data(ScatterResourceItem::MarkerTypeColumn, Qt::DisplayRole).toInt(), 0);
        QCOMPARE(row->markerTypeBox()->currentIndex(), 0);
        QVERIFY(!row->markerFileButton()->isEnabled());

        QImage picture(60, 20, QImage::Format_ARGB32);
        picture.fill(Qt::magenta);
        const QString file = ZPathLocal::kPicture + "/marker.png";
        QVERIFY(picture.save(file));
        {
            DialogAnswerer<QFileDialog> choose([file](QFileDialog* dialog) {
                dialog->selectFile(file);
                // QFileDialog declares accept() as protected while QDialog has it public, hence
                // the cast; the call still reaches the override.
                static_cast<QDialog*>(dialog)->accept();
            });
            emit row->markerTypeBox()->activated(2);
            QCOMPARE(choose.seen(), 1);
        }
        QCOMPARE(item->data(ScatterResourceItem::MarkerFilePathColumn, Qt::DisplayRole).toString(), file);
        QCOMPARE(item->data(ScatterResourceItem::MarkerTypeColumn, Qt::DisplayRole).toInt(), 2);
        QVERIFY(row->markerFileButton()->isEnabled());
        // The picture of 60 by 20 is fitted into the marker size of 30 with its proportions kept:
        // half of each side gives 30 by 10.
        QCOMPARE(resource.markerPixmap().size(), QSize(30, 10));

        // With a file already set, the choice is written at once.
        emit row->markerTypeBox()->activated(0);
        // No answerer stands ready here, so a dialog would be left open: the stored path has to be
        // enough.
        emit row->markerTypeBox()->activated(2);
        QCOMPARE(item->data(ScatterResourceItem::MarkerTypeColumn, Qt::DisplayRole).toInt(), 2);
    }

    void scatterSettingBoxesWriteTheirColumns()
    {
        ViewFixture fixture("ScatterBoxes");
        auto* item = fixture.resourceItem<ScatterResourceItem>(ResourceType::Scatter, "P", "S");
        ScatterResource resource(item, nullptr);
        resource.initSettings();
        auto* row = static_cast<ScatterResourceSettingWidget*>(resource.settingWidget());
        QCOMPARE(row->trackLengthBox()->value(), 500);
        QCOMPARE(row->markerSizeBox()->value(), 30);
        // click() toggles the box, which starts checked, and sends its signals as a user's click
        // does.
        row->markerBox()->click();
        QCOMPARE(item->data(ScatterResourceItem::ShowMarkerColumn, Qt::DisplayRole).toBool(), false);
        QVERIFY(!resource.markerSeries()->isVisible());
        row->trackLengthBox()->setValue(77);
        emit row->trackLengthBox()->editingFinished();
        QCOMPARE(item->data(ScatterResourceItem::TrackLengthColumn, Qt::DisplayRole).toInt(), 77);
        // The other direction: a switch made on the resource has to bring the box in the row
        // along, not only the series.
        resource.setShowLineTrack(false);
        QVERIFY(!row->lineTrackBox()->isChecked());
        QVERIFY(!resource.lineTrackSeries()->isVisible());
    }

    // The item stores the size as a fraction while the box shows per cent, so the row converts
    // both ways: 25.5 in the box is 0.255 in the item.
    void scatter3DSizesInPercent()
    {
        ViewFixture fixture("Scatter3DRow");
        auto* item = fixture.resourceItem<Scatter3DResourceItem>(ResourceType::Scatter3D, "P", "T");
        Scatter3DResourceSettingWidget row(item, nullptr);
        // The row works on the item alone here; no resource or 3-D scene is made for it.
        row.initSettings();
        QCOMPARE(row.markerSizeBox()->value(), 20.);
        QCOMPARE(row.markerTypeBox()->currentText(), QString("Airplane"));
        row.markerSizeBox()->setValue(25.5);
        emit row.markerSizeBox()->editingFinished();
        QCOMPARE(item->data(Scatter3DResourceItem::MarkerSizeColumn, Qt::DisplayRole).toFloat(), 0.255f);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("scatter3d markersize=0,auto replaced with 0.1f"));
        // Zero is not stored: 0.1 takes its place, with the critical message announced above.
        row.markerSizeBox()->setValue(0);
        emit row.markerSizeBox()->editingFinished();
        QCOMPARE(item->data(Scatter3DResourceItem::MarkerSizeColumn, Qt::DisplayRole).toFloat(), 0.1f);
        // The box follows the replaced value, 0.1 being 10 per cent, and does not keep showing the
        // 0 that was typed.
        QCOMPARE(row.markerSizeBox()->value(), 10.);
    }
};

ZTEST_MAIN(TestChartResources)
#include "tst_chartresources.moc"
