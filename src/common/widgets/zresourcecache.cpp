/*
 * Moves resources between a used and an idle list. getResource() takes the one idle longest, or
 * has the factory create one if none is idle, and recycleResource() moves it back. Both emit the
 * new count once the lists are up to date, then call their hook.
 */
#include "common/widgets/zresourcecache.h"

#include "common/widgets/ziresource.h"
#include "common/widgets/ziresourcefactory.h"

ZResourceCache::ZResourceCache(QObject* parent)
    : QObject(parent)
{
}

ZResourceCache::~ZResourceCache()
{
    qDeleteAll(used_);
    qDeleteAll(idle_);
}

ZIResource* ZResourceCache::getResource(ZIResourceFactory* factory)
{
    ZIResource* resource = nullptr;
    if (idle_.isEmpty()) {
        resource = factory->createResource();
    } else {
        resource = idle_.takeFirst();
        // Only a reused resource is initialized here; a new one stays as createResource() made it.
        factory->initResource(resource);
    }
    used_.append(resource);
    emit usedResourcesCountChanged(used_.size());
    handleResourceGot(resource);
    return resource;
}

void ZResourceCache::recycleResource(ZIResource* resource)
{
    // A second recycling of the same resource stops here, so it cannot enter the idle list twice.
    if (!used_.contains(resource))
        return;
    resource->restoreBeforeRecycled();
    used_.removeOne(resource);
    idle_.append(resource);
    emit usedResourcesCountChanged(used_.size());
    handleResourceRecycled(resource);
}

void ZResourceCache::recycleAllResource()
{
    // Loops over a copy, as recycleResource() takes entries out of used_.
    const QList<ZIResource*> handedOut = used_;
    for (ZIResource* resource : handedOut)
        recycleResource(resource);
}

void ZResourceCache::handleResourceGot(ZIResource* /*resource*/)
{
}

void ZResourceCache::handleResourceRecycled(ZIResource* /*resource*/)
{
}
