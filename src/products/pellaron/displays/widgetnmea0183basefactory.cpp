/*
 * Makes sentence windows on request, each with the same field names and decoder; the decoder is
 * held by QPointer, so once it is destroyed new windows get null.
 */
#include "products/pellaron/displays/widgetnmea0183basefactory.h"

#include "products/pellaron/displays/protocolnmea0183base.h"
#include "products/pellaron/displays/widgetnmea0183base.h"

namespace Pellaron {

WidgetNmea0183BaseFactory::WidgetNmea0183BaseFactory(ProtocolNmea0183Base* protocol, const QStringList& names)
    : protocol_(protocol)
    , names_(names)
{
}

DataWidgetBase* WidgetNmea0183BaseFactory::createWidget(DataResourceItem* item, QWidget* parent)
{
    return new WidgetNmea0183Base(item, protocol_, names_, parent);
}

} // namespace Pellaron
