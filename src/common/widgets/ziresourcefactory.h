#pragma once

class ZIResource;

// Maker of the resources of a ZResourceCache.
class ZIResourceFactory
{
public:
    virtual ~ZIResourceFactory() = default;
    // A new resource; the pool owns it from then on.
    virtual ZIResource* createResource() = 0;
    // Prepares a recycled resource for its next use.
    virtual void initResource(ZIResource* resource) = 0;
};
