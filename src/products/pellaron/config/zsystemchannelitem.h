#pragma once

#include "products/pellaron/config/zbytespinboxitem.h"

namespace Pellaron {

// Setting item "System CH": the system channel (systemNum, 0 to 11).
class ZSystemChannelItem : public ZByteSpinBoxItem
{
    Q_OBJECT
public:
    explicit ZSystemChannelItem(QWidget* parent = nullptr);
};

} // namespace Pellaron
