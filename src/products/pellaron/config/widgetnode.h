#pragma once

#include "common/widgets/ziresource.h"
#include "device_link/system/pellaronrole.h"
#include "device_link/system/protocolsystem.h"
#include "products/pellaron/config/nodestatus.h"

#include <QGroupBox>
#include <QIcon>
#include <QMap>

class QContextMenuEvent;
class QKeyEvent;
class QLabel;
class QMenu;
class QToolButton;
class ZColorTextLabel;
class ZLabel;

namespace Pellaron {

// The tile of one remote node in the wireless-setting view: a checkable
// button (role acronym and id under the status icon; checked = the node is
// used, role-wide operations visit only used tiles) that carries the remote
// node menu, the "Local" mark of the node on the cable, the node's hardware
// and firmware versions, baud rate and system time, and a red status line
// for the last error of an operation. Pooled by NodeWidgetCache. GUI thread.
//
// The button's menu is the tile's own, holding the remote node menu's
// entries: whichever way it opens (a long press, a right click, the Menu
// key or Shift+F10 on the focused button, a screen reader's "ShowMenu"),
// its opening makes this tile's node the one the entries act on; whichever
// way an entry is chosen, the menu closes.
class WidgetNode : public QGroupBox, public ZIResource
{
    Q_OBJECT
public:
    explicit WidgetNode(QWidget* parent = nullptr);

    // Takes the button text and icon of the role when the role has icons and
    // the pair changes; stores the pair in every case.
    void setRole(Role role, int id);
    Role role() const { return role_; }
    int id() const { return id_; }

    // Shows the status's icon when the status changes.
    void setStatusIcon(NodeStatus status);
    NodeStatus status() const { return status_; }
    void setStatusInfo(const QString& text);
    QString statusInfo() const;

    // Keeps a copy of the system frame and shows its versions, baud rate and
    // time (the stored system time stays as it was).
    void updateSystemData(const ProtocolSystem::Frame_t& frame);
    const ProtocolSystem::Frame_t& systemFrame() const { return systemFrame_; }

    // Stores and shows the time when it differs (the first call always does).
    void setSystemTime(const quint32& ms);
    // The stored time; 0 while none was ever given.
    quint32 systemTime() const { return systemTime_; }
    bool hasSystemTime() const { return hasSystemTime_; }

    bool isUsed() const;
    void setUsed(bool used);

    // Unchecks the button, empties the status line, sets the time to 0.
    void clear();
    // Leaves the view, hides, clears, drops the "Local" mark; status, role,
    // id and versions stay.
    void restoreBeforeRecycled() override;

    QToolButton* button() const { return button_; }
    // The menu the button opens.
    QMenu* menu() const { return menu_; }
    QLabel* localLabel() const { return localLabel_; }
    ZLabel* hardwareLabel() const { return hardwareLabel_; }
    ZLabel* firmwareLabel() const { return firmwareLabel_; }
    ZLabel* baudrateLabel() const { return baudrateLabel_; }
    ZLabel* timeLabel() const { return timeLabel_; }
    ZColorTextLabel* statusLine() const { return statusLine_; }

    // Status icon per role and status; filled by the first tile. NODE and
    // TAG share the lights; MASTER, SLAVE and MONITOR have none.
    static QMap<Role, QMap<NodeStatus, QIcon>> skStatusIcons;

    // Opens the menu for this tile's node, unless a menu is open already.
    void openMenu();

protected:
    // A right-button release opens the remote node menu for this tile.
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The keyboard's context menu (the Menu key as the platform reports
    // it, a screen reader) opens it; the mouse's opens on the release.
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The Menu key and Shift+F10 on the focused button open it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    static void initStatusIcons();
    QIcon statusIcon(Role role, NodeStatus status) const;
    // Makes this tile's node the one the menu's entries act on, the
    // entries those of the remote node menu there is now.
    void selectForMenu();

    QToolButton* button_ = nullptr;
    QMenu* menu_ = nullptr;
    QLabel* localLabel_ = nullptr;
    ZLabel* hardwareLabel_ = nullptr;
    ZLabel* firmwareLabel_ = nullptr;
    ZLabel* baudrateLabel_ = nullptr;
    ZLabel* timeLabel_ = nullptr;
    ZColorTextLabel* statusLine_ = nullptr;
    NodeStatus status_ = kNodeStatusIdle;
    Role role_ = Role(0xFF);
    int id_ = -1;
    quint32 systemTime_ = 0;
    bool hasSystemTime_ = false;
    ProtocolSystem::Frame_t systemFrame_;
};

} // namespace Pellaron
