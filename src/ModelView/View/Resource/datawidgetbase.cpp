/*
 * Supplies an empty window whose refresh does nothing unless a subclass overrides it.
 */
#include "ModelView/View/Resource/datawidgetbase.h"

DataWidgetBase::DataWidgetBase(QWidget* parent)
    : QWidget(parent)
{
}

void DataWidgetBase::updateData()
{
}
