/*
 * Builds one anchor's tile from a position box and a distance box, and refills both from a batch
 * of records.
 */
#include "products/pellaron/displays/widgetanchor0.h"

#include "products/pellaron/displays/framelabels.h"
#include "products/pellaron/displays/widgetarray.h"
#include "products/pellaron/displays/widgetvector3d.h"

#include <QVBoxLayout>

namespace Pellaron {

WidgetAnchor0::WidgetAnchor0(QWidget* parent)
    : WidgetNodeBase(parent)
    , posWidget_(generatePosWidget(this))
    , disArray_(generateDisArray(this))
{
    contentLayout_->addWidget(posWidget_);
    contentLayout_->addWidget(disArray_);
}

void WidgetAnchor0::handleFlush(const QList<Data>& records)
{
    // last() needs a non-empty list; earlier entries of the batch are skipped.
    const Node_t& node = records.last().node;
    setPosition(posWidget_, node.pos);
    setDistances(disArray_, node.dis);
}

} // namespace Pellaron
