// The "DOP Visualization" window on a real OpenGL context: its first start,
// the anchor editor, the range form, the selection and kind controls, layouts
// without a fix, settings across a restart, a window without OpenGL and a
// picture of the five surfaces (written into the folder named by
// ZARVOLIN_VIEW_PICTURES when that is set).
#include "ModelView/View/graph3dlook.h"
#include "common/zcolorschememanager.h"
#include "common/zmessagemanager.h"
#include "common/zpathlocal.h"
#include "products/pellaron/displays/dopvisualization.h"
#include "graphlooktest.h"
#include "testenvironment.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QValue3DAxis>

#include <cmath>
#include <memory>

using namespace QtDataVisualization;

namespace {
// Prefix of the window's settings keys. Suffixes passed along with it start with a slash, so
// kGroup + "/ZPlane" gives "DopVisualization/ZPlane", and removing kGroup itself removes the whole
// group.
const QString kGroup = QStringLiteral("DopVisualization");

// Reads through a fresh QSettings, which shares its data in memory with the other QSettings of
// this process, so a value the window has just written is seen without a sync. An absent key gives
// an invalid QVariant, which converts to 0, false or an empty string; tests that a key was not
// written therefore ask isValid().
QVariant stored(const QString& suffix)
{
    return QSettings().value(kGroup + suffix);
}

// QSettings::remove() with a group's name drops the keys below it too, so no key has to be listed
// here.
void clearSettings()
{
    QSettings settings;
    settings.remove(kGroup);
}

// Waits for the computation under way to be handed over.
bool waitForDrawing(DopVisualization& window)
{
    // qWaitFor() runs the event loop while it waits, which a result coming from the thread pool
    // needs in order to arrive. If nothing is being drawn it returns true at once; after 20
    // seconds it gives up and returns false.
    return QTest::qWaitFor([&window] { return !window.graph()->isDrawing(); }, 20000);
}

// Builds a window from the settings as they stand and returns it once its first drawing is done,
// not yet shown. A timeout gives a null pointer, because QVERIFY holds a plain return and can't be
// used in a function with a result; so callers check the pointer before they use it.
std::unique_ptr<DopVisualization> drawnWindow()
{
    auto window = std::make_unique<DopVisualization>(nullptr);
    if (!waitForDrawing(*window))
        return nullptr;
    return window;
}

// The order is mean, minimum, maximum, and the expected lists of the tests follow it. The texts
// are compared, not numbers, so the number of digits shown is tested as well.
QStringList rowTexts(DopVisualization& window, DopType type)
{
    return {window.meanLabel(type)->text(), window.minLabel(type)->text(), window.maxLabel(type)->text()};
}

// Types into a box as a user does and presses Return.
void enter(QAbstractSpinBox* box, const QString& text)
{
    // Selecting the old text first makes the first key replace it; otherwise the digits would be
    // added to the value already there. Return then finishes the entry, the event that the range
    // form acts on, unlike a bare setValue().
    box->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Replaces the whole text in one step, so the editor reports the change as it would for pasted
// text. It works on a read-only editor too; the tests call it between two clicks of the edit
// button, since the second click is what hands the anchors to the graph.
void setEditorText(DopVisualization& window, const QString& text)
{
    window.editor()->setPlainText(text);
}

// The window as a user sees it: the widgets with the view's picture painted
// into its place.
QImage lookOf(DopVisualization& window, const QImage& surfaces)
{
    QImage picture = window.grab().toImage();
    QPainter painter(&picture);
    // The surface is a window of its own inside a container, so its picture is rendered separately
    // and laid over the container's place. mapTo() gives that place in the window's coordinates,
    // and drawImage() scales the picture to the container's size if the two differ.
    painter.drawImage(QRect(window.surfaceContainer()->mapTo(&window, QPoint(0, 0)), window.surfaceContainer()->size()),
                      surfaces);
    return picture;
}

void savePicture(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("ZARVOLIN_VIEW_PICTURES");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // A failed check returns from this helper only: the running test is marked as failed, but its
    // caller goes on with the next line.
    QVERIFY(image.save(folder + "/" + name));
}
} // namespace

// Drives the window through its widgets and reads the outcome in three places: the widgets, the
// graph behind them and the stored settings. Qt Test calls initTestCase() once and init() before
// each test function and each data row, so a window made by drawnWindow() starts from empty
// settings unless the test writes some first. The tests count redraws by the graph's
// dopRangeChanged signal. The last test starts this program again on a platform without OpenGL,
// and an environment variable tells the two runs apart.
class TestDopVisualization : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The second run, started by the test without OpenGL, leaves here, so that test can't
        // count on the paths or the colour scheme set up below.
        if (!qEnvironmentVariableIsEmpty("ZARVOLIN_NO_OPENGL_RUN"))
            return;
        ZPathLocal::init();
        // The tests of the colours read ZColorSchemeManager::me, so the manager has to exist
        // before the first of them runs.
        ZColorSchemeManager::createInstance(ZPathLocal::kColorScheme, this)->applyColorScheme(QString());
    }

    // Clearing before a test rather than after it means that a test that fails halfway can't pass
    // its settings on to the next one.
    void init() { clearSettings(); }

    // Pins down what a user without settings gets: texts, figures, axis range, form values and the
    // keys written. The other tests rely on these defaults, such as the 25 by 25 grid from 0 to 10
    // and the axis range of 0.69 to 2.21.
    void firstStartShowsTheDefaultLayout()
    {
        auto window = drawnWindow();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QString("DOP Visualization"));
        QVERIFY(window->graph()->hasView());
        QCOMPARE(window->anchors(), SurfaceGraph::kInitialAnchors);
        // The window and the graph each hold anchors. They agree here, but part while the user
        // edits.
        QCOMPARE(window->graph()->anchors_, SurfaceGraph::kInitialAnchors);
        // Each triple is followed by a space, the last one too; the same text is expected in the
        // settings.
        QCOMPARE(window->editor()->toPlainText(), QString("(0,0,2) (0,10,2) (10,10,2) (10,0,2) "));
        QCOMPARE(window->editButton()->text(), QString("Edit Coordinates"));
        QVERIFY(window->editor()->isReadOnly());
        // isHidden() is asked because the window was not shown: isVisible() would be false for
        // every widget in it, whether hidden on purpose or not.
        QVERIFY(window->preview()->isHidden());

        QCOMPARE(rowTexts(*window, PDOP), QStringList({"1.94777", "1.57123", "2.21101"}));
        // The minimum can be worked out by hand. At the middle point (5,5,0) each anchor is
        // sqrt(25+25+4) = sqrt(54) away, so the squared x parts of the four directions add up to
        // 4*25/54, and the y parts too. The HDOP there is sqrt(54/100 + 54/100) = 1.03923.
        QCOMPARE(rowTexts(*window, HDOP), QStringList({"1.0984", "1.03923", "1.26461"}));
        QCOMPARE(rowTexts(*window, VDOP), QStringList({"1.59879", "0.993008", "1.90394"}));
        QCOMPARE(rowTexts(*window, XDOP), QStringList({"0.775223", "0.685567", "0.894212"}));
        // The same figures as for XDOP: the anchors form a square and the grid spans 0 to 10 both
        // ways, so swapping x and y changes nothing.
        QCOMPARE(rowTexts(*window, YDOP), QStringList({"0.775223", "0.685567", "0.894212"}));
        QVERIFY(window->problemLabel()->isHidden());

        // The vertical axis fits the five kinds, to the boxes' two decimals.
        QCOMPARE(window->dopMinBox()->value(), 0.69);
        // The largest maximum of the five rows is PDOP's 2.21101, which gives 2.21; the smallest
        // minimum, 0.685567 of XDOP and YDOP, gives 0.69. The range is rounded to the nearest
        // hundredth, not outwards, so the lower limit lies slightly above the smallest value.
        QCOMPARE(window->dopMaxBox()->value(), 2.21);
        QCOMPARE(window->surface()->axisY()->min(), 0.69f);
        QCOMPARE(window->surface()->axisY()->max(), 2.21f);
        QCOMPARE(window->zPlaneBox()->value(), 0.0);
        QCOMPARE(window->xStepsBox()->value(), 25);
        QCOMPARE(window->yStepsBox()->value(), 25);
        QCOMPARE(window->xMaxBox()->value(), 10.0);
        QCOMPARE(window->yMaxBox()->value(), 10.0);

        // Row slices; every kind shown as a surface of the grid.
        QCOMPARE(window->selectionButtons()->checkedId(), 2);
        // Button 2 stands for row slices. The slice flag goes together with exactly one of row and
        // column, as Qt Data Visualization requires.
        QCOMPARE(window->surface()->selectionMode(),
                 QAbstract3DGraph::SelectionItemAndRow | QAbstract3DGraph::SelectionSlice);
        QCOMPARE(window->surface()->seriesList().size(), kDopTypeCount);
        for (int k = 0; k < kDopTypeCount; ++k) {
            QSurface3DSeries* series = window->graph()->series(DopType(k));
            QVERIFY(window->dopCheckBox(DopType(k))->isChecked());
            QCOMPARE(window->dopCheckBox(DopType(k))->text(), DopTypeNames[k]);
            QVERIFY(series->isVisible());
            // Rows of the proxy run along y and columns along x. Both have 25 steps here; the test
            // of the range form uses different numbers, so that a swap would show.
            QCOMPARE(series->dataProxy()->rowCount(), 25);
            QCOMPARE(series->drawMode(), QSurface3DSeries::DrawSurfaceAndWireframe);
            QCOMPARE(series->itemLabelFormat(), QString("(@xLabel, @zLabel): @yLabel"));
        }
        QCOMPARE(window->surface()->axisX()->title(), QString("X"));
        // In Qt Data Visualization the Y axis is the vertical one. The DOP value therefore goes on
        // axisY, and the plane's y coordinate on axisZ.
        QCOMPARE(window->surface()->axisZ()->title(), QString("Y"));
        QCOMPARE(window->surface()->axisY()->title(), QString("DOP"));
        QCOMPARE(window->surface()->axisY()->labelFormat(), QString("%.2f"));

        // Written at once; the range form only on an entry.
        QCOMPARE(stored("/Anchors").toString(), QString("(0,0,2) (0,10,2) (10,10,2) (10,0,2) "));
        QCOMPARE(stored("/DopMin").toDouble(), 0.69);
        QCOMPARE(stored("/DopMax").toDouble(), 2.21);
        // An absent key would read as 0, and the kinds below would read as false, so the values
        // expected here also prove that the keys were written.
        QCOMPARE(stored("/SelectionMode").toInt(), 2);
        for (int k = 0; k < kDopTypeCount; ++k)
            QCOMPARE(stored(QString("/dop_%1").arg(k)).toBool(), true);
        // The key is passed on as the message, so a failure names the setting that was written too
        // early.
        for (const char* untouched : {"/ZPlane", "/AxisXSteps", "/AxisXMin", "/AxisXMax", "/AxisYSteps"})
            QVERIFY2(!stored(untouched).isValid(), untouched);
    }

    // Each row gives the typed text, the anchors read from it and the preview. A triple needs
    // three numbers on one line, and any other text may stand between them.
    void anchorEditorParsesTriples_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVector<QVector3D>>("anchors");
        QTest::addColumn<QString>("preview");
        // The numbers 4 and 5 are left over after the first triple and are dropped, as they don't
        // make a second one.
        QTest::newRow("five numbers") << "1 2 3 4 5" << QVector<QVector3D>{{1, 2, 3}} << "(1,2,3) ";
        // Numbers are not carried over a line break, so two and then one make no triple.
        QTest::newRow("split over lines") << "1 2\n3" << QVector<QVector3D>{} << "";
        QTest::newRow("semicolons, as written") << "-1.5;2;0" << QVector<QVector3D>{{-1.5f, 2, 0}} << "(-1.5,2,0) ";
        // Two triples on one line are both found, and the letters and signs around them are
        // skipped. The preview keeps the digits as typed: 2.50 stays 2.50 although the anchor
        // holds 2.5.
        QTest::newRow("two on a line, one below")
            << "a: 1.0, 2.50, -3  b: 4 5 6\nc = (7;8;9)" << QVector<QVector3D>{{1, 2.5f, -3}, {4, 5, 6}, {7, 8, 9}}
            << "(1.0,2.50,-3) (4,5,6) (7,8,9) ";
        // A 1 with 50 zeros is 1e50, while a float ends near 3.4e38. That triple is left out as a
        // whole, and the next line is still read.
        QTest::newRow("beyond float range")
            << QString("1%1 2 3\n4 5 6").arg(QString(50, '0')) << QVector<QVector3D>{{4, 5, 6}} << "(4,5,6) ";
        QTest::newRow("nothing") << "anchors to come" << QVector<QVector3D>{} << "";
    }
    void anchorEditorParsesTriples()
    {
        QFETCH(QString, text);
        QFETCH(QVector<QVector3D>, anchors);
        QFETCH(QString, preview);
        auto window = drawnWindow();
        QVERIFY(window);
        // The preview's isVisible() further down is true only if the window around it is shown as
        // well.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        window->editButton()->click();
        QCOMPARE(window->editButton()->text(), QString("Quit Edit"));
        QVERIFY(!window->editor()->isReadOnly());
        QVERIFY(window->preview()->isVisible());
        QVERIFY(window->preview()->isReadOnly());
        QCOMPARE(window->focusWidget(), window->editor());

        // Emitted once for each drawing, so the number of signals serves as the number of redraws.
        QSignalSpy redraws(window->graph(), &SurfaceGraph::dopRangeChanged);
        setEditorText(*window, text);
        // The window reads the anchors again on each change of the text, which keeps the preview
        // up to date, while the graph waits for the end of editing.
        QCOMPARE(window->anchors(), anchors);
        QCOMPARE(window->preview()->toPlainText(), preview);
        // The graph keeps drawing the old anchors while editing.
        QCOMPARE(window->graph()->anchors_, SurfaceGraph::kInitialAnchors);
        QCOMPARE(redraws.size(), 0);

        window->editButton()->click();
        QCOMPARE(window->editButton()->text(), QString("Edit Coordinates"));
        QVERIFY(window->editor()->isReadOnly());
        QVERIFY(window->preview()->isHidden());
        // What is stored is the cleaned text of the preview, not the text typed: "1 2 3 4 5" is
        // stored as "(1,2,3) ". Reading it back gives the same anchors.
        QCOMPARE(stored("/Anchors").toString(), preview);
        QCOMPARE(window->graph()->anchors_, anchors);
        // Nothing waits between the click and this check: a grid of 625 points is drawn within the
        // click. Layouts without anchors count as a redraw too.
        QCOMPARE(redraws.size(), 1);
    }

    // Unlike an entry in the range form, the end of editing isn't compared with what was drawn
    // before: two clicks without typing still give one redraw.
    void leavingEditingRedrawsAlsoWithoutChange()
    {
        auto window = drawnWindow();
        QVERIFY(window);
        QSignalSpy range(window->graph(), &SurfaceGraph::dopRangeChanged);
        window->editButton()->click();
        window->editButton()->click();
        QCOMPARE(range.size(), 1);
        QCOMPARE(window->graph()->anchors_, SurfaceGraph::kInitialAnchors);
    }

    // The number of redraws is carried through the whole test: 1 after the plane's height, 3 after
    // the two step counts, 7 after the four limits, still 7 after the DOP range and 9 after the
    // large grid. A step added in between shifts the numbers after it.
    void rangeEntriesRedrawOnlyWhenChanged()
    {
        auto window = drawnWindow();
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        SurfaceGraph* graph = window->graph();
        QSignalSpy redraws(graph, &SurfaceGraph::dopRangeChanged);

        // The same value again: nothing.
        enter(window->zPlaneBox(), "0");
        enter(window->xStepsBox(), "25");
        enter(window->xMinBox(), "0");
        // The same number written differently: values are compared, not texts.
        enter(window->yMaxBox(), "10.000");
        QCOMPARE(redraws.size(), 0);
        QVERIFY(!stored("/ZPlane").isValid());
        QVERIFY(!stored("/AxisXSteps").isValid());

        // A value changed without finishing the entry: nothing either.
        window->zPlaneBox()->setValue(1);
        // setValue() changes the box but doesn't finish an entry, and the form acts on a finished
        // entry.
        QCOMPARE(redraws.size(), 0);

        enter(window->zPlaneBox(), "0.5");
        QCOMPARE(stored("/ZPlane").toDouble(), 0.5);
        QCOMPARE(graph->zPlane_, 0.5);
        QCOMPARE(redraws.size(), 1);
        double values[kDopTypeCount];
        // Works out the value at one grid point directly, to compare it with what was drawn. Row 0
        // is y = 0 and column 24, the last of 25, is x = 10, so itemAt(0, 24) belongs to the point
        // (10, 0) at height 0.5. The proxy holds floats, hence the cast.
        QVERIFY(SurfaceGraph::dopAt(10, 0, 0.5, graph->anchors_, values));
        QCOMPARE(graph->series(YDOP)->dataProxy()->itemAt(0, 24)->y(), float(values[YDOP]));

        enter(window->xStepsBox(), "40");
        QCOMPARE(stored("/AxisXSteps").toInt(), 40);
        enter(window->yStepsBox(), "2");
        QCOMPARE(stored("/AxisYSteps").toInt(), 2);
        QCOMPARE(redraws.size(), 3);
        // 40 steps in x times 2 steps in y make 80 points: 2 rows of 40 columns.
        QCOMPARE(graph->pointCount(), 80);
        QCOMPARE(graph->series(PDOP)->dataProxy()->rowCount(), 2);
        QCOMPARE(graph->series(PDOP)->dataProxy()->columnCount(), 40);

        // Limits bound their partner box.
        enter(window->xMinBox(), "-2.5");
        QCOMPARE(stored("/AxisXMin").toDouble(), -2.5);
        QCOMPARE(graph->xMin_, -2.5);
        // Each limit becomes the bound of its partner, so the minimum can't be typed above the
        // maximum. The entries below are chosen to stay within the bounds set by the ones before
        // them.
        QCOMPARE(window->xMaxBox()->minimum(), -2.5);
        enter(window->xMaxBox(), "12");
        QCOMPARE(window->xMinBox()->maximum(), 12.0);
        enter(window->yMinBox(), "1");
        QCOMPARE(window->yMaxBox()->minimum(), 1.0);
        enter(window->yMaxBox(), "8");
        QCOMPARE(window->yMinBox()->maximum(), 8.0);
        QCOMPARE(stored("/AxisYMax").toDouble(), 8.0);
        QCOMPARE(redraws.size(), 7);
        const QSurfaceDataProxy* proxy = graph->series(XDOP)->dataProxy();
        // The first column lies exactly on the lower limit and the last, 39, exactly on the upper
        // one. Row 1 is the last of two rows, so its z position is the upper y limit, 8.
        QCOMPARE(proxy->itemAt(0, 0)->position().x(), -2.5f);
        QCOMPARE(proxy->itemAt(1, 39)->position().x(), 12.f);
        QCOMPARE(proxy->itemAt(1, 39)->position().z(), 8.f);

        // The DOP range stores and applies on every entry, never redraws.
        enter(window->dopMinBox(), "0.25");
        enter(window->dopMaxBox(), "3.75");
        QCOMPARE(redraws.size(), 7);
        QCOMPARE(stored("/DopMin").toDouble(), 0.25);
        QCOMPARE(stored("/DopMax").toDouble(), 3.75);
        QCOMPARE(window->surface()->axisY()->min(), 0.25f);
        QCOMPARE(window->surface()->axisY()->max(), 3.75f);
        QCOMPARE(window->dopMaxBox()->minimum(), 0.25);
        QCOMPARE(window->dopMinBox()->maximum(), 3.75);
        enter(window->dopMaxBox(), "3.75");
        QCOMPARE(redraws.size(), 7);
        QCOMPARE(stored("/DopMax").toDouble(), 3.75);

        // A large grid is drawn from the thread pool (not shown: a software
        // rasterizer takes its time over a million points).
        window->hide();
        // 1000 by 2 points are still drawn within the entry, so the count rises at once.
        enter(window->xStepsBox(), "1000");
        QCOMPARE(redraws.size(), 8);
        enter(window->yStepsBox(), "1000");
        // A million points go to the thread pool: the entry returns while the drawing is under way
        // and the count stays at 8. Both checks have to come before the wait, which lets the
        // result in.
        QVERIFY(graph->isDrawing());
        QCOMPARE(redraws.size(), 8);
        QVERIFY(waitForDrawing(*window));
        QCOMPARE(redraws.size(), 9);
        QCOMPARE(graph->series(PDOP)->dataProxy()->rowCount(), 1000);
        QCOMPARE(graph->pointCount(), 1000000);
        bool ok = false;
        // A kind without figures shows "-", which is no number, so the conversion proves that real
        // figures arrived.
        window->meanLabel(PDOP)->text().toDouble(&ok);
        QVERIFY(ok);
    }

    void selectionKindsAndAdjust()
    {
        auto window = drawnWindow();
        QVERIFY(window);
        Q3DSurface* surface = window->surface();

        // The button ids are the values stored: 0 is no selection, 1 a single item, 2 a row slice
        // and 3 a column slice.
        window->selectionButtons()->button(3)->click();
        QCOMPARE(surface->selectionMode(),
                 QAbstract3DGraph::SelectionItemAndColumn | QAbstract3DGraph::SelectionSlice);
        QCOMPARE(stored("/SelectionMode").toInt(), 3);
        window->selectionButtons()->button(1)->click();
        QCOMPARE(surface->selectionMode(), QAbstract3DGraph::SelectionItem);
        window->selectionButtons()->button(0)->click();
        QCOMPARE(surface->selectionMode(), QAbstract3DGraph::SelectionNone);
        QCOMPARE(stored("/SelectionMode").toInt(), 0);

        // Hiding kinds changes the axis only at the next redraw.
        QSignalSpy redraws(window->graph(), &SurfaceGraph::dopRangeChanged);
        QTest::mouseClick(window->dopCheckBox(PDOP), Qt::LeftButton);
        QTest::mouseClick(window->dopCheckBox(VDOP), Qt::LeftButton);
        QVERIFY(!window->graph()->series(PDOP)->isVisible());
        // The number in the key is the kind's DopType value: 0 is PDOP and 2 is VDOP. Reordering
        // the kinds would give stored settings another meaning.
        QCOMPARE(stored("/dop_0").toBool(), false);
        QCOMPARE(stored("/dop_2").toBool(), false);
        QCOMPARE(redraws.size(), 0);
        // 2.21 is the maximum of PDOP, which is hidden by now; the axis is fitted when a drawing
        // is done, not when a box is clicked.
        QCOMPARE(window->dopMaxBox()->value(), 2.21);

        enter(window->zPlaneBox(), "0.25");
        QCOMPARE(redraws.size(), 1);
        // HDOP is now the largest visible kind; hidden kinds' figures go on.
        QCOMPARE(window->dopMaxBox()->value(), std::round(window->maxLabel(HDOP)->text().toDouble() * 100) / 100);
        QVERIFY(window->meanLabel(PDOP)->text() != "1.94777");

        // Adjust: the row's figures as shown, to two decimals.
        window->adjustButton(VDOP)->click();
        // VDOP is hidden at this point, yet its row can still set the range: the button works from
        // the figures, whether or not the surface is visible.
        QCOMPARE(window->dopMinBox()->value(), std::round(window->minLabel(VDOP)->text().toDouble() * 100) / 100);
        QCOMPARE(window->dopMaxBox()->value(), std::round(window->maxLabel(VDOP)->text().toDouble() * 100) / 100);
        QCOMPARE(stored("/DopMax").toDouble(), window->dopMaxBox()->value());
        QCOMPARE(surface->axisY()->max(), float(window->dopMaxBox()->value()));
        // Only the axis was changed by the button; the surfaces were not computed again.
        QCOMPARE(redraws.size(), 1);
    }

    // With no visible kind there is nothing to fit the axis to, so a redraw has to leave the typed
    // range alone and still renew the figures.
    void everyKindHiddenKeepsTheLastRange()
    {
        auto window = drawnWindow();
        QVERIFY(window);
        for (int k = 0; k < kDopTypeCount; ++k)
            window->dopCheckBox(DopType(k))->click();
        enter(window->dopMinBox(), "0.5");
        enter(window->dopMaxBox(), "2.5");
        // Forces a redraw after the range was typed; a visible kind would have replaced 0.5 and
        // 2.5 with its own figures here.
        enter(window->zPlaneBox(), "1");
        QVERIFY(waitForDrawing(*window));
        QCOMPARE(window->dopMinBox()->value(), 0.5);
        QCOMPARE(window->dopMaxBox()->value(), 2.5);
        QCOMPARE(stored("/DopMin").toDouble(), 0.5);
        QCOMPARE(stored("/DopMax").toDouble(), 2.5);
        QCOMPARE(window->surface()->axisY()->max(), 2.5f);
        // The figures still follow.
        QVERIFY(window->meanLabel(PDOP)->text() != "1.94777");
    }

    // Each row is a layout in which no grid point has a position, with the message the user gets
    // for it. The special causes have their own texts; the last row falls back on the count of
    // points.
    void layoutsWithoutAFixAreExplained_data()
    {
        QTest::addColumn<QString>("anchors");
        QTest::addColumn<QString>("zPlane");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << "" << "0" << "No anchors: enter the coordinates of at least three anchors.";
        // The message names the number needed: three unknown coordinates take at least three
        // directions.
        QTest::newRow("one") << "1 2 3" << "0" << "Fewer than three anchors: a position needs at least three.";
        // Anchors and plane are all at height 2, so every direction from a grid point to an anchor
        // is level and says nothing about height.
        QTest::newRow("at the plane height")
            << "0 0 2; 0 10 2; 10 10 2; 10 0 2" << "2"
            << "Every anchor is at the height of the plane: no position there can be fixed in height.";
        // The anchors stand above each other at x = 3, y = 3. Such a line and any grid point lie
        // in one plane, so all 25 * 25 = 625 points fail.
        QTest::newRow("in one line") << "3 3 1\n3 3 2\n3 3 4" << "0"
                                     << "625 of 625 grid points have no position fix: the point is on an anchor, or "
                                        "it lies in one line or plane with the anchors.";
    }
    void layoutsWithoutAFixAreExplained()
    {
        QFETCH(QString, anchors);
        QFETCH(QString, zPlane);
        QFETCH(QString, message);
        auto window = drawnWindow();
        QVERIFY(window);
        // The height is set while the default anchors are still in use. At height 2 this drawing
        // already has no fix, so the range has to survive two such drawings in a row.
        enter(window->zPlaneBox(), zPlane);
        window->editButton()->click();
        setEditorText(*window, anchors);
        window->editButton()->click();
        QVERIFY(waitForDrawing(*window));
        QCOMPARE(window->problemLabel()->text(), message);
        QVERIFY(!window->problemLabel()->isHidden());
        for (int k = 0; k < kDopTypeCount; ++k)
            QCOMPARE(rowTexts(*window, DopType(k)), QStringList({"-", "-", "-"}));
        // The proxy is emptied, so the surface of the layout before doesn't stay on screen.
        QCOMPARE(window->graph()->series(PDOP)->dataProxy()->rowCount(), 0);
        // The range stays finite where it was.
        QCOMPARE(window->dopMinBox()->value(), 0.69);
        QCOMPARE(window->dopMaxBox()->value(), 2.21);
        QCOMPARE(stored("/DopMax").toDouble(), 2.21);
        // The row shows "-" and has no figures to offer, so the button has to leave the range as
        // it is.
        window->adjustButton(PDOP)->click();
        QCOMPARE(window->dopMaxBox()->value(), 2.21);

        // A sound layout again.
        window->editButton()->click();
        // Twelve numbers on one line give four anchors. The window has to recover by itself: the
        // message goes and figures return.
        setEditorText(*window, "0 0 3 0 10 3 10 10 3 10 0 3");
        window->editButton()->click();
        QVERIFY(waitForDrawing(*window));
        QVERIFY(window->problemLabel()->isHidden());
        QVERIFY(window->meanLabel(PDOP)->text() != "-");
    }

    // A single bad grid point must not spoil the rest. It is counted in the message and left out
    // of the figures.
    void aGridPointOnAnAnchorIsLeftOut()
    {
        auto window = drawnWindow();
        QVERIFY(window);
        window->editButton()->click();
        setEditorText(*window, "0 0 0\n10 0 2\n0 10 -3");
        window->editButton()->click();
        // Three steps from 0 to 10 put the points at 0, 5 and 10. Of the 3 * 3 = 9 points, (0, 0)
        // at height 0 coincides with the first anchor, where no direction to it exists.
        enter(window->xStepsBox(), "3");
        enter(window->yStepsBox(), "3");
        QVERIFY(waitForDrawing(*window));
        QCOMPARE(window->problemLabel()->text(),
                 QString("1 of 9 grid points have no position fix: the point is on an anchor, or it lies in one "
                         "line or plane with the anchors."));
        bool ok = false;
        const double max = window->maxLabel(PDOP)->text().toDouble(&ok);
        // An infinite or undefined value at the bad point would carry over into the maximum and
        // the mean, and from there into the stored axis range.
        QVERIFY(ok && std::isfinite(max));
        QVERIFY(std::isfinite(window->meanLabel(PDOP)->text().toDouble()));
        QCOMPARE(std::isfinite(stored("/DopMax").toDouble()), true);

        // The checks end here; the rest makes a picture, with a finer grid that still has a point
        // on the anchor.
        if (qEnvironmentVariableIsEmpty("ZARVOLIN_VIEW_PICTURES"))
            return;
        enter(window->xStepsBox(), "25");
        enter(window->yStepsBox(), "25");
        window->resize(1500, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        savePicture(lookOf(*window, window->surface()->renderToImage(0, window->surfaceContainer()->size())),
                    "dop_visualization_no_fix.png");
    }

    // The first window changes each setting to a value other than its default and is destroyed at
    // the end of its block, so the second window can know the values from the settings alone.
    void everySettingPersistsAcrossARestart()
    {
        {
            auto window = drawnWindow();
            QVERIFY(window);
            window->editButton()->click();
            setEditorText(*window, "1 1 3\n9 1 2.5\n9 9 3.5\n1 9 2.75\n5 5 4");
            window->editButton()->click();
            enter(window->zPlaneBox(), "0.75");
            enter(window->xStepsBox(), "31");
            enter(window->xMinBox(), "-1");
            enter(window->xMaxBox(), "11");
            enter(window->yStepsBox(), "17");
            enter(window->yMinBox(), "-2");
            enter(window->yMaxBox(), "12");
            window->selectionButtons()->button(3)->click();
            window->dopCheckBox(HDOP)->click();
            window->dopCheckBox(YDOP)->click();
            // The drawing has to be finished before the range is typed, as a drawing that ends
            // later could fit the axis anew.
            QVERIFY(waitForDrawing(*window));
            // Every kind hidden: the range typed last stays.
            for (DopType type : {PDOP, VDOP, XDOP})
                window->dopCheckBox(type)->click();
            // With a visible kind the next window would fit the axis on its first drawing and
            // write over these two values. Hiding all five is what makes the stored range
            // observable after the restart.
            enter(window->dopMinBox(), "1.5");
            enter(window->dopMaxBox(), "150");
        }
        // Writes the values held in memory to the file, which is then opened by its name below.
        QSettings().sync();
        // The settings file as the next start reads it.
        QSettings file(TestEnvironment::instance()->settingsFile(), QSettings::IniFormat);
        QCOMPARE(file.value(kGroup + "/AxisYSteps").toInt(), 17);
        QCOMPARE(file.value(kGroup + "/DopMax").toDouble(), 150.0);

        auto window = drawnWindow();
        QVERIFY(window);
        SurfaceGraph* graph = window->graph();
        QCOMPARE(window->editor()->toPlainText(), QString("(1,1,3) (9,1,2.5) (9,9,3.5) (1,9,2.75) (5,5,4) "));
        QCOMPARE(graph->anchors_.size(), 5);
        // 2.75 has an exact float value, so the comparison isn't disturbed by the way through
        // text.
        QCOMPARE(graph->anchors_[3], QVector3D(1, 9, 2.75f));
        QCOMPARE(window->zPlaneBox()->value(), 0.75);
        QCOMPARE(graph->zPlane_, 0.75);
        QCOMPARE(window->xStepsBox()->value(), 31);
        QCOMPARE(window->xMinBox()->value(), -1.0);
        QCOMPARE(window->xMaxBox()->value(), 11.0);
        QCOMPARE(window->yStepsBox()->value(), 17);
        QCOMPARE(window->yMinBox()->value(), -2.0);
        QCOMPARE(window->yMaxBox()->value(), 12.0);
        // The bounds between partner boxes aren't stored; they have to be set again from the
        // limits read.
        QCOMPARE(window->xMaxBox()->minimum(), -1.0);
        QCOMPARE(window->yMinBox()->maximum(), 12.0);
        QCOMPARE(graph->xSteps_, 31);
        QCOMPARE(graph->yMax_, 12.0);
        QCOMPARE(graph->pointCount(), 31 * 17);
        QCOMPARE(window->selectionButtons()->checkedId(), 3);
        for (int k = 0; k < kDopTypeCount; ++k) {
            QVERIFY(!window->dopCheckBox(DopType(k))->isChecked());
            QVERIFY(!graph->series(DopType(k))->isVisible());
        }
        QCOMPARE(window->dopMinBox()->value(), 1.5);
        QCOMPARE(window->dopMaxBox()->value(), 150.0);
        QCOMPARE(window->surface()->axisY()->max(), 150.f);
    }

    // The values are written before the window is built, since it reads them as it starts. Numbers
    // that aren't finite fall back to the default, step counts are brought into 2 to 1000, and an
    // unknown selection becomes row slices.
    void damagedSettingsAreReadSafely()
    {
        QSettings settings;
        settings.setValue(kGroup + "/ZPlane", "nan");
        settings.setValue(kGroup + "/AxisXSteps", 0);
        settings.setValue(kGroup + "/AxisYSteps", 100000);
        settings.setValue(kGroup + "/AxisXMax", "inf");
        settings.setValue(kGroup + "/DopMin", "-inf");
        settings.setValue(kGroup + "/SelectionMode", 7);
        auto window = drawnWindow();
        QVERIFY(window);
        QCOMPARE(window->graph()->zPlane_, 0.0);
        // The stored 0 becomes 2, the fewest steps that span a surface; the 100000 of the other
        // axis becomes 1000.
        QCOMPARE(window->graph()->xSteps_, 2);
        QCOMPARE(window->graph()->ySteps_, 1000);
        QCOMPARE(window->graph()->xMax_, 10.0);
        QCOMPARE(window->selectionButtons()->checkedId(), 2);
        // The corrected value is written back, so the 7 is gone from the settings too.
        QCOMPARE(stored("/SelectionMode").toInt(), 2);
        QVERIFY(std::isfinite(stored("/DopMin").toDouble()));
        QVERIFY(window->problemLabel()->isHidden());
    }

    // createInstance() makes the window once and hands out the same one after that. Closing it
    // must not destroy it, because the same pointer is shown again.
    void theDopActionShowsOneWindow()
    {
        DopVisualization* window = DopVisualization::createInstance(nullptr);
        QCOMPARE(DopVisualization::createInstance(nullptr), window);
        QCOMPARE(DopVisualization::me, window);
        QVERIFY(window->parent() == nullptr);
        window->showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->close();
        window->showWindow();
        QVERIFY(window->isVisible());
        // The window has no parent and isn't held by a smart pointer, so the test deletes it. The
        // static pointer has to become null with it, or the next createInstance() would hand out a
        // deleted window.
        delete window;
        QCOMPARE(DopVisualization::me, nullptr);
    }

    // The view keeps the surfaces, the axes and their labels within its
    // window, at the window's first size and a wide one, and draws its
    // labels and window in the colour scheme's colours, following a change
    // of scheme.
    void viewKeepsWithinItsWindowInTheSchemesColours_data()
    {
        QTest::addColumn<QSize>("size");
        // A default QSize is invalid, which tells the test to leave the window at the size it
        // chose itself.
        QTest::newRow("first size") << QSize();
        QTest::newRow("wide") << QSize(1580, 700);
    }
    void viewKeepsWithinItsWindowInTheSchemesColours()
    {
        QFETCH(QSize, size);
        auto window = drawnWindow();
        QVERIFY(window);
        if (size.isValid())
            window->resize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        Q3DSurface* surface = window->surface();
        // Gives an empty text on success and otherwise the message for the failure. The pictures
        // below are taken at the view's size, so they need the size it ends up with.
        const QString late = waitForFinalSize(surface, window->surfaceContainer());
        QVERIFY2(late.isEmpty(), qPrintable(late));
        qInfo().noquote() << "drawn in" << labelFontOf(surface);
        const QImage picture = surface->renderToImage(0, surface->size());
        const QRect drawn = drawnRect(picture, surface->activeTheme()->windowColor());
        // Leaves a margin of 4 pixels on each side: a drawing that touches the edge may have been
        // cut off there.
        const QRect inside = QRect(QPoint(0, 0), picture.size()).adjusted(4, 4, -4, -4);
        QVERIFY2(inside.contains(drawn), qPrintable(QString("drawn %1,%2 %3x%4 in %5x%6")
                                                        .arg(drawn.x())
                                                        .arg(drawn.y())
                                                        .arg(drawn.width())
                                                        .arg(drawn.height())
                                                        .arg(picture.width())
                                                        .arg(picture.height())));
        // The opposite check: without it a tiny drawing in the middle would pass as lying inside.
        QVERIFY(drawn.width() > picture.width() / 3 && drawn.height() > picture.height() / 3);
        // The titles of the axes are drawn, inside.
        for (QValue3DAxis* axis : {surface->axisX(), surface->axisZ(), surface->axisY()}) {
            axis->setTitleVisible(false);
            // With one title switched off, the area in which the two pictures differ is that
            // title. It is switched on again before the check and before the next axis, so each
            // difference holds a single title.
            const QRect title = differenceRect(picture, surface->renderToImage(0, surface->size()));
            axis->setTitleVisible(true);
            QVERIFY2(!title.isEmpty() && inside.contains(title), qPrintable(axis->title()));
        }

        // The scheme's colours are read at each call, so the same checks serve before and after a
        // change of scheme. A failure inside returns from the lambda only.
        const auto checkColours = [surface] {
            ZColorSchemeManager* schemes = ZColorSchemeManager::me;
            QCOMPARE(surface->activeTheme()->labelTextColor(), schemes->color(ZColorSchemeManager::kForegroundColorNormal));
            QCOMPARE(surface->activeTheme()->windowColor(), schemes->color(ZColorSchemeManager::kBackgroundColorNormal));
        };
        checkColours();
        applyDarkScheme();
        checkColours();
        const QString name = size.isValid() ? "dop_visualization_dark_wide.png" : "dop_visualization_dark.png";
        savePicture(lookOf(*window, surface->renderToImage(0, surface->size())), name);
        // A second change shows that the view follows more than once. It also ends the dark
        // scheme, which init() would not undo for the tests that follow, as it clears only the
        // settings.
        ZColorSchemeManager::me->applyColorScheme("PaperLike");
        checkColours();
    }

    // The axis labels stay readable at the view's size on the screens users
    // have (half the screen's width: small at 1280x720), at 144 dpi and in a
    // dark scheme: as high as the program's digits, at least about 9
    // pixels, inside, standing out; the depth axis's labels keep clear of
    // the vertical axis's.
    void labelsAreReadable_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("fontScale");
        QTest::addColumn<bool>("dark");
        QTest::newRow("1280x720") << QSize(640, 450) << 1.0 << false;
        QTest::newRow("1280x720 144 dpi") << QSize(640, 450) << 1.5 << false;
        QTest::newRow("1366x768 dark") << QSize(683, 480) << 1.0 << true;
        QTest::newRow("1920x1080 dark") << QSize(960, 675) << 1.0 << true;
        // a 1920x1080 screen at 2x: the view narrower than high
        QTest::newRow("1920x1080 at 2x") << QSize(430, 464) << 1.0 << false;
    }
    // Checks the labels for one size, font scale and scheme. The look is set before the window is
    // built, so the window starts with it.
    void labelsAreReadable()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, fontScale);
        QFETCH(bool, dark);
        // Declared before the window and so destroyed after it, since locals go in reverse order.
        LookRestorer restorer;
        restorer.apply(fontScale, dark);
        auto window = drawnWindow();
        QVERIFY(window);
        window->surfaceContainer()->setMinimumSize(QSize(0, 0));
        window->surfaceContainer()->setFixedSize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        Q3DSurface* surface = window->surface();
        const QString late = waitForFinalSize(surface, window->surfaceContainer());
        QVERIFY2(late.isEmpty(), qPrintable(late));
        QCOMPARE(surface->size(), size);
        // Allows one pixel less than the nominal text height but never asks for less than 8: a
        // height of 12 requires 11, and one of 8.5 requires 8.
        const float height = std::max(8.0f, Graph3DLook::labelTextHeight() - 1);
        const QString faults = labelFaults(surface, surface->axisX(), surface->axisY(), surface->axisZ(), height);
        // Saved before the check below, so a failing case leaves its picture too. The name carries
        // the row's values, as in dop_labels_683x480_dark.png.
        savePicture(lookOf(*window, surface->renderToImage(0, surface->size())),
                    QString("dop_labels_%1x%2%3%4.png")
                        .arg(size.width())
                        .arg(size.height())
                        .arg(dark ? "_dark" : "")
                        .arg(fontScale != 1 ? "_144dpi" : ""));
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
    }

    void pictureShowsTheFiveSurfaces()
    {
        auto window = drawnWindow();
        QVERIFY(window);
        window->resize(1500, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(200);
        const QImage surfaces = window->surface()->renderToImage(0, window->surfaceContainer()->size());
        QVERIFY(!surfaces.isNull());
        savePicture(lookOf(*window, surfaces), "dop_visualization.png");

        // The gradient's colours are there: blue and red parts of the surfaces.
        int blue = 0;
        int red = 0;
        // Every second pixel of every second line is looked at, a quarter of the picture, so 500
        // hits stand for about 2000 pixels.
        for (int y = 0; y < surfaces.height(); y += 2) {
            for (int x = 0; x < surfaces.width(); x += 2) {
                const QColor color = surfaces.pixelColor(x, y);
                if (color.blue() > 150 && color.red() < 80 && color.green() < 80)
                    ++blue;
                if (color.red() > 150 && color.blue() < 80 && color.green() < 80)
                    ++red;
            }
        }
        QVERIFY2(blue > 500 && red > 500, qPrintable(QString("blue %1, red %2").arg(blue).arg(red)));
    }

    // This function runs twice: in the normal run it only starts the program again and judges the
    // outcome, and in that second run, known by the variable, it does the real checks.
    void withoutOpenGLTheUserIsToldAndTheFiguresStillCome()
    {
        // The minimal platform has no OpenGL whatever display there is: the
        // test runs itself there.
        if (qEnvironmentVariableIsEmpty("ZARVOLIN_NO_OPENGL_RUN")) {
            QProcess child;
            // Starts from a copy of the current environment, so the second run keeps what it needs
            // and differs in two variables.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("ZARVOLIN_NO_OPENGL_RUN", "1");
            environment.insert("QT_QPA_PLATFORM", "minimal");
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::MergedChannels);
            // The function's name as argument makes Qt Test run this one function, so the tests
            // that need OpenGL stay out of the second run.
            child.start(QCoreApplication::applicationFilePath(),
                        {"withoutOpenGLTheUserIsToldAndTheFiguresStillCome"});
            QVERIFY(child.waitForFinished(120000));
            const QString output = QString::fromLocal8Bit(child.readAll());
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
            // An exit code of 0 alone would also come from a run in which the test was skipped.
            // The line is matched as Qt Test prints it, with its three spaces, so renaming the
            // class or the function means changing this text.
            QVERIFY2(output.contains("PASS   : TestDopVisualization::withoutOpenGLTheUserIsToldAndTheFiguresStillCome()"),
                     qPrintable(output));
            return;
        }
        QStringList told;
        // Collects the message in a list instead of opening a box, which would wait for a user.
        // The lambda refers to a local list, so the hook is taken back right after the window is
        // built and before a check can leave the function.
        ZMessageManager::showOnMessageBox_ = [&told](const QString& text) { told << text; };
        auto window = drawnWindow();
        ZMessageManager::showOnMessageBox_ = nullptr;
        QVERIFY(window);
        // Comparing the whole list also shows that the user is told once and not again for each
        // drawing.
        QCOMPARE(told, QStringList({"Couldn't initialize the OpenGL context."}));
        QVERIFY(!window->graph()->hasView());
        // The same figures as on a real context: the computation doesn't depend on the view.
        QCOMPARE(rowTexts(*window, PDOP), QStringList({"1.94777", "1.57123", "2.21101"}));
        // The controls have to go on working without a view behind them: the selection can be
        // clicked, the range is still stored, and a series can be hidden.
        window->selectionButtons()->button(3)->click();
        enter(window->dopMaxBox(), "4");
        QCOMPARE(stored("/DopMax").toDouble(), 4.0);
        window->show();
        window->dopCheckBox(PDOP)->click();
        QVERIFY(!window->graph()->series(PDOP)->isVisible());
    }
};

// The main function from this macro also serves the second run, so it has to hand the command line
// on to Qt Test for the function's name to take effect.
ZTEST_MAIN(TestDopVisualization)
#include "tst_dopvisualization_gl.moc"
