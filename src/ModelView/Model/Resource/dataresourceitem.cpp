#include "ModelView/Model/Resource/dataresourceitem.h"

#include "ModelView/Model/Resource/datawidgetbasefactory.h"

#include <QThread>

DataResourceItem::DataResourceItem(Data* data, BaseModel* model)
    : BaseResourceItem(data, model)
    , dataData_(data)
{
    resourceType_ = ResourceType::Data;
}

DataResourceItem::~DataResourceItem()
{
    delete dataData_->widgetFactory;
    dataData_->widgetFactory = nullptr;
}

void DataResourceItem::handleDataCleared()
{
    dataCleared_ = true;
}

DataWidgetBaseFactory* DataResourceItem::widgetFactory() const
{
    return read(dataData_->widgetFactory);
}

void DataResourceItem::setWidgetFactory(DataWidgetBaseFactory* factory)
{
    DataWidgetBaseFactory* old = nullptr;
    {
        QMutexLocker locker(&valueMutex_);
        if (dataData_->widgetFactory == factory)
            return;
        old = dataData_->widgetFactory;
        dataData_->widgetFactory = factory;
    }
    if (!old)
        return;
    // The views use the factory on the item's (GUI) thread; a factory replaced
    // from another thread is released there, never under their feet.
    if (QThread::currentThread() == thread())
        delete old;
    else
        QMetaObject::invokeMethod(this, [old] { delete old; }, Qt::QueuedConnection);
}
