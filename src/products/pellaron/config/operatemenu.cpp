/*
 * Runs the read, write and restart entries of a node's menu over the air. A chosen entry is
 * queued, then runEntry wraps it in a NetworkOperation, marks the tile busy and sets its icon from
 * the bool the operation returns. The operations register the parameter protocol for reading, send
 * a relayed command, wait for a reply and check its role and id. Writes and restarts share
 * readAfterRestart, which polls the node until it answers again. Tiles, page or registry may go
 * during a wait, which is why guarded pointers are tested again after waiting.
 */
#include "products/pellaron/config/operatemenu.h"

#include "common/dothem.h"
#include "common/ziconsmanager.h"
#include "common/zlog.h"
#include "common/zmessagehandler.h"
#include "device_link/system/protocolsystem.h"
#include "products/pellaron/config/networkoperation.h"
#include "products/pellaron/config/nodewidgetcache.h"
#include "products/pellaron/config/protocolparameter.h"
#include "products/pellaron/config/protocolwireless.h"
#include "products/pellaron/config/widgetnode.h"
#include "products/pellaron/config/widgetsetting.h"
#include "products/pellaron/config/wirelesssetting.h"
#include "products/pellaron/config/zcoordinateitem.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QtEndian>

namespace Pellaron {

OperateMenu* OperateMenu::me = nullptr;

namespace {

// A role counts when it is an index into kRoleAcronyms: with n acronyms, roles 0 to n - 1 pass.
bool isRole(Role role)
{
    return int(role) < kRoleAcronyms.size();
}

QString operationText(const QAction* action, Role role, int id)
{
    return action->text() + QLatin1Char(' ') + roleIdText(role, quint8(id));
}

} // namespace

OperateMenu* OperateMenu::createInstance(QWidget* parent)
{
    if (!me)
        me = new OperateMenu(parent);
    return me;
}

OperateMenu::OperateMenu(QWidget* parent)
    : QMenu(parent)
{
    me = this;
    // Also published through the interface pointer, so that code knowing only ZINodeMenu can reach
    // this menu.
    ZINodeMenu::me = this;
    readAction_ = addAction(ZIconsManager::schemeIcon(EIconGeneral::kRead), tr("Read Parameter"));
    writeAction_ = addAction(ZIconsManager::schemeIcon(EIconGeneral::kWrite), tr("Write Parameter"));
    restartAction_ = addAction(ZIconsManager::schemeIcon(EIconGeneral::kRestart), tr("Restart"));
    // The node is the one the menu was opened for when the entry is chosen
    // (by a click, a key, or a screen reader pressing the entry); the
    // operation runs on it once the menu has closed, not inside its event
    // loop, whatever menu opens meanwhile.
    const auto choose = [this](QAction* entry, void (OperateMenu::*handler)(Role, int)) {
        connect(entry, &QAction::triggered, this, [this, handler] {
            const Role role = currentRole_;
            const int id = currentId_;
            // Queued with this as the context object, so the call is dropped if the menu is
            // deleted before the event loop gets to it.
            QMetaObject::invokeMethod(this, [this, handler, role, id] { (this->*handler)(role, id); },
                                      Qt::QueuedConnection);
        });
    };
    choose(readAction_, &OperateMenu::handleRead);
    choose(writeAction_, &OperateMenu::handleWrite);
    choose(restartAction_, &OperateMenu::handleRestart);
}

OperateMenu::~OperateMenu()
{
    if (me == this)
        me = nullptr;
}

WidgetNode* OperateMenu::tileOf(Role role, int id)
{
    // Tested first because node() makes a tile for a pair it does not find: an unset role or a
    // negative id would otherwise put a tile for no real node into the view.
    if (!NodeWidgetCache::me || !isRole(role) || id < 0)
        return nullptr;
    return NodeWidgetCache::me->node(role, id);
}

void OperateMenu::showFailure(const QString& text)
{
    if (WidgetSetting::me)
        WidgetSetting::me->statusBar()->showMessage(text);
}

bool OperateMenu::sendRelay(const QByteArray& command, Role role, int id)
{
    // The id travels as one byte. A true result is not yet an answer from the node; callers still
    // have to wait for one.
    return sendData(ProtocolWireless::createInstance(nullptr)->updateCommand(ProtocolWireless::kAddressed, command,
                                                                             role, quint8(id)));
}

bool OperateMenu::answerIsFrom(const ProtocolParameter::Frame_t& answer, Role role, int id, const char* what)
{
    if (answer.role == role && answer.id == id)
        return true;
    zWarning().noquote() << QStringLiteral("when %1 %2, error response of %3 received")
                                .arg(QLatin1String(what), roleIdText(role, quint8(id)),
                                     roleIdText(Role(answer.role), answer.id));
    return false;
}

// ------------------------------------------------------------------ entries

void OperateMenu::runEntry(const QAction* entry, Role role, int id, const std::function<bool(Role, int)>& operation,
                           const QString& failure, const std::function<bool(Role, int)>& before)
{
    // Guarded because before and operation both wait, and the tile can be deleted meanwhile.
    QPointer<WidgetNode> tile(tileOf(role, id));
    if (!tile) {
        // Opened without a node (a tile opens it for its own).
        showFailure(tr("No node chosen: open the menu on a node's tile"));
        return;
    }
    // Last, once the page takes input again: the focus back on the tile
    // (the one the node moved to after a write that moved it), where the
    // keyboard left it to open the menu.
    movedTo_ = nullptr;
    // Declared before running and so destroyed after it: on every return below, the operation ends
    // first and only then is the focus set. After a move the old tile is no longer visible, and
    // movedTo_ is taken instead.
    DoThem focusBack([] {}, [this, tile] {
        WidgetNode* target = tile && tile->isVisible() ? tile.data() : movedTo_.data();
        if (target && target->isVisible())
            target->button()->setFocus(Qt::OtherFocusReason);
    });
    NetworkOperation running(operationText(entry, role, id));
    // A failed first step returns with the icon untouched, since the tile turns busy only after
    // it.
    if (before && (!before(role, id) || !tile))
        return;
    tile->setStatusIcon(kNodeStatusBusy);
    const bool done = operation(role, id);
    if (!tile)
        return;
    // On the tile the menu was opened on, also when a write moved the node.
    if (done) {
        tile->setStatusIcon(kNodeStatusNormal);
    } else {
        showFailure(failure);
        tile->setStatusIcon(kNodeStatusError);
    }
}

void OperateMenu::handleRead(Role role, int id)
{
    runEntry(readAction_, role, id, [this](Role r, int i) { return readParameter(r, i); },
             tr("Read parameter failed"));
}

void OperateMenu::handleWrite(Role role, int id)
{
    runEntry(writeAction_, role, id, [this](Role r, int i) { return writeParameter(r, i); },
             tr("Write parameter failed."));
}

void OperateMenu::handleRestart(Role role, int id)
{
    // Restarting the node on the cable needs the user's consent, asked before runEntry so that
    // declining starts no operation and changes no icon. A missing tile passes on to runEntry,
    // which reports it.
    WidgetNode* tile = tileOf(role, id);
    if (tile && WidgetSetting::me && tile == WidgetSetting::me->nodeConnectedDirectly()
        && !WidgetSetting::me->confirmRestart())
        return;
    // The read first stores the node's clock in its tile; when it fails the
    // icon stays as it was, with the reason on the status line.
    runEntry(restartAction_, role, id, [this](Role r, int i) { return restart(r, i); }, tr("Restart failed"),
             [this](Role r, int i) { return readParameter(r, i); });
}

// ------------------------------------------------------------------ operations

bool OperateMenu::readParameter(Role role, int id)
{
    ProtocolParameter* protocol = ProtocolParameter::me;
    // Without a registry or a protocol the tile stays null, so the one test below covers both.
    QPointer<WidgetNode> tile(NodeWidgetCache::me && protocol ? NodeWidgetCache::me->node(role, id) : nullptr);
    if (!tile)
        return false;
    ReadRegistration reading(protocol);
    // The group of the page the node's reply shows, so that one reply
    // fills it.
    ZCoordinateItem* coordinates = WidgetSetting::me ? WidgetSetting::me->coordinateItem() : nullptr;
    const int group = coordinates ? coordinates->groupShownFor(role, id) : 0;
    std::optional<ProtocolParameter::Frame_t> answer;
    // A failed send skips the wait through the short circuit, and both failures show as a time
    // out.
    if (!sendRelay(protocol->updateReadCoordinateCommand(group), role, id)
        || !(answer = NetworkOperation::waitForReplyOf(kReadWaitMs, role, id))) {
        if (tile)
            tile->setStatusInfo(tr("time out"));
        return false;
    }
    if (!tile)
        return false;
    // Checked before showReply, so that the values of another node are not shown as this one's.
    if (!answerIsFrom(*answer, role, id, "read")) {
        tile->setStatusInfo(tr("Error response"));
        return false;
    }
    protocol->showReply(*answer, ProtocolParameter::ShownFrom::kOverTheAir);
    if (WidgetSetting::me)
        WidgetSetting::me->updateUi();
    tile->setStatusInfo(QString());
    tile->setSystemTime(answer->systemTime.value());
    return true;
}

bool OperateMenu::writeParameter(Role role, int id)
{
    ProtocolParameter* protocol = ProtocolParameter::me;
    QPointer<WidgetNode> tile(NodeWidgetCache::me && protocol ? NodeWidgetCache::me->node(role, id) : nullptr);
    if (!tile)
        return false;
    // The page's values go only to the node they were read from: another
    // node would take its role, id and anchors.
    QString foreign = protocol->foreignValuesRefusal(quint8(role), id, false);
    if (!foreign.isEmpty()) {
        // The text is not empty here, so it has a first character to capitalise for the tile's
        // status line.
        foreign[0] = foreign.at(0).toUpper();
        zWarning().noquote() << "write" << roleIdText(role, quint8(id)) << "refused:" << foreign;
        tile->setStatusInfo(foreign);
        return false;
    }
    // Held to the end of the method, because neither readCoordinatesToWrite nor readAfterRestart
    // registers the protocol by itself.
    ReadRegistration reading(protocol);
    // Has to come before updateWriteCommand, so that the frame is built with the coordinates just
    // taken from the node.
    const QString unread = readCoordinatesToWrite(role, id);
    if (!unread.isEmpty()) {
        if (tile)
            tile->setStatusInfo(unread);
        return false;
    }
    if (!tile)
        return false;
    const QByteArray payload = protocol->updateWriteCommand();
    // An empty command means that the protocol refuses the write; its reason goes to the tile and
    // nothing is sent.
    if (payload.isEmpty()) {
        tile->setStatusInfo(protocol->writeRefusal());
        return false;
    }
    // The role and id the node has after the write.
    const Role newRole = Role(protocol->outgoingFrame_.role);
    const int newId = protocol->outgoingFrame_.id;
    // With node 3 and an outgoing frame of the same role but id 7, moves is true: an existing tile
    // 7 stops the write, otherwise the command goes to 3 and the read-back to 7.
    const bool moves = newRole != role || newId != id;
    // isNodeExisted only looks, whereas node() would create the very tile that is tested for.
    if (moves && NodeWidgetCache::isNodeExisted(newRole, newId)) {
        tile->setStatusInfo(tr("Target ID already exists"));
        return false;
    }
    std::optional<ProtocolParameter::Frame_t> answer;
    if (!sendRelay(payload, role, id) || !(answer = readAfterRestart(newRole, newId))) {
        if (tile)
            tile->setStatusInfo(tr("time out"));
        return false;
    }
    if (!tile || !NodeWidgetCache::me)
        return false;
    if (!answerIsFrom(*answer, newRole, newId, "write")) {
        tile->setStatusInfo(tr("Error response"));
        return false;
    }
    // For a node that kept its pair this finds the same tile; for a moved one it makes the new
    // tile and places it in the view.
    WidgetNode* moved = NodeWidgetCache::me->node(newRole, newId);
    moved->setStatusInfo(QString());
    moved->setSystemTime(answer->systemTime.value());
    QString error;
    if (!protocol->resultHandlers_.value(ProtocolParameter::kWriteResult)(error)) {
        moved->setStatusInfo(error);
        return false;
    }
    // The old tile is recycled only after moveNode, which still reads its role, id, system frame
    // and "Local" mark. Recycling puts it into the idle pool without deleting it, so runEntry can
    // still set its icon.
    if (moved != tile) {
        movedTo_ = moved;
        moveNode(tile, moved, *answer);
        NodeWidgetCache::me->recycleResource(tile);
        protocol->moveShownNode(quint8(newRole), quint8(newId));
    }
    return true;
}

QString OperateMenu::readCoordinatesToWrite(Role role, int id)
{
    ProtocolParameter* protocol = ProtocolParameter::me;
    QPointer<ZCoordinateItem> coordinates(WidgetSetting::me ? WidgetSetting::me->coordinateItem() : nullptr);
    // A negative group means that there is nothing to read, and a missing page counts as -1.
    // Without a valid received frame no read is sent either.
    const int group = coordinates ? coordinates->groupToReadFirst() : -1;
    if (group < 0 || !protocol->isReceivedFrameValid())
        return QString();
    std::optional<ProtocolParameter::Frame_t> answer;
    // coordinates is tested last because the item can be deleted during the wait, and
    // takeReadGroup is called on it below.
    if (!sendRelay(protocol->updateReadCoordinateCommand(group), role, id)
        || !(answer = NetworkOperation::waitForReplyOf(kReadWaitMs, role, id)) || !coordinates)
        return tr("time out");
    if (!answerIsFrom(*answer, role, id, "read"))
        return tr("Error response");
    coordinates->takeReadGroup(*answer);
    return QString();
}

void OperateMenu::moveNode(WidgetNode* from, WidgetNode* to, const ProtocolParameter::Frame_t& answer)
{
    ProtocolSystem::Frame_t frame = from->systemFrame();
    // A tile shows the system frame its node answered, which names the
    // node; a tile that never showed one holds the blank frame, or the
    // frame of the node it showed before it was taken back.
    const bool own = frame.role == quint8(from->role()) && frame.id == quint8(from->id())
        && frame.toByteArray() != ProtocolSystem::Frame_t().toByteArray();
    // The pair alone does not prove the frame to be the node's own: a blank frame may happen to
    // name the same role and id, which the byte comparison rules out.
    if (!own && ProtocolSystem::me) {
        // The old tile never showed this node's system data: ask the node.
        ReadRegistration reading(ProtocolSystem::me);
        // The probe fills a separate frame, so an unanswered one leaves the frame from the old
        // tile as it was.
        ProtocolSystem::Frame_t asked;
        if (WirelessSetting::probe(this, to->role(), to->id(), &asked) == WirelessSetting::Probe::kAnswered)
            frame = asked;
    }
    // These fields are replaced whichever source the frame has: the pair is that of the new tile,
    // and the baud rate and clock are those of the read-back, as the old tile's frame predates the
    // write.
    frame.role = quint8(to->role());
    frame.id = quint8(to->id());
    frame.setBaudRate(answer.baudRate.value());
    // The frame holds the clock in little-endian order, whatever the byte order of the host.
    frame.systemTime = qToLittleEndian(answer.systemTime.value());
    to->updateSystemData(frame);
    // isHidden tells whether the label itself was hidden. isVisible would also be false while the
    // old tile or its window is not shown, and the mark would be lost.
    to->localLabel()->setVisible(!from->localLabel()->isHidden());
    // doWithNodes passes over tiles that are not used, so without this the role-wide operations
    // would leave the moved node out.
    to->setUsed(true);
}

bool OperateMenu::restart(Role role, int id)
{
    ProtocolParameter* protocol = ProtocolParameter::me;
    if (!protocol || !NodeWidgetCache::me)
        return false;
    ReadRegistration reading(protocol);
    // Relayed to the node on the cable itself, the restart reaches it.
    const WidgetNode* cable = WidgetSetting::me ? WidgetSetting::me->nodeConnectedDirectly() : nullptr;
    // Called before the command is sent, so that the protocol knows of the restart before the node
    // can react to it.
    if (cable && cable->role() == role && cable->id() == id)
        protocol->restartSent();
    std::optional<ProtocolParameter::Frame_t> answer;
    // A failed send leaves the answer empty and ends as a time out below, without the settling
    // wait.
    if (sendRelay(protocol->commandRestart(), role, id))
        answer = readAfterRestart(role, id);
    // Looked up only now, since the registry may have gone during the wait; node() makes a tile
    // again if the pair has lost its own.
    QPointer<WidgetNode> tile(NodeWidgetCache::me ? NodeWidgetCache::me->node(role, id) : nullptr);
    if (!tile)
        return false;
    if (!answer) {
        tile->setStatusInfo(tr("time out"));
        return false;
    }
    if (!answerIsFrom(*answer, role, id, "restart")) {
        tile->setStatusInfo(tr("Error response"));
        return false;
    }
    const quint32 clock = answer->systemTime.value();
    tile->setStatusInfo(QString());
    QString error;
    // Runs before setSystemTime, so the tile keeps its earlier clock until the handler has
    // accepted the restart; on a failure that clock stays.
    if (!protocol->resultHandlers_.value(ProtocolParameter::kRestartResult)(error)) {
        tile->setStatusInfo(error);
        return false;
    }
    tile->setSystemTime(clock);
    return true;
}

std::optional<ProtocolParameter::Frame_t> OperateMenu::readAfterRestart(Role role, int id)
{
    ProtocolParameter* protocol = ProtocolParameter::me;
    // A silent node costs 2000 ms here and then 20 waits of 100 ms, about 4 s together, before the
    // caller gets nothing.
    if (!protocol || !NetworkOperation::pause(kSettleMs))
        return std::nullopt;
    // Built once, as the same bytes serve every attempt.
    const QByteArray read = protocol->updateReadCommand();
    // Guarded because the page may close during one of the waits while the loop still reports its
    // progress.
    const QPointer<WidgetSetting> page(WidgetSetting::me);
    for (int attempt = 0; attempt < kSettleReads; ++attempt) {
        if (page)
            page->setOperationProgress(attempt + 1, kSettleReads);
        if (!sendRelay(read, role, id))
            return std::nullopt;
        if (const auto answer = NetworkOperation::waitForReplyOf(kSettleReadWaitMs, role, id)) {
            if (ZMessageHandler::isDebugOutputEnabled())
                zDebug() << "read after send reatart command,cnt:" << attempt;
            return answer;
        }
        // A cancelled wait ends at once and looks like a time out; without this test the remaining
        // attempts would each send another read.
        if (NetworkOperation::isCancelled())
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace Pellaron
