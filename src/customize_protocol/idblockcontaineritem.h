#pragma once

#include "customize_protocol/customizejson.h"
#include "customize_protocol/iaddchildblockwidget.h"
#include "customize_protocol/id_t.h"
#include "customize_protocol/protocolitembase.h"

#include <QCoreApplication>
#include <QMap>
#include <QMetaObject>

class QGroupBox;
class QHBoxLayout;
class QSettings;
class QSpinBox;
class ZFlowLayout;

namespace CustomizeProtocol {

class IdBlockItem;
class IdItemBase;

// What the block-with-id and group items share: an id item, the description
// of the block that follows each id, one IdBlockItem per distinct id number
// (made the first time the number is decoded, then kept), and a box of the
// blocks' tiles ordered by number, with two spin boxes that size the tiles
// and keep the size under "<protocol>[/<name suffix>]/NodeWidth" and
// ".../NodeHeight".
//
// Blocks of new ids are made while decoding, on the frame-processing
// thread, from the block description as it was resolved through the items
// library when the protocol was loaded: nothing is looked up, and nothing
// can fail that did not fail at load. An item keeps at most kBlocksLimit
// blocks (and a protocol at most RootItem::kIdBlocksLimit): the blocks of
// further ids are ignored, with one warning, so that a noisy stream or a
// wide id cannot use up the memory.
//
// Id-tagged frames are decoded and shown, not composed: composing writes the
// item's least bytes as zeros (an empty group, or id 0 with a zeroed
// block), which the protocol reads back.
class IdBlockContainerItem : public ProtocolItemBase, public IAddChildBlockWidget
{
    Q_DECLARE_TR_FUNCTIONS(CustomizeProtocol::IdBlockContainerItem)
public:
    static constexpr int kBlocksLimit = 256;
    static constexpr int kDefaultTileWidth = 400;
    static constexpr int kDefaultTileHeight = 250;
    static constexpr int kLeastTileSide = 25;
    static constexpr int kLargestTileSide = 10000;

    ~IdBlockContainerItem() override;

    // Builds the view on the first call, refreshes every block in number
    // order (its light goes cyan or gray) and lifts the blocks of the newest
    // frame to green.
    void updateGuiFromReceived() override;
    void updateDataFromGui(QByteArray* out) override;
    // Sizes the tile as the spin boxes say and places it by its number.
    void insertChildBlockWidget(int key, QWidget* tile) override;

    // "<protocol>[/<suffix>]/<which>".
    static QString tileSizeKey(const QString& protocolName, const QString& suffix, const QString& which);
    QString widthKey() const;
    QString heightKey() const;

    const QMap<int, IdBlockItem*>& blocks() const { return blocks_; }
    IdItemBase* idItem() const { return idItem_; }
    // The block description as resolved at load.
    const Json& blockDescription() const { return blockDescription_; }
    int blockMinimumLength() const { return blockMinimumLength_; }
    bool blockHasVariableSize() const { return blockVariableSize_; }
    QGroupBox* box() const { return box_; }
    QSpinBox* widthBox() const { return widthBox_; }
    QSpinBox* heightBox() const { return heightBox_; }

protected:
    // kind: "group" or "block_with_id", for the warnings.
    IdBlockContainerItem(ProtocolItemBase* parent, const char* kind);

    // Makes the id item of "block_id", keeps the "block" description
    // resolved and measures it with a block made for the purpose (which
    // registers the block's export names once). logBlock: log the block
    // description and its minimum length (at load).
    void setUpIdAndBlock(const Json& description, bool logBlock);
    // The bytes of one id and its block at least.
    int idAndBlockLength() const;
    // Decodes one id at *position and then its block; id receives the
    // identity. False when the id's block is not kept: its bytes are then
    // skipped, or, for a block without a fixed size, the frame is given up.
    bool decodeIdAndBlock(const char* data, int* position, QHash<QString, QVariant>* namedValues,
                          QList<QVariant>* values, Id_t* id);

    // Places what stands before the spin boxes in the view's top row.
    virtual void addRowCaptions(QHBoxLayout* row);
    // Lights the blocks of the newest frame green after a refresh.
    virtual void showNewest() = 0;

    QMap<int, IdBlockItem*> blocks_;
    IdItemBase* idItem_ = nullptr;
    Json blockDescription_;
    QGroupBox* box_ = nullptr;
    ZFlowLayout* flowLayout_ = nullptr;
    QSpinBox* widthBox_ = nullptr;
    QSpinBox* heightBox_ = nullptr;

private:
    IdBlockItem* blockFor(const Id_t& id);
    void buildView();
    void applyTileSize(QSpinBox* spinBox, const QString& key);

    const char* kind_;
    int blockMinimumLength_ = 0;
    bool blockVariableSize_ = false;
    bool limitWarned_ = false; // guarded by the protocol's mutex
    QSettings* settings_ = nullptr;
    QMetaObject::Connection widthConnection_;
    QMetaObject::Connection heightConnection_;
};

} // namespace CustomizeProtocol
