#include "ModelView/View/graph3dlook.h"

#include "ModelView/View/viewlook.h"

#include <QEvent>
#include <QWidget>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QAbstract3DGraph>

#include <algorithm>

using namespace QtDataVisualization;

namespace {
// The graph library's scale, as a share of the window's height, is this
// ratio times the window's width over its height, at most 1.
constexpr float kLibraryRatio = 1.0f / 1.6f;
} // namespace

const QVector3D Graph3DLook::kMiddleTarget(0, -0.5f, 0);

Graph3DLook::Graph3DLook(QAbstract3DGraph* graph, QWidget* host, float maxHeightScale)
    : QObject(graph)
    , graph_(graph)
    , maxHeightScale_(maxHeightScale)
{
    setHost(host);
    connect(graph, &QWindow::widthChanged, this, &Graph3DLook::fitZoom);
    connect(graph, &QWindow::heightChanged, this, &Graph3DLook::fitZoom);
    applyColors();
    fitZoom();
}

void Graph3DLook::setHost(QWidget* host)
{
    if (host)
        host->installEventFilter(this);
}

float Graph3DLook::zoomFactorFor(int width, int height, float maxHeightScale)
{
    if (width <= 0 || height <= 0)
        return 1;
    const float widthScale = kLibraryRatio * float(width) / float(height);
    return std::min(maxHeightScale, widthScale) / std::min(1.0f, widthScale);
}

void Graph3DLook::fitZoom()
{
    const float factor = zoomFactorFor(graph_->width(), graph_->height(), maxHeightScale_);
    if (qFuzzyCompare(factor, zoomFactor_))
        return;
    Q3DCamera* camera = graph_->scene()->activeCamera();
    camera->setZoomLevel(camera->zoomLevel() * factor / zoomFactor_);
    zoomFactor_ = factor;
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
    theme->setGridLineColor(viewColor(ZColorSchemeManager::kBorderColorNormal, QColor(Qt::lightGray)));
}

bool Graph3DLook::eventFilter(QObject* watched, QEvent* event)
{
    // A new colour scheme is a new application style sheet, which every
    // widget is told of.
    if (event->type() == QEvent::StyleChange)
        applyColors();
    return QObject::eventFilter(watched, event);
}
