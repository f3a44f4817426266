// The 3-D views on a real OpenGL context: the graph's GL report, the 3-D
// scatter and attitude containers with their resources, screenshots. Also
// writes pictures of a line chart, a 2-D scatter and a 3-D scatter into the
// folder named by ZARVOLIN_VIEW_PICTURES when that is set.
#include "ModelView/Model/Container/attitudecontaineritem.h"
#include "ModelView/Model/Container/linecontaineritem.h"
#include "ModelView/Model/Container/scatter3dcontaineritem.h"
#include "ModelView/Model/Container/scattercontaineritem.h"
#include "ModelView/Model/Resource/attituderesourceitem.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/Model/Resource/scatter3dresourceitem.h"
#include "ModelView/Model/Resource/scatterresourceitem.h"
#include "ModelView/View/Container/attitudecontainer.h"
#include "ModelView/View/Container/linecontainer.h"
#include "ModelView/View/Container/scatter3dcontainer.h"
#include "ModelView/View/Container/scattercontainer.h"
#include "ModelView/View/Container/z3dscatter.h"
#include "ModelView/View/Container/zchartview.h"
#include "ModelView/View/Resource/attituderesource.h"
#include "ModelView/View/Resource/lineresource.h"
#include "ModelView/View/Resource/scatter3dresource.h"
#include "ModelView/View/Resource/scatter3dresourcesettingwidget.h"
#include "ModelView/View/Resource/scatterresource.h"
#include "ModelView/View/chartrendering.h"
#include "ModelView/View/graph3dlook.h"
#include "common/widgets/zpopupshadowwindow.h"
#include "common/zcolorschememanager.h"
#include "graphlooktest.h"
#include "testenvironment.h"
#include "viewfixture.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPainter>
#include <QSpinBox>
#include <QToolButton>
#include <QtMath>
#include <QTest>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DInputHandler>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QCustom3DItem>
#include <QtDataVisualization/QScatterDataProxy>
#include <QtDataVisualization/QValue3DAxis>

#include <cmath>

using namespace QtDataVisualization;

namespace {
// Filled by recordLog while glReportIsLoggedOncePerProcess has it installed. The handler gets the
// bare message text, without what a message pattern would add, so the bracketed prefix the test
// looks for is part of the message itself.
QStringList logLines;
// What qInstallMessageHandler returned when recordLog was put in. It is still null for a message
// that arrives between the installation and the assignment, which is why recordLog checks it
// before passing the message on.
QtMessageHandler previousHandler = nullptr;
// Keeps the text and then hands the message to the handler that was there before, so the test's
// own output still shows what is being recorded.
void recordLog(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    logLines << text;
    if (previousHandler)
        previousHandler(type, context, text);
}

// Takes the place of the real URL opener for the whole run. It reports success for whatever it is
// given and starts no other program, so a test that clicks a button leaves nothing open on the
// desktop.
bool openNothing(const QString&)
{
    return true;
}

// The dot product of two unit quaternions is the cosine of half the angle between the rotations.
// The bound of 1 - 1e-5 lets about 0.26 degrees of half angle through, so two rotations may differ
// by roughly half a degree, enough for float rounding and far less than the 30 and 90 degree turns
// tested. A null quaternion stays null when normalized, gives 0 and so matches nothing.
bool sameRotation(const QQuaternion& a, const QQuaternion& b)
{
    // q and -q are the same rotation.
    return qAbs(QQuaternion::dotProduct(a.normalized(), b.normalized())) > 1 - 1e-5f;
}

// The container as a user sees it: the widgets with the OpenGL window's
// picture painted into its place.
QImage lookOf(BaseContainer* container, QWidget* glContainer, const QImage& glPicture)
{
    // grab() paints the widgets only. The graph lives in a native window of its own, so its place
    // stays without the graph until the picture is drawn over it below.
    QImage image = container->grab().toImage();
    // With no GL container or an empty picture the plain grab is returned, so a failed rendering
    // still leaves something to look at.
    if (glContainer && !glPicture.isNull()) {
        QPainter painter(&image);
        // mapTo needs the container to be an ancestor of the GL widget. The target is a rectangle
        // and not a point, so a picture with another pixel size is scaled to the widget's area.
        painter.drawImage(QRect(glContainer->mapTo(container, QPoint(0, 0)), glContainer->size()), glPicture);
    }
    return image;
}

// Asks the scheme manager at the moment of the call. Callers that check colours after a scheme
// change must call it again and not keep an earlier result.
QColor schemeColor(ZColorSchemeManager::ZColorType role)
{
    return ZColorSchemeManager::me->color(role);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the one it is named after. The GL report test has to stay first: the
// report comes once per process, so a graph built before it would use the report up before
// recordLog is listening. The colour scheme lives in the process as well, and a scheme applied by
// one test stays for the next unless it is put back.
class TestViews3D : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Turns off qDebug output of the default category only. The qInfo lines that name the font
        // a picture was drawn in still get through, and they help when a label test fails on
        // another machine.
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        // Comes first because the next line already takes the folder of the colour schemes from
        // ZPathLocal; the screenshot and map steps further down read their folders from it too.
        ZPathLocal::init();
        ZColorSchemeManager::createInstance(ZPathLocal::kColorScheme, this)->applyColorScheme(QString());
        setUrlOpener(openNothing);
    }

    // Builds two graphs that live at the same time on one item and counts the report lines. Two
    // graphs but one line for the vendor, the version and the renderer shows that the second graph
    // found the report already made.
    void glReportIsLoggedOncePerProcess()
    {
        // Installed before the first container exists, since the constructor already creates the
        // graph and its context.
        previousHandler = qInstallMessageHandler(recordLog);
        ViewFixture fixture("GlReport");
        auto* item = fixture.containerItem<Scatter3DContainerItem>(ResourceType::Scatter3D);
        {
            Scatter3DContainer first(item, nullptr);
            // The context is there straight after construction, without the container being shown.
            // The report depends on that, as nothing in this test opens a window.
            QVERIFY(first.graph()->hasContext());
            Scatter3DContainer second(item, nullptr);
        }
        // Put back before the counting: a failing QCOMPARE returns from the test at once and would
        // leave recordLog installed for the tests that follow.
        qInstallMessageHandler(previousHandler);
        // The vendor has to be a quoted, non-empty text after the bracketed prefix; an empty pair
        // of quotes would not match and the count would be 0.
        const QStringList vendor = logLines.filter(QRegularExpression("^\\[.*\\] GL_VENDOR: \".+\"$"));
        QCOMPARE(vendor.size(), 1);
        QCOMPARE(logLines.filter(QRegularExpression("^\\[.*\\] GL_VERSION: \\S")).size(), 1);
        QCOMPARE(logLines.filter(QRegularExpression("^\\[.*\\] GL_RENDERER: \\S")).size(), 1);
        // The check ignores case and accepts more text after the name, so both the long Mesa
        // driver string and plain capitals count as Intel.
        QVERIFY(Z3DScatter::isIntelVendor("Intel Open Source Technology Center"));
        QVERIFY(Z3DScatter::isIntelVendor("INTEL"));
        QVERIFY(!Z3DScatter::isIntelVendor("Mesa"));
    }

    // Follows a setting in both directions: from the item's defaults to the axes, from the spin
    // boxes to the item and the axes, and through saving and reloading into a second container. In
    // Qt Data Visualization axisY is the vertical axis, so the item's Z limits are checked on
    // axisY and its Y settings on axisZ.
    void scatter3DContainerAxesAndSettings()
    {
        ViewFixture fixture("Scatter3DAxes");
        auto* item = fixture.containerItem<Scatter3DContainerItem>(ResourceType::Scatter3D);
        Scatter3DContainer container(item, nullptr);
        container.initSettings();
        Z3DScatter* graph = container.graph();
        // The depth axis carries the item's Y, the vertical one its Z.
        QCOMPARE(graph->axisX()->min(), -1.f);
        QCOMPARE(graph->axisX()->max(), 11.f);
        QCOMPARE(graph->axisZ()->min(), -1.f);
        QCOMPARE(graph->axisZ()->max(), 11.f);
        QCOMPARE(graph->axisY()->min(), -3.f);
        QCOMPARE(graph->axisY()->max(), 3.f);
        QCOMPARE(graph->axisX()->segmentCount(), 5);
        QCOMPARE(graph->axisY()->title(), QString("Z"));
        QCOMPARE(graph->axisZ()->title(), QString("Y"));
        // 10 points, raised as far as the window's size needs for readable
        // labels.
        QVERIFY(graph->activeTheme()->font().pointSizeF() >= 10);
        QCOMPARE(graph->shadowQuality(), QAbstract3DGraph::ShadowQualityNone);

        // setValue alone emits valueChanged but not editingFinished, which a spin box sends when
        // the user presses Return or leaves it. The signal is emitted by hand to stand for that
        // moment.
        container.zMaxBox()->setValue(20);
        emit container.zMaxBox()->editingFinished();
        QCOMPARE(item->data(Scatter3DContainerItem::ZMaxColumn, Qt::DisplayRole).toFloat(), 20.f);
        QCOMPARE(graph->axisY()->max(), 20.f);
        // The upper limit also bounds the box of the lower one: with a maximum of 20, no minimum
        // above 20 can be typed.
        QCOMPARE(container.zMinBox()->maximum(), 20.);

        // The item's Y grid belongs to the depth axis, so the 8 segments turn up on axisZ and not
        // on axisY.
        container.yGridBox()->setValue(8);
        emit container.yGridBox()->editingFinished();
        QCOMPARE(graph->axisZ()->segmentCount(), 8);

        // A saved range above the axes' start survives a reload.
        item->setData(Scatter3DContainerItem::ZMinColumn, 15.f);
        // The item is looked up again after the reload, and a second container is built on it, so
        // the values checked below can only have come from what was saved.
        fixture.saveAndReload();
        auto* reloaded = fixture.containerItem<Scatter3DContainerItem>(ResourceType::Scatter3D);
        Scatter3DContainer again(reloaded, nullptr);
        again.initSettings();
        // A new QValue3DAxis starts at 0 to 10. The saved minimum of 15 lies above that maximum,
        // and an axis moves its other end when a single limit would make the range invalid. Both
        // ends are therefore compared: 15 and 20 must arrive together, whatever the axis held
        // before.
        QCOMPARE(again.graph()->axisY()->min(), 15.f);
        QCOMPARE(again.graph()->axisY()->max(), 20.f);
    }

    // Points go from the item, which may be written in another thread, to the proxies of the two
    // series, and they get there only when the resource is refreshed. The steps check that path,
    // then the limit on the track length, clearing, visibility and the return of the series on
    // removal.
    void scatter3DTracksFollowTheirItems()
    {
        ViewFixture fixture("Scatter3DTrack");
        auto* containerItem = fixture.containerItem<Scatter3DContainerItem>(ResourceType::Scatter3D);
        auto* one = fixture.resourceItem<Scatter3DResourceItem>(ResourceType::Scatter3D, "P", "1");
        auto* two = fixture.resourceItem<Scatter3DResourceItem>(ResourceType::Scatter3D, "P", "2");
        Scatter3DResource first(one, nullptr);
        Scatter3DResource second(two, nullptr);
        first.initSettings();
        second.initSettings();
        Scatter3DContainer container(containerItem, nullptr);
        container.initSettings();
        container.addResource(&first);
        container.addResource(&second);
        // A resource brings two series, its marker before its track, and the resources keep the
        // order in which they were added. The rebuild test further down relies on the same order.
        QCOMPARE(container.graph()->seriesList(),
                 QList<QScatter3DSeries*>({first.marker(), first.trackSeries(), second.marker(), second.trackSeries()}));
        QCOMPARE(first.marker()->mesh(), QAbstract3DSeries::MeshUserDefined);
        // The user-defined mesh is drawn at a twentieth of the marker size: 0.2 * 0.05 = 0.01. The
        // minimal mesh, tested below, takes the full 0.2, so the factor has to change along with
        // the mesh.
        QCOMPARE(first.marker()->itemSize(), 0.2f * 0.05f);
        QCOMPARE(first.trackSeries()->itemSize(), 0.1f);
        QCOMPARE(first.marker()->baseColor(), one->color());

        // The container's track length went into the items; a producer
        // writes more points than that.
        containerItem->setData(Scatter3DContainerItem::TrackLengthColumn, 300);
        // Writes 400 values into an item limited to 300 points, which leaves those of i = 100 to
        // 399. Nothing else touches the item until wait() has returned.
        QThread* producer = QThread::create([one] {
            for (int i = 0; i < 400; ++i)
                one->setData(Scatter3DResourceItem::ValueColumn,
                             QVariant::fromValue(Scatter3DValue{float(i), float(i) / 2, 1.f, 0.f, 0.f, 0.f}));
        });
        producer->start();
        producer->wait();
        // A QThread must have finished before it is deleted; wait() above ensures that.
        delete producer;
        // A refresh started in another thread does not touch the proxies there. The track is still
        // empty right after it and fills only when this thread's event loop runs, which the
        // QTRY_COMPARE lets happen.
        refreshInOtherThread(&first);
        QCOMPARE(first.trackSeries()->dataProxy()->itemCount(), 0);
        QTRY_COMPARE(first.trackSeries()->dataProxy()->itemCount(), 300);
        // The oldest point kept is i = 100 with the value (100, 50, 1). The graph has height in
        // the middle, so it becomes (100, 1, 50).
        QCOMPARE(first.trackSeries()->dataProxy()->itemAt(0)->position(), QVector3D(100, 1, 50));
        QCOMPARE(first.marker()->dataProxy()->itemCount(), 1);
        // The marker shows only the newest point, i = 399: x 399, height 1 and depth 399 / 2 =
        // 199.5.
        QCOMPARE(first.marker()->dataProxy()->itemAt(0)->position(), QVector3D(399, 1, 199.5f));
        // The proxy holds its own copy: later writes do not reach it.
        one->setData(Scatter3DResourceItem::ValueColumn, QVariant::fromValue(Scatter3DValue{-5.f, 0.f, 0.f, 0.f, 0.f, 0.f}));
        QCOMPARE(first.marker()->dataProxy()->itemAt(0)->position(), QVector3D(399, 1, 199.5f));
        // Called in this thread, the refresh has its effect before it returns, so the next line
        // needs no waiting.
        first.handleDataChanged();
        QCOMPARE(first.marker()->dataProxy()->itemAt(0)->position(), QVector3D(-5, 0, 0));
        // The extra point pushed the oldest one out; the track stays at its limit of 300 and does
        // not grow to 301.
        QCOMPARE(first.trackSeries()->dataProxy()->itemCount(), 300);

        // Clearing the item works like writing to it: the proxies are emptied by the
        // handleDataChanged that follows.
        one->handleDataCleared();
        first.handleDataChanged();
        QCOMPARE(first.marker()->dataProxy()->itemCount(), 0);
        QCOMPARE(first.trackSeries()->dataProxy()->itemCount(), 0);

        // Show-all switches and the marker kinds.
        container.showTrackBox()->click();
        // One click on the container's box reaches the tracks of both resources, while the markers
        // stay visible.
        QVERIFY(!first.trackSeries()->isVisible() && !second.trackSeries()->isVisible());
        QVERIFY(first.marker()->isVisible());
        // Setting the column takes effect on the series at once, without a refresh. Type 1 is the
        // minimal mesh at full size and type 0 the sphere.
        one->setData(Scatter3DResourceItem::MarkerTypeColumn, 1);
        QCOMPARE(first.marker()->mesh(), QAbstract3DSeries::MeshMinimal);
        QCOMPARE(first.marker()->itemSize(), 0.2f);
        one->setData(Scatter3DResourceItem::MarkerTypeColumn, 0);
        QCOMPARE(first.marker()->mesh(), QAbstract3DSeries::MeshSphere);

        container.removeResource(&second);
        QCOMPARE(container.graph()->seriesList().size(), 2);
        // A graph owns the series added to it and would delete them with itself. Removal has to
        // make the resource the parent again, so that the series lives as long as the resource
        // does.
        QCOMPARE(second.marker()->parent(), &second);
        container.removeResource(&first);
    }

    // A hidden 3-D view lets its graph go after a moment and builds it
    // again, with its series and their points, its axes and its camera,
    // when it is shown; the attitude view gets its models back the same way.
    // The user's zoom comes back as it was, also one near the camera's
    // limit, which the new graph's first sizes would cut.
    void hiddenGraphsAreLetGoAndRebuiltWithTheirData_data()
    {
        QTest::addColumn<float>("zoom");
        // Q3DCamera starts with a maximum zoom of 500. 150 is well below it, while 490 leaves only
        // 10 to spare and would show a limit that was lowered for a moment during the rebuild.
        QTest::newRow("zoomed in") << 150.0f;
        QTest::newRow("near the limit") << 490.0f;
    }
    // Hides and shows a page with both kinds of 3-D view and compares what comes back with what
    // was there. Some state is set before the release (points, vertical range, camera) and some
    // while no graph exists (the X grid), because they reach the new graph in different ways.
    void hiddenGraphsAreLetGoAndRebuiltWithTheirData()
    {
        QFETCH(float, zoom);
        ViewFixture fixture("Scatter3DRelease");
        auto* containerItem = fixture.containerItem<Scatter3DContainerItem>(ResourceType::Scatter3D);
        auto* attitudeItem = fixture.containerItem<AttitudeContainerItem>(ResourceType::Attitude);
        // The resources outlive the page that shows them, as in the program.
        auto* one = fixture.resourceItem<Scatter3DResourceItem>(ResourceType::Scatter3D, "P", "1");
        Scatter3DResource scatter(one, nullptr);
        scatter.initSettings();
        auto* pose = fixture.resourceItem<AttitudeResourceItem>(ResourceType::Attitude, "P", "1");
        AttitudeResource model(pose, nullptr);
        model.initSettings();
        // Declared after the resources, so the page and the two containers it owns are destroyed
        // before them.
        QWidget page;
        auto* layout = new QHBoxLayout(&page);
        auto* space = new Scatter3DContainer(containerItem, &page);
        auto* attitude = new AttitudeContainer(attitudeItem, &page);
        layout->addWidget(space);
        layout->addWidget(attitude);
        space->initSettings();
        attitude->initSettings();
        space->addResource(&scatter);
        attitude->addResource(&model);
        for (int i = 0; i < 20; ++i)
            one->setData(Scatter3DResourceItem::ValueColumn,
                         QVariant::fromValue(Scatter3DValue{float(i), 1.f, 2.f, 0.f, 0.f, 0.f}));
        // Brings the 20 points into the proxies before the graph goes; the counts after the
        // release and after the rebuild compare with these.
        scatter.handleDataChanged();
        containerItem->setData(Scatter3DContainerItem::ZMaxColumn, 20.0);
        page.resize(1600, 420);
        page.show();
        // The graph's window gets its size only once it is on screen, and the zoom has to be set
        // after that.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The user zooms the graph as it is shown, at its size.
        const QString late = waitForFinalSize(space->graph(), space->graphContainer());
        QVERIFY2(late.isEmpty(), qPrintable(late));
        space->graph()->scene()->activeCamera()->setXRotation(30);
        space->graph()->scene()->activeCamera()->setZoomLevel(zoom);

        page.hide();
        // Hiding does not release the graph at once. The release follows after a delay, so the
        // test keeps the event loop running until both views have let go, for 5 seconds at most.
        QTRY_VERIFY_WITH_TIMEOUT(space->isGraphReleased() && attitude->isGraphReleased(), 5000);
        // While a graph is released, graph() returns null. Code that may run for a hidden view has
        // to check for that before using it.
        QCOMPARE(space->graph(), nullptr);
        QCOMPARE(attitude->graph(), nullptr);
        // Series and model went back to their resources, whole.
        QCOMPARE(scatter.marker()->parent(), &scatter);
        QCOMPARE(scatter.trackSeries()->parent(), &scatter);
        // The attitude model follows the same rule as the series: the resource must own it again
        // before the graph is deleted, or the model would be deleted too.
        QCOMPARE(model.custom3DItem()->parent(), &model);
        QCOMPARE(scatter.trackSeries()->dataProxy()->itemCount(), 20);
        // A setting changed meanwhile is there when it comes back.
        containerItem->setData(Scatter3DContainerItem::XGridsColumn, 7);

        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Showing the page is enough to build the graphs again; no call from outside is needed.
        QVERIFY(!space->isGraphReleased() && space->isGraphReady());
        const QString lateAgain = waitForFinalSize(space->graph(), space->graphContainer());
        QVERIFY2(lateAgain.isEmpty(), qPrintable(lateAgain));
        QVERIFY(!attitude->isGraphReleased() && attitude->isGraphReady());
        QCOMPARE(space->graph()->seriesList(), (QList<QScatter3DSeries*>{scatter.marker(), scatter.trackSeries()}));
        QCOMPARE(scatter.trackSeries()->dataProxy()->itemCount(), 20);
        // The last value written was (19, 1, 2), which the graph holds as (19, 2, 1) with the
        // height in the middle.
        QCOMPARE(scatter.marker()->dataProxy()->itemAt(0)->position(), QVector3D(19, 2, 1));
        QCOMPARE(space->graph()->axisY()->max(), 20.f);
        // The 7 segments were set while there was no graph, so they can only have come from the
        // item when the new one was built.
        QCOMPARE(space->graph()->axisX()->segmentCount(), 7);
        QCOMPARE(space->graph()->scene()->activeCamera()->xRotation(), 30.f);
        // Compared exactly: the zoom has to be the value the user set and not one cut to a limit
        // the camera had on the way.
        QCOMPARE(space->graph()->scene()->activeCamera()->zoomLevel(), zoom);
        QCOMPARE(attitude->graph()->customItems(), QList<QCustom3DItem*>{model.custom3DItem()});
        QVERIFY(attitude->graph()->axisX()->title().isEmpty() || !attitude->graph()->axisX()->isTitleVisible());
        // Drawn again: not an empty picture.
        const QImage picture = space->graph()->renderToImage(0, QSize(200, 100));
        QVERIFY(!picture.isNull());

        // A quick look elsewhere keeps the graph.
        Z3DScatter* graph = space->graph();
        page.hide();
        page.show();
        // Waits 200 ms longer than the release delay. A release started by the short hide and not
        // called off on show would have happened by then.
        QTest::qWait(ChartContainer3D::kReleaseDelayMs + 200);
        QCOMPARE(space->graph(), graph);

        // The resources are local to the test and outlive the page, so they take their series and
        // model back before the page deletes the graphs.
        space->removeResource(&scatter);
        attitude->removeResource(&model);
    }

    // The graph keeps within its window at the sizes the 3-D tab has in a
    // main window (default and maximised on 1920x1080, default on
    // 1366x768, a narrow one): the labels and the title of the horizontal
    // axis at the front edge are not cut off at the bottom. The fit stays
    // when the graph is let go and built again.
    void scatter3DKeepsWithinItsWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1920x1080 maximised") << QSize(1800, 900);
        QTest::newRow("1920x1080 default") << QSize(1400, 640);
        QTest::newRow("1366x768 default") << QSize(940, 400);
        QTest::newRow("narrow") << QSize(600, 560);
    }
    // Finds what is drawn by comparing pictures instead of computing positions, so it holds for
    // whichever font and camera the graph picks. The same check runs on the first graph and on the
    // one built after a release.
    void scatter3DKeepsWithinItsWindow()
    {
        QFETCH(QSize, size);
        ViewFixture fixture("Scatter3DFit");
        auto* item = fixture.containerItem<Scatter3DContainerItem>(ResourceType::Scatter3D);
        Scatter3DContainer container(item, nullptr);
        container.initSettings();
        container.resize(size);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        // QVERIFY inside a lambda returns from the lambda only. The test goes on after a failed
        // check unless the caller asks currentTestFailed(), as it does after both calls.
        const auto checkInside = [&container] {
            Z3DScatter* graph = container.graph();
            // Returns an empty text once the graph has its final size and otherwise says what was
            // wrong, so the text doubles as the failure message.
            const QString late = waitForFinalSize(graph, container.graphContainer());
            QVERIFY2(late.isEmpty(), qPrintable(late));
            qInfo().noquote() << "drawn in" << labelFontOf(graph);
            const QImage picture = graph->renderToImage(0, graph->size());
            // The title of the horizontal axis, the lowest thing drawn.
            graph->axisX()->setTitleVisible(false);
            // The same picture with nothing but the title gone. The pixels that differ between the
            // two are therefore the title's, and their bounding rectangle tells where it stands.
            const QImage withoutTitle = graph->renderToImage(0, graph->size());
            graph->axisX()->setTitleVisible(true);
            const QRect title = differenceRect(picture, withoutTitle);
            // The bounding rectangle of what stands out from the window colour.
            const QRect drawn = drawnRect(picture, graph->activeTheme()->windowColor());
            // Leaves a margin of 4 pixels on all sides: a picture of 1400x640 gives an inner area
            // of 1392x632. Text that touches the edge, and may be cut there, fails the check.
            const QRect inside = QRect(QPoint(0, 0), picture.size()).adjusted(4, 4, -4, -4);
            const auto describe = [&picture](const QRect& rect) {
                return QString("%1,%2 %3x%4 in %5x%6")
                    .arg(rect.x())
                    .arg(rect.y())
                    .arg(rect.width())
                    .arg(rect.height())
                    .arg(picture.width())
                    .arg(picture.height());
            };
            QVERIFY2(!title.isEmpty() && inside.contains(title), qPrintable("title " + describe(title)));
            QVERIFY2(inside.contains(drawn), qPrintable("drawn " + describe(drawn)));
            // A tiny graph would also stay inside the window. Asking for more than a third of the
            // height keeps the fit from being reached just by zooming far out.
            QVERIFY(drawn.height() > picture.height() / 3);
            savePicture(lookOf(&container, container.graphContainer(), picture),
                        QString("scatter3d_%1x%2.png").arg(container.width()).arg(container.height()));
        };
        checkInside();
        // Stops here after a failure, since a second round on a graph that already failed would
        // only add further messages.
        if (QTest::currentTestFailed())
            return;
        // Zoom and size are noted from the first graph, because the release below deletes it.
        const float zoom = container.graph()->scene()->activeCamera()->zoomLevel();
        const QSize shown = container.graph()->size();
        // Released and rebuilt directly, without hiding the window and waiting for the delay.
        container.releaseGraph();
        container.rebuildGraph();
        checkInside();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(container.graph()->size(), shown);
        QVERIFY(qFuzzyCompare(container.graph()->scene()->activeCamera()->zoomLevel(), zoom));
    }

    // The axis labels stay readable in the windows the 3-D tab gets on the
    // screens users have (at 1280x720 and 1366x768 the tab is small), at
    // 144 dpi (a program font half as large again) and in a dark scheme:
    // their digits stand as high as the program's own, at least about 9
    // pixels, inside the window, in colours that stand out; the depth axis's
    // labels face the camera and keep clear of the vertical axis's.
    void scatter3DLabelsAreReadable_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("fontScale");
        QTest::addColumn<bool>("dark");
        QTest::newRow("1280x720") << QSize(1090, 470) << 1.0 << false;
        QTest::newRow("1280x720 dark") << QSize(1090, 470) << 1.0 << true;
        // A scale of 1.5 is 144 / 96 dpi. The row's height is less than that of the plain 1280x720
        // row, so larger labels have to fit into less room.
        QTest::newRow("1280x720 144 dpi") << QSize(1090, 430) << 1.5 << false;
        QTest::newRow("1366x768 dark") << QSize(1170, 510) << 1.0 << true;
        QTest::newRow("1920x1080") << QSize(1720, 820) << 1.0 << false;
        QTest::newRow("narrow") << QSize(600, 560) << 1.0 << false;
    }
    void scatter3DLabelsAreReadable()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, fontScale);
        QFETCH(bool, dark);
        // Declared before the fixture and the container, so it is destroyed after them and
        // outlives the views that use the changed font and scheme.
        LookRestorer restorer;
        restorer.apply(fontScale, dark);
        ViewFixture fixture("Labels3D");
        {
            Scatter3DContainer container(fixture.containerItem<Scatter3DContainerItem>(ResourceType::Scatter3D), nullptr);
            container.initSettings();
            container.resize(size);
            container.show();
            QVERIFY(QTest::qWaitForWindowExposed(&container));
            Z3DScatter* graph = container.graph();
            const QString late = waitForFinalSize(graph, container.graphContainer());
            QVERIFY2(late.isEmpty(), qPrintable(late));
            // 90 degrees is the largest automatic rotation an axis accepts; with it the labels can
            // turn fully towards the camera.
            QCOMPARE(graph->axisZ()->labelAutoRotation(), 90.0f);
            // One pixel of tolerance below the program's own digits, but no less than 8. A text
            // height of 12 asks for 11; a text height of 8 gives 7 and is raised to 8.
            const float height = std::max(8.0f, Graph3DLook::labelTextHeight() - 1);
            const QString faults = labelFaults(graph, graph->axisX(), graph->axisY(), graph->axisZ(), height);
            // Saved before the verdict, so a failing run leaves its picture as well. The dark and
            // 144 dpi rows get their own endings, as in scatter3d_labels_1090x430_144dpi.png;
            // otherwise rows of one size would overwrite each other.
            savePicture(lookOf(&container, container.graphContainer(), graph->renderToImage(0, graph->size())),
                        QString("scatter3d_labels_%1x%2%3%4.png")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(dark ? "_dark" : "")
                            .arg(fontScale != 1 ? "_144dpi" : ""));
            QVERIFY2(faults.isEmpty(), qPrintable(faults));
        }
    }

    // The measure of the labels' height that the look tests take finds
    // each label whole, its point and minus with its digits, in fonts of
    // other metrics too, and tells labels shrunk to 5-7 pixels.
    void labelHeightsAreMeasuredInAnyFont_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixels");
        // Four families in four sizes make 16 rows, with names such as "DejaVu Sans 8 px". The
        // small sizes matter most, as antialiasing blurs the edges of a digit there.
        for (const char* family : {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "Noto Sans CJK SC"}) {
            for (int pixels : {8, 10, 17, 19})
                QTest::newRow(qPrintable(QString("%1 %2 px").arg(family).arg(pixels))) << QString(family) << pixels;
        }
    }
    void labelHeightsAreMeasuredInAnyFont()
    {
        QFETCH(QString, family);
        QFETCH(int, pixels);
        QFont font(family);
        font.setPixelSize(pixels);
        // Qt takes another font when the family is not installed. The log names the one really
        // used, without which a failure on another machine would be hard to read.
        qInfo().noquote() << "drawn in" << QFontInfo(font).family();
        // The height of the digits' ink alone, without the space a font keeps above and below.
        // This is the value the measurement has to find in the picture.
        const int digits = QFontMetrics(font).tightBoundingRect(QStringLiteral("0123456789")).height();
        // a vertical axis's labels, a column of them, drawn as the graph
        // draws its own: antialiased, dark on light
        QImage blank(240, 24 * pixels, QImage::Format_RGB32);
        blank.fill(QColor("#f0ede8"));
        // The copy is detached when the painter starts to draw, so blank stays empty and can be
        // compared with it.
        QImage labels = blank;
        {
            QPainter painter(&labels);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setFont(font);
            painter.setPen(QColor("#202020"));
            // The labels of a vertical axis from -3 to 3 in five steps of 1.2, and two from the
            // horizontal axes. They mix lengths, minus signs and points, which must be measured as
            // one label with their digits.
            const QStringList texts{"3.00", "1.80", "0.60", "-0.60", "-1.80", "-3.00", "11.00", "-1.00"};
            for (int i = 0; i < texts.size(); ++i)
                painter.drawText(QPoint(20, (3 * i + 2) * pixels), texts.at(i));
        }
        // Works on the differing parts of the two images, as the look tests do with pictures of
        // the graph, so the measure is tried on text whose height is known.
        const int measured = lowLabelHeight(differenceParts(labels, blank));
        QVERIFY2(qAbs(measured - digits) <= 1, qPrintable(QString("%1 px measured, digits %2 px").arg(measured).arg(digits)));
        // told apart by the look tests' least height for the far labels
        QCOMPARE(measured >= kFarLabelLeastHeight, digits >= kFarLabelLeastHeight);
    }

    // The axis labels and titles take the scheme's foreground colour and
    // the window its background, also after a scheme change and after a
    // screenshot (drawn black on white); the attitude view's labels stay
    // see-through.
    void graphColoursFollowTheScheme()
    {
        // Puts both views on one page, so a scheme change reaches them together and one picture
        // shows both.
        ViewFixture fixture("Scheme3D");
        QWidget page;
        auto* layout = new QHBoxLayout(&page);
        auto* space = new Scatter3DContainer(fixture.containerItem<Scatter3DContainerItem>(ResourceType::Scatter3D), &page);
        auto* attitude = new AttitudeContainer(fixture.containerItem<AttitudeContainerItem>(ResourceType::Attitude), &page);
        layout->addWidget(space);
        layout->addWidget(attitude);
        space->initSettings();
        attitude->initSettings();
        page.resize(1400, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        // Fetches colours, graphs and themes anew on each call. Rebuilding replaces the graphs, so
        // a theme pointer kept from an earlier round would belong to a deleted one.
        const auto checkColours = [&] {
            const QColor foreground = schemeColor(ZColorSchemeManager::kForegroundColorNormal);
            const QColor background = schemeColor(ZColorSchemeManager::kBackgroundColorNormal);
            Q3DTheme* spaceTheme = space->graph()->activeTheme();
            QCOMPARE(spaceTheme->labelTextColor(), foreground);
            QCOMPARE(spaceTheme->windowColor(), background);
            QVERIFY(!spaceTheme->isBackgroundEnabled());
            Q3DTheme* attitudeTheme = attitude->graph()->activeTheme();
            // The attitude view hides its labels by a colour with zero alpha. A scheme change that
            // set the plain foreground colour would make them appear, hence the check in each
            // round.
            QCOMPARE(attitudeTheme->labelTextColor().alpha(), 0);
            QCOMPARE(attitudeTheme->windowColor(), background);
        };
        checkColours();
        applyDarkScheme();
        checkColours();
        // The screenshot changes the theme's colours for its rendering, so the check that follows
        // sees whether they were put back.
        QVERIFY(!space->renderScreenShot().isNull());
        checkColours();
        // The grab holds the widgets only; the two graphs are painted into their places below. The
        // painter's scope ends before the picture is saved.
        QImage look = page.grab().toImage();
        {
            QPainter painter(&look);
            // The two pointers have different types, and the list in the loop needs one, so both
            // are cast to their common base.
            for (ChartContainer3D* view : {static_cast<ChartContainer3D*>(space), static_cast<ChartContainer3D*>(attitude)})
                painter.drawImage(QRect(view->graphContainer()->mapTo(&page, QPoint(0, 0)), view->graphContainer()->size()),
                                  view->graph()->renderToImage(0, view->graph()->size()));
        }
        savePicture(look, "views3d_dark.png");
        // Built again, the graph takes the current scheme too.
        space->releaseGraph();
        space->rebuildGraph();
        attitude->releaseGraph();
        attitude->rebuildGraph();
        checkColours();
        // Applied to the graphs just built, which must follow a later change as well as take the
        // scheme they were built under.
        ZColorSchemeManager::me->applyColorScheme("PaperLike");
        checkColours();
    }

    // A shown graph draws a picture when its data or camera changed and
    // none while nothing changes; changes that come faster than the screen
    // refreshes share pictures, and the last of them is always drawn. On a
    // software rasterizer the graph goes without multisampling and the
    // track draws with the sphere of few triangles.
    void graphDrawsOnlyWhatChangedAtMostAtTheScreensRate()
    {
        ViewFixture fixture("Scatter3DPictures");
        auto* containerItem = fixture.containerItem<Scatter3DContainerItem>(ResourceType::Scatter3D);
        auto* one = fixture.resourceItem<Scatter3DResourceItem>(ResourceType::Scatter3D, "P", "1");
        Scatter3DResource scatter(one, nullptr);
        scatter.initSettings();
        Scatter3DContainer container(containerItem, nullptr);
        container.initSettings();
        container.addResource(&scatter);
        container.resize(640, 480);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        Z3DScatter* graph = container.graph();
        // Checked only where OpenGL runs in software; on real graphics hardware the track may use
        // another mesh and multisampling.
        if (ChartRendering::isSoftwareOpenGL()) {
            // samples() is -1 when none were asked for, so both -1 and 0 mean no multisampling.
            QVERIFY(graph->requestedFormat().samples() <= 0);
            QCOMPARE(scatter.trackSeries()->mesh(), QAbstract3DSeries::MeshUserDefined);
            QCOMPARE(scatter.trackSeries()->userDefinedMesh(), QString(":/obj/sphere.obj"));
        }

        // Settled at its size: nothing changes, nothing is drawn.
        const QString late = waitForFinalSize(graph, container.graphContainer());
        QVERIFY2(late.isEmpty(), qPrintable(late));
        // Gives pictures still due from showing and resizing time to be drawn. The count is taken
        // after that and compared over another 300 ms without any change.
        QTest::qWait(300);
        int drawn = graph->picturesDrawn();
        QTest::qWait(300);
        QCOMPARE(graph->picturesDrawn(), drawn);

        // A burst of changes: every one asks for a picture.
        QElapsedTimer burst;
        // Started before the first change, so the time measured covers all the pictures counted
        // against it.
        burst.start();
        for (int i = 0; i < 40; ++i) {
            one->setData(Scatter3DResourceItem::ValueColumn,
                         QVariant::fromValue(Scatter3DValue{float(i % 10), 1.f, 0.f, 0.f, 0.f, 0.f}));
            scatter.handleDataChanged();
            // Lets the graph act on the change before the next one comes. Without it the 40
            // changes would reach it as a single one and the limit would not be tried.
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY(graph->picturesDrawn() > drawn);
        // The last change may still be waiting for its turn; two intervals are enough for it to be
        // drawn before the count is read.
        QTest::qWait(2 * graph->pictureIntervalMs());
        const int pictures = graph->picturesDrawn() - drawn;
        // At most one picture for each full interval that passed, plus one for the start. With an
        // interval of 16 ms and 100 ms elapsed, 100 / 16 + 1 allows 7 pictures.
        QVERIFY2(pictures <= burst.elapsed() / graph->pictureIntervalMs() + 1,
                 qPrintable(QString("%1 pictures in %2 ms").arg(pictures).arg(burst.elapsed())));
        // The count is taken again as the new base: no picture may follow the burst once its last
        // change has been drawn.
        drawn = graph->picturesDrawn();
        QTest::qWait(300);
        QCOMPARE(graph->picturesDrawn(), drawn);

        // The camera turned: one more picture.
        graph->scene()->activeCamera()->setXRotation(40);
        QTRY_COMPARE(graph->picturesDrawn(), drawn + 1);
        container.removeResource(&scatter);
    }

    // Checks the fixed camera controls first, then the path from the item's angles to the model's
    // rotation. Height is the graph's middle axis, so a yaw turns about (0, 1, 0) and a roll about
    // (0, 0, 1).
    void attitudeModelFollowsItsItem()
    {
        ViewFixture fixture("Attitude");
        auto* containerItem = fixture.containerItem<AttitudeContainerItem>(ResourceType::Attitude);
        auto* item = fixture.resourceItem<AttitudeResourceItem>(ResourceType::Attitude, "P", "A");
        AttitudeResource resource(item, nullptr);
        resource.initSettings();
        AttitudeContainer container(containerItem, nullptr);
        container.initSettings();
        Z3DScatter* graph = container.graph();
        // Input handlers other than Q3DInputHandler would make the cast null and fail the test, as
        // the switches checked here belong to that class.
        for (QAbstract3DInputHandler* handler : graph->inputHandlers()) {
            auto* input = qobject_cast<Q3DInputHandler*>(handler);
            QVERIFY(input);
            QVERIFY(!input->isRotationEnabled());
            QVERIFY(!input->isZoomAtTargetEnabled());
        }
        QCOMPARE(graph->activeTheme()->labelTextColor(), QColor(Qt::transparent));
        QVERIFY(!graph->activeTheme()->isGridEnabled());
        QVERIFY(!graph->axisX()->isTitleVisible());

        container.addResource(&resource);
        // The model joins the graph as a custom item and not as a series, so it is looked for in
        // customItems().
        QCOMPARE(graph->customItems(), QList<QCustom3DItem*>({resource.custom3DItem()}));
        QCOMPARE(resource.custom3DItem()->scaling(), QVector3D(0.05f, 0.05f, 0.05f));

        // (0, 0, 90): the model as its mesh lies.
        item->setData(6, QVector3D(0, 0, 90));
        refreshInOtherThread(&resource);
        // The refresh came from another thread, so the rotation arrives when the event loop runs.
        // The turns below are refreshed in this thread and can be compared at once.
        QTRY_VERIFY(sameRotation(resource.custom3DItem()->rotation(), QQuaternion()));
        // (0, 0, 0): a yaw of -90 degrees about the vertical axis.
        item->setData(6, QVector3D(0, 0, 0));
        resource.handleDataChanged();
        // A third angle of 90 gave no rotation and 0 gives -90, so the turn about the vertical
        // axis is the angle less 90 degrees.
        QVERIFY(sameRotation(resource.custom3DItem()->rotation(), QQuaternion::fromAxisAndAngle(0, 1, 0, -90)));
        // A roll of 30 degrees turns about the depth axis.
        item->setData(6, QVector3D(30, 0, 90));
        resource.handleDataChanged();
        // The third angle is 90 again, which leaves no yaw, so only the roll remains. It appears
        // with its sign turned: 30 becomes -30 about the depth axis.
        QVERIFY(sameRotation(resource.custom3DItem()->rotation(), QQuaternion::fromAxisAndAngle(0, 0, 1, -30)));

        // The checks above work without a shown window. Only the picture needs one at its final
        // size, so the wait is spent only when pictures are wanted.
        if (!qEnvironmentVariableIsEmpty("ZARVOLIN_VIEW_PICTURES")) {
            container.resize(1400, 640);
            container.show();
            QVERIFY(QTest::qWaitForWindowExposed(&container));
            const QString late = waitForFinalSize(container.graph(), container.graphContainer());
            QVERIFY2(late.isEmpty(), qPrintable(late));
            savePicture(lookOf(&container, container.graphContainer(),
                               container.graph()->renderToImage(0, container.graph()->size())),
                        "attitude_container.png");
        }

        resource.setVisible(false);
        QVERIFY(!resource.custom3DItem()->isVisible());
        container.removeResource(&resource);
        QVERIFY(graph->customItems().isEmpty());
        // Removing the model takes it out of the graph without deleting it; the resource owns it
        // again and can be added to another view.
        QCOMPARE(resource.custom3DItem()->parent(), &resource);
    }

    void screenshot3DIsSaved()
    {
        ViewFixture fixture("Shot3D");
        auto* item = fixture.containerItem<Scatter3DContainerItem>(ResourceType::Scatter3D);
        Scatter3DContainer container(item, nullptr);
        container.initSettings();
        container.resize(640, 480);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        // Emptied first, so that the single file found afterwards is the one this click wrote.
        QDir(ZPathLocal::kScreenShot).removeRecursively();
        container.screenShotButton()->click();
        // Read right after the click, without waiting: the file has to be complete when the
        // button's handler returns.
        const QStringList files = QDir(ZPathLocal::kScreenShot).entryList({"*.png"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first().startsWith("[" + item->name() + "]ScreenShot_"));
        const QImage saved(ZPathLocal::kScreenShot + "/" + files.first());
        // The saved picture has the screen's real pixels. At a ratio of 2 a graph of 600x400 gives
        // a file of 1200x800.
        QCOMPARE(saved.size(), container.graph()->size() * container.graph()->devicePixelRatio());
        // Rendered on white, the window keeps the scheme's background.
        QCOMPARE(saved.pixelColor(2, 2), QColor(Qt::white));
        QVERIFY(!container.graph()->activeTheme()->isBackgroundEnabled());
    }

    // Draws the three kinds of chart with made-up data and saves them, both as the widget looks
    // and as its screenshot. The checks in between make sure the points have arrived before a
    // picture is taken.
    void picturesOfTheCharts()
    {
        // A line chart with two lines.
        ViewFixture fixture("Pictures");
        auto* lineItem = fixture.containerItem<LineContainerItem>(ResourceType::Line);
        // 260 values are written below, so the line keeps the last 200, those of i = 60 to 259,
        // and the count of 200 shows that the limit holds.
        lineItem->setData(LineContainerItem::PointsColumn, 200);
        lineItem->setData(LineContainerItem::YMinColumn, -1.5);
        lineItem->setData(LineContainerItem::YMaxColumn, 1.5);
        auto* sine = fixture.resourceItem<LineResourceItem>(ResourceType::Line, "Tag1", "Sine");
        auto* cosine = fixture.resourceItem<LineResourceItem>(ResourceType::Line, "Tag1", "Cosine");
        LineResource sineLine(sine, nullptr);
        LineResource cosineLine(cosine, nullptr);
        sineLine.initSettings();
        cosineLine.initSettings();
        LineContainer lines(lineItem, nullptr);
        lines.initSettings();
        lines.addResource(&sineLine);
        lines.addResource(&cosineLine);
        for (int i = 0; i < 260; ++i) {
            // The sine reaches 1 and the cosine 0.8, both within the axis from -1.5 to 1.5 set
            // above.
            sine->setData(LineResourceItem::ValueColumn, std::sin(i / 15.));
            cosine->setData(LineResourceItem::ValueColumn, 0.8 * std::cos(i / 9.));
        }
        refreshInOtherThread(&sineLine);
        refreshInOtherThread(&cosineLine);
        QTRY_COMPARE(cosineLine.lineSeries()->count(), 200);
        lines.resize(900, 420);
        lines.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lines));
        // Exposed means the window is on screen; the extra time lets the chart finish its layout
        // and painting.
        QTest::qWait(200);
        const QImage lineChart = lines.renderScreenShot();
        QCOMPARE(lineChart.size(), lines.view()->size() * lines.devicePixelRatio());
        savePicture(lines.grab().toImage(), "line_chart_container.png");
        savePicture(lineChart, "line_chart.png");
        lines.removeResource(&sineLine);
        lines.removeResource(&cosineLine);

        // A 2-D scatter with two tracks and a map behind them.
        auto* scatterItem = fixture.containerItem<ScatterContainerItem>(ResourceType::Scatter);
        // 200 pixels stand for the 10 units set below, 20 pixels to a unit. The frame at 10 pixels
        // thus lies half a unit inside the edge, and the wall at x = 100 stands at 5.
        QImage map(200, 200, QImage::Format_RGB32);
        map.fill(QColor(235, 235, 220));
        {
            QPainter painter(&map);
            painter.setPen(QPen(QColor(120, 120, 160), 4));
            painter.drawRect(10, 10, 180, 180);
            painter.drawLine(100, 10, 100, 120);
        }
        const QString mapFile = ZPathLocal::kPicture + "/room.png";
        // The file must exist before its path goes into the item below; the painter's scope has
        // ended by then, so the image is finished.
        QVERIFY(map.save(mapFile));
        scatterItem->setData(ScatterContainerItem::MapXMinColumn, 0.);
        scatterItem->setData(ScatterContainerItem::MapXMaxColumn, 10.);
        scatterItem->setData(ScatterContainerItem::MapYMinColumn, 0.);
        scatterItem->setData(ScatterContainerItem::MapYMaxColumn, 10.);
        scatterItem->setData(ScatterContainerItem::MapFilePathColumn, mapFile);
        scatterItem->setData(ScatterContainerItem::UseMapColumn, true);
        auto* tag1 = fixture.resourceItem<ScatterResourceItem>(ResourceType::Scatter, "Tag", "1");
        auto* tag2 = fixture.resourceItem<ScatterResourceItem>(ResourceType::Scatter, "Tag", "2");
        tag2->setData(ScatterResourceItem::MarkerTypeColumn, 1);
        tag2->setData(ScatterResourceItem::ShowScatterTrackColumn, true);
        tag2->setData(ScatterResourceItem::ShowCoordinateColumn, true);
        ScatterResource track1(tag1, nullptr);
        ScatterResource track2(tag2, nullptr);
        track1.initSettings();
        track2.initSettings();
        ScatterContainer scatter(scatterItem, nullptr);
        scatter.initSettings();
        scatter.addResource(&track1);
        scatter.addResource(&track2);
        for (int i = 0; i <= 120; ++i) {
            const double t = i / 20.;
            // A circle of radius 3.5 about (5, 5), from 1.5 to 8.5 and so inside the map. The
            // angle plus 90 degrees points along the path: at t = 0 the tag is at (8.5, 5) and
            // heads towards growing y.
            tag1->setData(ScatterResourceItem::ValueColumn,
                          QVariant::fromValue(ScatterValue{float(5 + 3.5 * std::cos(t)), float(5 + 3.5 * std::sin(t)),
                                                           float(qRadiansToDegrees(t) + 90)}));
            // Moves from x = 1 to 9.4 while y swings between 0.5 and 3.5, below the circle's
            // centre, so the two tracks can be told apart.
            tag2->setData(ScatterResourceItem::ValueColumn,
                          QVariant::fromValue(ScatterValue{float(1 + i * 0.07), float(2 + 1.5 * std::sin(t * 2)), 0.f}));
        }
        refreshInOtherThread(&track1);
        refreshInOtherThread(&track2);
        // The loop runs from 0 to 120 inclusive, which makes 121 points.
        QTRY_COMPARE(track2.lineTrackSeries()->count(), 121);
        scatter.resize(800, 640);
        scatter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scatter));
        QTest::qWait(200);
        const QImage scatterChart = scatter.renderScreenShot();
        QVERIFY(!scatterChart.isNull());
        savePicture(scatter.grab().toImage(), "scatter_container.png");
        savePicture(scatterChart, "scatter_chart.png");
        scatter.plotSettingsButton()->click();
        QVERIFY(QTest::qWaitForWindowExposed(scatter.plotSettings()));
        savePicture(scatter.plotSettings()->grab().toImage(), "scatter_plot_settings.png");
        scatter.plotSettings()->hide();
        // The resource's settings open on a right click on its widget, while the chart's own
        // settings have a button. Both popups are hidden again after their picture, before the
        // resources are removed.
        QTest::mouseClick(track2.settingWidget(), Qt::RightButton);
        QVERIFY(QTest::qWaitForWindowExposed(track2.settingWidget()->popupWindow()));
        savePicture(track2.settingWidget()->popupWindow()->grab().toImage(), "scatter_resource_settings.png");
        track2.settingWidget()->popupWindow()->hide();
        scatter.removeResource(&track1);
        scatter.removeResource(&track2);

        // A 3-D scatter with a helix and a marker.
        auto* spaceItem = fixture.containerItem<Scatter3DContainerItem>(ResourceType::Scatter3D);
        auto* helix = fixture.resourceItem<Scatter3DResourceItem>(ResourceType::Scatter3D, "Tag", "Helix");
        auto* line = fixture.resourceItem<Scatter3DResourceItem>(ResourceType::Scatter3D, "Tag", "Line");
        line->setData(Scatter3DResourceItem::MarkerTypeColumn, 0);
        Scatter3DResource helixResource(helix, nullptr);
        Scatter3DResource lineResource(line, nullptr);
        helixResource.initSettings();
        lineResource.initSettings();
        Scatter3DContainer space(spaceItem, nullptr);
        space.initSettings();
        space.addResource(&helixResource);
        space.addResource(&lineResource);
        for (int i = 0; i <= 150; ++i) {
            const double t = i / 12.;
            // t ends at 12.5, just under two full turns. The height climbs from -2.5 to 2.5 and
            // the circle spans 1 to 9, so the helix stays within the default axes of -3 to 3 and
            // -1 to 11.
            helix->setData(Scatter3DResourceItem::ValueColumn,
                           QVariant::fromValue(Scatter3DValue{float(5 + 4 * std::cos(t)), float(5 + 4 * std::sin(t)),
                                                              float(-2.5 + i / 30.), 0.f, 0.f, float(qRadiansToDegrees(t) + 90)}));
            // Runs diagonally from (0, 10) to (10, 0) while its height swings with the sine, so it
            // crosses the area of the helix.
            line->setData(Scatter3DResourceItem::ValueColumn,
                          QVariant::fromValue(Scatter3DValue{float(i / 15.), float(10 - i / 15.), float(std::sin(t)),
                                                             0.f, 0.f, 0.f}));
        }
        refreshInOtherThread(&helixResource);
        refreshInOtherThread(&lineResource);
        QTRY_COMPARE(helixResource.trackSeries()->dataProxy()->itemCount(), 151);
        space.resize(900, 600);
        space.show();
        QVERIFY(QTest::qWaitForWindowExposed(&space));
        QTest::qWait(300);
        const QImage spaceChart = space.renderScreenShot();
        QVERIFY(!spaceChart.isNull());
        // Rendered separately from the screenshot, which is drawn on white; this one keeps the
        // scheme's colours and so fits into the grabbed widget.
        QImage spaceLook = space.graph()->renderToImage(0, space.graph()->size());
        savePicture(lookOf(&space, space.graphContainer(), spaceLook), "scatter3d_container.png");
        savePicture(spaceChart, "scatter3d_chart.png");
        space.removeResource(&helixResource);
        space.removeResource(&lineResource);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it has to be
// included after the class, as the last line does.
ZTEST_MAIN(TestViews3D)
#include "tst_views3d_gl.moc"
