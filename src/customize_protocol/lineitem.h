#pragma once

#include "customize_protocol/valueitem.h"

#include <QList>

class BaseResourceItem;

namespace CustomizeProtocol {

// A value ("use": "line") whose elements are also published as line
// resources of the protocol: "<element name><name suffix>" for received
// frames, the same followed by "_w" for sent frames. The resources are
// looked up once per direction, on its first frame.
class LineItem : public ValueItem
{
public:
    LineItem(const Json& description, ProtocolItemBase* parent);

    void handleValueUpdated(const QVariant& value) override;
    void handleGuiForWriteUpdated(const QList<QVariant>& values) override;

    // One entry per element; null where the model gives no line.
    const QList<BaseResourceItem*>& lines() const { return lines_; }
    const QList<BaseResourceItem*>& writeLines() const { return writeLines_; }

protected:
    // Looks the line resources up in the current model (none while there is
    // no model) and writes element i into line i.
    void publish(const QList<QVariant>& elements, const QStringList& names, QList<BaseResourceItem*>* lines);

    QList<BaseResourceItem*> lines_;
    QList<BaseResourceItem*> writeLines_;
};

} // namespace CustomizeProtocol
