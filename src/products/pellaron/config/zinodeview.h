#pragma once

namespace Pellaron {

class WidgetNode;

// What the tile registry needs of the view that shows the tiles
// (Pellaron::WidgetWirelessSetting, one row of tiles per role): a tile
// handed out is placed into it, a tile taken back leaves it. The view
// installs itself in me when it is made and clears it before it goes; tiles
// handed out while there is none stay without a place (and without parent).
// The registry owns the tiles: a view that gives them its widgets as parents
// hands every tile it still holds back to no parent before it goes, so that
// only the registry deletes them. GUI thread only.
class ZINodeView
{
public:
    static ZINodeView* me;

    ZINodeView() = default;
    virtual ~ZINodeView();

    ZINodeView(const ZINodeView&) = delete;
    ZINodeView& operator=(const ZINodeView&) = delete;

    virtual void addNode(WidgetNode* node) = 0;
    virtual void removeNode(WidgetNode* node) = 0;
};

} // namespace Pellaron
