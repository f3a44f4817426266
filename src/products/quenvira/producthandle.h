#pragma once

#include "device_link/system/producthandlebase.h"

namespace Quenvira {

class WidgetSetting;

// The product module of the time-of-flight sensor (product type 3, the
// registry's key): the download folder "tof", its series name, its output
// protocol, the parameter protocol and the settings window ("Quenvira
// Setting", its page, with its show action on the product tool bar).
class ProductHandle : public ProductHandleBase
{
    Q_OBJECT
public:
    static ProductHandle* me;
    static ProductHandle* createInstance(QObject* parent);
    // Deletes the settings window.
    ~ProductHandle() override;

    // Reads the sensor's parameters through the settings window; the error
    // text, empty on success.
    QString readParameter() override;

    WidgetSetting* widgetSetting() const { return widgetSetting_; }

private:
    explicit ProductHandle(QObject* parent);

    WidgetSetting* widgetSetting_ = nullptr;
};

} // namespace Quenvira
