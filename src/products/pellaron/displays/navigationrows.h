#pragma once

class QBoxLayout;
class QWidget;

namespace Pellaron {

class WidgetArray;
class WidgetVector3D;

// The rows of a tag's navigation state that node frame 2 and tag frame 0
// share: pos(m), eop(m), vel(m/s), angle(deg), g(rad/s), a(m/s^2) and the
// quaternion q, filled from the frame's fields of the same names.
class NavigationRows
{
public:
    // Makes the rows, children of parent.
    void create(QWidget* parent);
    // Adds them to the layout: pos, eop, vel, then between (when given),
    // then angle, g, a, q.
    void addTo(QBoxLayout* layout, QWidget* between = nullptr) const;
    // Empties every value.
    void clear();

    // Shows a frame with the fields pos, eop, vel, angle, gyro, acc and q.
    template <typename Frame>
    void show(const Frame& frame);

    WidgetVector3D* posWidget_ = nullptr;
    WidgetVector3D* eopWidget_ = nullptr;
    WidgetVector3D* velWidget_ = nullptr;
    WidgetVector3D* angleWidget_ = nullptr;
    WidgetVector3D* gyroWidget_ = nullptr;
    WidgetVector3D* accWidget_ = nullptr;
    WidgetArray* quaternionArray_ = nullptr;
};

} // namespace Pellaron

#include "products/pellaron/displays/framelabels.h"

namespace Pellaron {

template <typename Frame>
void NavigationRows::show(const Frame& frame)
{
    setPosition(posWidget_, frame.pos);
    setEop(eopWidget_, frame.eop);
    setVelocity(velWidget_, frame.vel);
    setAngle(angleWidget_, frame.angle);
    setFloatVector(gyroWidget_, frame.gyro);
    setFloatVector(accWidget_, frame.acc);
    setQuaternion(quaternionArray_, frame.q);
}

} // namespace Pellaron
