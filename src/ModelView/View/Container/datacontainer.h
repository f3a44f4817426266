#pragma once

#include "ModelView/View/Container/basecontainer.h"

class DataContainerItem;
class QTabWidget;

// The container of the Data kind: the data windows of its resources as tabs.
class DataContainer : public BaseContainer
{
    Q_OBJECT
public:
    DataContainer(DataContainerItem* item, QWidget* parent);
    // Gives back the windows of the resources still shown.
    ~DataContainer() override;

    QTabWidget* tabWidget() const { return tabWidget_; }

    // A tab titled Belong followed directly by Name.
    void handleResourceAdded(BaseResource* resource) override;
    void handleResourceRemoved(BaseResource* resource) override;
    // A picture of the whole container, header included.
    void handleScreenShot() override;

private:
    void detach(BaseResource* resource);

    QTabWidget* tabWidget_;
};
