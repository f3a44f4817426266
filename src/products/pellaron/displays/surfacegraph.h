#pragma once

#include <QFutureWatcher>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <QVector3D>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QSurfaceDataProxy>

#include <array>
#include <memory>

class Graph3DLook;

namespace QtDataVisualization {
class QSurface3DSeries;
}

// The five kinds of dilution of precision, in the order used everywhere as an
// index: series, check boxes, label rows and signal argument.
enum DopType { PDOP = 0, HDOP, VDOP, XDOP, YDOP };
constexpr int kDopTypeCount = 5;

// Display names of the kinds, in DopType order: "Pdop" ... "Ydop".
extern const QStringList DopTypeNames;

// The dilution-of-precision map of an anchor layout: at every point of an
// nx x ny grid over a rectangle of one horizontal plane it computes how the
// anchor geometry dilutes a position fix there (Q = (H^T H)^-1 of the unit
// vectors towards the anchors), and shows each kind as a surface of its 3-D
// view.
//
// A small grid (up to 16384 points, a few milliseconds) is computed at once
// in updateDrawing(). A larger one is computed in blocks of rows on the
// global thread pool while the GUI thread goes on; it only hands the finished
// surfaces to the series and emits the statistics. A redraw asked for while
// one is running is made once that one ends, and the outdated result is
// dropped. compute() is the computation alone, usable without any view.
//
// A grid point where the anchors give no fix (fewer than three anchors apart
// from the point, or every direction to them in one plane or line, as with
// all anchors at the plane height) is invalid: it counts for no statistic
// and is left out of the surfaces (its height is not a number, which leaves
// a hole), so that it is not taken for a value; problem() tells why.
class SurfaceGraph : public QObject
{
    Q_OBJECT
public:
    // Statistics of one kind over the valid grid points; all 0 when there is
    // none (count 0).
    struct DopValue
    {
        double mean = 0;
        double min = 0;
        double max = 0;
        int count = 0;
    };

    // Why grid points have no fix, the first that applies.
    enum Problem {
        NoProblem,
        NoAnchors,
        TooFewAnchors,        // fewer than three anchors
        AnchorsInPlane,       // every anchor at the plane height
        SingularPoints,       // some grid points (on an anchor, or in line or plane with all of them)
        UnrepresentableGrid   // grid coordinates beyond what the view can hold
    };

    // What one computation works from: the fields of the graph at the time.
    struct Layout
    {
        double xMin = 0;
        double xMax = 10;
        double yMin = 0;
        double yMax = 10;
        double zPlane = 0;
        int xSteps = 25;
        int ySteps = 25;
        QVector<QVector3D> anchors;
    };

    // The outcome of one computation: the five surfaces (rows of items at
    // (x, value, y)), owned here until handed to the series, and the
    // statistics.
    struct Surfaces
    {
        Surfaces() = default;
        Surfaces(const Surfaces&) = delete;
        Surfaces& operator=(const Surfaces&) = delete;
        ~Surfaces();

        std::array<QtDataVisualization::QSurfaceDataArray*, kDopTypeCount> arrays{};
        std::array<DopValue, kDopTypeCount> values;
        int pointCount = 0;
        int invalidCount = 0;
        Problem problem = NoProblem;
    };

    // The four anchors of a new graph: the corners of the default area, 2 above it.
    static const QVector<QVector3D> kInitialAnchors;

    // The surface may be null, or have no OpenGL context: the graph then
    // computes and signals without showing anything.
    explicit SurfaceGraph(QtDataVisualization::Q3DSurface* surface);
    ~SurfaceGraph() override;

    // Computes every grid point of the layout (blocking; rows spread over
    // the global thread pool). Without surfaces only the statistics are made.
    static std::shared_ptr<Surfaces> compute(const Layout& layout, bool withSurfaces = true);

    // The five values at one point, in DopType order; false when the anchors
    // give no fix there (the values are then left alone).
    static bool dopAt(double x, double y, double z, const QVector<QVector3D>& anchors, double values[kDopTypeCount]);

    // Computes the surfaces from the current fields; the signals follow once
    // they are handed over (before the return for a small grid).
    void updateDrawing();
    // Whether a computation is still running or waiting to run.
    bool isDrawing() const;

    // 0 none, 1 item, 2 row slice, 3 column slice; another index does nothing.
    void toggleSelectionMode(int index);
    void setAxisXGrids(int count);
    void setAxisYGrids(int count);
    void setAxisZGrids(int count);

    QtDataVisualization::Q3DSurface* surface() const { return surface_; }
    // The view's colours and fit to its window; null without a view.
    Graph3DLook* look() const { return look_; }
    // Whether the view is there and has its OpenGL context.
    bool hasView() const { return viewReady_; }
    QtDataVisualization::QSurface3DSeries* series(DopType type) const { return series_[type]; }
    // Of the last handed-over computation.
    Problem problem() const { return problem_; }
    int invalidCount() const { return invalidCount_; }
    int pointCount() const { return pointCount_; }

    // The fields the window writes before calling updateDrawing(). The DOP
    // axis range is the one last applied; it is what the range stays at when
    // no visible kind has a value.
    double xMin_ = 0;
    double xMax_ = 10;
    double yMin_ = 0;
    double yMax_ = 10;
    double dopMin_ = 0;
    double dopMax_ = 5;
    double zPlane_ = 0;
    int xSteps_ = 25;
    int ySteps_ = 25;
    QVector<QVector3D> anchors_ = kInitialAnchors;

signals:
    // Once per kind, in kind order, after every computation handed over.
    void meanDopChanged(DopType type, SurfaceGraph::DopValue value);
    // After the five meanDopChanged: the range of the visible kinds with
    // values, or the DOP axis range fields when there is none.
    void dopRangeChanged(double min, double max);

private:
    Layout layout() const;
    void startComputation();
    void handleComputed();
    void handOver(Surfaces& surfaces);
    void styleView();

    QPointer<QtDataVisualization::Q3DSurface> surface_;
    bool viewReady_ = false;
    Graph3DLook* look_ = nullptr;
    std::array<QtDataVisualization::QSurface3DSeries*, kDopTypeCount> series_{};
    QFutureWatcher<std::shared_ptr<Surfaces>> watcher_;
    bool busy_ = false;
    bool pending_ = false;
    Problem problem_ = NoProblem;
    int invalidCount_ = 0;
    int pointCount_ = 0;
};

Q_DECLARE_METATYPE(DopType)
Q_DECLARE_METATYPE(SurfaceGraph::DopValue)
