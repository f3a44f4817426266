#pragma once

#include "customize_protocol/lineitem.h"

class BaseResourceItem;

namespace CustomizeProtocol {

class PureBlockItem;

// A line ("use": "attitude") whose first three elements are also published
// as an attitude, three Euler angles in degrees (roll, pitch, yaw): the
// attitude resource "<name><name suffix>" for received frames, the same
// followed by "_w" for sent frames. Its "data_type" has at least three
// elements, for instance 'float[3]'.
class AttitudeItem : public LineItem
{
public:
    // Throws ParseException for a value of fewer than three elements.
    AttitudeItem(const Json& description, PureBlockItem* block);

    void handleValueUpdated(const QVariant& value) override;
    void handleGuiForWriteUpdated(const QList<QVariant>& values) override;

    BaseResourceItem* attitudeResource() const { return attitudeResource_; }
    BaseResourceItem* attitudeWriteResource() const { return attitudeWriteResource_; }

private:
    BaseResourceItem* attitudeResource_ = nullptr;      // frame-processing thread
    BaseResourceItem* attitudeWriteResource_ = nullptr; // GUI thread
    // The resource names, made on first use (the item's place in the tree
    // is not known while it is built).
    QString resourceName_;
    QString writeResourceName_;
};

} // namespace CustomizeProtocol
