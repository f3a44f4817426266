#include "ModelView/View/Container/datacontainer.h"

#include "ModelView/Model/Container/datacontaineritem.h"
#include "ModelView/Model/Resource/baseresourceitem.h"
#include "ModelView/View/Resource/dataresource.h"

#include <QTabWidget>
#include <QVBoxLayout>

DataContainer::DataContainer(DataContainerItem* item, QWidget* parent)
    : BaseContainer(item, parent)
    , tabWidget_(new QTabWidget(this))
{
    contentLayout_->addWidget(tabWidget_);
}

DataContainer::~DataContainer()
{
    // The windows belong to their resources, not to the tab widget.
    for (BaseResource* resource : qAsConst(resources_))
        detach(resource);
}

void DataContainer::handleResourceAdded(BaseResource* resource)
{
    auto* data = qobject_cast<DataResource*>(resource);
    QWidget* widget = data ? data->widget() : nullptr;
    if (!widget)
        return;
    BaseResourceItem* item = resource->item();
    tabWidget_->addTab(widget, item->belong() + item->name());
    // A page that is not the current tab is shown when its tab is chosen.
    if (tabWidget_->currentWidget() == widget && item->isVisible())
        widget->setVisible(true);
}

void DataContainer::handleResourceRemoved(BaseResource* resource)
{
    detach(resource);
}

void DataContainer::detach(BaseResource* resource)
{
    auto* data = qobject_cast<DataResource*>(resource);
    QWidget* widget = data ? data->widget() : nullptr;
    if (!widget)
        return;
    widget->hide();
    const int index = tabWidget_->indexOf(widget);
    if (index >= 0)
        tabWidget_->removeTab(index);
    // Out of the tab widget's pages, so that it does not go with this
    // container.
    data->releaseWidget();
}

void DataContainer::handleScreenShot()
{
    saveScreenShot(grab().toImage());
}
