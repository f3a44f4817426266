#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

class QWidget;

namespace CustomizeProtocol {

class RootItem;

// Base of every item of a customized protocol's item tree. Items take their
// bytes in tree order, depth first, each where the one before it stopped;
// the protocol drives four walks over the tree:
// - updateValue: decode a received frame (frame-processing thread, under
//   the protocol's mutex);
// - updateGuiFromReceived: show what was decoded since the last refresh
//   (GUI thread, under the protocol's mutex);
// - updateDataFromGui: append the item's bytes of a frame to send, taken
//   from its write widgets (GUI thread);
// - updateGuiForWrite: show a sent frame in the write widgets (GUI thread);
// and generateGui builds an item's widgets once.
//
// No walk reads beyond the frame it walks: the blocks check every item's
// minimum length against the frame's end, and items of variable size check
// what they read beyond it with requireReceivedBytes / requireSentBytes.
class ProtocolItemBase
{
public:
    explicit ProtocolItemBase(ProtocolItemBase* parent);
    // An item without parent that occupies minimumLength bytes.
    explicit ProtocolItemBase(int minimumLength);
    virtual ~ProtocolItemBase();

    ProtocolItemBase(const ProtocolItemBase&) = delete;
    ProtocolItemBase& operator=(const ProtocolItemBase&) = delete;

    // Reads the item's bytes at data + *position and moves *position past
    // them; adds its values to namedValues (by name, for the scripts) and
    // values (the export row). Base: skips minimumLength bytes.
    virtual void updateValue(const char* data, int* position, QHash<QString, QVariant>* namedValues,
                             QList<QVariant>* values);
    virtual void updateGuiFromReceived();
    virtual void generateGui();
    // Appends the item's bytes of the frame to send. Base: nothing.
    virtual void updateDataFromGui(QByteArray* out);
    // Base: skips minimumLength bytes.
    virtual void updateGuiForWrite(const char* data, int* position);

    // The top of the tree (following the parents); null when the top is no
    // protocol's root (a block made only to be measured).
    RootItem* rootItem() const;
    // "|" and the name of every named enclosing item, nearest first.
    QString nameSuffix() const;
    // The name of the protocol whose tree holds the item (the owner of its
    // resources); empty when the top is no protocol's root.
    QString protocolName() const;

    const QString& name() const { return name_; }
    ProtocolItemBase* parent() const { return parent_; }
    int minimumLength() const { return minimumLength_; }
    // Whether the item may take more bytes than its minimum length (a hex
    // array, or a block holding one).
    bool hasVariableSize() const { return variableSize_; }

protected:
    // A new widget of the item, placed in its parent block's flow with a
    // horizontal box layout on it; null when the parent is no block.
    QWidget* newWidgetInBlock();
    // Throw FrameOverrun unless the count bytes at position lie inside the
    // received frame being decoded, respectively the sent frame being shown.
    void requireReceivedBytes(int position, int count) const;
    void requireSentBytes(int position, int count) const;

    QString name_;
    ProtocolItemBase* parent_ = nullptr;
    int minimumLength_ = 0;
    bool variableSize_ = false;
};

} // namespace CustomizeProtocol
