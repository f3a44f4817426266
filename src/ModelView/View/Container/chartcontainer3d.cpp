#include "ModelView/View/Container/chartcontainer3d.h"

#include "ModelView/View/Container/z3dscatter.h"
#include "ModelView/View/graph3dlook.h"
#include "common/widgets/zwindowhost.h"
#include "common/zlog.h"
#include "common/zmessagemanager.h"

#include <QApplication>
#include <QHideEvent>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QValue3DAxis>
#include <QtDataVisualization/QValue3DAxisFormatter>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace QtDataVisualization;

namespace {
// The share of the window's height the graph's scale takes at most: the
// front view's picture, aimed at its middle, lies in the window with a
// margin, which takes the labels raised for a small window.
constexpr float kMaxHeightScale = 0.78f;

// The depth axis's labels without the one at its far end: in the front
// view that label stands on the box's far corner, where the vertical axis
// puts its lowest label, and the two would run into each other. The grid
// line stays; the far end's value is the range's maximum ("Plot settings").
class FarEndBlankFormatter : public QValue3DAxisFormatter
{
protected:
    QValue3DAxisFormatter* createNewInstance() const override { return new FarEndBlankFormatter; }
    void recalculate() override
    {
        QValue3DAxisFormatter::recalculate();
        if (!labelStrings().isEmpty())
            labelStrings().last().clear();
    }
};
} // namespace

ChartContainer3D::ChartContainer3D(ChartContainerItem* item, QWidget* parent)
    : ChartContainer(item, parent)
{
    releaseTimer_ = new QTimer(this);
    releaseTimer_->setSingleShot(true);
    releaseTimer_->setInterval(kReleaseDelayMs);
    connect(releaseTimer_, &QTimer::timeout, this, &ChartContainer3D::releaseGraph);

    if (createGraph())
        return;
    QMessageBox box(QMessageBox::Warning, tr("3D context initialization failed"),
                    tr("context initialization failed,lack of sufficient platform support for OpenGL.")
                        + tr("The current graphics card does not support 3D rendering of this application. The "
                             "program will be closed. Please restart later"),
                    QMessageBox::Ok, ZMessageManager::dialogParent(this));
    box.exec();
    QSettings().setValue(QStringLiteral("Is3DEnabled"), false);
    QApplication::closeAllWindows();
}

bool ChartContainer3D::createGraph()
{
    graph_ = new Z3DScatter();
    graphHost_ = new ZWindowHost(graph_, tr("3D graph"), this);
    graphContainer_ = graphHost_->container();
    graphReady_ = graph_->hasContext();
    look_ = nullptr;
    chartLayout_->addWidget(graphHost_);
    if (!graphReady_)
        return false;

    Q3DTheme* theme = graph_->activeTheme();
    theme->setType(Q3DTheme::ThemeQt);
    QFont font = theme->font();
    font.setPointSize(10);
    theme->setFont(font);
    graph_->setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
    graph_->scene()->activeCamera()->setCameraPreset(Q3DCamera::CameraPresetFront);
    graph_->scene()->activeCamera()->setTarget(Graph3DLook::kMiddleTarget);
    theme->setLabelBackgroundEnabled(false);
    theme->setLabelBorderEnabled(false);

    const QList<QPair<QValue3DAxis*, QString>> axes{
        {graph_->axisX(), QStringLiteral("X")}, {graph_->axisY(), QStringLiteral("Z")}, {graph_->axisZ(), QStringLiteral("Y")}};
    for (const auto& axis : axes) {
        axis.first->setAutoAdjustRange(false);
        axis.first->setRange(-10, 10);
        axis.first->setTitle(axis.second);
        axis.first->setTitleVisible(true);
    }
    // The labels lie in the box's walls and floor, which the front view
    // sees at an angle (the floor's at a shallow one, which squeezes the
    // depth axis's labels to faint strokes): turned to the camera, they all
    // read upright.
    for (QValue3DAxis* axis : {graph_->axisX(), graph_->axisY(), graph_->axisZ()})
        axis->setLabelAutoRotation(90);
    graph_->axisZ()->setFormatter(new FarEndBlankFormatter);
    look_ = new Graph3DLook(graph_, graphContainer_, kMaxHeightScale);
    setBackGroundTransparent(false);
    return true;
}

void ChartContainer3D::releaseGraph()
{
    releaseTimer_->stop();
    if (graphReleased_ || !graph_)
        return;
    if (graphReady_) {
        const Q3DCamera* camera = graph_->scene()->activeCamera();
        // The zoom without the fit to this window, which the next one fits anew.
        camera_ = Camera{camera->xRotation(), camera->yRotation(), look_->userZoom(), camera->target()};
        detachResources();
    }
    // The host owns the graph.
    delete graphHost_;
    graphHost_ = nullptr;
    graphContainer_ = nullptr;
    graph_ = nullptr;
    look_ = nullptr;
    graphReady_ = false;
    graphReleased_ = true;
#ifdef __GLIBC__
    // The frame buffers are large: give their pages back at once.
    malloc_trim(0);
#endif
}

void ChartContainer3D::rebuildGraph()
{
    releaseTimer_->stop();
    if (!graphReleased_)
        return;
    graphReleased_ = false;
    if (!createGraph()) {
        zWarning() << "3D graph could not be made again: no OpenGL context";
        return;
    }
    setUpGraph();
    attachResources();
    Q3DCamera* camera = graph_->scene()->activeCamera();
    camera->setTarget(camera_.target);
    camera->setXRotation(camera_.xRotation);
    camera->setYRotation(camera_.yRotation);
    look_->setUserZoom(camera_.userZoom);
}

void ChartContainer3D::showEvent(QShowEvent* event)
{
    ChartContainer::showEvent(event);
    releaseTimer_->stop();
    rebuildGraph();
}

void ChartContainer3D::hideEvent(QHideEvent* event)
{
    ChartContainer::hideEvent(event);
    // A minimised window keeps its graphs; a container that is not shown
    // lets its graph go after a moment (a quick look at another tab does
    // not rebuild it).
    if (!event->spontaneous() && !graphReleased_)
        releaseTimer_->start();
}

void ChartContainer3D::setBackGroundTransparent(bool transparent)
{
    if (!graphReady_)
        return;
    Q3DTheme* theme = graph_->activeTheme();
    if (transparent) {
        theme->setBackgroundEnabled(true);
        theme->setBackgroundColor(Qt::white);
        theme->setWindowColor(Qt::white);
        theme->setLabelTextColor(Qt::black);
    } else {
        // The scheme's colours, the labels' included (a screenshot leaves
        // them black).
        theme->setBackgroundEnabled(false);
        look_->applyColors();
    }
}

QImage ChartContainer3D::renderScreenShot()
{
    if (!graphReady_)
        return QImage();
    setBackGroundTransparent(true);
    const QImage image = graph_->renderToImage(100, QSize());
    setBackGroundTransparent(false);
    return image;
}

void ChartContainer3D::handleScreenShot()
{
    saveScreenShot(renderScreenShot(), 100);
}
