/*
 * Passes a script's results to the base class, then publishes the first six as an attitude, a 2-D
 * point and a 3-D point that share the script's name.
 */
#include "customize_protocol/scriptpositionattitude.h"

#include "ModelView/Model/Resource/scatter3dvalue.h"
#include "ModelView/Model/Resource/scattervalue.h"
#include "customize_protocol/poseelements.h"
#include "customize_protocol/resourcepublish.h"

void ScriptPositionAttitude::handleVariant(const QList<QVariant>& values)
{
    ScriptLine::handleVariant(values);
    if (!holds(values, 6))
        return;
    const QVector3D p = CustomizeProtocol::threeElements(values);
    // Starting at index 3 takes roll, pitch and yaw, so a.z() is the yaw that the 2-D point gets
    // as its heading.
    const QVector3D a = CustomizeProtocol::threeElements(values, 3);
    CustomizeProtocol::publishResource(&attitudeItem_, ResourceType::Attitude, belong_, name_, QVariant::fromValue(a));
    CustomizeProtocol::publishResource(&scatterItem_, ResourceType::Scatter, belong_, name_,
                                       QVariant::fromValue(ScatterValue{p.x(), p.y(), a.z()}));
    CustomizeProtocol::publishResource(&scatter3DItem_, ResourceType::Scatter3D, belong_, name_,
                                       QVariant::fromValue(Scatter3DValue{p.x(), p.y(), p.z(), a.x(), a.y(), a.z()}));
}
