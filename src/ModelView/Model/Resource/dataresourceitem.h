#pragma once

#include "ModelView/Model/Resource/baseresourceitem.h"

#include <atomic>

class DataWidgetBaseFactory;

// A resource that stands for a data window a producer builds: the five common
// columns and the factory of its window.
class DataResourceItem : public BaseResourceItem
{
    Q_OBJECT
public:
    class Data : public BaseResourceItem::Data
    {
    public:
        // Owned by the item that takes the record.
        DataWidgetBaseFactory* widgetFactory = nullptr;
    };

    DataResourceItem(Data* data, BaseModel* model);
    ~DataResourceItem() override;

    // Marks the item cleared; the data window resets the mark when it next
    // refreshes.
    void handleDataCleared() override;

    DataWidgetBaseFactory* widgetFactory() const;
    // Takes ownership of the factory and replaces (deletes) the one before.
    void setWidgetFactory(DataWidgetBaseFactory* factory);

    bool isDataCleared() const { return dataCleared_; }
    void setDataCleared(bool cleared) { dataCleared_ = cleared; }

private:
    Data* dataData_;
    std::atomic<bool> dataCleared_{false};
};
