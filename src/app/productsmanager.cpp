/*
 * Maps a recognised device to the one handle that serves its product and switches handles when the
 * product changes. setCurrentProduct() turns type and series into a key, makes the handle on first
 * need, keeps it in handles_, and compares the key with currentKey_ to decide whether handles are
 * switched. createInstance() comes first: the constructor makes the tool bar and the firmware
 * window that a switch uses.
 */
#include "app/productsmanager.h"

#include "common/widgets/ztoolbar.h"
#include "common/zlog.h"
#include "device_link/system/producthandlebase.h"
#include "device_link/system/protocolsystem.h"
#include "device_link/system/widgetsysteminfo.h"
#include "products/aoa/aoaproducthandle.h"
#include "products/pellaron/config/producthandle.h"
#include "products/pellaron/firmware/protocolfirmware.h"
#include "products/pellaron/firmware/widgetfirmwareupdate.h"
#include "products/quenvira/producthandle.h"

#include <QAction>
#include <QLayout>
#include <QTimer>

ProductsManager* ProductsManager::me = nullptr;

ProductsManager* ProductsManager::createInstance(QWidget* parent)
{
    // The constructor sets me itself, so the result of new is not needed here. Once an instance
    // exists, the parent passed in is ignored.
    if (!me)
        new ProductsManager(parent);
    return me;
}

ProductsManager::ProductsManager(QWidget* parent)
    : QObject(parent)
    , parentWidget_(parent)
{
    // Known from here on, so that what is made below finds the registry.
    me = this;
    ZIProductRegistry::me = this;

    ProtocolSystem::createInstance(this);
    WidgetSystemInfo::createInstance(parentWidget_);
    plugFirmwareUpdate();

    toolBar_ = new ZToolBar(parentWidget_);
    toolBar_->setContextMenuPolicy(Qt::PreventContextMenu);
    // Shrinks as the main window's own bar does (ZMainWindow).
    toolBar_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    toolBar_->setMovable(false);
    toolBar_->layout()->setContentsMargins(0, 0, 0, 0);
}

ProductsManager::~ProductsManager()
{
    me = nullptr;
    if (ZIProductRegistry::me == this)
        ZIProductRegistry::me = nullptr;
    // The handles were made without a parent, so Qt's object tree would not free them.
    for (ProductHandleBase* handle : qAsConst(handles_))
        delete handle;
    handles_.clear();
    // A top-level window: nobody else deletes it.
    delete firmwareWindow_;
    if (toolBar_)
        toolBar_->deleteLater();
}

void ProductsManager::plugFirmwareUpdate()
{
    ProtocolFirmware::createInstance(this);
    firmwareWindow_ = WidgetFirmwareUpdate::createInstance(parentWidget_);
    firmwareWindowAction_ = firmwareWindow_->actionVisible();
    // Captures nothing: the window is looked up when the check runs, and a null me skips it.
    firmwareUpdateCheck_ = [] {
        if (WidgetFirmwareUpdate::me)
            WidgetFirmwareUpdate::me->checkFirmwareUpdate(ProductHandleBase::kReleaseNotesRelease, QString());
    };
}

QToolBar* ProductsManager::productToolBar() const
{
    return toolBar_;
}

int ProductsManager::productKey(ProductType type, int series)
{
    if (type == ProductType::Pellaron && (series == 15 || series == 16))
        return kAoaKey;
    return int(type);
}

ProductHandleBase* ProductsManager::createHandle(int key)
{
    switch (key) {
    case int(ProductType::Pellaron):
        return Pellaron::ProductHandle::createInstance(nullptr);
    case kAoaKey:
        return Pellaron::AoaProductHandle::createInstance(nullptr);
    case int(ProductType::Quenvira):
        return Quenvira::ProductHandle::createInstance(nullptr);
    default:
        return nullptr;
    }
}

ProductHandleBase* ProductsManager::setCurrentProduct(ProductType type, int series)
{
    const int key = productKey(type, series);
    if (!handles_.contains(key)) {
        ProductHandleBase* handle = createHandle(key);
        // Leaves before any state changes, so the previous product stays current and
        // productRecognized is not emitted.
        if (!handle) {
            zCritical() << "product not exist:" << key << series;
            return nullptr;
        }
        handles_.insert(key, handle);
    }
    ProductHandleBase* handle = handles_.value(key);

    // Adding an action the bar already holds moves it to the end instead of doubling it.
    if (firmwareWindowAction_)
        toolBar_->addAction(firmwareWindowAction_);

    const int previous = currentKey_;
    const bool changed = key != previous;
    if (changed) {
        // At the first recognition previous is -1, which has no handle, so nothing is deactivated.
        // currentKey_ changes last: during both calls currentHandle() still gives the old handle.
        if (ProductHandleBase* old = handles_.value(previous, nullptr))
            old->handleActivated(false);
        handle->handleActivated(true);
        currentKey_ = key;
    }

    // Also reached when the same product is recognised again, which refreshes identity and
    // parameters without a new activation or firmware check.
    handle->updateSystemInfo();
    handle->readParameter();
    emit productRecognized();

    if (changed) {
        // Goes with the registry: a check it asked for never runs in
        // another's time.
        QTimer::singleShot(kFirmwareCheckDelayMs, Qt::CoarseTimer, this, [this] {
            if (firmwareUpdateCheck_)
                firmwareUpdateCheck_();
        });
    }
    return handle;
}
