#pragma once

#include "customize_protocol/scriptline.h"

// A script ("use": "attitude"): its lines, and its first three results as
// the attitude named as the script (Euler angles in degrees: roll, pitch,
// yaw).
class ScriptAttitude : public ScriptLine
{
    Q_OBJECT
public:
    using ScriptLine::ScriptLine;

    void handleVariant(const QList<QVariant>& values) override;

    BaseResourceItem* attitudeItem() const { return attitudeItem_; }

private:
    BaseResourceItem* attitudeItem_ = nullptr;
};
