/*
 * Defines the registry's global pointer; destroying another instance leaves it untouched.
 */
#include "device_link/system/ziproductregistry.h"

ZIProductRegistry* ZIProductRegistry::me = nullptr;

ZIProductRegistry::~ZIProductRegistry()
{
    if (me == this)
        me = nullptr;
}
