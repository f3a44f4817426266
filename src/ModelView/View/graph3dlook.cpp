#include "ModelView/View/graph3dlook.h"

#include "ModelView/View/viewlook.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QWidget>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QAbstract3DGraph>

#include <algorithm>
#include <cmath>

using namespace QtDataVisualization;

namespace {
// The graph library's scale, as a share of the window's height, is this
// ratio times the window's width over its height, at most 1.
constexpr float kLibraryRatio = 1.0f / 1.6f;

// The library gives a label the height 0.05 + point size / 500 in the scene
// (whatever its text), the picture of the text filling it.
constexpr float kLabelBaseHeight = 0.05f;
constexpr float kLabelHeightPerPoint = 1.0f / 500.0f;
// Point sizes differing by less than this draw the same: the labels are not
// made again for them.
constexpr float kPointSizeStep = 0.5f;
} // namespace

const QVector3D Graph3DLook::kMiddleTarget(0, -0.5f, 0);

Graph3DLook::Graph3DLook(QAbstract3DGraph* graph, QWidget* host, float maxHeightScale, float labelShare)
    : QObject(graph)
    , graph_(graph)
    , maxHeightScale_(maxHeightScale)
    , labelShare_(labelShare)
{
    setHost(host);
    if (graph->activeTheme() && graph->activeTheme()->font().pointSizeF() > 0)
        basePointSize_ = float(graph->activeTheme()->font().pointSizeF());
    connect(graph, &QWindow::widthChanged, this, &Graph3DLook::fitZoom);
    connect(graph, &QWindow::heightChanged, this, &Graph3DLook::fitZoom);
    connect(graph->scene()->activeCamera(), &Q3DCamera::zoomLevelChanged, this, &Graph3DLook::fitLabels);
    applyColors();
    fitZoom();
    fitLabels();
}

float Graph3DLook::labelTextHeight()
{
    const float ownDigits = float(QFontMetricsF(QGuiApplication::font()).tightBoundingRect(QStringLiteral("0123456789")).height());
    return std::max(kMinLabelTextHeight, kOwnDigitsShare * ownDigits);
}

float Graph3DLook::labelPointSizeFor(float scalePixels, float textHeight, float minimum, float labelShare)
{
    if (scalePixels <= 0)
        return minimum;
    const float labelHeight = textHeight / (labelShare * scalePixels);
    const float points = (labelHeight - kLabelBaseHeight) / kLabelHeightPerPoint;
    // Up to the next step, so that the labels are never below the height.
    return std::max(minimum, std::ceil(points / kPointSizeStep) * kPointSizeStep);
}

float Graph3DLook::scalePixels() const
{
    const int width = graph_->width();
    const int height = graph_->height();
    if (width <= 0 || height <= 0)
        return 0;
    const float share = std::min(1.0f, kLibraryRatio * float(width) / float(height));
    return float(height) * share * graph_->scene()->activeCamera()->zoomLevel() / 100.0f;
}

void Graph3DLook::fitLabels()
{
    Q3DTheme* theme = graph_->activeTheme();
    if (!theme)
        return;
    const float scale = scalePixels();
    // A window not laid out yet keeps the font; its first size fits it.
    if (scale <= 0)
        return;
    // The labels on the box's far edges, in perspective smaller than those
    // kept readable, stay at least kMinLabelTextHeight high as well.
    const float points = std::max(labelPointSizeFor(scale, labelTextHeight(), basePointSize_, labelShare_),
                                  labelPointSizeFor(scale, kMinLabelTextHeight, basePointSize_, kFarLabelShare));
    QFont font = theme->font();
    if (qAbs(font.pointSizeF() - points) < kPointSizeStep / 2)
        return;
    font.setPointSizeF(points);
    theme->setFont(font);
}

void Graph3DLook::setHost(QWidget* host)
{
    if (host)
        host->installEventFilter(this);
}

float Graph3DLook::zoomFactorFor(int width, int height, float maxHeightScale, float sideRoom)
{
    if (width <= 0 || height <= 0)
        return 1;
    const float widthScale = kLibraryRatio * float(width) / float(height);
    // A narrow window: the library scales the graph to its width, and the
    // labels and titles beside the box need room of their own that does not
    // shrink with it.
    const float narrowScale = std::max(kLibraryRatio / 2 * float(width), kLibraryRatio * float(width) - sideRoom) / float(height);
    return std::min(maxHeightScale, narrowScale) / std::min(1.0f, widthScale);
}

float Graph3DLook::ownLabelHeight() const
{
    return labelTextHeight() / labelShare_;
}

float Graph3DLook::nearLabelPixels() const
{
    return kNearLabelShare * std::max(ownLabelHeight(), kFarLabelHeight);
}

float Graph3DLook::labelRoomFactor() const
{
    // How much higher on screen the labels kept readable stand because the
    // far ones must reach the least height, compared with the height they
    // keep for themselves.
    const float raise = kFarLabelHeight / ownLabelHeight();
    if (raise <= 1)
        return 1;
    return 1.0f / (1.0f + kLabelRoomPerRaise * (raise - 1.0f));
}

void Graph3DLook::fitZoom()
{
    const float factor = zoomFactorFor(graph_->width(), graph_->height(), maxHeightScale_ * labelRoomFactor(),
                                       kSideRoomPerLabelPixel * nearLabelPixels());
    if (qFuzzyCompare(factor, zoomFactor_)) {
        fitLabels();
        return;
    }
    Q3DCamera* camera = graph_->scene()->activeCamera();
    camera->setZoomLevel(camera->zoomLevel() * factor / zoomFactor_);
    zoomFactor_ = factor;
    // The zoom may stay as it was while the window's size changed.
    fitLabels();
}

void Graph3DLook::setLabelsShown(bool shown)
{
    labelsShown_ = shown;
    applyColors();
}

void Graph3DLook::applyColors()
{
    Q3DTheme* theme = graph_->activeTheme();
    if (!theme)
        return;
    const QColor background = viewColor(ZColorSchemeManager::kBackgroundColorNormal, QColor(Qt::white));
    theme->setWindowColor(background);
    theme->setBackgroundColor(background);
    theme->setLabelTextColor(labelsShown_ ? viewColor(ZColorSchemeManager::kForegroundColorNormal, QColor(Qt::black))
                                          : QColor(Qt::transparent));
    theme->setGridLineColor(withContrast(viewColor(ZColorSchemeManager::kBorderColorNormal, QColor(Qt::lightGray)),
                                         background, kGridContrast));
}

bool Graph3DLook::eventFilter(QObject* watched, QEvent* event)
{
    // A new colour scheme is a new application style sheet, which every
    // widget is told of.
    if (event->type() == QEvent::StyleChange)
        applyColors();
    // The program's font sets how high the labels stand.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
        fitZoom();
    return QObject::eventFilter(watched, event);
}
