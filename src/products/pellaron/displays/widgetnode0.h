#pragma once

#include "products/pellaron/displays/widgetnodebase.h"
#include "products/pellaron/protocols/protocolnodeframe0.h"

class PlainTextEditWithFile;

namespace Pellaron {

// The tile of a node in node frame 0 (data transmission): the log of the
// node's data blocks.
class WidgetNode0 : public WidgetNodeBase<ProtocolNodeFrame0::Node_t>
{
    Q_OBJECT
public:
    explicit WidgetNode0(QWidget* parent);

    static NodeKey keyOf(const Node_t& node) { return NodeKey{qint8(node.head.role), node.head.id}; }

    // Every entry becomes "[<time line>, <n> B]", a line break, the block's
    // data in hex (appendRawRecord), one under the other; all of them in one
    // append.
    void handleFlush(const QList<Data>& records) override;

    PlainTextEditWithFile* textEdit() const { return textEdit_; }

private:
    PlainTextEditWithFile* textEdit_;
};

} // namespace Pellaron
