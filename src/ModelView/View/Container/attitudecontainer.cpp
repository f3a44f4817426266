/*
 * Shows attitude models as custom items in a 3-D graph with a fixed range and camera. Adding a
 * resource and attaching all of them go through attachModel; removal, detaching and destruction go
 * through releaseModel. A model belongs to the graph while shown and to its resource otherwise, so
 * each way out must hand it back.
 */
#include "ModelView/View/Container/attitudecontainer.h"

#include "ModelView/Model/Container/attitudecontaineritem.h"
#include "ModelView/View/Container/z3dscatter.h"
#include "ModelView/View/graph3dlook.h"
#include "ModelView/View/Resource/attituderesource.h"

#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DInputHandler>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QValue3DAxis>

using namespace QtDataVisualization;

AttitudeContainer::AttitudeContainer(AttitudeContainerItem* item, QWidget* parent)
    : ChartContainer3D(item, parent)
{
    // A virtual call made while the base class is being constructed does not reach this override,
    // so it is called here.
    setUpGraph();
}

void AttitudeContainer::setUpGraph()
{
    if (!graphReady_)
        return;
    Q3DTheme* theme = graph_->activeTheme();
    theme->setGridEnabled(false);
    theme->setLabelBorderEnabled(false);
    theme->setLabelBackgroundEnabled(false);
    look_->setLabelsShown(false);
    for (QValue3DAxis* axis : {graph_->axisX(), graph_->axisY(), graph_->axisZ()}) {
        axis->setTitleVisible(false);
        // The range stays at -10 to 10 whatever is shown, so the scale does not change and 0 lies
        // in the middle.
        axis->setAutoAdjustRange(false);
        axis->setSegmentCount(1);
        axis->setRange(-10, 10);
    }
    for (QAbstract3DInputHandler* handler : graph_->inputHandlers()) {
        if (auto* input = qobject_cast<Q3DInputHandler*>(handler)) {
            // Zooming at the pointer would move the camera target away from the centre set below.
            input->setZoomAtTargetEnabled(false);
            input->setRotationEnabled(false);
        }
    }
    Q3DCamera* camera = graph_->scene()->activeCamera();
    camera->setTarget(QVector3D(0, 0, 0));
    camera->setCameraPreset(Q3DCamera::CameraPresetFront);
}

void AttitudeContainer::attachResources()
{
    for (BaseResource* resource : qAsConst(resources_))
        attachModel(resource);
}

void AttitudeContainer::detachResources()
{
    for (BaseResource* resource : qAsConst(resources_))
        releaseModel(resource);
}

AttitudeContainer::~AttitudeContainer()
{
    // Must happen before the base destructors run: a graph deletes the custom items it still
    // holds, and the resources would be left with dangling pointers.
    for (BaseResource* resource : qAsConst(resources_))
        releaseModel(resource);
}

void AttitudeContainer::handleResourceAdded(BaseResource* resource)
{
    ChartContainer::handleResourceAdded(resource);
    attachModel(resource);
}

void AttitudeContainer::attachModel(BaseResource* resource)
{
    if (!graphReady_)
        return;
    if (auto* attitude = qobject_cast<AttitudeResource*>(resource))
        graph_->addCustomItem(attitude->custom3DItem());
}

void AttitudeContainer::handleResourceRemoved(BaseResource* resource)
{
    ChartContainer::handleResourceRemoved(resource);
    releaseModel(resource);
}

void AttitudeContainer::releaseModel(BaseResource* resource)
{
    auto* attitude = qobject_cast<AttitudeResource*>(resource);
    // The look-up in customItems makes a second release do nothing, for instance when
    // detachResources is followed by the destructor.
    if (!graphReady_ || !attitude || !attitude->custom3DItem() || !graph_->customItems().contains(attitude->custom3DItem()))
        return;
    // Unlike removeCustomItem, this takes the item out without deleting it.
    graph_->releaseCustomItem(attitude->custom3DItem());
    // Back to its resource, which owns it.
    attitude->custom3DItem()->setParent(attitude);
}

void AttitudeContainer::updateSetting(int column)
{
    // Later columns are ignored, and the call goes straight to ChartContainer, past
    // ChartContainer3D.
    if (column <= ChartContainerItem::SeriesWidgetWidthColumn)
        ChartContainer::updateSetting(column);
}
