#pragma once

#include "device_link/system/producthandlebase.h"

namespace Pellaron {

// The product module of the angle-of-arrival UWB nodes (product type 0,
// series 15 or 16): the download folder "uwb", the UWB series names and
// output protocols. Its settings window is not part of the program yet, so
// the handle brings no action or page and readParameter() reports that
// configuration is not available.
class AoaProductHandle : public ProductHandleBase
{
    Q_OBJECT
public:
    static AoaProductHandle* me;
    static AoaProductHandle* createInstance(QObject* parent);
    ~AoaProductHandle() override;

    QString readParameter() override;

private:
    explicit AoaProductHandle(QObject* parent);
};

} // namespace Pellaron
