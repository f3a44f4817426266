/*
 * Assembles the product module: the constructor fills in the names, makes the parameter protocol
 * and then the settings window that listens to it, and parameter reads are passed on to that
 * window.
 */
#include "products/aoa/aoaproducthandle.h"

#include "products/aoa/aoaprotocolparameter.h"
#include "products/aoa/aoawidgetsetting.h"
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
    me = this; // the window and the protocol's replies find the handle from here on
    productKey_ = QStringLiteral("uwb");
    seriesNames_ = kSeriesNames;
    protocolNames_ = kProtocolNames.values();

    // Has to come before the window, whose constructor would otherwise make the protocol itself,
    // without a parent to delete it.
    AoaProtocolParameter::createInstance(this);
    widgetSetting_ = new AoaWidgetSetting;
    appendPage(widgetSetting_);
    appendActionToToolBar(widgetSetting_->actionVisible());
    handleActivated(false);
}

AoaProductHandle::~AoaProductHandle()
{
    delete widgetSetting_;
    if (me == this)
        me = nullptr;
}

QString AoaProductHandle::readParameter()
{
    return widgetSetting_->readParameter();
}

} // namespace Pellaron
