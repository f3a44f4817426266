#pragma once

#include "ModelView/View/Container/chartcontainer3d.h"

class AttitudeContainerItem;

// The container of the attitude kind: a fixed front view of the attitude
// models of its resources, without axes, grid or rotation by the user.
class AttitudeContainer : public ChartContainer3D
{
    Q_OBJECT
public:
    AttitudeContainer(AttitudeContainerItem* item, QWidget* parent);
    // Gives the models still shown back to their resources.
    ~AttitudeContainer() override;

    // The row, then the resource's model.
    void handleResourceAdded(BaseResource* resource) override;
    void handleResourceRemoved(BaseResource* resource) override;
    void updateSetting(int column) override;

protected:
    void setUpGraph() override;
    void attachResources() override;
    void detachResources() override;

private:
    void attachModel(BaseResource* resource);
    void releaseModel(BaseResource* resource);
};
