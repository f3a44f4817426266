/*
 * Registers with FrameWindows, under each protocol's name, a maker for the window factory or
 * window item of that protocol, and takes the makers out again. The two templates turn a class
 * into such a maker, so nothing is constructed until a maker is called. Install and uninstall have
 * to name the same protocols, or a maker would stay registered after uninstalling.
 */
#include "products/pellaron/displays/framewindowsinstaller.h"

#include "products/pellaron/displays/decoderspecialitem.h"
#include "products/pellaron/displays/widgeterrorframe0item.h"
#include "products/pellaron/displays/widgetanchorframe0.h"
#include "products/pellaron/displays/widgetnodeframe0item.h"
#include "products/pellaron/displays/widgetnodeframe1.h"
#include "products/pellaron/displays/widgetnodeframe2.h"
#include "products/pellaron/displays/widgetnodeframe3.h"
#include "products/pellaron/displays/widgettagframe0.h"
#include "products/pellaron/protocols/framewindows.h"
#include "products/pellaron/protocols/pellaron.h"
#include "products/pellaron/protocols/protocolerrorframe0.h"

namespace Pellaron {

namespace {

// The lambda captures nothing and creates a new Factory on every call; the caller receives the raw
// pointer.
template <typename Factory>
FrameWindows::FactoryMaker factoryMaker()
{
    return [] { return new Factory; };
}

// Item needs a constructor that takes the decoder. The stated return type makes the lambda yield
// the base pointer rather than Item*.
template <typename Item>
FrameWindows::ItemMaker itemMaker()
{
    return [](ProtocolBase* decoder) -> DecoderWindowItem* { return new Item(decoder); };
}

} // namespace

void installFrameWindows(const std::function<ProductHandleBase*()>& uwbProductHandle)
{
    // Set ahead of the item makers, so that an item made through them finds the provider already
    // in place.
    DecoderSpecialItem::setProductHandleProvider(uwbProductHandle);
    FrameWindows::setFactoryMaker(kFullProtocolNames.value(kProtocolNodeFrame1), factoryMaker<WidgetNodeFrame1Factory>());
    FrameWindows::setFactoryMaker(kFullProtocolNames.value(kProtocolNodeFrame2), factoryMaker<WidgetNodeFrame2Factory>());
    FrameWindows::setFactoryMaker(kFullProtocolNames.value(kProtocolNodeFrame3), factoryMaker<WidgetNodeFrame3Factory>());
    FrameWindows::setFactoryMaker(kFullProtocolNames.value(kProtocolAnchorFrame0),
                                  factoryMaker<WidgetAnchorFrame0Factory>());
    FrameWindows::setFactoryMaker(kFullProtocolNames.value(kProtocolTagFrame0), factoryMaker<WidgetTagFrame0Factory>());
    FrameWindows::setItemMaker(kFullProtocolNames.value(kProtocolNodeFrame0), itemMaker<WidgetNodeFrame0Item>());
    FrameWindows::setItemMaker(ProtocolErrorFrame0::kProtocolName, itemMaker<WidgetErrorFrame0Item>());
}

void uninstallFrameWindows()
{
    // An empty maker replaces the registered one under the same name. A factory added to the
    // install function needs its protocol type in this list too.
    for (ProtocolType type : {kProtocolNodeFrame1, kProtocolNodeFrame2, kProtocolNodeFrame3, kProtocolAnchorFrame0,
                              kProtocolTagFrame0})
        FrameWindows::setFactoryMaker(kFullProtocolNames.value(type), {});
    FrameWindows::setItemMaker(kFullProtocolNames.value(kProtocolNodeFrame0), {});
    FrameWindows::setItemMaker(ProtocolErrorFrame0::kProtocolName, {});
    DecoderSpecialItem::setProductHandleProvider({});
}

} // namespace Pellaron
