// The dilution-of-precision computation without a view: the figures of the
// default layout, agreement with the textbook formula, the grid, layouts
// without a fix, the range of the visible kinds and redraws that overlap.
#include "products/pellaron/displays/surfacegraph.h"
#include "testenvironment.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QtDataVisualization/QSurface3DSeries>

#include <Eigen/Dense>

#include <cmath>

using namespace QtDataVisualization;

// Checks the SurfaceGraph results at two levels. The static functions compute() and dopAt() are
// called directly and compared with an independent Eigen calculation, while whole graph objects,
// built without a view, are driven through updateDrawing() and observed through signal spies and
// their series. A small grid has to be finished when updateDrawing() returns, whereas a large one
// needs the event loop before its result can be seen. The metatype declarations let layouts and
// problems travel as columns of the data-driven tests.
Q_DECLARE_METATYPE(SurfaceGraph::Layout)
Q_DECLARE_METATYPE(SurfaceGraph::Problem)

namespace {
// Q = (H^T H)^-1 with H the N x 3 matrix of unit vectors towards the
// anchors, inverted by partial-pivot LU: the values of the five kinds.
std::array<double, kDopTypeCount> reference(double x, double y, double z, const QVector<QVector3D>& anchors)
{
    Eigen::MatrixXd h(anchors.size(), 3);
    for (int j = 0; j < anchors.size(); ++j) {
        // The anchors hold floats, but the subtraction is done in double, so no further precision
        // is lost here.
        const Eigen::Vector3d d(anchors[j].x() - x, anchors[j].y() - y, anchors[j].z() - z);
        // An anchor at the point itself has no direction, and dividing by its zero length would
        // give NaN. A zero row adds nothing to H^T H, which equals leaving that anchor out. The
        // explicit row vector gives both branches one type.
        h.row(j) = d.norm() <= 1e-12 ? Eigen::RowVector3d::Zero() : Eigen::RowVector3d(d.transpose() / d.norm());
    }
    const Eigen::MatrixXd q = (h.transpose() * h).partialPivLu().inverse();
    // The order has to match the numbering of DopType, because callers index the result with PDOP,
    // HDOP and so on. Each value is the root of a sum of diagonal entries: all three, x and y, z,
    // x, y.
    return {std::sqrt(q(0, 0) + q(1, 1) + q(2, 2)), std::sqrt(q(0, 0) + q(1, 1)), std::sqrt(q(2, 2)),
            std::sqrt(q(0, 0)), std::sqrt(q(1, 1))};
}

// Needs a result computed with its arrays, since the array pointers are dereferenced; arrays
// without rows pass.
bool allFinite(const SurfaceGraph::Surfaces& surfaces)
{
    for (const auto& value : surfaces.values) {
        if (!std::isfinite(value.mean) || !std::isfinite(value.min) || !std::isfinite(value.max))
            return false;
    }
    for (const QSurfaceDataArray* array : surfaces.arrays) {
        for (const QSurfaceDataRow* row : *array) {
            for (const QSurfaceDataItem& item : *row) {
                // A point without a fix has no height (not a number).
                if (!std::isfinite(item.x()) || std::isinf(item.y()) || !std::isfinite(item.z()))
                    return false;
            }
        }
    }
    return true;
}

// Fields not listed as parameters, such as the x and y ranges, keep the defaults of Layout. With
// the default steps a layout has 25 * 25 = 625 points, the count several tests expect.
SurfaceGraph::Layout layoutOf(const QVector<QVector3D>& anchors, double zPlane = 0, int xSteps = 25, int ySteps = 25)
{
    SurfaceGraph::Layout layout;
    layout.anchors = anchors;
    layout.zPlane = zPlane;
    layout.xSteps = xSteps;
    layout.ySteps = ySteps;
    return layout;
}
} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name.
class TestSurfaceGraph : public QObject
{
    Q_OBJECT
private slots:
    void defaultLayoutGivesTheKnownFigures()
    {
        SurfaceGraph graph(nullptr);
        QVERIFY(!graph.hasView());
        QCOMPARE(graph.anchors_, QVector<QVector3D>({{0, 0, 2}, {0, 10, 2}, {10, 10, 2}, {10, 0, 2}}));
        // The spies must exist before updateDrawing(), because a small grid emits its signals
        // during that call.
        QSignalSpy means(&graph, &SurfaceGraph::meanDopChanged);
        QSignalSpy range(&graph, &SurfaceGraph::dopRangeChanged);
        // A small grid is drawn at once.
        graph.updateDrawing();
        QVERIFY(!graph.isDrawing());
        // One signal for each kind but a single range for all of them; the loop below also
        // requires the kinds to arrive in enum order.
        QCOMPARE(means.size(), kDopTypeCount);
        QCOMPARE(range.size(), 1);

        // Six significant digits, as the window shows them.
        const QStringList expected[kDopTypeCount] = {{"1.94777", "1.57123", "2.21101"},
                                                     {"1.0984", "1.03923", "1.26461"},
                                                     {"1.59879", "0.993008", "1.90394"},
                                                     {"0.775223", "0.685567", "0.894212"},
                                                     {"0.775223", "0.685567", "0.894212"}};
        for (int k = 0; k < kDopTypeCount; ++k) {
            QCOMPARE(means[k][0].value<DopType>(), DopType(k));
            const auto value = means[k][1].value<SurfaceGraph::DopValue>();
            QCOMPARE(value.count, 625);
            const QStringList shown{QString::number(value.mean, 'g', 6), QString::number(value.min, 'g', 6),
                                    QString::number(value.max, 'g', 6)};
            // The centre (5, 5) is a grid point and can be worked by hand: each anchor is (±5, ±5,
            // 2) away, squared length 54, so the x entry of H^T H is 4 * 25 / 54 and its inverse
            // 0.54. HDOP is then sqrt(0.54 + 0.54) = 1.03923, the minimum listed. XDOP and YDOP
            // share their figures because the layout is unchanged when x and y are swapped.
            QCOMPARE(shown, expected[k]);
        }
        // The range spans the kinds together: its lower end is the minimum of XDOP and YDOP, its
        // upper end the maximum of PDOP.
        QCOMPARE(QString::number(range[0][0].toDouble(), 'g', 6), QString("0.685567"));
        QCOMPARE(QString::number(range[0][1].toDouble(), 'g', 6), QString("2.21101"));
        QCOMPARE(graph.problem(), SurfaceGraph::NoProblem);

        // The series carry the grid: 25 rows of 25 items at (x, value, y).
        const QSurfaceDataProxy* pdop = graph.series(PDOP)->dataProxy();
        QCOMPARE(pdop->rowCount(), 25);
        QCOMPARE(pdop->columnCount(), 25);
        QCOMPARE(pdop->itemAt(0, 0)->position(), QVector3D(0, float(reference(0, 0, 0, graph.anchors_)[PDOP]), 0));
        const float step = float(10.0 / 24);
        // The row comes first and runs along y, which is the z axis of the series. Row 3, column 5
        // is therefore x = 5 * 10 / 24 = 2.083 and z = 3 * 10 / 24 = 1.25; unequal indices reveal
        // swapped axes.
        const QVector3D item = pdop->itemAt(3, 5)->position();
        QCOMPARE(item.x(), 5 * step);
        QCOMPARE(item.z(), 3 * step);
        QCOMPARE(item.y(), float(reference(5 * (10.0 / 24), 3 * (10.0 / 24), 0, graph.anchors_)[PDOP]));
    }

    // Each grid has three more rows than columns, so the rows below give 20 * 23 = 460, 400 * 403
    // = 161200 and 37 * 40 = 1480 points.
    void everyPointAgreesWithTheTextbookFormula_data()
    {
        QTest::addColumn<int>("anchorCount");
        QTest::addColumn<double>("zPlane");
        QTest::addColumn<int>("steps");
        QTest::newRow("4 anchors, one block") << 4 << 0.5 << 20;
        QTest::newRow("8 anchors, many blocks") << 8 << 1.0 << 400;
        QTest::newRow("30 anchors") << 30 << -2.0 << 37;
    }
    void everyPointAgreesWithTheTextbookFormula()
    {
        QFETCH(int, anchorCount);
        QFETCH(double, zPlane);
        QFETCH(int, steps);
        // The seed depends only on the row's own data, so repeated runs start from the same random
        // sequence.
        QRandomGenerator random(quint32(anchorCount * 7919 + steps));
        QVector<QVector3D> anchors;
        for (int j = 0; j < anchorCount; ++j) {
            // Heights fall in [2.5, 6), above each plane height tested (0.5, 1 and -2), so no
            // anchor lies in the plane of the grid. Positions in [-5, 15) put anchors both inside
            // and outside the grid.
            anchors << QVector3D(float(random.bounded(20.0) - 5), float(random.bounded(20.0) - 5),
                                 float(random.bounded(3.5) + 2.5));
        }
        // Different step counts and ranges for x and y make a mix-up of the axes show as wrong
        // positions or counts.
        SurfaceGraph::Layout layout = layoutOf(anchors, zPlane, steps, steps + 3);
        layout.xMin = -3.25;
        layout.yMax = 12.5;
        const auto result = SurfaceGraph::compute(layout);
        QCOMPARE(result->problem, SurfaceGraph::NoProblem);
        QCOMPARE(result->pointCount, steps * (steps + 3));
        QCOMPARE(result->values[PDOP].count, result->pointCount);

        std::array<double, kDopTypeCount> sum{};
        std::array<double, kDopTypeCount> min{};
        std::array<double, kDopTypeCount> max{};
        // The minimum starts far above real values; the maximum can start at zero because the
        // values are positive.
        min.fill(1e300);
        for (int r = 0; r < steps + 3; ++r) {
            for (int c = 0; c < steps; ++c) {
                // There is one interval fewer than there are points: steps - 1 between columns,
                // steps + 2 between the steps + 3 rows. The cap keeps rounding from pushing the
                // last point past the end of the range.
                const double x = std::min(c * (layout.xMax - layout.xMin) / (steps - 1) + layout.xMin, layout.xMax);
                const double y = std::min(r * (layout.yMax - layout.yMin) / (steps + 2) + layout.yMin, layout.yMax);
                const auto expected = reference(x, y, zPlane, anchors);
                double values[kDopTypeCount];
                QVERIFY(SurfaceGraph::dopAt(x, y, zPlane, anchors, values));
                for (int k = 0; k < kDopTypeCount; ++k) {
                    // The tolerance is relative because the reference inverts by LU and may round
                    // differently from dopAt().
                    QVERIFY2(std::fabs(values[k] - expected[std::size_t(k)]) <= 1e-9 * expected[std::size_t(k)],
                             qPrintable(QString("kind %1 at (%2, %3)").arg(k).arg(x).arg(y)));
                    const QVector3D position = result->arrays[std::size_t(k)]->at(r)->at(c).position();
                    QCOMPARE(position, QVector3D(float(x), float(values[k]), float(y)));
                    sum[std::size_t(k)] += values[k];
                    min[std::size_t(k)] = std::min(min[std::size_t(k)], values[k]);
                    max[std::size_t(k)] = std::max(max[std::size_t(k)], values[k]);
                }
            }
        }
        for (std::size_t k = 0; k < kDopTypeCount; ++k) {
            // A sum of doubles depends on the order of adding, so the mean is given a tiny
            // relative tolerance. Minimum and maximum do not depend on order.
            QVERIFY(std::fabs(result->values[k].mean - sum[k] / result->pointCount) <= 1e-12 * result->values[k].mean);
            QCOMPARE(result->values[k].min, min[k]);
            QCOMPARE(result->values[k].max, max[k]);
        }
        // Statistics alone give the same figures.
        const auto figures = SurfaceGraph::compute(layout, false);
        // With false as second argument no arrays are built and their pointers stay null, so such
        // a result must not be passed to allFinite().
        QCOMPARE(figures->arrays[PDOP], nullptr);
        QCOMPARE(figures->values[VDOP].mean, result->values[VDOP].mean);
    }

    // Steps such as 0.6 / 6 or 1 / 3 have no exact binary form, so the last point can miss the
    // maximum by rounding. The final row has equal ends, which puts all its points at 4.
    void gridEndsAreTheRangeEnds_data()
    {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<int>("steps");
        QTest::newRow("two steps") << 0.0 << 10.0 << 2;
        QTest::newRow("tenths") << 0.1 << 0.7 << 7;
        QTest::newRow("thirds") << -1.0 / 3 << 2.0 / 3 << 4;
        QTest::newRow("fine") << 0.3 << 1.1 << 1000;
        QTest::newRow("empty range") << 4.0 << 4.0 << 5;
    }
    void gridEndsAreTheRangeEnds()
    {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(int, steps);
        // Two rows are enough for y: row 0 has to lie at the minimum and row 1 at the maximum.
        SurfaceGraph::Layout layout = layoutOf(SurfaceGraph::kInitialAnchors, 0, steps, 2);
        layout.xMin = minimum;
        layout.xMax = maximum;
        layout.yMin = minimum;
        layout.yMax = maximum;
        const auto result = SurfaceGraph::compute(layout);
        const QSurfaceDataRow& first = *result->arrays[HDOP]->at(0);
        const QSurfaceDataRow& last = *result->arrays[HDOP]->at(1);
        QCOMPARE(first.size(), steps);
        QCOMPARE(first.first().x(), float(minimum));
        QCOMPARE(first.last().x(), float(maximum));
        QCOMPARE(first.first().z(), float(minimum));
        QCOMPARE(last.first().z(), float(maximum));
        // Checking the last item alone would miss an earlier one that rounding had carried beyond
        // the maximum.
        for (const QSurfaceDataItem& item : first)
            QVERIFY(item.x() <= float(maximum));
    }

    // The last column is the number of points without a fix. In the row with the sloping plane the
    // anchors satisfy z = 0.2x + 0.3y, for example 0.2 * 10 + 0.3 * 10 = 5 for the fourth
    // argument's third anchor, so at height 0 only the corner (0, 0) lies in that plane.
    void layoutsWithoutAFix_data()
    {
        QTest::addColumn<SurfaceGraph::Layout>("layout");
        QTest::addColumn<SurfaceGraph::Problem>("problem");
        QTest::addColumn<int>("invalid");

        QTest::newRow("no anchors") << layoutOf({}) << SurfaceGraph::NoAnchors << 625;
        // Two directions span at most a plane, so the 3 x 3 matrix H^T H cannot be inverted at any
        // point.
        QTest::newRow("two anchors") << layoutOf({{0, 0, 2}, {10, 10, 3}}) << SurfaceGraph::TooFewAnchors << 625;
        // Anchors and grid share the height 2, so each direction has a zero z component and the z
        // row and column of H^T H vanish.
        QTest::newRow("anchors at the plane height")
            << layoutOf(SurfaceGraph::kInitialAnchors, 2) << SurfaceGraph::AnchorsInPlane << 625;
        // Three anchors on one vertical line: the directions from any point
        // lie in one plane; rounding leaves the matrix nearly, not exactly,
        // singular.
        QTest::newRow("anchors in one line")
            << layoutOf({{3, 3, 1}, {3, 3, 2.5}, {3, 3, 4}}, 0, 7, 9) << SurfaceGraph::SingularPoints << 63;
        // Four anchors all in one sloping plane with the grid's corner
        // (0, 0, 0): only that corner has no fix.
        QTest::newRow("grid point in the anchors' plane")
            << layoutOf({{10, 0, 2}, {0, 10, 3}, {10, 10, 5}, {5, 5, 2.5}}, 0, 3, 3) << SurfaceGraph::SingularPoints
            << 1;
        // A grid point on one of three anchors keeps two directions.
        QTest::newRow("grid point on one of three anchors")
            << layoutOf({{0, 0, 0}, {10, 0, 2}, {0, 10, -3}}, 0, 3, 3) << SurfaceGraph::SingularPoints << 1;
    }
    void layoutsWithoutAFix()
    {
        QFETCH(SurfaceGraph::Layout, layout);
        QFETCH(SurfaceGraph::Problem, problem);
        QFETCH(int, invalid);
        const auto result = SurfaceGraph::compute(layout);
        QCOMPARE(result->problem, problem);
        QCOMPARE(result->invalidCount, invalid);
        QVERIFY(allFinite(*result));
        const int valid = result->pointCount - invalid;
        for (std::size_t k = 0; k < kDopTypeCount; ++k) {
            const SurfaceGraph::DopValue& value = result->values[k];
            QCOMPARE(value.count, valid);
            // Without a single fix the statistics have to be plain zeros, not the NaN of 0 / 0.
            // The arrays still exist but have no rows.
            if (valid == 0) {
                QCOMPARE(value.mean, 0.0);
                QCOMPARE(value.max, 0.0);
                // Nothing to draw.
                QCOMPARE(result->arrays[k]->size(), 0);
                continue;
            }
            // The statistics are those of the points with a fix; points
            // without one have no height, so the view leaves them out
            // rather than drawing a peak (or a pit) there.
            double sum = 0;
            int counted = 0;
            for (const QSurfaceDataRow* row : *result->arrays[k]) {
                for (const QSurfaceDataItem& item : *row) {
                    double values[kDopTypeCount];
                    // The item's coordinates are floats, so dopAt() is asked at the rounded
                    // position. That matches the computed value only where the grid coordinates
                    // fit a float exactly; a step such as 10 / 24 would not.
                    if (SurfaceGraph::dopAt(item.x(), item.z(), layout.zPlane, layout.anchors, values)) {
                        QCOMPARE(item.y(), float(values[k]));
                        sum += values[k];
                        ++counted;
                    } else {
                        QVERIFY(std::isnan(item.y()));
                        QVERIFY(std::isfinite(item.x()) && std::isfinite(item.z()));
                    }
                }
            }
            // Ensures that dopAt() and compute() agree on which points have a fix.
            QCOMPARE(counted, valid);
            QVERIFY(std::fabs(value.mean - sum / valid) <= 1e-12 * value.mean);
        }
    }

    void aGridPointOnOneOfManyAnchorsKeepsItsFix()
    {
        // The first anchor coincides with the point tested and drops out. The other three still
        // give independent directions: the plane through the origin and the second and third
        // anchors has height 5 at (10, 10), while the fourth anchor is at 6.
        const QVector<QVector3D> anchors{{0, 0, 0}, {10, 0, 2}, {0, 10, 3}, {10, 10, 6}};
        double values[kDopTypeCount];
        QVERIFY(SurfaceGraph::dopAt(0, 0, 0, anchors, values));
        const auto expected = reference(0, 0, 0, anchors);
        for (int k = 0; k < kDopTypeCount; ++k)
            QVERIFY(std::fabs(values[k] - expected[std::size_t(k)]) <= 1e-9 * expected[std::size_t(k)]);
        // A poor but real geometry keeps its (large) numbers.
        QVERIFY(SurfaceGraph::dopAt(5, 5, 0, {{0, 0, 0.001f}, {10, 0, 0.001f}, {0, 10, 0.001f}}, values));
        // Each anchor is sqrt(50) = 7.07 away but only 0.001 higher, which makes VDOP about 7.07 /
        // (sqrt(2) * 0.001) = 5000. The singularity test must not reject this.
        QVERIFY(values[VDOP] > 1000 && std::isfinite(values[VDOP]));
    }

    void rangeFollowsTheVisibleKinds()
    {
        SurfaceGraph graph(nullptr);
        QSignalSpy range(&graph, &SurfaceGraph::dopRangeChanged);
        for (DopType hidden : {PDOP, VDOP, YDOP})
            graph.series(hidden)->setVisible(false);
        graph.updateDrawing();
        // HDOP's maximum, XDOP's minimum.
        QCOMPARE(QString::number(range.last()[0].toDouble(), 'g', 6), QString("0.685567"));
        // PDOP's larger maximum of 2.21101 no longer counts once that kind is hidden.
        QCOMPARE(QString::number(range.last()[1].toDouble(), 'g', 6), QString("1.26461"));

        // With every kind hidden, or no kind with a value, the range stays
        // at the one last applied.
        for (int k = 0; k < kDopTypeCount; ++k)
            graph.series(DopType(k))->setVisible(false);
        // These values are close to the computed ends but not equal to them, so a range calculated
        // anew from hidden kinds would be noticed.
        graph.dopMin_ = 0.69;
        graph.dopMax_ = 1.26;
        graph.updateDrawing();
        QCOMPARE(range.last()[0].toDouble(), 0.69);
        QCOMPARE(range.last()[1].toDouble(), 1.26);

        graph.series(PDOP)->setVisible(true);
        graph.anchors_.clear();
        // Created after the earlier redraws, so its first entry belongs to the redraw without
        // anchors.
        QSignalSpy means(&graph, &SurfaceGraph::meanDopChanged);
        graph.updateDrawing();
        // Each of the three redraws emits the range once, even when it has not changed.
        QCOMPARE(range.size(), 3);
        QCOMPARE(range.last()[0].toDouble(), 0.69);
        QCOMPARE(range.last()[1].toDouble(), 1.26);
        QCOMPARE(means.first()[1].value<SurfaceGraph::DopValue>().count, 0);
        QCOMPARE(graph.problem(), SurfaceGraph::NoAnchors);
        // The surface drawn before must be removed, not left standing.
        QCOMPARE(graph.series(PDOP)->dataProxy()->rowCount(), 0);
    }

    void aRedrawDuringAComputationReplacesIt()
    {
        SurfaceGraph graph(nullptr);
        QSignalSpy range(&graph, &SurfaceGraph::dopRangeChanged);
        // One million points, enough for the computation to be still running when the next
        // requests arrive.
        graph.xSteps_ = 1000;
        graph.ySteps_ = 1000;
        graph.updateDrawing();
        // A large grid is computed on the thread pool.
        QVERIFY(graph.isDrawing());
        QCOMPARE(range.size(), 0);
        graph.xSteps_ = 25;
        graph.ySteps_ = 30;
        graph.updateDrawing();
        // The third request differs from the second only in plane height, so the grid size alone
        // cannot tell which of the two was drawn.
        graph.zPlane_ = 0.5;
        graph.updateDrawing();
        // wait() succeeds only if a signal arrives while the event loop runs, so a redraw
        // requested during a computation is delivered later, even for a small grid.
        QVERIFY(range.wait(20000));
        QVERIFY(!graph.isDrawing());
        // Gives a late result of a replaced computation the chance to arrive and be counted.
        QTest::qWait(50);
        // Only the newest fields are drawn.
        QCOMPARE(range.size(), 1);
        QCOMPARE(graph.pointCount(), 750);
        QCOMPARE(graph.series(HDOP)->dataProxy()->rowCount(), 30);
        double values[kDopTypeCount];
        // The corner value at height 0.5 identifies the third request; 25 * 30 = 750 points would
        // fit the second as well.
        QVERIFY(SurfaceGraph::dopAt(0, 0, 0.5, graph.anchors_, values));
        QCOMPARE(graph.series(HDOP)->dataProxy()->itemAt(0, 0)->y(), float(values[HDOP]));

        // Going away in the middle of a computation.
        auto* leaving = new SurfaceGraph(nullptr);
        leaving->xSteps_ = 1000;
        leaving->updateDrawing();
        // No comparison follows; the test fails here if destroying the graph crashes.
        delete leaving;
    }

    void gridBeyondFloatRangeIsNotDrawn()
    {
        SurfaceGraph::Layout layout = layoutOf(SurfaceGraph::kInitialAnchors, 0, 5, 5);
        // The width of this range overflows even a double to infinity, and its ends lie far beyond
        // the largest float, about 3.4e38. All 5 * 5 points have to count as invalid without an
        // infinity reaching the statistics or arrays.
        layout.xMin = std::numeric_limits<double>::lowest();
        layout.xMax = std::numeric_limits<double>::max();
        const auto result = SurfaceGraph::compute(layout);
        QCOMPARE(result->problem, SurfaceGraph::UnrepresentableGrid);
        QCOMPARE(result->invalidCount, 25);
        QVERIFY(allFinite(*result));
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the definition.
ZTEST_MAIN(TestSurfaceGraph)
#include "tst_surfacegraph.moc"
