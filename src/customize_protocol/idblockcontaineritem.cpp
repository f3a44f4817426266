/*
 * Decodes an id and hands the bytes after it to the block kept for that id's number, making the
 * block when the number is new. Blocks are added to blocks_ while decoding, whereas the view, the
 * spin boxes and the tiles are built and resized from the GUI side. setUpIdAndBlock has to run
 * before any decoding, since it supplies the id item, the resolved description and the measured
 * block length. A refresh updates the blocks first and then lets the derived class mark the newest
 * ones.
 */
#include "customize_protocol/idblockcontaineritem.h"

#include "common/widgets/zflowlayout.h"
#include "common/zlog.h"
#include "customize_protocol/createiditem.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/idblockitem.h"
#include "customize_protocol/iditembase.h"
#include "customize_protocol/itemslib.h"
#include "customize_protocol/parseexception.h"
#include "customize_protocol/parsescope.h"
#include "customize_protocol/rootitem.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QMutexLocker>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>
#include <stdexcept>

namespace CustomizeProtocol {

IdBlockContainerItem::IdBlockContainerItem(ProtocolItemBase* parent, const char* kind)
    : ProtocolItemBase(parent)
    , kind_(kind)
{
}

// The item owns its id item and blocks and frees them here, but does not delete the box. Both spin
// box handlers capture this, so they are disconnected before anything is freed.
IdBlockContainerItem::~IdBlockContainerItem()
{
    // The spin boxes may outlive the item.
    QObject::disconnect(widthConnection_);
    QObject::disconnect(heightConnection_);
    qDeleteAll(blocks_);
    delete idItem_;
}

void IdBlockContainerItem::setUpIdAndBlock(const Json& description, bool logBlock)
{
    idItem_ = createIdItem(description.at("block_id"), this);
    const Json& block = description.at("block");
    // A temporary block without a parent, built to learn the least length and whether the size
    // varies; it is gone when this method returns.
    const PureBlockItem measured(block, Id_t(), nullptr);
    const ParseScope* scope = ParseScope::current();
    // Skipped while descriptions are already resolved, so a container nested in a block made
    // during decoding does not log its description again.
    if (logBlock && !(scope && scope->descriptionsResolved())) {
        printInfo(block.dump(2, ' ', false, Json::error_handler_t::replace));
        printInfo(QStringLiteral("blockItem minimum length:%1").arg(measured.minimumLength()));
    }
    // Every "import" of the block was found just now: resolving again
    // cannot fail.
    blockDescription_ = resolveBlockDescription(block);
    blockMinimumLength_ = measured.minimumLength();
    blockVariableSize_ = measured.hasVariableSize();
}

int IdBlockContainerItem::idAndBlockLength() const
{
    return idItem_->minimumLength() + blockMinimumLength_;
}

bool IdBlockContainerItem::decodeIdAndBlock(const char* data, int* position, QHash<QString, QVariant>* namedValues,
                                            QList<QVariant>* values, Id_t* id)
{
    requireReceivedBytes(*position, idItem_->minimumLength());
    // The id must be decoded before id() is asked, because id() reports the value decoded last.
    idItem_->updateValue(data, position, namedValues, values);
    *id = idItem_->id();
    if (IdBlockItem* block = blockFor(*id)) {
        block->updateValue(data, position, namedValues, values);
        return true;
    }
    // Without a fixed size there is no telling where the block ends, so the fields after it could
    // not be found.
    if (blockVariableSize_) {
        throw std::runtime_error(QStringLiteral("the block of id %1 is not kept and its size is not fixed")
                                     .arg(id->text)
                                     .toStdString());
    }
    // Moves the position as decoding the block would have: for a block of 6 bytes it goes 6
    // further. Only the id's own value has then been added to the export row.
    requireReceivedBytes(*position, blockMinimumLength_);
    *position += blockMinimumLength_;
    return false;
}

// Blocks are found by number alone. Two ids with the same number but different texts share one
// block, which keeps the text of the first.
IdBlockItem* IdBlockContainerItem::blockFor(const Id_t& id)
{
    const auto found = blocks_.constFind(id.number);
    if (found != blocks_.constEnd())
        return found.value();
    RootItem* root = rootItem();
    // Tested after the look-up, so ids that already have a block are still decoded when the
    // container is full. With 256 blocks kept, the next new id gets null.
    if (blocks_.size() >= kBlocksLimit) {
        if (!limitWarned_) {
            limitWarned_ = true;
            zWarning().noquote() << QStringLiteral("%1: a %2 keeps the blocks of at most %3 ids, the blocks of "
                                                   "further ids (the first: %4) are ignored")
                                        .arg(root ? root->protocolName() : QString(), QLatin1String(kind_))
                                        .arg(kBlocksLimit)
                                        .arg(id.text);
        }
        return nullptr;
    }
    if (root && !root->mayMakeIdBlock())
        return nullptr;
    IdBlockItem* block = nullptr;
    {
        // Built from the description resolved at load: no look-up in the
        // items library, nothing registered in the shared lists.
        const ParseScope scope{ParseScope::Resolved()};
        block = new IdBlockItem(blockDescription_, id, this);
    }
    // Inserted and counted only once the constructor has returned; if it throws, neither the map
    // nor the root's count changes.
    blocks_.insert(id.number, block);
    if (root)
        root->countIdBlock();
    return block;
}

void IdBlockContainerItem::updateGuiFromReceived()
{
    if (!box_)
        buildView();
    for (IdBlockItem* block : qAsConst(blocks_))
        block->updateGuiFromReceived();
    // Has to follow the loop, since refreshing a block sets its light anew and would undo the
    // green.
    showNewest();
}

void IdBlockContainerItem::updateDataFromGui(QByteArray* out)
{
    out->append(QByteArray(minimumLength_, '\0'));
}

void IdBlockContainerItem::insertChildBlockWidget(int key, QWidget* tile)
{
    // A tile can arrive before the view exists, and both the spin boxes and the flow layout are
    // needed below.
    if (!box_)
        buildView();
    // A new tile starts at the current size; applyTileSize reaches only blocks that are already
    // kept.
    tile->setFixedSize(widthBox_->value(), heightBox_->value());
    flowLayout_->insertWidget(key, tile);
}

// For protocol "P" and suffix "S" the width key is "P/S/NodeWidth"; with an empty suffix it is
// "P/NodeWidth".
QString IdBlockContainerItem::tileSizeKey(const QString& protocolName, const QString& suffix, const QString& which)
{
    QString key = protocolName;
    if (!suffix.isEmpty())
        key += QLatin1Char('/') + suffix;
    return key + QLatin1Char('/') + which;
}

QString IdBlockContainerItem::widthKey() const
{
    const RootItem* root = rootItem();
    return tileSizeKey(root ? root->protocolName() : QString(), nameSuffix(), QStringLiteral("NodeWidth"));
}

QString IdBlockContainerItem::heightKey() const
{
    const RootItem* root = rootItem();
    return tileSizeKey(root ? root->protocolName() : QString(), nameSuffix(), QStringLiteral("NodeHeight"));
}

void IdBlockContainerItem::addRowCaptions(QHBoxLayout* row)
{
    Q_UNUSED(row)
}

void IdBlockContainerItem::buildView()
{
    box_ = new QGroupBox(name_);
    auto* scrollArea = new QScrollArea(box_);
    scrollArea->setWidgetResizable(true);
    auto* tiles = new QWidget(scrollArea);
    flowLayout_ = new ZFlowLayout(tiles, -1, -1, -1);
    scrollArea->setWidget(tiles);

    auto* layout = new QVBoxLayout(box_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    layout->addWidget(scrollArea);

    settings_ = new QSettings(box_);
    const QString width = widthKey();
    const QString height = heightKey();
    widthBox_ = new QSpinBox(box_);
    widthBox_->setPrefix(tr("Node Width: "));
    // The range must be set before the value: a spin box starts with a maximum of 99, which would
    // cut the default width of 400. A stored size outside 25 to 10000 is moved to the nearer end,
    // and text that is no number reads as 0 and becomes 25.
    widthBox_->setRange(kLeastTileSide, kLargestTileSide);
    widthBox_->setValue(settings_->value(width, kDefaultTileWidth).toInt());
    heightBox_ = new QSpinBox(box_);
    heightBox_->setPrefix(tr("Node Height: "));
    heightBox_->setRange(kLeastTileSide, kLargestTileSide);
    heightBox_->setValue(settings_->value(height, kDefaultTileHeight).toInt());
    // The spin box is the context object, so the connection ends with it; the destructor handles
    // the case where the item goes first. The key is captured once, so later edits save under the
    // name used for loading.
    widthConnection_ = QObject::connect(widthBox_, &QSpinBox::editingFinished, widthBox_,
                                        [this, width] { applyTileSize(widthBox_, width); });
    heightConnection_ = QObject::connect(heightBox_, &QSpinBox::editingFinished, heightBox_,
                                         [this, height] { applyTileSize(heightBox_, height); });

    addRowCaptions(row);
    row->addWidget(widthBox_);
    row->addWidget(heightBox_);
    row->addStretch();

    // With any other kind of parent the box is built but not placed here.
    if (auto* block = dynamic_cast<PureBlockItem*>(parent_))
        block->addSubComplexItem(box_);
}

void IdBlockContainerItem::applyTileSize(QSpinBox* spinBox, const QString& key)
{
    const int side = spinBox->value();
    {
        // The frame-processing thread adds blocks under the protocol's
        // mutex.
        const RootItem* root = rootItem();
        // QMutexLocker accepts a null mutex and then locks nothing, so an item without a root or
        // protocol can be resized too.
        QMutexLocker locker(root && root->protocol() ? root->protocol()->decodingMutex() : nullptr);
        for (IdBlockItem* block : qAsConst(blocks_)) {
            if (spinBox == widthBox_)
                block->setFixedWidth(side);
            else
                block->setFixedHeight(side);
        }
    }
    // Saved after the lock is released, so that storing the setting does not hold up decoding.
    settings_->setValue(key, side);
}

} // namespace CustomizeProtocol
