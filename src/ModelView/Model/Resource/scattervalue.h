#pragma once

#include <QMetaType>

// A 2-D position with heading, the live value of a 2-D scatter resource.
// Registered as "ScatterValue"; it has no text form.
struct ScatterValue
{
    float px = 0.f; // x position, in the chart's units
    float py = 0.f; // y position
    float ez = 0.f; // heading about the vertical z axis, degrees
};
Q_DECLARE_METATYPE(ScatterValue)
