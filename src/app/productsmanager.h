#pragma once

#include "device_link/system/ziproductregistry.h"

#include <QMap>
#include <QObject>
#include <QPointer>

#include <functional>

class ProductHandleBase;
class QAction;
class QWidget;
class WidgetFirmwareUpdate;
class ZToolBar;

// The product registry: one product handle per product key, made on first
// need and kept until the registry goes; the handle of the recognised device
// is the current one and shows its items in the product tool bar. Makes, once,
// the system-frame protocol, the recognition widget and the firmware-update
// parts. Product keys: 0 the UWB family, -2 its angle-of-arrival variant
// (product type 0, series 15 or 16), 3 the time-of-flight sensor.
// GUI thread only.
class ProductsManager : public QObject, public ZIProductRegistry
{
    Q_OBJECT
public:
    static ProductsManager* me;
    static ProductsManager* createInstance(QWidget* parent);
    // Deletes every handle in key order and, later, the tool bar.
    ~ProductsManager() override;

    // Picks (making it once) the handle of the product, makes it current,
    // lets it take the device identity and read the parameters, emits
    // productRecognized and, after a change of product, runs the firmware
    // update check 3000 ms later. Null for a product type without a handle.
    ProductHandleBase* setCurrentProduct(ProductType type, int series) override;

    QToolBar* productToolBar() const override;
    ProductHandleBase* currentHandle() const override { return handles_.value(currentKey_, nullptr); }
    ZToolBar* toolBar() const { return toolBar_; }
    int currentKey() const { return currentKey_; }
    QMap<int, ProductHandleBase*> handles() const { return handles_; }

    // The key of a product: -2 for type 0 with series 15 or 16, else the type.
    static int productKey(ProductType type, int series);

    static constexpr int kAoaKey = -2;
    static constexpr int kFirmwareCheckDelayMs = 3000;

    // The firmware-update window's show action, added to the tool bar at
    // every recognition; null until that window exists.
    QAction* firmwareWindowAction_ = nullptr;
    // The firmware update check of the public release channel, run 3000 ms
    // after a change of product; set where the firmware-update window is
    // made (tests put their own). Nothing happens while it is empty.
    std::function<void()> firmwareUpdateCheck_;

signals:
    void productRecognized();

private:
    explicit ProductsManager(QWidget* parent);

    // The handle of a key, made without parent; null for other keys.
    static ProductHandleBase* createHandle(int key);
    // Makes the firmware protocol (ProtocolFirmware::createInstance(this))
    // and the firmware-update window, and sets firmwareWindowAction_ (its
    // show action) and firmwareUpdateCheck_ (its public-release check).
    void plugFirmwareUpdate();

    QMap<int, ProductHandleBase*> handles_;
    int currentKey_ = -1;
    QWidget* parentWidget_ = nullptr;
    ZToolBar* toolBar_ = nullptr;
    QPointer<WidgetFirmwareUpdate> firmwareWindow_; // deleted with the registry
};
