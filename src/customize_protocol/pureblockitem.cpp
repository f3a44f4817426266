/*
 * Builds a block's items from their descriptions and passes each walk on to them in list order,
 * sharing one position that every item moves forward. Lengths add up as items are appended, which
 * lets a walk check an item's least bytes before the item reads them. Decoding sets a flag that
 * the next GUI refresh clears; both run under the protocol's mutex. Widgets appear on the first
 * generateGui, the block's own box before those of its items.
 */
#include "customize_protocol/pureblockitem.h"

#include "common/widgets/fixedsplitter.h"
#include "common/widgets/zflowlayout.h"
#include "customize_protocol/flowscrollarea.h"
#include "customize_protocol/frameoverrun.h"
#include "customize_protocol/itemkinds.h"
#include "customize_protocol/itemslib.h"
#include "customize_protocol/parseexception.h"
#include "customize_protocol/protocolglobals.h"
#include "customize_protocol/rootitem.h"

#include <QGroupBox>
#include <QHBoxLayout>

#include <limits>
#include <memory>

namespace CustomizeProtocol {

namespace {

// Throws unless the item's least bytes from position lie inside the frame.
void requireItemInside(int frameSize, int position, const ProtocolItemBase* item)
{
    // Summed in 64 bits, so that a position near the int limit cannot wrap round and pass the
    // check.
    const qint64 end = qint64(position) + item->minimumLength();
    if (position < 0 || end > frameSize)
        throw FrameOverrun(frameSize, position < 0 ? position : end);
}

} // namespace

PureBlockItem::PureBlockItem(const Json& description, const Id_t& id, ProtocolItemBase* parent)
    : ProtocolItemBase(parent)
    , id_(id)
{
    // The destructor does not run for an object whose constructor throws, so the items made so far
    // have to be deleted here.
    try {
        for (const Json& element : description)
            parse(element);
    } catch (...) {
        qDeleteAll(items_);
        items_.clear();
        throw;
    }
    // Set only after parsing: an item that asks for nameSuffix in its own constructor does not
    // find this block's name in it yet.
    name_ = id.text;
}

PureBlockItem::~PureBlockItem()
{
    qDeleteAll(items_);
}

void PureBlockItem::parse(const Json& description)
{
    const Json resolved = transformFromLib(description);
    const std::string use = resolved.at(kUse).get<std::string>();
    for (const ItemKind& kind : itemKinds()) {
        if (use != kind.use)
            continue;
        // A kind can be listed without a maker; its "use" is then known but still refused, with a
        // message of its own.
        if (!kind.make)
            throw ParseException(resolved, QStringLiteral("use %1 is not available").arg(QString::fromStdString(use)));
        // The pointer owns the item while its resource kinds are registered, so an exception there
        // does not leak it. Ownership passes to addItem, which stores the item before it can
        // throw.
        std::unique_ptr<ProtocolItemBase> item(kind.make(resolved, this));
        appendNeededResourceTypes(kind.resourceTypes);
        addItem(item.release());
        return;
    }
    throw ParseException(resolved, QStringLiteral("use is not supported"));
}

void PureBlockItem::addItem(ProtocolItemBase* item)
{
    // Appended before the length check, so that the block deletes the item even when the check
    // throws.
    items_.append(item);
    // Exactly the limit is allowed: 65530 bytes plus an item of 6 give 65536 and pass, an item of
    // 7 throws.
    const qint64 length = qint64(minimumLength_) + item->minimumLength();
    if (length > kLargestFrameLayout)
        throw ParseException(QStringLiteral("the items lay out frames of at least %1 bytes, more than the %2 bytes "
                                            "a frame may have")
                                 .arg(length)
                                 .arg(kLargestFrameLayout));
    // An enclosing block reads this sum once, when this block is added to it. Items added here
    // later do not raise the length of the enclosing block.
    minimumLength_ = int(length);
    variableSize_ = variableSize_ || item->hasVariableSize();
}

void PureBlockItem::updateValue(const char* data, int* position, QHash<QString, QVariant>* namedValues,
                                QList<QVariant>* values)
{
    const RootItem* root = rootItem();
    // A block without a root has no frame to measure against, so the check is left without a
    // practical limit.
    const int frameSize = root ? root->receivedFrameSize() : std::numeric_limits<int>::max();
    for (ProtocolItemBase* item : qAsConst(items_)) {
        // Checked anew before each item, since an item of variable size may have moved the
        // position by more than its minimum length.
        requireItemInside(frameSize, *position, item);
        item->updateValue(data, position, namedValues, values);
    }
    // Reached only when every item was decoded; a FrameOverrun on the way leaves the flag as it
    // was.
    updated_ = true;
}

void PureBlockItem::updateGuiFromReceived()
{
    const bool updated = updated_;
    if (updated) {
        updated_ = false;
        // Runs at every refresh that follows a decoded frame and passes down the tree, so each
        // item's generateGui has to tolerate repeated calls.
        generateGui();
        for (ProtocolItemBase* item : qAsConst(items_))
            item->updateGuiFromReceived();
    }
    // Called with false as well, so that an override can react to a refresh without new data.
    updateNotice(updated);
}

void PureBlockItem::generateGui()
{
    if (!widget_) {
        widget_ = new QGroupBox(name_);
        // The splitter has to exist before the items' generateGui below, which may place widgets
        // in it.
        initWidget();
        if (auto* holder = dynamic_cast<IAddChildBlockWidget*>(parent_))
            holder->insertChildBlockWidget(id_.number, widget_);
    }
    for (ProtocolItemBase* item : qAsConst(items_))
        item->generateGui();
}

void PureBlockItem::updateDataFromGui(QByteArray* out)
{
    for (ProtocolItemBase* item : qAsConst(items_))
        item->updateDataFromGui(out);
}

void PureBlockItem::updateGuiForWrite(const char* data, int* position)
{
    const RootItem* root = rootItem();
    const int frameSize = root ? root->sentFrameSize() : std::numeric_limits<int>::max();
    for (ProtocolItemBase* item : qAsConst(items_)) {
        requireItemInside(frameSize, *position, item);
        item->updateGuiForWrite(data, position);
    }
}

void PureBlockItem::insertChildBlockWidget(int key, QWidget* widget)
{
    Q_UNUSED(key)
    addSubItem(widget);
}

void PureBlockItem::initWidget()
{
    auto* layout = new QHBoxLayout(widget_);
    splitter_ = new FixedSplitter(Qt::Horizontal, widget_);
    layout->addWidget(splitter_);
}

void PureBlockItem::updateNotice(bool updated)
{
    Q_UNUSED(updated)
}

void PureBlockItem::addSubItem(QWidget* widget)
{
    // The pane is made with the first widget, so a block whose items place none there gets no
    // empty scroll area.
    if (!flowLayout_) {
        auto* scrollArea = new FlowScrollArea(splitter_);
        auto* flow = new QWidget(scrollArea);
        scrollArea->setWidget(flow);
        flowLayout_ = new ZFlowLayout(flow, -1, -1, -1);
        splitter_->addWidget(scrollArea);
    }
    flowLayout_->addWidget(widget);
}

void PureBlockItem::addSubComplexItem(QWidget* widget)
{
    splitter_->addWidget(widget);
}

} // namespace CustomizeProtocol
