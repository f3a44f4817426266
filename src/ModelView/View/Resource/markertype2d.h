#pragma once

#include <QStringList>

// The 2-D scatter marker kinds, by column 10 "MarkerType" of a 2-D scatter
// item.
enum class MarkerType2D : int {
    Circle = 0,
    Triangle = 1,
    Customize = 2, // the image file of column 11
};

// "Circle", "Triangle", "Customize", translated, indexed by MarkerType2D;
// filled on the first call and kept.
QStringList markerType2DNames();
