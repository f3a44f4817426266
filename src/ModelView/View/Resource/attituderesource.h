#pragma once

#include "ModelView/View/Resource/chartresource3d.h"

#include <QPointer>
#include <QtDataVisualization/QCustom3DItem>

class AttitudeResourceItem;

// Draws an attitude item as a paper-plane model turned by its Euler angles.
// The attitude container adds the model to its graph.
class AttitudeResource : public ChartResource3D
{
    Q_OBJECT
public:
    AttitudeResource(AttitudeResourceItem* item, QObject* parent);
    ~AttitudeResource() override;

    QtDataVisualization::QCustom3DItem* custom3DItem() const { return custom3DItem_; }

    void updateSetting(int column) override;
    void handleVisibleChanged(bool visible) override;
    // One refresh: the model's rotation follows the item's angles.
    void handleDataChanged() override;
    void handleColorChanged(const QColor& color) override;

private:
    AttitudeResourceItem* attitudeItem_;
    QPointer<QtDataVisualization::QCustom3DItem> custom3DItem_;
};
