#pragma once

#include "device_link/serial/zserialportinterface.h"
#include "device_link/system/pellaronrole.h"
#include "products/pellaron/config/protocolparameter.h"
#include "products/pellaron/config/zinodemenu.h"

#include <QMenu>
#include <QPointer>

#include <functional>
#include <optional>

class QAction;

namespace Pellaron {

class WidgetNode;

// The menu of a node tile in the wireless-setting view: "Read Parameter"
// reads the node's parameter set over the air into the settings page,
// "Write Parameter" writes the page's parameter set back to that one node
// (which may move it to another role or id), "Restart" restarts it; each
// through the node on the cable with an addressed relay frame and a
// read-back that confirms the result. The outcome shows on the tile (status
// icon and line); a failure also in the page's status bar, until another
// message replaces it. An answer is the node's only when it carries the
// node's role and id.
//
// One instance (me), shared by all tiles; a tile makes its node the one
// the menu acts on as its menu opens (the tile's menu holds these entries,
// and closes when one of them is chosen, however it is chosen). An entry
// acts once, on the node the menu was opened for when it was chosen, as an
// operation of the settings page (see NetworkOperation). GUI thread only.
class OperateMenu : public QMenu, public ZSerialPortInterface, public ZINodeMenu
{
    Q_OBJECT
public:
    static constexpr int kReadWaitMs = 3000;
    static constexpr int kSettleMs = 2000;   // a node writing its flash or restarting
    static constexpr int kSettleReads = 20;
    static constexpr int kSettleReadWaitMs = 100;

    static OperateMenu* me;
    static OperateMenu* createInstance(QWidget* parent);
    ~OperateMenu() override;

    QMenu* nodeMenu() override { return this; }
    void setCurrentNodeRole(const Role& role) override { currentRole_ = role; }
    Role currentNodeRole() const { return currentRole_; }
    void setCurrentNodeId(int id) override { currentId_ = id; }
    int currentNodeId() const { return currentId_; }

    // Reads the node into the page's displayed frame and refreshes the
    // page; false (and the reason on the tile's status line) when no
    // answer came or another node answered.
    bool readParameter(Role role, int id);
    // Writes the page's parameter set to the node and checks the read-back
    // under the role and id written. A node given another role or id moves
    // to a tile of its new pair, which keeps the node's hardware and
    // firmware and shows its new baud rate and clock; the old tile leaves
    // the view. Nothing is sent when another tile holds the new pair,
    // writes are refused, or the page shows values not read from this node
    // (they would give it another node's role, id and anchors).
    bool writeParameter(Role role, int id);
    // Restarts the node; true when its clock began again.
    bool restart(Role role, int id);
    // Waits for a node that is writing its flash or restarting: 2000 ms,
    // then up to 20 reads 100 ms apart; the first answer (of whichever
    // node but the one on the cable answering late: the caller checks),
    // none when none came.
    std::optional<ProtocolParameter::Frame_t> readAfterRestart(Role role, int id);

    QAction* readAction() const { return readAction_; }
    QAction* writeAction() const { return writeAction_; }
    QAction* restartAction() const { return restartAction_; }

private:
    explicit OperateMenu(QWidget* parent);

    // The entries, on the node the menu was opened for as they were chosen.
    void handleRead(Role role, int id);
    void handleWrite(Role role, int id);
    void handleRestart(Role role, int id);
    // An entry on the node (role, id) as an operation of the page: the
    // node's tile busy during operation (after before, whose failure ends
    // the entry), then normal, or failed with failure in the status bar;
    // at the end the focus is on the tile again.
    void runEntry(const QAction* entry, Role role, int id, const std::function<bool(Role, int)>& operation,
                  const QString& failure, const std::function<bool(Role, int)>& before = {});
    // The tile of that node; null for no node (the menu opened without one).
    static WidgetNode* tileOf(Role role, int id);
    bool sendRelay(const QByteArray& command, Role role, int id);
    // Before a write: the group of coordinates it carries read from the
    // node when the page does not hold it as read. The failure text, empty
    // when nothing was to be read or the read came.
    QString readCoordinatesToWrite(Role role, int id);
    // Whether the answer came from (role, id); logs "when <what> ..." when
    // it did not.
    static bool answerIsFrom(const ProtocolParameter::Frame_t& answer, Role role, int id, const char* what);
    // The moved node's new tile: the node's system data from its old tile
    // (asked for when that tile never showed this node's) under the new
    // role and id, with the baud rate and clock of the answer, and the old
    // tile's "Local" mark.
    void moveNode(WidgetNode* from, WidgetNode* to, const ProtocolParameter::Frame_t& answer);
    static void showFailure(const QString& text);

    QAction* restartAction_ = nullptr;
    QAction* readAction_ = nullptr;
    QAction* writeAction_ = nullptr;
    Role currentRole_ = Role(0xFF);
    int currentId_ = 0;
    // The tile a write of the entry under way moved the node to.
    QPointer<WidgetNode> movedTo_;
};

} // namespace Pellaron
