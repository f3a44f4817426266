#pragma once

#include "products/pellaron/displays/widgetnodetile.h"

#include <QList>
#include <QString>

namespace Pellaron {

// The tile of one node in a node-list frame window (WidgetNodeFrameBase):
// a WidgetNodeTile that collects the node's entries of one refresh pass in
// pendingDatas_ and shows them in handleFlush.
//
// A tile class derives from it for its node type, puts its value widgets
// into contentLayout_ in its constructor (QWidget* parent) and overrides
// handleFlush. A node type whose role and id are not the members role and
// id gives the tile class its own static keyOf(const Node_t&), which hides
// the one here.
template <typename NodeType>
class WidgetNodeBase : public WidgetNodeTile
{
public:
    using Node_t = NodeType;

    // One entry of a tile: the time line of the frame that carried the node,
    // and the node.
    struct Data
    {
        QString line;
        Node_t node;
    };

    explicit WidgetNodeBase(QWidget* parent)
        : WidgetNodeTile(parent)
    {
    }

    // The node's key in the window's tile map.
    static NodeKey keyOf(const Node_t& node) { return NodeKey{qint8(node.role), quint8(node.id)}; }

    // Shows the entries of one pass, oldest first, at least one; as a rule
    // only the last. Called once per pass for a tile that got entries.
    virtual void handleFlush(const QList<Data>& records) { Q_UNUSED(records) }

    // The entries of the pass under way.
    QList<Data> pendingDatas_;
};

} // namespace Pellaron
