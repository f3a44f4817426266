/*
 * Sets the popup window flag, so a click outside closes it.
 */
#include "common/widgets/zwidgetpopup.h"

ZWidgetPopup::ZWidgetPopup(QWidget* parent)
    : QWidget(parent)
{
    setWindowFlag(Qt::Popup);
}
