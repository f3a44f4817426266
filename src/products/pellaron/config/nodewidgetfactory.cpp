/*
 * Stamps a role and id on node tiles, new or reused; setNodeParameter has to run before a tile is
 * requested, or it bears the previous pair.
 */
#include "products/pellaron/config/nodewidgetfactory.h"

#include "products/pellaron/config/widgetnode.h"

namespace Pellaron {

ZIResource* NodeWidgetFactory::createResource()
{
    auto* tile = new WidgetNode(nullptr);
    tile->setRole(role_, id_);
    return tile;
}

void NodeWidgetFactory::initResource(ZIResource* resource)
{
    if (auto* tile = dynamic_cast<WidgetNode*>(resource))
        tile->setRole(role_, id_);
}

void NodeWidgetFactory::setNodeParameter(Role role, int id)
{
    role_ = role;
    id_ = id;
}

} // namespace Pellaron
