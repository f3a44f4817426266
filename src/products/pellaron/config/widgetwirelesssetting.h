#pragma once

#include "device_link/serial/zserialportinterface.h"
#include "device_link/system/pellaronrole.h"
#include "products/pellaron/config/zinodeview.h"
#include "products/pellaron/config/ziwirelessview.h"

#include <QList>
#include <QMap>

class QAction;
class ZFlowLayout;
class ZLabel;
class ZToolBar;

namespace Pellaron {

class WirelessSetting;

// The wireless-setting view of the settings page, shown while the node on
// the cable runs the wireless-setting mode (DT_MODE0): the nodes of the
// network, one tile per node (NodeWidgetCache) in one row per role
// (CONSOLE, NODE, ANCHOR, TAG; other roles get no row), the number of
// nodes found per role, and on its tool bar the network-wide operations:
// "Find all Nodes", "Setting all <role>" (the page's parameter set to every
// node of the page's role), "Restart all <role>", "Restart all Nodes" and
// "Wireless Firmware Update". The radio traffic is the remote handle's
// (WirelessSetting); a tile's own menu is OperateMenu.
//
// The view makes the tile registry, the relay-frame builder and the remote
// node menu; it deletes the menu and hands its tiles back to no parent when
// it goes (the registry owns them). Hiding it (not a minimised window)
// turns the wireless firmware update off and cancels the operation under
// way. One instance (me). GUI thread only.
class WidgetWirelessSetting : public ZIWirelessView, public ZSerialPortInterface, public ZINodeView
{
    Q_OBJECT
public:
    static constexpr int kFindDelayMs = 2000;
    static constexpr int kMinimumHeight = 250;
    static constexpr int kToolBarHeight = 30;    // at most, unless the font needs more
    static constexpr int kToolBarTextRoom = 9;   // above and below the text
    static constexpr int kLabelCharacters = 12;

    // The roles with a row and a count, in display order.
    static const QList<Role> kWirelessRoles;

    static WidgetWirelessSetting* me;
    static WidgetWirelessSetting* createInstance(QWidget* parent);
    ~WidgetWirelessSetting() override;

    WirelessSetting* remoteHandle() const { return remoteHandle_; }

    // The page's stored local mode and chosen role: the texts of the role
    // actions, which role counts show.
    void handleCurrentRoleChanged(Pellaron::LPSMode mode, Pellaron::Role role) override;
    // The search ends with its outcome in the settings page's status bar
    // (findOutcomeText), or with why it could not start.
    void findExistedNodes(int ms) override;
    // "Found N nodes", "Found 1 node", "No node answered", or for a search
    // the user cancelled "Search cancelled, N found".
    static QString findOutcomeText(int found, bool cancelled);
    void addNode(WidgetNode* tile) override;
    void removeNode(WidgetNode* tile) override;

    Role currentRole() const { return currentRole_; }
    ZToolBar* toolBar() const { return toolBar_; }
    QAction* findAction() const { return findAction_; }
    QAction* setAllAction() const { return setAllAction_; }
    QAction* restartRoleAction() const { return restartRoleAction_; }
    QAction* restartAllAction() const { return restartAllAction_; }
    QAction* firmwareAction() const { return firmwareAction_; }
    ZLabel* nodesLabel() const { return nodesLabel_; }
    ZLabel* roleLabel(Role role) const { return roleLabels_.value(role); }
    ZFlowLayout* roleLayout(Role role) const { return roleLayouts_.value(role); }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    explicit WidgetWirelessSetting(QWidget* parent);

    void setAll();
    void restartAllRoles();
    void handleFirmwareToggled(bool on);
    void updateRestartAllVisible();

    QWidget* rows_ = nullptr; // holds the role rows and every tile they placed
    ZLabel* nodesLabel_ = nullptr;
    QMap<Role, ZLabel*> roleLabels_;
    QMap<Role, ZFlowLayout*> roleLayouts_;
    ZToolBar* toolBar_ = nullptr;
    WirelessSetting* remoteHandle_ = nullptr;
    QAction* findAction_ = nullptr;
    QAction* setAllAction_ = nullptr;
    QAction* restartRoleAction_ = nullptr;
    QAction* restartAllAction_ = nullptr;
    QAction* firmwareAction_ = nullptr;
    Role currentRole_ = kRoleTag;
};

} // namespace Pellaron
