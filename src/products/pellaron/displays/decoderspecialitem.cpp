/*
 * Connects a decoder's window with its special data item and with the place where the application
 * shows it. One provider function, shared by all items and guarded by a mutex, supplies the
 * product handle that adoptWindow() asks for.
 */
#include "products/pellaron/displays/decoderspecialitem.h"

#include "device_link/system/producthandlebase.h"
#include "device_link/system/ziproductregistry.h"

#include <QAction>
#include <QMutex>
#include <QMutexLocker>
#include <QToolBar>
#include <QWidget>

namespace Pellaron {

namespace {

struct Provider
{
    QMutex mutex;
    std::function<ProductHandleBase*()> function;
};

Provider& provider()
{
    static Provider instance;
    return instance;
}

ProductHandleBase* productHandle()
{
    std::function<ProductHandleBase*()> function;
    {
        // The function is copied under the lock and called after its release, so a provider that
        // itself calls setProductHandleProvider() does not block on this mutex.
        QMutexLocker locker(&provider().mutex);
        function = provider().function;
    }
    return function ? function() : nullptr;
}

} // namespace

DecoderSpecialItem::DecoderSpecialItem(QObject* parent)
    : SpecialDataResourceItem(parent)
{
}

DecoderSpecialItem::~DecoderSpecialItem()
{
    // The QPointer turns null if the window has been deleted elsewhere, for example by its parent,
    // so it is not deleted twice.
    if (window_)
        window_->deleteLater();
}

void DecoderSpecialItem::generateResource()
{
    SpecialDataResourceItem::generateResource();
}

void DecoderSpecialItem::setUpdated()
{
    SpecialDataResourceItem::setUpdated(true);
}

void DecoderSpecialItem::setProductHandleProvider(const std::function<ProductHandleBase*()>& function)
{
    QMutexLocker locker(&provider().mutex);
    provider().function = function;
}

void DecoderSpecialItem::adoptWindow(QWidget* window, QAction* action)
{
    window_ = window;
    if (ProductHandleBase* handle = productHandle()) {
        handle->appendPage(window);
        handle->appendActionToToolBar(action);
        action->setVisible(handle->activated_);
    } else if (ZIProductRegistry::me && ZIProductRegistry::me->productToolBar()) {
        ZIProductRegistry::me->productToolBar()->addAction(action);
    }
    // Frames may have been queued before the window was there.
    SpecialDataResourceItem::setUpdated(true);
}

} // namespace Pellaron
