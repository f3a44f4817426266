#pragma once

#include "device_link/system/pellaronrole.h"
#include "products/pellaron/config/zconfigiteminterface.h"
#include "products/pellaron/protocols/pellaron.h"

#include <QGroupBox>
#include <QList>
#include <QMap>

class QAbstractButton;
class QButtonGroup;
class QRadioButton;
class QToolButton;

namespace Pellaron {

class ZRoleItem;

// Setting item "Mode": the two running modes of appMode. The high nibble,
// the local mode stored in the node, is chosen with the radio buttons; the
// low nibble, the mode the node runs now, is confirmed by each reply and
// shown by the running-mode buttons, of which only the two temporary modes
// are ever shown: "Wireless Setting" (DT_MODE0) and "One Key Setup"
// (CM_MODE), which the settings page puts on its tool bar. Clicking one asks
// the page to switch the node (runningModeRequired); the check mark moves
// only when a reply confirms the switch. The radio buttons of LP_MODE2 and
// LP_MODE3 show behind hidden features. One instance: me.
class ZAppModeItem : public QGroupBox, public ZConfigItemInterface
{
    Q_OBJECT
public:
    static ZAppModeItem* me;
    static const QString kLPMode2FeatureCode;
    static const QString kLPMode3FeatureCode;
    // The local modes offered, in display order.
    static const QList<quint8> kLocalModes;

    ZAppModeItem(ZRoleItem* roleItem, QWidget* parent = nullptr);
    ~ZAppModeItem() override;

    // Checks the local mode of the displayed frame and the running mode of
    // the node on the cable's last reply. A mode without a button leaves that group with no
    // button checked (logged critical), so that a write keeps the mode read.
    void updateUI() override;
    // appMode of the outgoing frame: the local mode chosen and the running
    // mode confirmed (for a node read over the air the running mode it
    // reported); a nibble without a checked button keeps the value read
    // (noted).
    void updateData() override;

    quint8 localModeOfUI() const;    // the local mode chosen; 255 with none
    quint8 localModeStored() const;  // high nibble of the cable node's last appMode
    quint8 runningMode() const;      // the running mode confirmed; 255 with none
    // The node runs DT_MODE0 for a while: it is not its stored local mode.
    bool isTempInDTMode0() const;
    // Node limits by role of the local mode chosen on the page.
    QMap<Role, int> currentNodeLimits() const;
    // "Wireless Setting", then "One Key Setup".
    QList<QToolButton*> tempModeButtons() const;
    // Whether mode is that of one of the two (the temporary modes the
    // settings page uses while it is shown).
    bool isButtonMode(quint8 mode) const;
    void switchToWirelessMode();
    // Requests the stored local mode when the node on the cable last
    // reported running a temporary mode for now, or a switch sent to it is
    // outstanding (ProtocolParameter::runningModeSwitches()), unless another
    // window that is open uses that mode (the IMU calibration window
    // AHRS_MODE): sent as it is, whatever state the buttons are in.
    void resetToLocalMode();
    void updateVisibleOfRunningButtons();
    quint8 requestedRunningMode() const { return requestedRunningMode_; }

    QButtonGroup* localModeGroup() const { return localModeGroup_; }
    QButtonGroup* runningModeGroup() const { return runningModeGroup_; }
    QRadioButton* localModeButton(quint8 mode) const;
    QToolButton* runningModeButton(quint8 mode) const;

signals:
    void localModeChanged(Pellaron::LPSMode mode);
    void runningModeRequired(Pellaron::LPSMode mode);
    void runningModeChanged(Pellaron::LPSMode mode);

private:
    void handleLocalModeClicked(int id);
    void handleRunningButtonClicked(QAbstractButton* button);
    // Asks the page to switch the node to mode (runningModeRequired).
    void request(quint8 mode);
    static void uncheckAll(QButtonGroup* group);

    ZRoleItem* roleItem_;
    QButtonGroup* localModeGroup_;
    QButtonGroup* runningModeGroup_;
    QToolButton* wirelessButton_;
    QToolButton* oneKeyButton_;
    QAbstractButton* currentRunningButton_ = nullptr;
    quint8 requestedRunningMode_ = 0;
};

} // namespace Pellaron
