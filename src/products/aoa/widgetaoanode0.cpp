/*
 * Shows one node's distance, angle and signal levels in a two-by-two grid placed in the base
 * tile's content layout. Each flush overwrites all four labels, using the conversions of
 * ProtocolAoaNodeFrame0, so the tile shows the same units as the published lines and the export.
 */
#include "products/aoa/widgetaoanode0.h"

#include "common/widgets/zlabel.h"
#include "products/pellaron/displays/framelabels.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace Pellaron {

WidgetAoaNode0::WidgetAoaNode0(QWidget* parent)
    : WidgetNodeBase(parent)
    , disLabel_(generateDisLabel(this))
    , angleLabel_(generateNameLabel(Name::angle, this))
    , fpRssiLabel_(generateNameLabel(Name::fpRssi, this))
    , rxRssiLabel_(generateNameLabel(Name::rxRssi, this))
{
    auto* grid = new QGridLayout;
    grid->addWidget(disLabel_, 0, 0);
    grid->addWidget(angleLabel_, 0, 1);
    grid->addWidget(fpRssiLabel_, 1, 0);
    grid->addWidget(rxRssiLabel_, 1, 1);
    contentLayout_->addLayout(grid);
}

void WidgetAoaNode0::handleFlush(const QList<Data>& records)
{
    // The list must not be empty, as last() requires an element; earlier entries are passed over.
    const Node_t& node = records.last().node;
    setLabelNumber(disLabel_, ProtocolAoaNodeFrame0::distanceOf(node));
    setLabelNumber(angleLabel_, ProtocolAoaNodeFrame0::angleOf(node));
    setLabelNumber(fpRssiLabel_, ProtocolAoaNodeFrame0::fpRssiOf(node));
    setLabelNumber(rxRssiLabel_, ProtocolAoaNodeFrame0::rxRssiOf(node));
}

} // namespace Pellaron
