/*
 * Supplies what an item does unless it overrides it: both the received and the sent walk merely
 * step over its minimum length, and nothing is shown or composed. The helpers climb the parent
 * chain to the root, which knows the protocol's name and the frame sizes. The bounds checks
 * therefore rely on the size set at the root before the walk starts.
 */
#include "customize_protocol/protocolitembase.h"

#include "customize_protocol/frameoverrun.h"
#include "customize_protocol/pureblockitem.h"
#include "customize_protocol/rootitem.h"

#include <QHBoxLayout>
#include <QWidget>

namespace CustomizeProtocol {

namespace {

void requireInside(int frameSize, int position, int count)
{
    // Added in 64 bits, because position + count could overflow an int. In a frame of 16 bytes,
    // position 10 with count 6 fits exactly; count 7 throws and reports 17.
    if (position < 0 || count < 0 || qint64(position) + count > frameSize)
        throw FrameOverrun(frameSize, position < 0 ? position : qint64(position) + count);
}

} // namespace

ProtocolItemBase::ProtocolItemBase(ProtocolItemBase* parent)
    : parent_(parent)
{
}

ProtocolItemBase::ProtocolItemBase(int minimumLength)
    : minimumLength_(minimumLength)
{
}

ProtocolItemBase::~ProtocolItemBase() = default;

void ProtocolItemBase::updateValue(const char* data, int* position, QHash<QString, QVariant>* namedValues,
                                   QList<QVariant>* values)
{
    Q_UNUSED(data)
    Q_UNUSED(namedValues)
    Q_UNUSED(values)
    *position += minimumLength_;
}

void ProtocolItemBase::updateGuiFromReceived()
{
}

void ProtocolItemBase::generateGui()
{
}

void ProtocolItemBase::updateDataFromGui(QByteArray* out)
{
    Q_UNUSED(out)
}

void ProtocolItemBase::updateGuiForWrite(const char* data, int* position)
{
    Q_UNUSED(data)
    *position += minimumLength_;
}

RootItem* ProtocolItemBase::rootItem() const
{
    const ProtocolItemBase* item = this;
    while (item->parent_)
        item = item->parent_;
    // The cast tells a protocol's root from a block that merely has no parent, and yields null for
    // the latter.
    return dynamic_cast<RootItem*>(const_cast<ProtocolItemBase*>(item));
}

QWidget* ProtocolItemBase::newWidgetInBlock()
{
    auto* block = dynamic_cast<PureBlockItem*>(parent_);
    if (!block)
        return nullptr;
    auto* widget = new QWidget;
    // The block must have its splitter by now, because the first widget placed creates the flow
    // pane inside it.
    block->addSubItem(widget);
    new QHBoxLayout(widget);
    return widget;
}

QString ProtocolItemBase::nameSuffix() const
{
    QString suffix;
    // Starts at the parent, so the item's own name is left out: inside block B within block A the
    // suffix is "|B|A". Unnamed blocks add nothing, not even the bar.
    for (const ProtocolItemBase* item = parent_; item; item = item->parent_) {
        if (!item->name_.isEmpty())
            suffix += QLatin1Char('|') + item->name_;
    }
    return suffix;
}

QString ProtocolItemBase::protocolName() const
{
    const RootItem* root = rootItem();
    return root ? root->protocolName() : QString();
}

void ProtocolItemBase::requireReceivedBytes(int position, int count) const
{
    // Without a root no frame size is known, so nothing is checked.
    if (const RootItem* root = rootItem())
        requireInside(root->receivedFrameSize(), position, count);
}

void ProtocolItemBase::requireSentBytes(int position, int count) const
{
    if (const RootItem* root = rootItem())
        requireInside(root->sentFrameSize(), position, count);
}

} // namespace CustomizeProtocol
