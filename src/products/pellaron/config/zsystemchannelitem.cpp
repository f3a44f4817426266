#include "products/pellaron/config/zsystemchannelitem.h"

namespace Pellaron {

ZSystemChannelItem::ZSystemChannelItem(QWidget* parent)
    : ZByteSpinBoxItem(tr("System CH"), 0, 11, &ProtocolParameter::Frame_t::systemNum, parent)
{
}

} // namespace Pellaron
