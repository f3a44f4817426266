#pragma once

#include "ModelView/View/Resource/datawidgetbase.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class DataResourceItem;
class QLabel;

namespace Pellaron {

class ProtocolNmea0183Base;

// The window of one NMEA-0183 sentence type: each field name beside the
// value of that part of the newest sentence. GUI thread only.
class WidgetNmea0183Base : public DataWidgetBase
{
    Q_OBJECT
public:
    WidgetNmea0183Base(DataResourceItem* item, ProtocolNmea0183Base* protocol, const QStringList& names,
                       QWidget* parent);

    // Takes every queued sentence; after the data was cleared empties every
    // value and shows none of them, else shows the newest: part k in value
    // k, as far as there are values (further parts are not shown); values
    // beyond the sentence's parts are emptied.
    void updateData() override;

    const QList<QLabel*>& valueLabels() const { return valueLabels_; }
    QStringList values() const;

private:
    QList<QLabel*> valueLabels_;
    QPointer<ProtocolNmea0183Base> protocol_;
    DataResourceItem* item_;
};

} // namespace Pellaron
