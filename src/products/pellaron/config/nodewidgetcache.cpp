/*
 * Keeps the node tiles in use in a map from role to id to tile, and hands them out. A lookup that
 * finds no tile gives the factory the pair and takes a resource from the base class, whose got and
 * recycled hooks keep the map in step. Role-wide operations go through doWithNodes, and lookups
 * from other threads are passed to the GUI thread.
 */
#include "products/pellaron/config/nodewidgetcache.h"

#include "common/zthreadmanager.h"
#include "products/pellaron/config/nodewidgetfactory.h"
#include "products/pellaron/config/widgetnode.h"
#include "products/pellaron/config/zinodeview.h"

namespace Pellaron {

NodeWidgetCache* NodeWidgetCache::me = nullptr;

NodeWidgetCache* NodeWidgetCache::createInstance(QObject* parent)
{
    if (!me)
        me = new NodeWidgetCache(parent);
    return me;
}

NodeWidgetCache::NodeWidgetCache(QObject* parent)
    : ZResourceCache(parent)
    , factory_(new NodeWidgetFactory)
{
}

NodeWidgetCache::~NodeWidgetCache()
{
    if (me == this)
        me = nullptr;
}

WidgetNode* NodeWidgetCache::node(Role role, int id)
{
    if (ZThreadManager::isGuiThread())
        return lookUp(role, id);
    WidgetNode* tile = nullptr;
    // The lambda writes to the local tile by reference, which holds only because this call waits
    // until it has run.
    ZThreadManager::runInThread(ZThreadManager::kThreadGui, [&] { tile = lookUp(role, id); },
                                ZThreadManager::kRunBlocking);
    return tile;
}

WidgetNode* NodeWidgetCache::lookUp(Role role, int id)
{
    if (WidgetNode* tile = usedNodes_.value(role).value(id))
        return tile;
    // The pair must be set before getResource, as the factory gives it to the tile and
    // handleResourceGot files the tile under it.
    factory_->setNodeParameter(role, id);
    auto* tile = dynamic_cast<WidgetNode*>(getResource(factory_.get()));
    if (tile && ZINodeView::me)
        ZINodeView::me->addNode(tile);
    return tile;
}

void NodeWidgetCache::doWithNodes(Role role, const std::function<void(WidgetNode*)>& fn)
{
    const Tiles tiles = usedNodes_.value(role);
    for (WidgetNode* tile : tiles) {
        if (tile->isUsed())
            fn(tile);
    }
}

void NodeWidgetCache::setNodesStatus(Role role, NodeStatus status)
{
    doWithNodes(role, [status](WidgetNode* tile) { tile->setStatusIcon(status); });
}

void NodeWidgetCache::checkNodesStatus(Role role, NodeStatus expected, NodeStatus otherwise)
{
    // With kNodeStatusNormal expected and kNodeStatusError otherwise, a tile still busy (3) turns
    // to error (2) and a normal one (1) stays.
    doWithNodes(role, [=](WidgetNode* tile) {
        if (tile->status() != expected)
            tile->setStatusIcon(otherwise);
    });
}

bool NodeWidgetCache::isNodesNormal(Role role)
{
    bool normal = true;
    doWithNodes(role, [&normal](WidgetNode* tile) { normal = normal && tile->status() == kNodeStatusNormal; });
    return normal;
}

int NodeWidgetCache::nodeCount(Role role)
{
    return me ? me->usedNodes_.value(role).size() : 0;
}

bool NodeWidgetCache::isNodeExisted(Role role, int id)
{
    return me && me->usedNodes_.value(role).contains(id);
}

void NodeWidgetCache::handleResourceGot(ZIResource* resource)
{
    if (auto* tile = dynamic_cast<WidgetNode*>(resource))
        usedNodes_[tile->role()][tile->id()] = tile;
}

void NodeWidgetCache::handleResourceRecycled(ZIResource* resource)
{
    auto* tile = dynamic_cast<WidgetNode*>(resource);
    if (!tile)
        return;
    // The entry goes only while it still names this tile, so a tile filed later under the same
    // pair stays registered.
    auto role = usedNodes_.find(tile->role());
    if (role != usedNodes_.end() && role->value(tile->id()) == tile)
        role->remove(tile->id());
}

} // namespace Pellaron
