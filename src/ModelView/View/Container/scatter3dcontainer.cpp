/*
 * Shows positions as marker and track series in a 3-D graph that can come and go while the
 * container lives on. The item holds the lasting settings: updateSetting copies a column to the
 * boxes and, while graphReady_ is set, to the graph's axes. setUpGraph replays those columns on a
 * new graph, and attachResources and detachResources move the series between their resources and
 * the graph. Code that touches graph_ therefore tests graphReady_ first, since the pointer is null
 * while the graph is let go.
 */
#include "ModelView/View/Container/scatter3dcontainer.h"

#include "ModelView/Model/Container/scatter3dcontaineritem.h"
#include "ModelView/View/Container/z3dscatter.h"
#include "ModelView/View/Resource/scatter3dresource.h"
#include "ModelView/View/viewlook.h"
#include "common/widgets/separatorlines.h"
#include "common/widgets/zpopupshadowwindow.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDataVisualization/QValue3DAxis>

using namespace QtDataVisualization;

Scatter3DContainer::Scatter3DContainer(Scatter3DContainerItem* item, QWidget* parent)
    : ChartContainer3D(item, parent)
{
    QVBoxLayout* contentLayout = createPlotSettings(tr("Plot settings"));
    QWidget* content = contentLayout->parentWidget();

    int row = 0;
    QGridLayout* axisGrid = createAxisGrid(row, tr("Axis Min"), tr("Axis Max"));
    // The addresses of the members let one loop create the six boxes. It has to run before
    // generateAxisWidget is given the pointers, which hold nothing usable until then.
    QDoubleSpinBox** boxes[] = {&xMinBox_, &xMaxBox_, &yMinBox_, &yMaxBox_, &zMinBox_, &zMaxBox_};
    for (QDoubleSpinBox** box : boxes) {
        *box = new QDoubleSpinBox();
        (*box)->setDecimals(2);
    }
    generateAxisWidget(axisGrid, row, tr("X"), Scatter3DContainerItem::XMinColumn, xMinBox_,
                       Scatter3DContainerItem::XMaxColumn, xMaxBox_);
    generateAxisWidget(axisGrid, row, tr("Y"), Scatter3DContainerItem::YMinColumn, yMinBox_,
                       Scatter3DContainerItem::YMaxColumn, yMaxBox_);
    generateAxisWidget(axisGrid, row, tr("Z"), Scatter3DContainerItem::ZMinColumn, zMinBox_,
                       Scatter3DContainerItem::ZMaxColumn, zMaxBox_);
    contentLayout->addLayout(axisGrid);
    contentLayout->addWidget(generateHorizontalLine(content));
    contentLayout->addWidget(generateHorizontalLine(content));

    auto* gridGrid = new QGridLayout();
    row = 0;
    xGridBox_ = generateGridWidget(gridGrid, row, tr("X Grids"), Scatter3DContainerItem::XGridsColumn);
    yGridBox_ = generateGridWidget(gridGrid, row, tr("Y Grids"), Scatter3DContainerItem::YGridsColumn);
    zGridBox_ = generateGridWidget(gridGrid, row, tr("Z Grids"), Scatter3DContainerItem::ZGridsColumn);
    contentLayout->addLayout(gridGrid);

    trackLengthBox_ = new QSpinBox();
    trackLengthBox_->setRange(1, 1000000);
    trackLengthBox_->setPrefix(tr("All Track Length: "));
    trackLengthBox_->setSuffix(tr(" Points"));
    contentLayout->addWidget(trackLengthBox_);
    showMarkerBox_ = new QCheckBox(tr("Show All Series Marker"));
    showMarkerBox_->setChecked(true);
    contentLayout->addWidget(showMarkerBox_);
    showTrackBox_ = new QCheckBox(tr("Show All Series Track"));
    showTrackBox_->setChecked(true);
    contentLayout->addWidget(showTrackBox_);

    // editingFinished comes on Enter or when the focus leaves, so typing 500 does not store 5 and
    // 50 on the way, and the setValue in updateSetting does not write back to the item.
    connect(trackLengthBox_, &QSpinBox::editingFinished, this,
            [this] { item_->setData(Scatter3DContainerItem::TrackLengthColumn, trackLengthBox_->value()); });
    // The two check boxes act on the resources directly and store nothing in the item. The list is
    // copied so that the loop stays valid even if a setter leads to a change of resources_, and
    // resources of another type are skipped by the cast.
    const auto forEachScatter = [this](void (Scatter3DResource::*setter)(bool), bool checked) {
        const QList<BaseResource*> resources = resources_;
        for (BaseResource* resource : resources) {
            if (auto* scatter = qobject_cast<Scatter3DResource*>(resource))
                (scatter->*setter)(checked);
        }
    };
    // clicked is raised by the user's click and not by setChecked, so setting the box from code
    // leaves the series alone.
    connect(showMarkerBox_, &QCheckBox::clicked, this,
            [forEachScatter](bool checked) { forEachScatter(&Scatter3DResource::setShowMarker, checked); });
    connect(showTrackBox_, &QCheckBox::clicked, this,
            [forEachScatter](bool checked) { forEachScatter(&Scatter3DResource::setShowScatterTrack, checked); });
}

void Scatter3DContainer::applyAxisRange(QValue3DAxis* (Q3DScatter::*axisOf)() const, int minColumn, int maxColumn)
{
    if (!graphReady_)
        return;
    QValue3DAxis* axis = (graph_->*axisOf)();
    const float min = item_->data(minColumn, Qt::DisplayRole).toFloat();
    const float max = item_->data(maxColumn, Qt::DisplayRole).toFloat();
    if (min <= max) {
        axis->setRange(min, max);
    } else {
        // The bounds can be crossed while only one of them has been updated. The axis keeps its
        // range valid by moving the other end, so with 5 and 2 setMin first pushes the maximum
        // above 5, then setMax pulls the minimum below 2: the maximum wins until the columns agree
        // again.
        axis->setMin(min);
        axis->setMax(max);
    }
}

// The series have to leave the graph here, while this class still exists: they belong to the graph
// while shown and would be deleted with it, and the base destructor can no longer reach this
// class's detachResources.
Scatter3DContainer::~Scatter3DContainer()
{
    for (BaseResource* resource : qAsConst(resources_))
        detachSeries(resource);
}

void Scatter3DContainer::handleResourceAdded(BaseResource* resource)
{
    ChartContainer::handleResourceAdded(resource);
    attachSeries(resource);
}

void Scatter3DContainer::attachSeries(BaseResource* resource)
{
    auto* scatter = qobject_cast<Scatter3DResource*>(resource);
    // Without a ready graph nothing is added; the resource stays in resources_, from which
    // attachResources adds its series to the next graph.
    if (!scatter || !graphReady_)
        return;
    graph_->addSeries(scatter->marker());
    graph_->addSeries(scatter->trackSeries());
}

// Replays the stored axis bounds and grid counts on a new graph, which starts with Qt's defaults.
// The loop relies on these columns being numbered without a gap between XMinColumn and
// ZGridsColumn, so a new graph setting outside that span would not be restored. graphReady_ must
// already be set, or only the boxes are refreshed.
void Scatter3DContainer::setUpGraph()
{
    for (int column = Scatter3DContainerItem::XMinColumn; column <= Scatter3DContainerItem::ZGridsColumn; ++column)
        updateSetting(column);
}

void Scatter3DContainer::attachResources()
{
    for (BaseResource* resource : qAsConst(resources_))
        attachSeries(resource);
}

// Has to run before graphReady_ is cleared and the graph deleted, because detachSeries does
// nothing once the flag is false.
void Scatter3DContainer::detachResources()
{
    for (BaseResource* resource : qAsConst(resources_))
        detachSeries(resource);
}

void Scatter3DContainer::handleResourceRemoved(BaseResource* resource)
{
    ChartContainer::handleResourceRemoved(resource);
    // The resource must still be a complete object at this point, as its two series are asked for
    // after the base has dealt with it.
    detachSeries(resource);
}

void Scatter3DContainer::detachSeries(BaseResource* resource)
{
    auto* scatter = qobject_cast<Scatter3DResource*>(resource);
    if (!scatter || !graphReady_)
        return;
    // Only series the graph really holds are taken out, so a second call for the same resource
    // changes nothing, as does a null series.
    const QList<QScatter3DSeries*> shown = graph_->seriesList();
    for (QScatter3DSeries* series : {scatter->marker(), scatter->trackSeries()}) {
        if (series && shown.contains(series)) {
            graph_->removeSeries(series);
            // Back to its resource, which owns it.
            series->setParent(scatter);
        }
    }
}

void Scatter3DContainer::updateSetting(int column)
{
    const QVariant value = item_->data(column, Qt::DisplayRole);
    const float f = value.toFloat();
    switch (column) {
    case Scatter3DContainerItem::XMinColumn:
        applyAxisRange(&Q3DScatter::axisX, Scatter3DContainerItem::XMinColumn, Scatter3DContainerItem::XMaxColumn);
        xMinBox_->setValue(f);
        // The new minimum also becomes the lower limit of the maximum box, so the user cannot
        // enter crossed bounds there. The maximum cases do the same the other way round.
        xMaxBox_->setMinimum(f);
        break;
    case Scatter3DContainerItem::XMaxColumn:
        applyAxisRange(&Q3DScatter::axisX, Scatter3DContainerItem::XMinColumn, Scatter3DContainerItem::XMaxColumn);
        xMaxBox_->setValue(f);
        xMinBox_->setMaximum(f);
        break;
    case Scatter3DContainerItem::YMinColumn:
        // Item Y goes to the graph's axisZ and item Z to axisY, because Qt's 3-D graphs use Y as
        // the vertical axis. The grid cases below swap in the same way and have to stay in step
        // with this.
        applyAxisRange(&Q3DScatter::axisZ, Scatter3DContainerItem::YMinColumn, Scatter3DContainerItem::YMaxColumn);
        yMinBox_->setValue(f);
        yMaxBox_->setMinimum(f);
        break;
    case Scatter3DContainerItem::YMaxColumn:
        applyAxisRange(&Q3DScatter::axisZ, Scatter3DContainerItem::YMinColumn, Scatter3DContainerItem::YMaxColumn);
        yMaxBox_->setValue(f);
        yMinBox_->setMaximum(f);
        break;
    case Scatter3DContainerItem::ZMinColumn:
        applyAxisRange(&Q3DScatter::axisY, Scatter3DContainerItem::ZMinColumn, Scatter3DContainerItem::ZMaxColumn);
        zMinBox_->setValue(f);
        zMaxBox_->setMinimum(f);
        break;
    case Scatter3DContainerItem::ZMaxColumn:
        applyAxisRange(&Q3DScatter::axisY, Scatter3DContainerItem::ZMinColumn, Scatter3DContainerItem::ZMaxColumn);
        zMaxBox_->setValue(f);
        zMinBox_->setMaximum(f);
        break;
    case Scatter3DContainerItem::XGridsColumn:
        // Only the graph call is guarded: the box follows the item even while the graph is let go,
        // and setUpGraph sets the segment count later.
        if (graphReady_)
            graph_->axisX()->setSegmentCount(value.toInt());
        xGridBox_->setValue(value.toInt());
        break;
    case Scatter3DContainerItem::YGridsColumn:
        if (graphReady_)
            graph_->axisZ()->setSegmentCount(value.toInt());
        yGridBox_->setValue(value.toInt());
        break;
    case Scatter3DContainerItem::ZGridsColumn:
        if (graphReady_)
            graph_->axisY()->setSegmentCount(value.toInt());
        zGridBox_->setValue(value.toInt());
        break;
    case Scatter3DContainerItem::TrackLengthColumn:
        trackLengthBox_->setValue(value.toInt());
        break;
    default:
        if (column <= ChartContainerItem::SeriesWidgetWidthColumn)
            ChartContainer::updateSetting(column);
        break;
    }
}
