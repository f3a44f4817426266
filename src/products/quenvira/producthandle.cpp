#include "products/quenvira/producthandle.h"

#include "products/quenvira/quenvira.h"

namespace Quenvira {

ProductHandle* ProductHandle::me = nullptr;

ProductHandle* ProductHandle::createInstance(QObject* parent)
{
    if (!me)
        me = new ProductHandle(parent);
    return me;
}

ProductHandle::ProductHandle(QObject* parent)
    : ProductHandleBase(ProductType::Quenvira, parent)
{
    productKey_ = QStringLiteral("tof");
    seriesNames_ = {{0, tr("Quenvira")}};
    protocolNames_ = kFullProtocolNames.values();
    // The settings window and its show action join here.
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
    return tr("Configuration of this product is not available yet.");
}

} // namespace Quenvira
