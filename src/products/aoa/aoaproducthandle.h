#pragma once

#include "device_link/system/producthandlebase.h"

namespace Pellaron {

class AoaWidgetSetting;

// The product module of the angle-of-arrival UWB nodes (product type 0,
// series 15 or 16): the download folder "uwb", the UWB series names and
// output protocols, the parameter protocol and the settings window ("AOA
// Setting", its page, with its show action on the product tool bar).
class AoaProductHandle : public ProductHandleBase
{
    Q_OBJECT
public:
    static AoaProductHandle* me;
    static AoaProductHandle* createInstance(QObject* parent);
    // Deletes the settings window; the parameter protocol goes with the
    // handle.
    ~AoaProductHandle() override;

    // Reads the node's parameters through the settings window; the error
    // text, empty on success.
    QString readParameter() override;

    AoaWidgetSetting* widgetSetting() const { return widgetSetting_; }

private:
    explicit AoaProductHandle(QObject* parent);

    AoaWidgetSetting* widgetSetting_ = nullptr;
};

} // namespace Pellaron
