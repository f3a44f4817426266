/*
 * Binds the shared byte spin box item to systemID, over a byte's full range.
 */
#include "products/pellaron/config/zsystemiditem.h"

#include "products/pellaron/config/configitemsupport.h"

namespace Pellaron {

ZSystemIDItem::ZSystemIDItem(QWidget* parent)
    : ZByteSpinBoxItem(itemCaption(kItemSystemId), 0, 255, &ProtocolParameter::Frame_t::systemID, parent)
{
}

} // namespace Pellaron
