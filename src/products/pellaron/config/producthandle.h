#pragma once

#include "device_link/system/producthandlebase.h"

#include <QPointer>

#include <functional>

class DopVisualization;
class QAction;
class ZMainWindow;

namespace Pellaron {

class WidgetSetting;

// The product module of the UWB family (product type 0, every series but the
// angle-of-arrival ones): its download folder "uwb", series names and output
// protocols, and the family's tools on the product tool bar while a UWB node
// is current: the settings window "Pellaron Setting" (which reads the node
// after each recognition), the dilution-of-precision map ("DOP", one window
// made on first use) and, behind a hidden feature, the IMU calibration
// window. Other windows of the family may add their actions and pages.
class ProductHandle : public ProductHandleBase
{
    Q_OBJECT
public:
    static const QString kImuCalibrationFeatureCode;

    // Makes the IMU calibration window ("AHRS Calibration") when its hidden
    // feature is on; an empty function makes none (the feature then adds
    // nothing).
    static std::function<ZMainWindow*()> skImuCalibrationFactory;

    static ProductHandle* me;
    static ProductHandle* createInstance(QObject* parent);
    // Deletes the settings window and the IMU calibration window; the "DOP"
    // window stays to the end of the process.
    ~ProductHandle() override;

    // Reads the node on the cable through the settings window as it is
    // recognised (WidgetSetting::readNodeFound(): a node found in a
    // temporary mode nobody uses is switched back): its error text, empty
    // on success.
    QString readParameter() override;

    // Applies the stored current-product state again, for items added later.
    void updateActivatedStatus() { handleActivated(activated_); }

    WidgetSetting* widgetSetting() const;
    QAction* dopAction() const { return dopAction_; }
    // Null until "DOP" was first triggered.
    DopVisualization* dopWindow() const;
    ZMainWindow* imuCalibrationWindow() const;

private:
    explicit ProductHandle(QObject* parent);
    void handleImuCalibrationEnabled(bool enabled);
    void showDop();

    QPointer<WidgetSetting> widgetSetting_;
    QPointer<ZMainWindow> imuCalibration_;
    QPointer<DopVisualization> dopWindow_;
    QAction* dopAction_ = nullptr;
};

} // namespace Pellaron
