/*
 * Builds the data window for one protocol and registers it there through setWidget, falling back
 * to a plain base window.
 */
#include "customize_protocol/widgetgeneralprotocolfactory.h"

#include "ModelView/View/Resource/datawidgetbase.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/widgetgeneralprotocol.h"

namespace CustomizeProtocol {

WidgetGeneralProtocolFactory::WidgetGeneralProtocolFactory(GeneralProtocol* protocol)
    : protocol_(protocol)
{
}

DataWidgetBase* WidgetGeneralProtocolFactory::createWidget(DataResourceItem* item, QWidget* parent)
{
    // The QPointer turns null when the protocol is deleted, so it is tested before the window gets
    // the raw pointer.
    Q_UNUSED(item)
    if (!protocol_)
        return new DataWidgetBase(parent);
    auto* widget = new WidgetGeneralProtocol(protocol_, parent);
    widget->hide();
    protocol_->setWidget(widget);
    return widget;
}

} // namespace CustomizeProtocol
