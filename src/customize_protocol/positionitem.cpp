/*
 * Adds a 2-D and a 3-D point to the lines of a value, taken from its first three elements. Both
 * handlers publish the lines first and then the points, each direction with its own resource
 * pointers and cached name. While either pointer of a direction is null, the protocol name is
 * passed along for the lookup.
 */
#include "customize_protocol/positionitem.h"

#include "ModelView/Model/Resource/scatter3dvalue.h"
#include "ModelView/Model/Resource/scattervalue.h"
#include "customize_protocol/poseelements.h"
#include "customize_protocol/pureblockitem.h"
#include "customize_protocol/resourcepublish.h"

namespace CustomizeProtocol {

namespace {

// A position has no orientation, so heading and angles are 0: (1, 2, 3) becomes (1, 2, 0) and (1,
// 2, 3, 0, 0, 0).
void publishPosition(const QVector3D& p, const QString& owner, const QString& name, BaseResourceItem** scatter,
                     BaseResourceItem** scatter3D)
{
    publishResource(scatter, ResourceType::Scatter, owner, name, QVariant::fromValue(ScatterValue{p.x(), p.y(), 0.f}));
    publishResource(scatter3D, ResourceType::Scatter3D, owner, name,
                    QVariant::fromValue(Scatter3DValue{p.x(), p.y(), p.z(), 0.f, 0.f, 0.f}));
}

} // namespace

PositionItem::PositionItem(const Json& description, PureBlockItem* block)
    : LineItem(description, block)
{
    // Runs after the base constructors, since it needs the element count of the parsed value.
    requireThreeElements(description, variant_, QStringLiteral("position"));
}

void PositionItem::handleValueUpdated(const QVariant& value)
{
    const QList<QVariant> elements = value.toList();
    // Does the work of the base handler directly, so the converted list serves the points as well.
    publish(elements, receivedNames(), &lines_);
    const bool looksUp = !scatterResource_ || !scatter3DResource_;
    // The cached name spares rebuilding it when the lookup has to be repeated on later frames.
    if (looksUp && resourceName_.isEmpty())
        resourceName_ = name_ + nameSuffix();
    publishPosition(threeElements(elements), looksUp ? protocolName() : QString(), resourceName_, &scatterResource_,
                    &scatter3DResource_);
}

void PositionItem::handleGuiForWriteUpdated(const QList<QVariant>& values)
{
    LineItem::handleGuiForWriteUpdated(values);
    const bool looksUp = !scatterWriteResource_ || !scatter3DWriteResource_;
    if (looksUp && writeResourceName_.isEmpty())
        writeResourceName_ = name_ + nameSuffix() + QStringLiteral("_w");
    publishPosition(threeElements(values), looksUp ? protocolName() : QString(), writeResourceName_,
                    &scatterWriteResource_, &scatter3DWriteResource_);
}

} // namespace CustomizeProtocol
