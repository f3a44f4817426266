/*
 * Adds a setting row and a colour to the basic resource. Column changes up to visibility go on to
 * the base class, while the colour column is turned into the shown colour and passed to the
 * derived class. The row is filled only after the resource has applied its own columns.
 */
#include "ModelView/View/Resource/chartresource.h"

#include "ModelView/Model/Resource/chartresourceitem.h"
#include "ModelView/View/Resource/chartresourcesettingwidget.h"
#include "ModelView/View/viewlook.h"

ChartResource::ChartResource(ChartResourceItem* item, ChartResourceSettingWidget* settingWidget, QObject* parent)
    : BaseResource(item, parent)
    , settingWidget_(settingWidget)
{
    if (settingWidget_)
        settingWidget_->hide();
}

ChartResource::~ChartResource()
{
    // The guarded pointer is null if a parent widget has already deleted the row, and deleting
    // null does nothing.
    delete settingWidget_.data();
}

void ChartResource::updateSetting(int column)
{
    if (column <= BaseResourceItem::VisibleColumn)
        BaseResource::updateSetting(column);
    else if (column == ChartResourceItem::ColorColumn)
        handleColorChanged(shownColor());
}

QColor ChartResource::shownColor() const
{
    return seriesColor(static_cast<ChartResourceItem*>(item_)->color());
}

void ChartResource::handleInitFinished()
{
    if (settingWidget_)
        settingWidget_->initSettings();
}
