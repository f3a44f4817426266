#pragma once

class DataResourceItem;
class DataWidgetBase;
class QWidget;

// Factory of the data window of one Data resource. A producer creates one per
// Data resource and hands it to ModelManager::getResourceItem; the item owns
// it and deletes it through the virtual destructor. The data views implement
// the window (DataWidgetBase) and call createWidget when they show the item.
class DataWidgetBaseFactory
{
public:
    virtual ~DataWidgetBaseFactory();
    virtual DataWidgetBase* createWidget(DataResourceItem* item, QWidget* parent) = 0;
};
