#include "ModelView/View/Container/chartcontainer3d.h"

#include "ModelView/View/Container/z3dscatter.h"
#include "ModelView/View/viewlook.h"
#include "common/zmessagemanager.h"

#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <QVBoxLayout>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QValue3DAxis>

using namespace QtDataVisualization;

ChartContainer3D::ChartContainer3D(ChartContainerItem* item, QWidget* parent)
    : ChartContainer(item, parent)
{
    graph_ = new Z3DScatter();
    graphContainer_ = QWidget::createWindowContainer(graph_, this);
    graphReady_ = graph_->hasContext();
    if (!graphReady_) {
        QMessageBox box(QMessageBox::Warning, tr("3D context initialization failed"),
                        tr("context initialization failed,lack of sufficient platform support for OpenGL.")
                            + tr("The current graphics card does not support 3D rendering of this application. The "
                                 "program will be closed. Please restart later"),
                        QMessageBox::Ok, ZMessageManager::dialogParent(this));
        box.exec();
        QSettings().setValue(QStringLiteral("Is3DEnabled"), false);
        QApplication::closeAllWindows();
    }
    chartLayout_->addWidget(graphContainer_);
    if (!graphReady_)
        return;

    Q3DTheme* theme = graph_->activeTheme();
    theme->setType(Q3DTheme::ThemeQt);
    QFont font = theme->font();
    font.setPointSize(10);
    theme->setFont(font);
    graph_->setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
    graph_->scene()->activeCamera()->setCameraPreset(Q3DCamera::CameraPresetFront);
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
    setBackGroundTransparent(false);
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
        theme->setBackgroundEnabled(false);
        theme->setWindowColor(viewColor(ZColorSchemeManager::kBackgroundColorNormal, QColor(Qt::white)));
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
