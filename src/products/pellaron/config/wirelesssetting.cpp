/*
 * Sends relay frames through the node on the cable and judges the remote nodes by the answers the
 * shared protocol singletons parse. Searches wait for one answer per request, while reads of a
 * whole role send back to back and let a temporarily installed result handler mark tiles as
 * answers arrive. Setting and restarting combine both halves: one broadcast, a pause, then
 * traverseAll to learn who took it. Tile status in NodeWidgetCache is the shared state: busy means
 * still to be confirmed, and what is not normal at the end becomes an error. Waits can outlive
 * this object, so members are touched after one only once a QPointer has been tested.
 */
#include "products/pellaron/config/wirelesssetting.h"

#include "common/dothem.h"
#include "common/zlog.h"
#include "common/zmessagehandler.h"
#include "products/pellaron/config/networkoperation.h"
#include "products/pellaron/config/nodewidgetcache.h"
#include "products/pellaron/config/protocolparameter.h"
#include "products/pellaron/config/protocolwireless.h"
#include "products/pellaron/config/widgetnode.h"
#include "products/pellaron/config/widgetsetting.h"
#include "products/pellaron/config/zappmodeitem.h"

#include <QLabel>
#include <QPointer>

#include <cstring>

namespace Pellaron {

namespace {

// Answer size the direct read waits for; relayed reads derive their wait from the relay frame's
// size instead.
constexpr int kSystemFrameBytes = int(sizeof(ProtocolSystem::Frame_t));

// A role beyond the end of kRoleStrings is shown as its number, so a progress text can be built
// for it too.
QString roleName(Role role)
{
    return role < kRoleStrings.size() ? QObject::tr(qPrintable(kRoleStrings.at(role))) : QString::number(int(role));
}

// Compares the raw version bytes, so it tells equal from different and nothing about which is
// newer.
bool sameFirmware(const ProtocolSystem::Frame_t& a, const ProtocolSystem::Frame_t& b)
{
    return std::memcmp(a.firmwareVersion, b.firmwareVersion, sizeof(a.firmwareVersion)) == 0;
}

// Used tiles of the role: all of them, and those that are normal.
QPair<int, int> usedAndNormal(Role role)
{
    int used = 0;
    int normal = 0;
    // The visitor runs once per used tile, so the second count can never exceed the first; the
    // pair serves directly as progress value and maximum.
    NodeWidgetCache::me->doWithNodes(role, [&](WidgetNode* tile) {
        ++used;
        if (tile->status() == kNodeStatusNormal)
            ++normal;
    });
    return {used, normal};
}

} // namespace

WirelessSetting::WirelessSetting(QObject* parent)
    : QObject(parent)
{
}

// Needs ProtocolSystem::me to exist; findWorkingNodes tests that and keeps a ReadRegistration on
// it around the calls. The answer is written only for kAnswered.
WirelessSetting::Probe WirelessSetting::probe(ZSerialPortInterface* link, Role role, int id,
                                              ProtocolSystem::Frame_t* answer)
{
    ProtocolSystem* system = ProtocolSystem::me;
    const QByteArray command = system->updateReadCommand();
    const QByteArray relay =
        ProtocolWireless::createInstance(nullptr)->updateCommand(ProtocolWireless::kAddressed, command, role, quint8(id));
    const int wait = link->msWaitReturnInfo(relay.size(), kProbeExtraMs);
    for (int attempt = 0; attempt < kProbeTries; ++attempt) {
        // A failed send ends the whole search, whereas a timeout merely uses up one attempt.
        if (!link->sendData(relay))
            return Probe::kEnded;
        // A failed wait is either a timeout or a cancel, and isCancelled() tells them apart: the
        // first asks again, the second must not be taken for a silent node.
        if (NetworkOperation::waitFailed(wait, system, &ProtocolBase::dataParseFinished)) {
            if (NetworkOperation::isCancelled())
                return Probe::kEnded;
            continue;
        }
        // Copied before it is checked, because the protocol object holds one current frame that
        // the next answer replaces.
        const ProtocolSystem::Frame_t frame = system->frame();
        // The command coming back is no answer.
        if (frame.role == role && frame.id == id && frame.toByteArray() != command) {
            *answer = frame;
            return Probe::kAnswered;
        }
        zWarning().noquote() << QStringLiteral("required role:%1, id:%2 ,but actually received role:%3, id:%4")
                                    .arg(int(role))
                                    .arg(id)
                                    .arg(int(frame.role))
                                    .arg(int(frame.id));
    }
    // Also reached when answers came but none matched: asked for id 3 and answered twice by id 2,
    // the node counts as silent.
    return NetworkOperation::isCancelled() ? Probe::kEnded : Probe::kSilent;
}

// Accepts whatever role and id come back, since the search learns from this answer which node is
// on the cable. After false the frame may still hold the echoed command and must not be used.
bool WirelessSetting::readNodeOnTheCable(ProtocolSystem::Frame_t* frame)
{
    ProtocolSystem* system = ProtocolSystem::me;
    const QByteArray command = system->updateReadCommand();
    const int wait = msWaitReturnInfo(kSystemFrameBytes, kProbeExtraMs);
    for (int attempt = 0; attempt < kProbeTries; ++attempt) {
        if (!sendData(command))
            return false;
        if (NetworkOperation::waitFailed(wait, system, &ProtocolBase::dataParseFinished)) {
            if (NetworkOperation::isCancelled())
                return false;
            continue;
        }
        *frame = system->frame();
        if (frame->toByteArray() != command)
            return true;
    }
    return false;
}

bool WirelessSetting::runsExpectedFirmware(const ProtocolSystem::Frame_t& answer,
                                           const ProtocolSystem::Frame_t& local) const
{
    if (referenceFirmware_.isNull())
        return sameFirmware(answer, local);
    // Normalizing drops trailing zeros, so 1.2.0 and 1.2 count as the same firmware.
    return answer.firmwareVersionNumber().normalized() == referenceFirmware_.normalized();
}

bool WirelessSetting::findWorkingNodes(int ms)
{
    NodeWidgetCache* cache = NodeWidgetCache::me;
    if (!cache || !ProtocolSystem::me)
        return false;
    NetworkOperation operation(tr("Finding nodes..."));
    QPointer<WirelessSetting> self(this);
    cache->recycleAllResource();
    // From here on a cancel returns true: the search did start, and false is kept for a node on
    // the cable that could not be read.
    if (!NetworkOperation::pause(ms) || !self)
        return true;

    ReadRegistration reading(ProtocolSystem::me);
    ProtocolSystem::Frame_t local;
    WidgetNode* localTile = nullptr;
    if (readNodeOnTheCable(&local) && self)
        localTile = cache->node(Role(local.role), local.id);
    // Also taken when the cache gives no tile for the role and id that were read.
    if (!localTile) {
        if (NetworkOperation::isCancelled())
            return true;
        zWarning().noquote() << "read systeminfo of nodeConnected failed";
        return false;
    }
    // The cable node's tile is filled before the loop, so isNodeExisted() skips its pair and it is
    // not asked over the air.
    localTile->setStatusIcon(kNodeStatusNormal);
    localTile->updateSystemData(local);
    localTile->setUsed(true);
    localTile->localLabel()->show();

    // The limits follow the mode button checked on the page, not the stored mode. With an empty
    // map the loop does nothing and the search ends with the cable node alone.
    const QMap<Role, int> limits = ZAppModeItem::me ? ZAppModeItem::me->currentNodeLimits() : QMap<Role, int>();
    int pairs = 0;
    for (int count : limits)
        pairs += count;
    int done = 0;
    for (auto limit = limits.constBegin(); limit != limits.constEnd(); ++limit) {
        const Role role = limit.key();
        for (int id = 0; id < limit.value(); ++id) {
            // Counted before the skip below, so already known pairs advance the bar as well:
            // limits of 8 and 40 give 48 steps, ids 0 to 7 and 0 to 39.
            operation.setProgress(++done, pairs);
            if (NodeWidgetCache::isNodeExisted(role, id))
                continue;
            ProtocolSystem::Frame_t answer;
            const Probe probed = probe(this, role, id, &answer);
            // self is tested first because the firmware check further down reads a member.
            if (!self || probed == Probe::kEnded)
                return true;
            if (probed != Probe::kAnswered)
                continue;
            WidgetNode* tile = cache->node(role, id);
            if (!tile || tile == localTile)
                continue;
            tile->setStatusIcon(kNodeStatusNormal);
            tile->updateSystemData(answer);
            tile->setUsed(true);
            tile->localLabel()->hide();
            // Overrides the normal icon set above; the node stays used and keeps its data, it is
            // only shown as failed.
            if (!runsExpectedFirmware(answer, local)) {
                tile->setStatusInfo(tr("Different firmware"));
                tile->setStatusIcon(kNodeStatusError);
            }
        }
    }
    return true;
}

bool WirelessSetting::traverseAll(Role role, InsideReadWriteProtocol* protocol,
                                  const std::function<bool(QString&)>& check)
{
    NodeWidgetCache* cache = NodeWidgetCache::me;
    if (!cache || !protocol)
        return false;
    QPointer<InsideReadWriteProtocol> guarded(protocol);
    // The handler is swapped for the duration of this call and restored on every return path. The
    // guard covers a protocol destroyed during one of the pauses.
    DoThem handler([protocol, check] { protocol->setHandle(check); },
                   [guarded] {
                       if (guarded)
                           guarded->restoreHandle();
                   });
    const QPointer<WidgetSetting> page(WidgetSetting::me);
    const auto showProgress = [page, role](int round) {
        if (!page)
            return;
        const QPair<int, int> tiles = usedAndNormal(role);
        page->setOperationProgress(tiles.second, tiles.first,
                                   tr("Reading %1, round %2").arg(roleName(role)).arg(round + 1));
    };

    // Tiles that were normal from an earlier operation go back to busy, otherwise the rounds would
    // skip them and report old results as confirmed.
    cache->setNodesStatus(role, kNodeStatusBusy);
    QPointer<WirelessSetting> self(this);
    for (int round = 0; round < kTraverseRounds; ++round) {
        showProgress(round);
        bool ended = false;
        cache->doWithNodes(role, [&](WidgetNode* tile) {
            // The visit cannot be broken off, so the flag turns the remaining calls into no-ops.
            // Skipping normal tiles shrinks the rounds: with 5 tiles and 3 answers in the first
            // round, the second sends 2 requests.
            if (ended || tile->status() == kNodeStatusNormal)
                return;
            const QByteArray relay = ProtocolWireless::createInstance(nullptr)->updateCommand(
                ProtocolWireless::kAddressed, protocol->updateReadCommand(), tile->role(), quint8(tile->id()));
            // Paced by the wire time only: the answers are checked as they
            // come, during this and the following pauses.
            ended = !sendData(relay) || !NetworkOperation::pause(msWaitReturnInfo(relay.size(), kTraverseExtraMs))
                || !self || !guarded;
        });
        if (ended)
            return false;
        // Checked after a full round, so a late answer to an early request still counts. The extra
        // progress call shows the final count before returning.
        if (cache->isNodesNormal(role)) {
            showProgress(round);
            return true;
        }
    }
    return false;
}

QString WirelessSetting::setAll(Role role)
{
    NodeWidgetCache* cache = NodeWidgetCache::me;
    ProtocolParameter* protocol = ProtocolParameter::me;
    if (!cache || !protocol)
        return QString();
    if (usedAndNormal(role).first == 0) {
        const QString text = tr("Setting all %1: no node of this role is used, nothing was sent").arg(roleName(role));
        zWarning().noquote() << text;
        return text;
    }
    // The page's values go through the node on the cable only as long as
    // they were read since the port last opened: the network may be
    // another one now.
    const QString refusal = protocol->setAllRefusal();
    if (!refusal.isEmpty()) {
        const QString text = tr("Setting all %1 was not sent: %2").arg(roleName(role), refusal);
        zWarning().noquote() << text;
        return text;
    }
    // Built before the operation starts and before tiles turn busy, so a refused write leaves the
    // tiles as they were.
    const QByteArray payload = protocol->updateWriteAllCommand();
    if (payload.isEmpty())
        return protocol->writeRefusal();

    NetworkOperation operation(tr("Setting all %1").arg(roleName(role)));
    ReadRegistration reading(protocol);
    // Last, whatever way the operation ends: every used tile that did not
    // come back normal has failed.
    DoThem closing([] {}, [role] {
        if (NodeWidgetCache::me)
            NodeWidgetCache::me->checkNodesStatus(role, kNodeStatusNormal, kNodeStatusError);
    });
    // The write-all handler judges the read-back, so a tile turns normal by that handler's verdict
    // and not merely because its node answered.
    const auto check = protocol->resultHandlers_.value(ProtocolParameter::kWriteAllResult);
    cache->setNodesStatus(role, kNodeStatusBusy);
    const QByteArray relay =
        ProtocolWireless::createInstance(nullptr)->updateCommand(ProtocolWireless::kBroadcast, payload, role, 0xFF);
    // The tiles are already busy here; the closing step turns them into errors on this return.
    if (!sendData(relay))
        return tr("time out");
    QPointer<WirelessSetting> self(this);
    if (!NetworkOperation::pause(kMsWaitAfterRestartInWirelessMode) || !self)
        return QString();
    // A failed traverse does not change the returned text; the tiles carry that outcome.
    if (!traverseAll(role, protocol, check) && ZMessageHandler::isDebugOutputEnabled())
        zDebug().noquote() << "traverseAll failed" << protocol->name();
    return QString();
}

void WirelessSetting::restartAll(Role role)
{
    NodeWidgetCache* cache = NodeWidgetCache::me;
    ProtocolParameter* protocol = ProtocolParameter::me;
    if (!cache || !protocol)
        return;
    NetworkOperation operation(tr("Restart all %1").arg(roleName(role)));
    // The node on the cable relays the restart and stays out of it.
    QPointer<WidgetNode> cable(WidgetSetting::me ? WidgetSetting::me->nodeConnectedDirectly() : nullptr);
    // For the NODE role the cable node is left out whatever its own role is: an ANCHOR on the
    // cable is left out when restarting NODE, but not when restarting TAG.
    const bool leaveOut = cable && (role == cable->role() || role == kRoleNode);
    bool wasUsed = false;
    DoThem leftOut(
        [&] {
            if (!leaveOut)
                return;
            wasUsed = cable->isUsed();
            if (ZMessageHandler::isDebugOutputEnabled())
                zDebug() << "isNodeConnectedUsed begin" << wasUsed;
            // An unused tile is passed over by the role visits, which is what keeps the cable node
            // out of both traverses.
            cable->setUsed(false);
        },
        [&] {
            if (ZMessageHandler::isDebugOutputEnabled())
                zDebug() << "isNodeConnectedUsed end" << wasUsed;
            if (leaveOut && cable)
                cable->setUsed(wasUsed);
        });
    ReadRegistration reading(protocol);
    // Declared after leftOut and therefore run before it: the final status check happens while the
    // cable node's tile is still unused, so it is not marked failed for reads it never got.
    DoThem closing([] {}, [role] {
        if (NodeWidgetCache::me)
            NodeWidgetCache::me->checkNodesStatus(role, kNodeStatusNormal, kNodeStatusError);
    });

    QPointer<WirelessSetting> self(this);
    // Each node's clock into its tile; whether all answered does not matter.
    traverseAll(role, protocol, protocol->resultHandlers_.value(ProtocolParameter::kReadResult));
    // A cancel during the first read ends here, before the broadcast, so no node is restarted.
    if (!self || NetworkOperation::isCancelled())
        return;
    // Keeps the tiles busy through the restart wait too, instead of showing the result of the
    // first read.
    cache->setNodesStatus(role, kNodeStatusBusy);
    const QByteArray relay = ProtocolWireless::createInstance(nullptr)->updateCommand(
        ProtocolWireless::kBroadcast, protocol->commandRestart(), role, 0xFF);
    // Replaces the text of the last reading round while the restart is sent and waited for.
    operation.setProgress(0, 0, tr("Restart all %1").arg(roleName(role)));
    // The node on the cable hears the restart of its own role as well.
    if (cable && role == cable->role())
        protocol->restartSent();
    if (!sendData(relay) || !NetworkOperation::pause(kMsWaitAfterRestartInWirelessMode) || !self)
        return;
    // Judges the second read with the restart handler, which needs the clocks the first traverse
    // stored; swapping the two passes would leave it nothing to compare.
    traverseAll(role, protocol, protocol->resultHandlers_.value(ProtocolParameter::kRestartResult));
}

} // namespace Pellaron
