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
// The library draws the picture of a label with the theme's font at this
// point size, the picture as high as the font; it is then scaled to the
// label's height in the scene.
constexpr int kLabelPictureSize = 50;
// Metrics of a common sans-serif font, for a font that measures nothing.
constexpr float kFallbackDigitShare = 0.6f;
constexpr float kFallbackLengthPerDigit = 3.5f;
} // namespace

const QVector3D Graph3DLook::kMiddleTarget(0, -0.5f, 0);
const QString Graph3DLook::kLabelFamily = QStringLiteral("DejaVu Sans");

Graph3DLook::Graph3DLook(QAbstract3DGraph* graph, QWidget* host, float maxHeightScale, float labelScale)
    : QObject(graph)
    , graph_(graph)
    , maxHeightScale_(maxHeightScale)
    , labelScale_(labelScale)
{
    setHost(host);
    if (Q3DTheme* theme = graph->activeTheme()) {
        QFont font = theme->font();
        if (font.pointSizeF() > 0)
            basePointSize_ = float(font.pointSizeF());
        font.setFamily(kLabelFamily);
        theme->setFont(font);
        metrics_ = labelMetrics(font);
    } else {
        metrics_ = labelMetrics(QFont(kLabelFamily));
    }
    Q3DCamera* camera = graph->scene()->activeCamera();
    userZoom_ = camera->zoomLevel();
    connect(graph, &QWindow::widthChanged, this, &Graph3DLook::fitZoom);
    connect(graph, &QWindow::heightChanged, this, &Graph3DLook::fitZoom);
    connect(camera, &Q3DCamera::zoomLevelChanged, this, &Graph3DLook::handleZoomChanged);
    applyColors();
    fitZoom();
}

Graph3DLook::LabelMetrics Graph3DLook::labelMetrics(const QFont& font)
{
    QFont picture = font;
    picture.setPointSize(kLabelPictureSize);
    const QFontMetricsF measured(picture);
    const qreal digits = measured.tightBoundingRect(QStringLiteral("0123456789")).height();
    LabelMetrics metrics;
    if (digits <= 0 || measured.height() <= 0) {
        metrics.digitShare = kFallbackDigitShare;
        metrics.lengthPerDigit = kFallbackLengthPerDigit;
        return metrics;
    }
    metrics.digitShare = float(digits / measured.height());
    metrics.lengthPerDigit = float(measured.horizontalAdvance(QStringLiteral("00.00")) / digits);
    return metrics;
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
    const float points
        = std::max(labelPointSizeFor(scale, labelTextHeight(), basePointSize_, labelScale_ * metrics_.digitShare),
                   labelPointSizeFor(scale, kMinLabelTextHeight, basePointSize_, kFarLabels * metrics_.digitShare));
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
    return labelTextHeight() / (labelScale_ * metrics_.digitShare);
}

float Graph3DLook::farLabelHeight() const
{
    return kMinLabelTextHeight / (kFarLabels * metrics_.digitShare);
}

float Graph3DLook::nearDigitPixels() const
{
    return kNearLabels * metrics_.digitShare * std::max(ownLabelHeight(), farLabelHeight());
}

float Graph3DLook::labelRoomFactor() const
{
    // How much higher on screen the labels kept readable stand because the
    // far ones must reach the least height, compared with the height they
    // keep for themselves.
    const float raise = farLabelHeight() / ownLabelHeight();
    if (raise <= 1)
        return 1;
    return 1.0f / (1.0f + kLabelRoomPerRaiseAndLength * metrics_.lengthPerDigit * (raise - 1.0f));
}

void Graph3DLook::fitZoom()
{
    const float sideRoom = kSideRoomPerLabelLength * nearDigitPixels() * metrics_.lengthPerDigit;
    const float factor
        = zoomFactorFor(graph_->width(), graph_->height(), maxHeightScale_ * labelRoomFactor(), sideRoom);
    if (!qFuzzyCompare(factor, zoomFactor_)) {
        zoomFactor_ = factor;
        applyZoom();
    }
    // The zoom may stay as it was while the window's size changed.
    fitLabels();
}

void Graph3DLook::setUserZoom(float zoom)
{
    userZoom_ = zoom;
    applyZoom();
}

void Graph3DLook::applyZoom()
{
    // The camera keeps its zoom within its limits; the user's zoom stays
    // as set for the next size.
    applyingZoom_ = true;
    graph_->scene()->activeCamera()->setZoomLevel(userZoom_ * zoomFactor_);
    applyingZoom_ = false;
}

void Graph3DLook::handleZoomChanged()
{
    if (!applyingZoom_)
        userZoom_ = graph_->scene()->activeCamera()->zoomLevel() / zoomFactor_;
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
