#pragma once

#include "common/widgets/zresourcecache.h"
#include "device_link/system/pellaronrole.h"
#include "products/pellaron/config/nodestatus.h"

#include <QMap>

#include <functional>
#include <memory>

namespace Pellaron {

class NodeWidgetFactory;
class WidgetNode;

// The registry of node tiles: one tile per (role, id) handed out, placed
// into the node view (ZINodeView) while handed out, taken back into an idle
// pool and reused instead of rebuilt. Role-wide operations visit the used
// (checked) tiles of a role. Owns every tile, handed out or idle. GUI thread.
class NodeWidgetCache : public ZResourceCache
{
    Q_OBJECT
public:
    using Tiles = QMap<int, WidgetNode*>;

    static NodeWidgetCache* me;
    static NodeWidgetCache* createInstance(QObject* parent);
    ~NodeWidgetCache() override;

    // The tile of that node, made (or reused) and placed into the view when
    // there is none. Runs in the GUI thread, a caller elsewhere waits.
    WidgetNode* node(Role role, int id);

    // fn on every used tile of the role in ascending id, over a copy of the
    // role's tiles (fn may hand out or take back tiles).
    void doWithNodes(Role role, const std::function<void(WidgetNode*)>& fn);
    void setNodesStatus(Role role, NodeStatus status);
    // Every used tile of the role whose status is not expected gets otherwise.
    void checkNodesStatus(Role role, NodeStatus expected, NodeStatus otherwise);
    // Whether every used tile of the role is normal (true without any).
    bool isNodesNormal(Role role);

    // Tiles handed out for the role, used or not; 0 without a registry.
    static int nodeCount(Role role);
    static bool isNodeExisted(Role role, int id);

    const QMap<Role, Tiles>& usedNodes() const { return usedNodes_; }

protected:
    void handleResourceGot(ZIResource* resource) override;
    void handleResourceRecycled(ZIResource* resource) override;

private:
    explicit NodeWidgetCache(QObject* parent);
    WidgetNode* lookUp(Role role, int id);

    std::unique_ptr<NodeWidgetFactory> factory_;
    QMap<Role, Tiles> usedNodes_;
};

} // namespace Pellaron
