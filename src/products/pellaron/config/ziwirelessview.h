#pragma once

#include "device_link/system/pellaronrole.h"
#include "products/pellaron/protocols/pellaron.h"

#include <QWidget>

class QHideEvent;
class QShowEvent;

namespace Pellaron {

// What the settings page needs of the view it shows while the node on the
// cable runs the wireless-setting mode (Pellaron::WidgetWirelessSetting: one
// row of node tiles per role and the network-wide operations). The page
// makes the view once, hidden, as its child, shows it while a reply
// confirms DT_MODE0 and rearranges itself on visibilityChanged.
//
// The view (WidgetWirelessSetting) derives from this class and overrides
// the two operations; in this class they do nothing. GUI thread only.
class ZIWirelessView : public QWidget
{
    Q_OBJECT
public:
    explicit ZIWirelessView(QWidget* parent = nullptr);

    // The local mode stored in the node and the role chosen on the page,
    // after every refresh of the page.
    virtual void handleCurrentRoleChanged(Pellaron::LPSMode mode, Pellaron::Role role);
    // Finds the nodes of the network after waiting ms. The page is
    // disabled meanwhile.
    virtual void findExistedNodes(int ms);

signals:
    // Emitted by every show (true) and hide (false) event.
    void visibilityChanged(bool visible);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

} // namespace Pellaron
