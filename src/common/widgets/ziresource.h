#pragma once

// A pooled object of a ZResourceCache.
class ZIResource
{
public:
    virtual ~ZIResource() = default;
    // Returns to a neutral state before waiting in the pool.
    virtual void restoreBeforeRecycled() {}
};
