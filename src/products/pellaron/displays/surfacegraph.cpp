#include "products/pellaron/displays/surfacegraph.h"

#include "ModelView/View/graph3dlook.h"

#include <QLinearGradient>
#include <QtConcurrent>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QValue3DAxis>

#include <Eigen/Dense>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

using namespace QtDataVisualization;

const QStringList DopTypeNames{QStringLiteral("Pdop"), QStringLiteral("Hdop"), QStringLiteral("Vdop"),
                               QStringLiteral("Xdop"), QStringLiteral("Ydop")};

const QVector<QVector3D> SurfaceGraph::kInitialAnchors{{0, 0, 2}, {0, 10, 2}, {10, 10, 2}, {10, 0, 2}};

namespace {

// Where the camera looking from above the origin's corner aims, in the
// graph's own coordinates. Lower than the front views aim: from the corner
// the labels of both plane axes hang below the box's near corner, the
// nearest ("0.00") the largest of all; aimed here, there is as much room
// below them as above the box, and they stay inside a half-screen window
// at 144 dpi.
const QVector3D kCornerViewTarget(0, -0.9f, 0);

// An anchor closer than this to the grid point gives no direction there.
constexpr double kZeroDistance = 1e-12;
// H^T H counts as singular when its determinant is below this share of the
// cube of its mean eigenvalue: rounding leaves about 1e-16 where the
// geometry is exactly singular, while a poor but real geometry stays far
// above (a DOP of a million is still a number).
constexpr double kSingularShare = 1e-12;
// Grid points per block of rows handed to one thread.
constexpr int kPointsPerChunk = 16384;

// The anchors as double columns, made once per computation.
struct AnchorColumns
{
    explicit AnchorColumns(const QVector<QVector3D>& anchors)
    {
        for (const QVector3D& anchor : anchors) {
            x.push_back(double(anchor.x()));
            y.push_back(double(anchor.y()));
            z.push_back(double(anchor.z()));
        }
    }
    int size() const { return int(x.size()); }

    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> z;
};

// Two grid points of one row, computed side by side.
using Lanes = Eigen::Array2d;

// What the points of one row share for each anchor: the offsets towards it
// in y and z and their squared length. Made once per row; the vectors are
// reused from row to row.
struct RowOffsets
{
    void set(const AnchorColumns& anchors, double y, double z)
    {
        const std::size_t n = anchors.x.size();
        dy.resize(n);
        dz.resize(n);
        yz2.resize(n);
        for (std::size_t j = 0; j < n; ++j) {
            dy[j] = anchors.y[j] - y;
            dz[j] = anchors.z[j] - z;
            yz2[j] = dy[j] * dy[j] + dz[j] * dz[j];
        }
    }

    std::vector<double> dy;
    std::vector<double> dz;
    std::vector<double> yz2;
};

// The five values from H^T H (a00 .. a22, upper triangle) of usable anchors;
// false when they give no fix.
inline bool dopFromNormal(double a00, double a01, double a02, double a11, double a12, double a22, double usable,
                          double* values)
{
    if (usable < 3)
        return false;
    Eigen::Matrix3d normal;
    normal << a00, a01, a02, a01, a11, a12, a02, a12, a22;
    const double scale = (a00 + a11 + a22) / 3.0;
    Eigen::Matrix3d q;
    double determinant = 0;
    bool invertible = false;
    normal.computeInverseAndDetWithCheck(q, determinant, invertible, kSingularShare * scale * scale * scale);
    if (!invertible || !(determinant > 0))
        return false;
    const double qxx = q(0, 0);
    const double qyy = q(1, 1);
    const double qzz = q(2, 2);
    if (!(qxx >= 0 && qyy >= 0 && qzz >= 0) || !std::isfinite(qxx + qyy + qzz))
        return false;
    values[PDOP] = std::sqrt(qxx + qyy + qzz);
    values[HDOP] = std::sqrt(qxx + qyy);
    values[VDOP] = std::sqrt(qzz);
    values[XDOP] = std::sqrt(qxx);
    values[YDOP] = std::sqrt(qyy);
    return true;
}

// The five values at the grid points x0 and x1 of a row; valid[i] tells
// whether the anchors give a fix at point i.
inline void dopAtPair(double x0, double x1, const AnchorColumns& anchors, const RowOffsets& row,
                      double values[2][kDopTypeCount], bool valid[2])
{
    // H^T H is the sum of the outer products of the unit vectors towards the
    // anchors; an anchor on the point adds a zero row to H, that is nothing.
    const Lanes px(x0, x1);
    Lanes a00 = Lanes::Zero(), a01 = Lanes::Zero(), a02 = Lanes::Zero();
    Lanes a11 = Lanes::Zero(), a12 = Lanes::Zero(), a22 = Lanes::Zero();
    Lanes usable = Lanes::Zero();
    const int n = anchors.size();
    for (int j = 0; j < n; ++j) {
        const Lanes dx = anchors.x[std::size_t(j)] - px;
        const Lanes d = (dx * dx + row.yz2[std::size_t(j)]).sqrt();
        Lanes inverse = d.inverse();
        if (d.minCoeff() > kZeroDistance) {
            usable += 1.0;
        } else {
            // A point on (or as good as on) the anchor: no direction there.
            for (int i = 0; i < 2; ++i) {
                if (d[i] > kZeroDistance)
                    usable[i] += 1.0;
                else
                    inverse[i] = 0.0;
            }
        }
        const Lanes ux = dx * inverse;
        const Lanes uy = row.dy[std::size_t(j)] * inverse;
        const Lanes uz = row.dz[std::size_t(j)] * inverse;
        a00 += ux * ux;
        a01 += ux * uy;
        a02 += ux * uz;
        a11 += uy * uy;
        a12 += uy * uz;
        a22 += uz * uz;
    }
    for (int i = 0; i < 2; ++i)
        valid[i] = dopFromNormal(a00[i], a01[i], a02[i], a11[i], a12[i], a22[i], usable[i], values[i]);
}

// A coordinate the view can hold as a float.
inline bool drawable(double value)
{
    return std::isfinite(value) && std::fabs(value) <= double(FLT_MAX);
}

// Grid coordinates from the minimum in equal steps; the last never passes
// the maximum, also under rounding.
std::vector<double> gridCoordinates(double minimum, double maximum, int steps)
{
    std::vector<double> coordinates(static_cast<std::size_t>(steps));
    const double step = (maximum - minimum) / double(steps - 1);
    for (int i = 0; i < steps; ++i)
        coordinates[std::size_t(i)] = std::min(double(i) * step + minimum, maximum);
    return coordinates;
}

// One block of rows and what it found.
struct Chunk
{
    int rowBegin = 0;
    int rowEnd = 0;
    std::array<double, kDopTypeCount> sum{};
    std::array<double, kDopTypeCount> min{};
    std::array<double, kDopTypeCount> max{};
    int count = 0;
    std::vector<int> invalid;  // flat indices r * nx + c
};

} // namespace

SurfaceGraph::Surfaces::~Surfaces()
{
    for (QSurfaceDataArray* array : arrays) {
        if (!array)
            continue;
        qDeleteAll(*array);
        delete array;
    }
}

std::shared_ptr<SurfaceGraph::Surfaces> SurfaceGraph::compute(const Layout& layout, bool withSurfaces)
{
    auto result = std::make_shared<Surfaces>();
    const int nx = std::max(2, layout.xSteps);
    const int ny = std::max(2, layout.ySteps);
    result->pointCount = nx * ny;
    if (withSurfaces) {
        for (auto& array : result->arrays)
            array = new QSurfaceDataArray;
    }

    const std::vector<double> xs = gridCoordinates(layout.xMin, layout.xMax, nx);
    const std::vector<double> ys = gridCoordinates(layout.yMin, layout.yMax, ny);
    const double z = layout.zPlane;
    const bool gridDrawable = std::all_of(xs.begin(), xs.end(), drawable)
        && std::all_of(ys.begin(), ys.end(), drawable) && std::isfinite(z);

    // Layouts that give no fix anywhere.
    const bool allInPlane = std::all_of(layout.anchors.begin(), layout.anchors.end(),
                                        [z](const QVector3D& anchor) { return double(anchor.z()) == z; });
    if (layout.anchors.isEmpty())
        result->problem = NoAnchors;
    else if (layout.anchors.size() < 3)
        result->problem = TooFewAnchors;
    else if (allInPlane)
        result->problem = AnchorsInPlane;
    else if (!gridDrawable)
        result->problem = UnrepresentableGrid;
    if (result->problem != NoProblem && result->problem != UnrepresentableGrid) {
        result->invalidCount = result->pointCount;
        return result;
    }

    const AnchorColumns anchors(layout.anchors);
    std::array<std::vector<QSurfaceDataRow*>, kDopTypeCount> rows;
    if (withSurfaces) {
        for (auto& kindRows : rows)
            kindRows.assign(std::size_t(ny), nullptr);
    }

    const int rowsPerChunk = std::max(1, kPointsPerChunk / nx);
    std::vector<Chunk> chunks;
    chunks.reserve(std::size_t((ny + rowsPerChunk - 1) / rowsPerChunk));
    for (int row = 0; row < ny; row += rowsPerChunk) {
        Chunk chunk;
        chunk.rowBegin = row;
        chunk.rowEnd = std::min(ny, row + rowsPerChunk);
        chunk.min.fill(std::numeric_limits<double>::max());
        chunk.max.fill(std::numeric_limits<double>::lowest());
        chunks.push_back(std::move(chunk));
    }

    auto computeChunk = [&](Chunk& chunk) {
        RowOffsets offsets;
        double values[2][kDopTypeCount];
        bool valid[2];
        for (int r = chunk.rowBegin; r < chunk.rowEnd; ++r) {
            const double y = ys[std::size_t(r)];
            offsets.set(anchors, y, z);
            std::array<QSurfaceDataItem*, kDopTypeCount> items{};
            if (withSurfaces) {
                for (int k = 0; k < kDopTypeCount; ++k) {
                    auto* row = new QSurfaceDataRow(nx);
                    rows[std::size_t(k)][std::size_t(r)] = row;
                    items[std::size_t(k)] = row->data();
                }
            }
            for (int c = 0; c < nx; c += 2) {
                // An odd last point is paired with itself.
                const int pair = std::min(2, nx - c);
                dopAtPair(xs[std::size_t(c)], xs[std::size_t(c + pair - 1)], anchors, offsets, values, valid);
                for (int i = 0; i < pair; ++i) {
                    const double x = xs[std::size_t(c + i)];
                    if (!valid[i] || !drawable(x) || !drawable(y)) {
                        chunk.invalid.push_back(r * nx + c + i);
                        if (withSurfaces) {
                            for (int k = 0; k < kDopTypeCount; ++k)
                                items[std::size_t(k)][c + i].setPosition(QVector3D(float(x), 0.f, float(y)));
                        }
                        continue;
                    }
                    ++chunk.count;
                    for (int k = 0; k < kDopTypeCount; ++k) {
                        const double value = values[i][k];
                        if (withSurfaces)
                            items[std::size_t(k)][c + i].setPosition(QVector3D(float(x), float(value), float(y)));
                        chunk.sum[std::size_t(k)] += value;
                        if (value > chunk.max[std::size_t(k)])
                            chunk.max[std::size_t(k)] = value;
                        if (value < chunk.min[std::size_t(k)])
                            chunk.min[std::size_t(k)] = value;
                    }
                }
            }
        }
    };
    if (chunks.size() == 1)
        computeChunk(chunks.front());
    else
        QtConcurrent::blockingMap(chunks, computeChunk);

    // Gather the blocks in row order, so the figures do not depend on the
    // threads.
    std::array<double, kDopTypeCount> sum{};
    int count = 0;
    for (auto& value : result->values) {
        value.min = std::numeric_limits<double>::max();
        value.max = std::numeric_limits<double>::lowest();
    }
    for (const Chunk& chunk : chunks) {
        count += chunk.count;
        for (std::size_t k = 0; k < kDopTypeCount; ++k) {
            sum[k] += chunk.sum[k];
            result->values[k].min = std::min(result->values[k].min, chunk.min[k]);
            result->values[k].max = std::max(result->values[k].max, chunk.max[k]);
        }
        result->invalidCount += int(chunk.invalid.size());
    }
    for (std::size_t k = 0; k < kDopTypeCount; ++k) {
        DopValue& value = result->values[k];
        value.count = count;
        if (count > 0)
            value.mean = sum[k] / double(count);
        else
            value = DopValue();
    }
    if (result->problem == NoProblem && result->invalidCount > 0)
        result->problem = SingularPoints;

    if (!withSurfaces)
        return result;
    if (count == 0) {
        // Nothing to draw: the series stay empty.
        for (auto& kindRows : rows)
            qDeleteAll(kindRows);
        return result;
    }
    // Invalid points have no height: the view leaves them out, a hole in
    // the surface where no value could be taken for one.
    for (const Chunk& chunk : chunks) {
        for (int index : chunk.invalid) {
            const int r = index / nx;
            const int c = index % nx;
            for (std::size_t k = 0; k < kDopTypeCount; ++k) {
                QSurfaceDataItem& item = (*rows[k][std::size_t(r)])[c];
                item.setY(std::numeric_limits<float>::quiet_NaN());
            }
        }
    }
    for (std::size_t k = 0; k < kDopTypeCount; ++k) {
        result->arrays[k]->reserve(ny);
        for (QSurfaceDataRow* row : rows[k])
            result->arrays[k]->append(row);
    }
    return result;
}

bool SurfaceGraph::dopAt(double x, double y, double z, const QVector<QVector3D>& anchors,
                         double values[kDopTypeCount])
{
    const AnchorColumns columns(anchors);
    RowOffsets row;
    row.set(columns, y, z);
    double pair[2][kDopTypeCount];
    bool valid[2];
    dopAtPair(x, x, columns, row, pair, valid);
    if (valid[0])
        std::copy(pair[0], pair[0] + kDopTypeCount, values);
    return valid[0];
}

SurfaceGraph::SurfaceGraph(Q3DSurface* surface)
    : QObject(nullptr)
    , surface_(surface)
    , viewReady_(surface && surface->hasContext())
{
    qRegisterMetaType<DopType>("DopType");
    qRegisterMetaType<SurfaceGraph::DopValue>("SurfaceGraph::DopValue");
    connect(&watcher_, &QFutureWatcherBase::finished, this, &SurfaceGraph::handleComputed);

    for (auto& series : series_)
        series = new QSurface3DSeries(new QSurfaceDataProxy, this);
    styleView();
}

SurfaceGraph::~SurfaceGraph()
{
    watcher_.disconnect(this);
    watcher_.waitForFinished();
    // The view owns the series it shows; those it does not are children.
    delete surface_.data();
}

void SurfaceGraph::styleView()
{
    QLinearGradient gradient;
    gradient.setColorAt(0.0, Qt::black);
    gradient.setColorAt(0.33, Qt::blue);
    gradient.setColorAt(0.67, Qt::red);
    gradient.setColorAt(1.0, Qt::yellow);
    for (QSurface3DSeries* series : series_) {
        series->setItemLabelFormat(QStringLiteral("(@xLabel, @zLabel): @yLabel"));
        series->setDrawMode(QSurface3DSeries::DrawSurfaceAndWireframe);
        series->setFlatShadingEnabled(true);
        series->setBaseGradient(gradient);
        series->setColorStyle(Q3DTheme::ColorStyleObjectGradient);
    }
    // A view without its OpenGL context has no theme, axes or series.
    if (!viewReady_)
        return;

    Q3DTheme* theme = surface_->activeTheme();
    theme->setType(Q3DTheme::ThemeQt);
    surface_->setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
    theme->setLabelBackgroundEnabled(false);
    theme->setLabelBorderEnabled(false);
    theme->setBackgroundEnabled(false);
    // Seen from the front and level, the depth axis shrinks to a few pixels
    // (its labels pile up on each other and on the surfaces) and the labels
    // of the horizontal axis stand on end; seen from the corner of the
    // origin and above, both axes of the plane and their labels are open to
    // view.
    surface_->scene()->activeCamera()->setCameraPreset(Q3DCamera::CameraPresetIsometricLeft);
    surface_->scene()->activeCamera()->setTarget(kCornerViewTarget);
    // The window and label colours of the scheme, and the fit to the window.
    // Seen from above, the vertical axis's labels stand on the far edges:
    // they are the ones kept readable.
    look_ = new Graph3DLook(surface_, nullptr, Graph3DLook::kMaxHeightScale, Graph3DLook::kFarLabels);

    const QList<QPair<QValue3DAxis*, QString>> axes{{surface_->axisX(), QStringLiteral("X")},
                                                    {surface_->axisZ(), QStringLiteral("Y")},
                                                    {surface_->axisY(), QStringLiteral("DOP")}};
    for (const auto& axis : axes) {
        axis.first->setTitle(axis.second);
        axis.first->setTitleVisible(true);
        axis.first->setLabelFormat(QStringLiteral("%.2f"));
    }
    surface_->axisX()->setLabelAutoRotation(30);
    surface_->axisZ()->setLabelAutoRotation(30);
    surface_->axisY()->setLabelAutoRotation(90);

    for (QSurface3DSeries* series : series_)
        surface_->addSeries(series);
}

SurfaceGraph::Layout SurfaceGraph::layout() const
{
    Layout layout;
    layout.xMin = xMin_;
    layout.xMax = xMax_;
    layout.yMin = yMin_;
    layout.yMax = yMax_;
    layout.zPlane = zPlane_;
    layout.xSteps = xSteps_;
    layout.ySteps = ySteps_;
    layout.anchors = anchors_;
    return layout;
}

void SurfaceGraph::updateDrawing()
{
    if (busy_) {
        pending_ = true;
        return;
    }
    startComputation();
}

bool SurfaceGraph::isDrawing() const
{
    return busy_;
}

void SurfaceGraph::startComputation()
{
    pending_ = false;
    const Layout snapshot = layout();
    if (qint64(std::max(2, snapshot.xSteps)) * std::max(2, snapshot.ySteps) <= kPointsPerChunk) {
        // One block: computed here at once, sooner than a thread would
        // take it up.
        busy_ = false;
        handOver(*compute(snapshot));
        return;
    }
    busy_ = true;
    watcher_.setFuture(QtConcurrent::run([snapshot] { return compute(snapshot); }));
}

void SurfaceGraph::handleComputed()
{
    const std::shared_ptr<Surfaces> result = watcher_.result();
    if (pending_) {
        // The fields changed meanwhile: this result is outdated.
        startComputation();
        return;
    }
    busy_ = false;
    handOver(*result);
}

void SurfaceGraph::handOver(Surfaces& surfaces)
{
    problem_ = surfaces.problem;
    invalidCount_ = surfaces.invalidCount;
    pointCount_ = surfaces.pointCount;

    double overallMin = std::numeric_limits<double>::max();
    double overallMax = std::numeric_limits<double>::lowest();
    for (int k = 0; k < kDopTypeCount; ++k) {
        QSurfaceDataArray* array = surfaces.arrays[std::size_t(k)];
        surfaces.arrays[std::size_t(k)] = nullptr;
        series_[std::size_t(k)]->dataProxy()->resetArray(array ? array : new QSurfaceDataArray);
        const DopValue value = surfaces.values[std::size_t(k)];
        emit meanDopChanged(DopType(k), value);
        if (series_[std::size_t(k)]->isVisible() && value.count > 0) {
            overallMax = std::max(overallMax, value.max);
            overallMin = std::min(overallMin, value.min);
        }
    }
    if (overallMin > overallMax) {
        // No visible kind has a value: the axis stays where it is.
        overallMin = dopMin_;
        overallMax = dopMax_;
    }
    emit dopRangeChanged(overallMin, overallMax);
}

void SurfaceGraph::toggleSelectionMode(int index)
{
    static const QVector<QAbstract3DGraph::SelectionFlags> modes{
        QAbstract3DGraph::SelectionNone, QAbstract3DGraph::SelectionItem,
        QAbstract3DGraph::SelectionItemAndRow | QAbstract3DGraph::SelectionSlice,
        QAbstract3DGraph::SelectionItemAndColumn | QAbstract3DGraph::SelectionSlice};
    if (index < 0 || index >= modes.size() || !viewReady_)
        return;
    surface_->setSelectionMode(modes[index]);
}

void SurfaceGraph::setAxisXGrids(int count)
{
    if (viewReady_)
        surface_->axisX()->setSegmentCount(count);
}

void SurfaceGraph::setAxisYGrids(int count)
{
    if (viewReady_)
        surface_->axisZ()->setSegmentCount(count);
}

void SurfaceGraph::setAxisZGrids(int count)
{
    if (viewReady_)
        surface_->axisY()->setSegmentCount(count);
}
