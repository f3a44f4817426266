/*
 * Limits the row to the columns up to the colour, so changes to an attitude item's later columns
 * leave the controls untouched.
 */
#include "ModelView/View/Resource/attituderesourcesettingwidget.h"

#include "ModelView/Model/Resource/attituderesourceitem.h"

AttitudeResourceSettingWidget::AttitudeResourceSettingWidget(AttitudeResourceItem* item, QWidget* parent)
    : ChartResourceSettingWidget(item, parent)
{
}

void AttitudeResourceSettingWidget::updateUi(int column)
{
    if (column <= ChartResourceItem::ColorColumn)
        ChartResourceSettingWidget::updateUi(column);
}
