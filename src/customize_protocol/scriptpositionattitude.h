#pragma once

#include "customize_protocol/scriptline.h"

// A script ("use": "position_attitude"): its lines, and its first six
// results x, y, z, roll, pitch, yaw as the attitude (the angles), the 2-D
// point (x, y, heading = yaw) and the 3-D point (all six), each named as the
// script.
class ScriptPositionAttitude : public ScriptLine
{
    Q_OBJECT
public:
    using ScriptLine::ScriptLine;

    void handleVariant(const QList<QVariant>& values) override;

    BaseResourceItem* attitudeItem() const { return attitudeItem_; }
    BaseResourceItem* scatterItem() const { return scatterItem_; }
    BaseResourceItem* scatter3DItem() const { return scatter3DItem_; }

private:
    BaseResourceItem* attitudeItem_ = nullptr;
    BaseResourceItem* scatterItem_ = nullptr;
    BaseResourceItem* scatter3DItem_ = nullptr;
};
