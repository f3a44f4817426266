#include "ModelView/View/Resource/dataresource.h"

#include "ModelView/Model/Resource/dataresourceitem.h"
#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "ModelView/View/Resource/datawidgetbase.h"
#include "common/zlog.h"

#include <QScrollArea>
#include <QStackedWidget>

DataResource::DataResource(DataResourceItem* item, QWidget* parent)
    : BaseResource(item, parent)
    , scrollArea_(new QScrollArea(parent))
{
    DataWidgetBaseFactory* factory = item->widgetFactory();
    if (factory)
        dataWidget_ = factory->createWidget(item, scrollArea_);
    if (!dataWidget_) {
        // Only a producer's activation stores a factory; an item without one
        // shows an empty window rather than nothing at all.
        zWarning().noquote() << "data resource without window:" << item->uniqueName();
        dataWidget_ = new DataWidgetBase(scrollArea_);
    }
    scrollArea_->setWidget(dataWidget_);
    scrollArea_->setWidgetResizable(true);
    // Shown only once a container places it; until then it must not appear
    // over its parent when that is shown.
    scrollArea_->hide();
}

DataResource::~DataResource()
{
    delete scrollArea_.data();
}

QWidget* DataResource::widget() const
{
    return scrollArea_;
}

void DataResource::releaseWidget()
{
    if (!scrollArea_)
        return;
    scrollArea_->hide();
    scrollArea_->setParent(qobject_cast<QWidget*>(parent()));
}

void DataResource::handleVisibleChanged(bool visible)
{
    if (!scrollArea_)
        return;
    if (!visible) {
        scrollArea_->hide();
        return;
    }
    // Shown only where it has a place: not as a window of its own, not
    // before a container placed it (or after it took it back), and not over
    // the current page when it is a tab that is not selected (the tab shows
    // it when it is selected).
    QWidget* parent = scrollArea_->parentWidget();
    if (!parent || parent == this->parent())
        return;
    auto* stack = qobject_cast<QStackedWidget*>(parent);
    if (stack && stack->currentWidget() != scrollArea_)
        return;
    scrollArea_->show();
}

void DataResource::handleDataChanged()
{
    if (dataWidget_)
        dataWidget_->updateData();
}
