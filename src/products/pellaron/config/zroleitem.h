#pragma once

#include "device_link/system/pellaronrole.h"
#include "products/pellaron/config/zconfigiteminterface.h"

#include <QWidget>

class QComboBox;

namespace Pellaron {

// Setting item "Role": the node's role (role), offered by the local mode of
// the displayed frame: ANCHOR, TAG, CONSOLE in the LP modes (no CONSOLE in
// LP_MODE5), MASTER and SLAVE in DT_MODE0 to DT_MODE2, NODE in DR_MODE0,
// none in the other modes. A role read that the mode does not offer is shown
// as the node's current one and kept; after the user changed the mode the
// list falls back to its first entry. It also keeps the role of the node on
// the cable (set by the settings page after each read). One instance: me.
class ZRoleItem : public QWidget, public ZConfigItemInterface
{
    Q_OBJECT
public:
    static ZRoleItem* me;

    explicit ZRoleItem(QWidget* parent = nullptr);
    ~ZRoleItem() override;

    void updateUI() override;
    // The role chosen; with no choice (no role in this mode) the role read
    // is written unchanged and noted.
    void updateData() override;

    // The role of the entry chosen; NODE (0) when none is.
    Pellaron::Role currentRole() const;
    // The role of the node on the cable; 255 (none) before the first read.
    Pellaron::Role roleOfNodeConnectedDirectly() const { return roleOfNodeConnectedDirectly_; }
    void setRoleOfNodeConnectedDirectly(Pellaron::Role role);

    QComboBox* comboBox() const { return comboBox_; }

signals:
    void currentRoleChanged(Pellaron::Role role);
    void roleOfNodeConnectedDirectlyChanged(Pellaron::Role role);

private:
    void handleActivated(int index);

    QComboBox* comboBox_;
    Pellaron::Role roleOfNodeConnectedDirectly_ = Pellaron::Role(255);
};

} // namespace Pellaron
