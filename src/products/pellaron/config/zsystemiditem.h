#pragma once

#include "products/pellaron/config/zbytespinboxitem.h"

namespace Pellaron {

// Setting item "System ID": the system ID (systemID, 0 to 255).
class ZSystemIDItem : public ZByteSpinBoxItem
{
    Q_OBJECT
public:
    explicit ZSystemIDItem(QWidget* parent = nullptr);
};

} // namespace Pellaron
