/*
 * Passes a script's results to the base class, then publishes the first three as a 2-D and a 3-D
 * point under the script's name.
 */
#include "customize_protocol/scriptposition.h"

#include "ModelView/Model/Resource/scatter3dvalue.h"
#include "ModelView/Model/Resource/scattervalue.h"
#include "customize_protocol/poseelements.h"
#include "customize_protocol/resourcepublish.h"

void ScriptPosition::handleVariant(const QList<QVariant>& values)
{
    ScriptLine::handleVariant(values);
    // The base class has its results by now, so a refusal here skips only the two points.
    if (!holds(values, 3))
        return;
    const QVector3D p = CustomizeProtocol::threeElements(values);
    CustomizeProtocol::publishResource(&scatterItem_, ResourceType::Scatter, belong_, name_,
                                       QVariant::fromValue(ScatterValue{p.x(), p.y(), 0.f}));
    CustomizeProtocol::publishResource(&scatter3DItem_, ResourceType::Scatter3D, belong_, name_,
                                       QVariant::fromValue(Scatter3DValue{p.x(), p.y(), p.z(), 0.f, 0.f, 0.f}));
}
