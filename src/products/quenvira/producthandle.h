#pragma once

#include "device_link/system/producthandlebase.h"

namespace Quenvira {

// The product module of the time-of-flight sensor (product type 3): the
// download folder "tof", its series name and output protocol. Its settings
// window is not part of the program yet, so the handle brings no action or
// page and readParameter() reports that configuration is not available.
class ProductHandle : public ProductHandleBase
{
    Q_OBJECT
public:
    static ProductHandle* me;
    static ProductHandle* createInstance(QObject* parent);
    ~ProductHandle() override;

    QString readParameter() override;

private:
    explicit ProductHandle(QObject* parent);
};

} // namespace Quenvira
