/*
 * Publishes a line's values as usual and, from the same elements, one attitude resource per
 * direction: received values go out under the plain name, written ones under the name ending in
 * "_w". The two paths share no resource pointer or resource name, so each can run on its own
 * thread.
 */
#include "customize_protocol/attitudeitem.h"

#include "customize_protocol/poseelements.h"
#include "customize_protocol/pureblockitem.h"
#include "customize_protocol/resourcepublish.h"

namespace CustomizeProtocol {

AttitudeItem::AttitudeItem(const Json& description, PureBlockItem* block)
    : LineItem(description, block)
{
    requireThreeElements(description, variant_, QStringLiteral("attitude"));
}

void AttitudeItem::handleValueUpdated(const QVariant& value)
{
    const QList<QVariant> elements = value.toList();
    publish(elements, receivedNames(), &lines_);
    // While the pointer is null, the protocol and resource names are filled in for the lookup;
    // once it is set, the protocol name goes in empty.
    const bool looksUp = !attitudeResource_;
    if (looksUp && resourceName_.isEmpty())
        resourceName_ = name_ + nameSuffix();
    publishResource(&attitudeResource_, ResourceType::Attitude, looksUp ? protocolName() : QString(), resourceName_,
                    QVariant::fromValue(threeElements(elements)));
}

void AttitudeItem::handleGuiForWriteUpdated(const QList<QVariant>& values)
{
    LineItem::handleGuiForWriteUpdated(values);
    const bool looksUp = !attitudeWriteResource_;
    if (looksUp && writeResourceName_.isEmpty())
        writeResourceName_ = name_ + nameSuffix() + QStringLiteral("_w");
    publishResource(&attitudeWriteResource_, ResourceType::Attitude, looksUp ? protocolName() : QString(),
                    writeResourceName_, QVariant::fromValue(threeElements(values)));
}

} // namespace CustomizeProtocol
