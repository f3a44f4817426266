#include "products/pellaron/config/zsystemiditem.h"

namespace Pellaron {

ZSystemIDItem::ZSystemIDItem(QWidget* parent)
    : ZByteSpinBoxItem(tr("System ID"), 0, 255, &ProtocolParameter::Frame_t::systemID, parent)
{
}

} // namespace Pellaron
