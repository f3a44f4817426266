#pragma once

#include <QString>

#include <functional>

class DataWidgetBaseFactory;
class ProtocolBase;

namespace Pellaron {

class DecoderWindowItem;

// Where the UWB frame displays plug the windows of the UWB decoders in, by
// protocol name. The displays install their makers at start
// (Pellaron::installFrameWindows, called by the main window before any
// decoder is made):
// - a factory maker for each decoder with a Data resource "data": node frames
//   1 to 3, the anchor frame and the tag frame (WidgetNodeFrame1Factory ...,
//   WidgetAnchorFrame0Factory, WidgetTagFrame0Factory); the decoder asks for
//   a new factory when it makes the resource and hands it to the model;
// - an item maker for each decoder that owns its window: node frame 0 and the
//   error frame (WidgetNodeFrame0Item, WidgetErrorFrame0Item); the decoder
//   asks for its item in its constructor and passes itself as the item's
//   parent.
// A decoder made without a maker (a test, a tool without the displays)
// works all the same, only without a window. Safe from any thread.
class FrameWindows
{
public:
    using FactoryMaker = std::function<DataWidgetBaseFactory*()>;
    using ItemMaker = std::function<DecoderWindowItem*(ProtocolBase* decoder)>;

    // An empty maker removes the one installed.
    static void setFactoryMaker(const QString& protocolName, const FactoryMaker& maker);
    static void setItemMaker(const QString& protocolName, const ItemMaker& maker);

    // A new factory (owned by the caller), or null without a maker.
    static DataWidgetBaseFactory* createFactory(const QString& protocolName);
    // A new item, a child object of the decoder, or null without a maker.
    static DecoderWindowItem* createItem(const QString& protocolName, ProtocolBase* decoder);
};

} // namespace Pellaron
