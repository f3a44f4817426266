/*
 * Draws a 3-D scatter item with two series: a track of its positions and a marker that holds at
 * most the newest one. Setting changes arrive by column in updateSetting, which reads the item
 * again and adjusts the visibility, the marker mesh or the track's item size. A refresh copies the
 * item's track and fills both proxies inside the function given to handOverToGui.
 */
#include "ModelView/View/Resource/scatter3dresource.h"

#include "ModelView/Model/Resource/scatter3dresourceitem.h"
#include "ModelView/View/Resource/scatter3dresourcesettingwidget.h"
#include "ModelView/View/chartrendering.h"

#include <QtDataVisualization/QScatterDataProxy>

using namespace QtDataVisualization;

namespace {
const QString kAirplaneMesh = QStringLiteral(":/obj/paperplane.obj");
const QString kTrackSphereMesh = QStringLiteral(":/obj/sphere.obj");
}

Scatter3DResource::Scatter3DResource(Scatter3DResourceItem* item, QObject* parent)
    : ChartResource3D(item, new Scatter3DResourceSettingWidget(item, nullptr), parent)
    , scatter3DItem_(item)
{
    trackSeries_ = new QScatter3DSeries(this);
    // The library's y axis is the vertical one, so the label ends with the height.
    trackSeries_->setItemLabelFormat(QStringLiteral("@xLabel,@zLabel,@yLabel"));
    if (ChartRendering::isSoftwareOpenGL()) {
        // A software rasterizer shades every triangle of every shape of the
        // track in the GUI thread, and the library's sphere has many: there
        // the track is drawn with a sphere of few triangles that looks the
        // same at the size of a track's shapes.
        trackSeries_->setMesh(QAbstract3DSeries::MeshUserDefined);
        trackSeries_->setUserDefinedMesh(kTrackSphereMesh);
    }
    marker_ = new QScatter3DSeries(this);
    // The item's name becomes a fixed part of the format here, at construction.
    marker_->setItemLabelFormat(QStringLiteral("%1:@xLabel,@zLabel,@yLabel").arg(item->name()));
}

// A series its graph has already destroyed leaves a null QPointer, and deleting null does nothing.
Scatter3DResource::~Scatter3DResource()
{
    // A graph may have taken the series over; they are the resource's all
    // the same.
    delete marker_.data();
    delete trackSeries_.data();
}

// Writes only the item; the series itself is switched by updateSetting through
// handleVisibleChanged.
void Scatter3DResource::setShowMarker(bool show)
{
    scatter3DItem_->setData(Scatter3DResourceItem::ShowMarkerColumn, show);
}

void Scatter3DResource::setShowScatterTrack(bool show)
{
    scatter3DItem_->setData(Scatter3DResourceItem::ShowScatterTrackColumn, show);
}

void Scatter3DResource::updateSetting(int column)
{
    switch (column) {
    case Scatter3DResourceItem::ShowMarkerColumn:
    case Scatter3DResourceItem::ShowScatterTrackColumn:
        // The item's own visibility is passed on, so a part switched on in a hidden resource stays
        // hidden.
        handleVisibleChanged(scatter3DItem_->isVisible());
        break;
    case Scatter3DResourceItem::MarkerTypeColumn:
    case Scatter3DResourceItem::MarkerSizeColumn:
        updateMarkerMesh();
        break;
    case Scatter3DResourceItem::TrackWidthColumn:
        // The settings row stores the width as a fraction: 5 % arrives here as 0.05.
        trackSeries_->setItemSize(scatter3DItem_->data(column, Qt::DisplayRole).toFloat());
        break;
    default:
        if (column <= Scatter3DResourceItem::ColorColumn)
            ChartResource3D::updateSetting(column);
        break;
    }
}

// Sets mesh and size together, because the airplane needs a scale of its own. A type without a
// case leaves both as they were.
void Scatter3DResource::updateMarkerMesh()
{
    const float size = scatter3DItem_->data(Scatter3DResourceItem::MarkerSizeColumn, Qt::DisplayRole).toFloat();
    switch (scatter3DItem_->data(Scatter3DResourceItem::MarkerTypeColumn, Qt::DisplayRole).toInt()) {
    case Scatter3DResourceItem::Sphere:
        marker_->setMesh(QAbstract3DSeries::MeshSphere);
        marker_->setItemSize(size);
        break;
    case Scatter3DResourceItem::Pyramid:
        // The triangular pyramid of the library.
        marker_->setMesh(QAbstract3DSeries::MeshMinimal);
        marker_->setItemSize(size);
        break;
    case Scatter3DResourceItem::Airplane:
        marker_->setMesh(QAbstract3DSeries::MeshUserDefined);
        marker_->setUserDefinedMesh(kAirplaneMesh);
        // The airplane model is drawn at a twentieth of the item's size: 0.2 gives 0.01.
        marker_->setItemSize(size * 0.05f);
        break;
    default:
        break;
    }
}

void Scatter3DResource::handleVisibleChanged(bool visible)
{
    const QVariant showMarker = scatter3DItem_->data(Scatter3DResourceItem::ShowMarkerColumn, Qt::DisplayRole);
    const QVariant showTrack = scatter3DItem_->data(Scatter3DResourceItem::ShowScatterTrackColumn, Qt::DisplayRole);
    marker_->setVisible(visible && showMarker.toBool());
    trackSeries_->setVisible(visible && showTrack.toBool());
}

void Scatter3DResource::handleColorChanged(const QColor& color)
{
    trackSeries_->setBaseColor(color);
    marker_->setBaseColor(color);
}

void Scatter3DResource::handleDataChanged()
{
    // A copy of the item's track: the proxy takes its own array, never the
    // item's.
    const Scatter3DResourceItem::Track track = scatter3DItem_->track();
    handOverToGui([this, track] {
        // The proxy owns the array it is given and frees the one it held before, hence a new array
        // for every refresh.
        trackSeries_->dataProxy()->resetArray(new QScatterDataArray(track));
        // The marker series holds no item or one: an empty track empties it, the first position is
        // added, and later ones overwrite item 0.
        QScatterDataProxy* markerProxy = marker_->dataProxy();
        if (track.isEmpty())
            markerProxy->resetArray(new QScatterDataArray());
        else if (markerProxy->itemCount() == 0)
            markerProxy->addItem(track.last());
        else
            markerProxy->setItem(0, track.last());
    });
}
