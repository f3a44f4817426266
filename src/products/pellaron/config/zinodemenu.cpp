/*
 * Defines the shared menu pointer, which only the registered menu's destructor clears.
 */
#include "products/pellaron/config/zinodemenu.h"

namespace Pellaron {

ZINodeMenu* ZINodeMenu::me = nullptr;

ZINodeMenu::~ZINodeMenu()
{
    if (me == this)
        me = nullptr;
}

} // namespace Pellaron
