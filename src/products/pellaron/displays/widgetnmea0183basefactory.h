#pragma once

#include "ModelView/Model/Resource/datawidgetbasefactory.h"

#include <QPointer>
#include <QStringList>

namespace Pellaron {

class ProtocolNmea0183Base;

// The factory the NMEA-0183 sentence decoder hands to the model with its
// Data resource "data": a WidgetNmea0183Base of that decoder and its names.
class WidgetNmea0183BaseFactory : public DataWidgetBaseFactory
{
public:
    WidgetNmea0183BaseFactory(ProtocolNmea0183Base* protocol, const QStringList& names);

    DataWidgetBase* createWidget(DataResourceItem* item, QWidget* parent) override;

private:
    QPointer<ProtocolNmea0183Base> protocol_;
    const QStringList names_;
};

} // namespace Pellaron
