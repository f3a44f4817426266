#pragma once

#include "device_link/system/product.h"

class ProductHandleBase;
class QToolBar;

// What the device link needs of the product registry, which lives above it
// (it makes the product handles of the product libraries). The registry
// installs itself in me when it is made and clears it when it goes. GUI
// thread only.
class ZIProductRegistry
{
public:
    static ZIProductRegistry* me;

    ZIProductRegistry() = default;
    virtual ~ZIProductRegistry();

    ZIProductRegistry(const ZIProductRegistry&) = delete;
    ZIProductRegistry& operator=(const ZIProductRegistry&) = delete;

    // The tool bar in which the current product's items appear.
    virtual QToolBar* productToolBar() const = 0;
    // The handle of the product now current, or null.
    virtual ProductHandleBase* currentHandle() const = 0;
    // Makes the handle of a recognised device current (see ProductsManager);
    // null for a product type the registry does not serve.
    virtual ProductHandleBase* setCurrentProduct(ProductType type, int series) = 0;
};
