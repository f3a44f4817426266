/*
 * Defines the shared view pointer, which only the registered view's destructor clears.
 */
#include "products/pellaron/config/zinodeview.h"

namespace Pellaron {

ZINodeView* ZINodeView::me = nullptr;

ZINodeView::~ZINodeView()
{
    if (me == this)
        me = nullptr;
}

} // namespace Pellaron
