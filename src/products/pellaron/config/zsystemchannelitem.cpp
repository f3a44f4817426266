/*
 * Binds the shared byte spin box item to the frame's systemNum field, limited to 0 to 11.
 */
#include "products/pellaron/config/zsystemchannelitem.h"

#include "products/pellaron/config/configitemsupport.h"

namespace Pellaron {

ZSystemChannelItem::ZSystemChannelItem(QWidget* parent)
    : ZByteSpinBoxItem(itemCaption(kItemSystemChannel), 0, 11, &ProtocolParameter::Frame_t::systemNum, parent)
{
}

} // namespace Pellaron
