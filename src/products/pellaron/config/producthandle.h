#pragma once

#include "device_link/system/producthandlebase.h"

namespace Pellaron {

// The product module of the UWB family (product type 0, every series but the
// angle-of-arrival ones): its download folder "uwb", series names and output
// protocols. The family's tools (the settings window, the
// dilution-of-precision map, the IMU calibration) are not part of the
// program yet, so the handle brings no actions or pages of its own and
// readParameter() reports that configuration is not available. Other
// windows of the family may add their actions and pages to it.
class ProductHandle : public ProductHandleBase
{
    Q_OBJECT
public:
    static ProductHandle* me;
    static ProductHandle* createInstance(QObject* parent);
    ~ProductHandle() override;

    QString readParameter() override;

    // Applies the stored current-product state again, for items added later.
    void updateActivatedStatus() { handleActivated(activated_); }

private:
    explicit ProductHandle(QObject* parent);
};

} // namespace Pellaron
