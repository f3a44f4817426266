#include "products/pellaron/config/ziditem.h"

#include "products/pellaron/config/configitemsupport.h"
#include "products/pellaron/config/zappmodeitem.h"

#include <QSpinBox>

namespace Pellaron {

ZIdItem::ZIdItem(QWidget* parent)
    : ZByteSpinBoxItem(tr("ID"), 0, 254, &ProtocolParameter::Frame_t::id, parent)
{
}

void ZIdItem::updateUI()
{
    const ProtocolParameter::Frame_t& displayed = displayedFrame();
    if (displayed.localMode() == kDRMode0) {
        spinBox()->setRange(0, qMax(0, int(displayed.nodeCapacity) - 1));
    } else if (ZAppModeItem::me) {
        const QMap<Role, int> limits = ZAppModeItem::me->currentNodeLimits();
        const auto limit = limits.constFind(Role(displayed.role));
        if (limit != limits.constEnd())
            spinBox()->setRange(0, qMax(0, *limit - 1));
    }
    ZByteSpinBoxItem::updateUI();
}

} // namespace Pellaron
