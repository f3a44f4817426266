#pragma once

#include "device_link/system/pellaronrole.h"
#include "products/pellaron/displays/protocolnodeframe4.h"
#include "products/pellaron/displays/widgetnodebase.h"

#include <QMap>

class ZFlowLayout;
class ZLabel;

namespace Pellaron {

// The box of a tag in node frame 4: the tag's voltage(V), its anchor Count
// and, under dis(m), one label per anchor ever seen in the box's newest
// entries (A3 ...), sorted by anchor id. An anchor missing from the newest
// entry keeps its last distance.
class WidgetTag : public WidgetNodeBase<ProtocolNodeFrame4::Node_t>
{
    Q_OBJECT
public:
    explicit WidgetTag(QWidget* parent);

    static NodeKey keyOf(const Node_t& node) { return NodeKey{qint8(kRoleTag), node.head.id}; }

    // Shows the last entry.
    void handleFlush(const QList<Data>& records) override;

    ZLabel* voltageLabel() const { return voltageLabel_; }
    ZLabel* countLabel() const { return countLabel_; }
    ZLabel* anchorLabel(quint8 anchorId) const { return anchorLabels_.value(anchorId, nullptr); }
    // The anchor labels in the order they stand.
    QList<ZLabel*> anchorLabelsInOrder() const;

private:
    ZLabel* voltageLabel_;
    ZLabel* countLabel_;
    QMap<quint8, ZLabel*> anchorLabels_;
    QWidget* anchorArea_;
    ZFlowLayout* anchorLayout_;
};

} // namespace Pellaron
