#pragma once

#include "ModelView/View/Resource/chartresource.h"

// Base of the resources drawn in QtDataVisualization views.
class ChartResource3D : public ChartResource
{
    Q_OBJECT
public:
    using ChartResource::ChartResource;
};
