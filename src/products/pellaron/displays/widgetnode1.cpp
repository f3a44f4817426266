/*
 * Shows a node's newest position in its tile.
 */
#include "products/pellaron/displays/widgetnode1.h"

#include "products/pellaron/displays/framelabels.h"
#include "products/pellaron/displays/widgetvector3d.h"

#include <QVBoxLayout>

namespace Pellaron {

WidgetNode1::WidgetNode1(QWidget* parent)
    : WidgetNodeBase(parent)
    , posWidget_(generatePosWidget(this))
{
    contentLayout_->addWidget(posWidget_);
}

void WidgetNode1::handleFlush(const QList<Data>& records)
{
    // last() needs a non-empty list, which holds because the window's flush skips tiles without
    // entries.
    setPosition(posWidget_, records.last().node.pos);
}

} // namespace Pellaron
