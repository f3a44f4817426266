#include "products/quenvira/producthandle.h"

#include "products/quenvira/protocolparameter.h"
#include "products/quenvira/quenvira.h"
#include "products/quenvira/widgetsetting.h"

namespace Quenvira {

ProductHandle* ProductHandle::me = nullptr;

ProductHandle* ProductHandle::createInstance(QObject* parent)
{
    if (!me)
        me = new ProductHandle(parent);
    return me;
}

// The handle carries the registry's key for the sensor (3), not the UWB
// type 0, so that whoever asks a handle for its product finds the sensor.
ProductHandle::ProductHandle(QObject* parent)
    : ProductHandleBase(ProductType::Quenvira, parent)
{
    me = this; // the window and the protocol's replies find the handle from here on
    productKey_ = QStringLiteral("tof");
    seriesNames_ = {{0, tr("Quenvira")}};
    protocolNames_ = QStringList{kFullProtocolNames.value(kProtocolFrame0)};

    ProtocolParameter::createInstance(this);
    widgetSetting_ = new WidgetSetting;
    appendPage(widgetSetting_);
    appendActionToToolBar(widgetSetting_->actionVisible());
    handleActivated(false);
}

ProductHandle::~ProductHandle()
{
    delete widgetSetting_;
    if (me == this)
        me = nullptr;
}

QString ProductHandle::readParameter()
{
    return widgetSetting_->readParameter();
}

} // namespace Quenvira
