/*
 * Publishes a script's result twice: as lines through ScriptLine, then, if it holds at least three
 * values, the first three as one attitude.
 */
#include "customize_protocol/scriptattitude.h"

#include "customize_protocol/poseelements.h"
#include "customize_protocol/resourcepublish.h"

void ScriptAttitude::handleVariant(const QList<QVariant>& values)
{
    ScriptLine::handleVariant(values);
    if (!holds(values, 3))
        return;
    CustomizeProtocol::publishResource(&attitudeItem_, ResourceType::Attitude, belong_, name_,
                                       QVariant::fromValue(CustomizeProtocol::threeElements(values)));
}
