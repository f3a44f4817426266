/*
 * Narrows the byte spin box to the ids that the displayed mode and role allow, then lets the base
 * class refresh it. What counts as unchanged therefore covers the fields the range depends on, not
 * the id alone.
 */
#include "products/pellaron/config/ziditem.h"

#include "products/pellaron/config/configitemsupport.h"
#include "products/pellaron/config/zappmodeitem.h"

#include <QSpinBox>

namespace Pellaron {

ZIdItem::ZIdItem(QWidget* parent)
    : ZByteSpinBoxItem(itemCaption(kItemId), 0, 254, &ProtocolParameter::Frame_t::id, parent)
{
}

void ZIdItem::updateUI()
{
    const ProtocolParameter::Frame_t& displayed = displayedFrame();
    if (displayed.localMode() == kDRMode0) {
        // Capacity 10 gives 0 to 9; qMax turns a capacity of 0 into the range 0 to 0 instead of an
        // upper end of -1.
        spinBox()->setChoiceRange(0, qMax(0, int(displayed.nodeCapacity) - 1));
    } else if (ZAppModeItem::me) {
        const QMap<Role, int> limits = ZAppModeItem::me->currentNodeLimits();
        const auto limit = limits.constFind(Role(displayed.role));
        // A role without a limit leaves the range as it was.
        if (limit != limits.constEnd())
            spinBox()->setChoiceRange(0, qMax(0, *limit - 1));
    }
    ZByteSpinBoxItem::updateUI();
}

bool ZIdItem::isAsRead() const
{
    // The range follows the role, the local mode and the capacity.
    using F = ProtocolParameter::Frame_t;
    return Pellaron::isAsRead(&F::id, &F::role, &F::nodeCapacity) && isLocalModeAsRead();
}

} // namespace Pellaron
