#pragma once

#include "customize_protocol/scriptline.h"

// A script ("use": "position"): its lines, and its first three results x,
// y, z as the 2-D point (x, y, heading 0) and the 3-D point (x, y, z, angles
// 0) named as the script.
class ScriptPosition : public ScriptLine
{
    Q_OBJECT
public:
    using ScriptLine::ScriptLine;

    void handleVariant(const QList<QVariant>& values) override;

    BaseResourceItem* scatterItem() const { return scatterItem_; }
    BaseResourceItem* scatter3DItem() const { return scatter3DItem_; }

private:
    BaseResourceItem* scatterItem_ = nullptr;
    BaseResourceItem* scatter3DItem_ = nullptr;
};
