#include "products/pellaron/config/producthandle.h"

#include "products/pellaron/protocols/pellaron.h"

#include <QCoreApplication>

namespace Pellaron {

ProductHandle* ProductHandle::me = nullptr;

ProductHandle* ProductHandle::createInstance(QObject* parent)
{
    if (!me)
        me = new ProductHandle(parent);
    return me;
}

ProductHandle::ProductHandle(QObject* parent)
    : ProductHandleBase(ProductType::Pellaron, parent)
{
    productKey_ = QStringLiteral("uwb");
    seriesNames_ = kSeriesNames;
    protocolNames_ = kProtocolNames.values();
    // The settings window, the "DOP" action and the IMU calibration join
    // here, each with its show action and page.
    handleActivated(false);
}

ProductHandle::~ProductHandle()
{
    if (me == this)
        me = nullptr;
}

QString ProductHandle::readParameter()
{
    // Reading goes through the settings window, which is not there yet.
    // The context is written out: the translation tools do not tell this
    // class from the time-of-flight one of the same name.
    return QCoreApplication::translate("Pellaron::ProductHandle",
                                       "Configuration of this product is not available yet.");
}

} // namespace Pellaron
