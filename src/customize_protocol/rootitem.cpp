/*
 * Forms the top of an item tree: it answers questions about the protocol, owns the outermost
 * widget until a window takes it, and limits the blocks made while decoding. It starts empty, so
 * items are added only after construction, when rootItem can already find it.
 */
#include "customize_protocol/rootitem.h"

#include "common/zlog.h"
#include "customize_protocol/generalprotocol.h"

#include <QWidget>

namespace CustomizeProtocol {

RootItem::RootItem(GeneralProtocol* protocol)
    : QObject(nullptr)
    , PureBlockItem(Json::array(), Id_t(), nullptr)
    , protocol_(protocol)
{
}

RootItem::~RootItem()
{
    // The guard turns null when Qt has deleted the widget along with its window, whereas widget_
    // would dangle. This runs before the base destructor deletes the items, so a widget without a
    // parent goes before them.
    if (widgetGuard_ && !widgetGuard_->parent())
        delete widgetGuard_.data();
}

void RootItem::generateGui()
{
    if (!widget_) {
        // Unlike the base version this makes no titled box and hands it to no holder, as the root
        // has no parent block.
        widget_ = new QWidget;
        widgetGuard_ = widget_;
        initWidget();
    }
    for (ProtocolItemBase* item : qAsConst(items_))
        item->generateGui();
}

QString RootItem::protocolName() const
{
    return protocol_ ? protocol_->name() : QString();
}

bool RootItem::isForRead() const
{
    return protocol_ && (protocol_->mode() == GeneralProtocol::kRead || protocol_->mode() == GeneralProtocol::kReadWrite);
}

bool RootItem::isForWrite() const
{
    return protocol_ && (protocol_->mode() == GeneralProtocol::kWrite || protocol_->mode() == GeneralProtocol::kReadWrite);
}

bool RootItem::mayMakeIdBlock()
{
    // Asking does not count: the caller has to report each block it makes with countIdBlock,
    // otherwise the limit is never reached. With 4095 counted one more is allowed, with 4096 none.
    if (idBlockCount_ < kIdBlocksLimit)
        return true;
    if (!idBlocksLimitWarned_) {
        // Never reset, so the warning appears once in the root's lifetime and not with every
        // further id.
        idBlocksLimitWarned_ = true;
        zWarning().noquote() << QStringLiteral("%1: the protocol keeps at most %2 id blocks, the blocks of further "
                                               "ids are ignored")
                                    .arg(protocolName())
                                    .arg(kIdBlocksLimit);
    }
    return false;
}

} // namespace CustomizeProtocol
