#pragma once

#include "products/aoa/protocolaoanodeframe0.h"
#include "products/pellaron/displays/widgetnodebase.h"

class ZLabel;

namespace Pellaron {

// The tile of a node in the angle-of-arrival node frame: dis(m) and
// angle(deg) in the first row, fpRssi(dB) and rxRssi(dB) in the second, of
// its newest entry.
class WidgetAoaNode0 : public WidgetNodeBase<ProtocolAoaNodeFrame0::Node_t>
{
    Q_OBJECT
public:
    explicit WidgetAoaNode0(QWidget* parent);

    // The values of the last entry.
    void handleFlush(const QList<Data>& records) override;

    ZLabel* disLabel() const { return disLabel_; }
    ZLabel* angleLabel() const { return angleLabel_; }
    ZLabel* fpRssiLabel() const { return fpRssiLabel_; }
    ZLabel* rxRssiLabel() const { return rxRssiLabel_; }

private:
    ZLabel* disLabel_;
    ZLabel* angleLabel_;
    ZLabel* fpRssiLabel_;
    ZLabel* rxRssiLabel_;
};

} // namespace Pellaron
