#pragma once

#include "common/widgets/zlabel.h"
#include "products/pellaron/displays/framelabels.h"
#include "products/pellaron/displays/widgetnodebase.h"

#include <QVBoxLayout>

namespace Pellaron {

// The tile of a node ranged with: dis(m), fpRssi(dB) and rxRssi(dB) of its
// newest entry. Node_t has dis (signed 24-bit, mm), fpRssi and rxRssi (one
// byte each, units of -0.5 dB).
template <typename NodeType>
class WidgetRangeNode : public WidgetNodeBase<NodeType>
{
public:
    using typename WidgetNodeBase<NodeType>::Data;

    explicit WidgetRangeNode(QWidget* parent)
        : WidgetNodeBase<NodeType>(parent)
        , disLabel_(generateDisLabel(this))
        , fpRssiLabel_(generateNameLabel(Name::fpRssi, this))
        , rxRssiLabel_(generateNameLabel(Name::rxRssi, this))
    {
        this->contentLayout_->addWidget(disLabel_);
        this->contentLayout_->addWidget(fpRssiLabel_);
        this->contentLayout_->addWidget(rxRssiLabel_);
    }

    void handleFlush(const QList<Data>& records) override
    {
        const NodeType& node = records.last().node;
        setLabelNumber(disLabel_, float(node.dis.value()) / 1000.0f);
        setLabelNumber(fpRssiLabel_, float(node.fpRssi) * -0.5f);
        setLabelNumber(rxRssiLabel_, float(node.rxRssi) * -0.5f);
    }

    ZLabel* disLabel() const { return disLabel_; }
    ZLabel* fpRssiLabel() const { return fpRssiLabel_; }
    ZLabel* rxRssiLabel() const { return rxRssiLabel_; }

protected:
    ZLabel* disLabel_;
    ZLabel* fpRssiLabel_;
    ZLabel* rxRssiLabel_;
};

} // namespace Pellaron
