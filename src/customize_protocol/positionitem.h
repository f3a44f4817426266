#pragma once

#include "customize_protocol/lineitem.h"

class BaseResourceItem;

namespace CustomizeProtocol {

class PureBlockItem;

// A line ("use": "position") whose first three elements x, y, z are also
// published as a place: the 2-D point (x, y, heading 0) and the 3-D point
// (x, y, z, angles 0) named "<name><name suffix>" for received frames, the
// same followed by "_w" for sent frames. Its "data_type" has at least three
// elements, for instance 'int16_t/100[3]'.
class PositionItem : public LineItem
{
public:
    // Throws ParseException for a value of fewer than three elements.
    PositionItem(const Json& description, PureBlockItem* block);

    void handleValueUpdated(const QVariant& value) override;
    void handleGuiForWriteUpdated(const QList<QVariant>& values) override;

    BaseResourceItem* scatterResource() const { return scatterResource_; }
    BaseResourceItem* scatter3DResource() const { return scatter3DResource_; }
    BaseResourceItem* scatterWriteResource() const { return scatterWriteResource_; }
    BaseResourceItem* scatter3DWriteResource() const { return scatter3DWriteResource_; }

private:
    // Frame-processing thread.
    BaseResourceItem* scatterResource_ = nullptr;
    BaseResourceItem* scatter3DResource_ = nullptr;
    // GUI thread.
    BaseResourceItem* scatterWriteResource_ = nullptr;
    BaseResourceItem* scatter3DWriteResource_ = nullptr;
    // The resource names, made on first use.
    QString resourceName_;
    QString writeResourceName_;
};

} // namespace CustomizeProtocol
