#pragma once

#include "common/widgets/ziresourcefactory.h"
#include "device_link/system/pellaronrole.h"

namespace Pellaron {

// Makes and re-initialises node tiles for NodeWidgetCache: the next tile
// handed out bears the role and id set last.
class NodeWidgetFactory : public ZIResourceFactory
{
public:
    // A new tile without parent, given the pair.
    ZIResource* createResource() override;
    // A tile from the idle list, given the pair.
    void initResource(ZIResource* resource) override;
    void setNodeParameter(Role role, int id);

private:
    Role role_ = Role(0xFF);
    int id_ = -1;
};

} // namespace Pellaron
