/*
 * Holds the 3-D model of one attitude item and keeps its visibility, colour and rotation in step
 * with that item. Setting columns arrive through updateSetting() and the base classes, which call
 * the visibility and colour handlers. Live angles come through handleDataChanged(), which computes
 * the rotation in the calling thread and leaves the model itself to the GUI thread.
 */
#include "ModelView/View/Resource/attituderesource.h"

#include "ModelView/Model/Resource/attituderesourceitem.h"
#include "ModelView/View/Resource/attituderesourcesettingwidget.h"

#include <QImage>

using namespace QtDataVisualization;

AttitudeResource::AttitudeResource(AttitudeResourceItem* item, QObject* parent)
    : ChartResource3D(item, new AttitudeResourceSettingWidget(item, nullptr), parent)
    , attitudeItem_(item)
{
    // The resource is the first parent. The guarded pointer turns null if a graph that took the
    // model over deletes it.
    custom3DItem_ = new QCustom3DItem(this);
    custom3DItem_->setMeshFile(QStringLiteral(":/obj/paperplane.obj"));
    custom3DItem_->setScaling(QVector3D(0.05f, 0.05f, 0.05f));
}

AttitudeResource::~AttitudeResource()
{
    // A graph it was released from gave it back without a parent.
    delete custom3DItem_.data();
}

void AttitudeResource::updateSetting(int column)
{
    if (column <= ChartResourceItem::ColorColumn)
        ChartResource3D::updateSetting(column);
}

void AttitudeResource::handleVisibleChanged(bool visible)
{
    custom3DItem_->setVisible(visible);
}

void AttitudeResource::handleColorChanged(const QColor& color)
{
    // The model takes its colour from a texture, so a tiny image of one colour is enough.
    QImage texture(2, 2, QImage::Format_RGB32);
    texture.fill(color);
    custom3DItem_->setTextureImage(texture);
}

void AttitudeResource::handleDataChanged()
{
    // The lambda captures the finished quaternion by value, so it does not read the item again
    // when it runs later.
    const QQuaternion rotation = ChartResourceItem::viewRotation(attitudeItem_->value());
    handOverToGui([this, rotation] {
        // An unchanged rotation is not set again, which spares the graph a needless update.
        const QQuaternion current = custom3DItem_->rotation();
        if (current.scalar() == rotation.scalar() && current.x() == rotation.x() && current.y() == rotation.y()
            && current.z() == rotation.z())
            return;
        custom3DItem_->setRotation(rotation);
    });
}
