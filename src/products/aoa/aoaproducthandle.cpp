#include "products/aoa/aoaproducthandle.h"

#include "products/pellaron/protocols/pellaron.h"

namespace Pellaron {

AoaProductHandle* AoaProductHandle::me = nullptr;

AoaProductHandle* AoaProductHandle::createInstance(QObject* parent)
{
    if (!me)
        me = new AoaProductHandle(parent);
    return me;
}

AoaProductHandle::AoaProductHandle(QObject* parent)
    : ProductHandleBase(ProductType::Pellaron, parent)
{
    productKey_ = QStringLiteral("uwb");
    seriesNames_ = kSeriesNames;
    protocolNames_ = kProtocolNames.values();
    // The settings window and its show action join here.
    handleActivated(false);
}

AoaProductHandle::~AoaProductHandle()
{
    if (me == this)
        me = nullptr;
}

QString AoaProductHandle::readParameter()
{
    // Reading goes through the settings window, which is not there yet.
    return tr("Configuration of this product is not available yet.");
}

} // namespace Pellaron
