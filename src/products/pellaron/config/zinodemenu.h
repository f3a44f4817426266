#pragma once

#include "device_link/system/pellaronrole.h"

class QMenu;

namespace Pellaron {

// What a node tile needs of the remote node menu (Pellaron::OperateMenu,
// the menu that reads, writes and restarts one remote node): the menu the
// tile's button carries and the node the menu acts on. The menu installs
// itself in me when it is made and clears it before it goes; tiles made
// while there is none carry no menu. GUI thread only.
class ZINodeMenu
{
public:
    static ZINodeMenu* me;

    ZINodeMenu() = default;
    virtual ~ZINodeMenu();

    ZINodeMenu(const ZINodeMenu&) = delete;
    ZINodeMenu& operator=(const ZINodeMenu&) = delete;

    virtual QMenu* nodeMenu() = 0;
    virtual void setCurrentNodeRole(const Role& role) = 0;
    virtual void setCurrentNodeId(int id) = 0;
};

} // namespace Pellaron
