/*
 * Makes the navigation rows through the widget factory functions, lays them out and empties them.
 * create() has to run first: the row pointers start null, addTo() hands them to the layout and
 * clear() calls through them.
 */
#include "products/pellaron/displays/navigationrows.h"

#include "products/pellaron/displays/widgetarray.h"
#include "products/pellaron/displays/widgetvector3d.h"

#include <QBoxLayout>

namespace Pellaron {

void NavigationRows::create(QWidget* parent)
{
    posWidget_ = generatePosWidget(parent);
    eopWidget_ = generateEopWidget(parent);
    velWidget_ = generateVelWidget(parent);
    angleWidget_ = generateAngleWidget(parent);
    gyroWidget_ = generateImuGyroWidget(parent);
    accWidget_ = generateImuAccWidget(parent);
    quaternionArray_ = generateQuaternionArray(parent);
}

void NavigationRows::addTo(QBoxLayout* layout, QWidget* between) const
{
    layout->addWidget(posWidget_);
    layout->addWidget(eopWidget_);
    layout->addWidget(velWidget_);
    if (between)
        layout->addWidget(between);
    layout->addWidget(angleWidget_);
    layout->addWidget(gyroWidget_);
    layout->addWidget(accWidget_);
    layout->addWidget(quaternionArray_);
}

void NavigationRows::clear()
{
    for (WidgetVector3D* row : {posWidget_, eopWidget_, velWidget_, angleWidget_, gyroWidget_, accWidget_})
        row->clear();
    // The quaternion row is a WidgetArray, not a WidgetVector3D, so it cannot join the list above.
    clearArray(quaternionArray_);
}

} // namespace Pellaron
