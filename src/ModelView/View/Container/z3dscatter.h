#pragma once

#include <QtDataVisualization/Q3DScatter>

// The 3-D graph of the 3-D containers. The first one made in a process logs
// the OpenGL vendor, version and renderer, and tells the user when the
// vendor is Intel (unless the setting "IgnoreIntelCard" is true).
class Z3DScatter : public QtDataVisualization::Q3DScatter
{
    Q_OBJECT
public:
    Z3DScatter();

    // The strings an OpenGL context of the graph's format reports: vendor,
    // version, renderer; empty when no context can be made.
    static QStringList glStrings(const QSurfaceFormat& format);
    // Whether the vendor string names Intel, in any letter case.
    static bool isIntelVendor(const QString& vendor);
};
