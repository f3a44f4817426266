#pragma once

#include <QMetaType>

// A 3-D position with attitude, the live value of a 3-D scatter resource.
// Registered as "Scatter3DValue"; it has no text form.
struct Scatter3DValue
{
    float px = 0.f; // position, in the units of the 3-D view's axes
    float py = 0.f;
    float pz = 0.f;
    float ex = 0.f; // roll: angle about x, degrees
    float ey = 0.f; // pitch: angle about y, degrees
    float ez = 0.f; // yaw: angle about z, degrees
};
Q_DECLARE_METATYPE(Scatter3DValue)
