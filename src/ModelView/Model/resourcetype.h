#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

// Kind of a resource and of the container that shows it. The same value
// selects the container kind, the resource kind, their factories and tables.
enum class ResourceType : int {
    Data = 0,      // a data window of its own, built by the producer's factory
    Line = 1,      // a series of a line chart
    Scatter = 2,   // a 2-D position with track
    Attitude = 3,  // an attitude shown as a rotated 3-D model
    Scatter3D = 4, // a 3-D position with track
};
Q_DECLARE_METATYPE(ResourceType)

// The display names indexed by the ResourceType value: "Data", "Line", "2D",
// "Altitude", "3D". They name the tables' groups in the layout file, tab
// titles and generated container names, and are not translated.
QStringList resourceTypeNames();

// The name of one type; an empty text for a value outside 0 to 4.
QString resourceTypeName(ResourceType type);
QString resourceTypeName(int type);
