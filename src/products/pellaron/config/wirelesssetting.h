#pragma once

#include "device_link/serial/zserialportinterface.h"
#include "device_link/system/pellaronrole.h"
#include "device_link/system/protocolsystem.h"

#include <QObject>
#include <QString>
#include <QVersionNumber>

#include <functional>

class InsideReadWriteProtocol;

namespace Pellaron {

// The radio traffic of the wireless-setting view: finding the nodes of the
// network, reading every node of a role until all answered well, writing
// the page's parameter set to every node of a role and restarting every
// node of a role. Everything goes through the node on the cable as relay
// frames; the answers are ordinary system or parameter frames, matched to
// the nodes by the role and id they carry. Outcomes show on the tiles.
//
// Each operation runs as a NetworkOperation of the settings page: the page
// waits meanwhile, shows the progress and offers "Cancel"; a cancel, a
// closed port or a closed page ends the operation at its next step. GUI
// thread only.
class WirelessSetting : public QObject, public ZSerialPortInterface
{
    Q_OBJECT
public:
    static constexpr int kProbeTries = 2;
    static constexpr int kProbeExtraMs = 30;   // a system read's answer, beyond its wire time
    static constexpr int kTraverseRounds = 5;
    static constexpr int kTraverseExtraMs = 1; // after each read of a round

    explicit WirelessSetting(QObject* parent);

    // Takes every tile back, waits ms, reads the node on the cable and then
    // asks every (role, id) of the local mode's node limits that has no
    // tile yet for its system frame; each node that answers gets a tile
    // with its versions and baud rate, failed when its firmware differs
    // from the node on the cable's (or, while one is set, from the
    // reference firmware). False when the search could not start: the node
    // on the cable did not answer (logged); true otherwise, also when it
    // ended early.
    bool findWorkingNodes(int ms);
    // The firmware the remote nodes should run, for the searches from now
    // on: after an update over the air the nodes are checked against the
    // new image's version, not against the node on the cable. A null
    // version goes back to the node on the cable's.
    void setReferenceFirmware(const QVersionNumber& version) { referenceFirmware_ = version; }
    QVersionNumber referenceFirmware() const { return referenceFirmware_; }

    // Reads every used tile of the role that is not normal, in rounds of
    // back-to-back requests paced by their wire time, while check (the
    // protocol's result handler meanwhile) marks each answering node's
    // tile; true as soon as every used tile of the role is normal, false
    // after five rounds or when the operation ends early.
    bool traverseAll(Role role, InsideReadWriteProtocol* protocol, const std::function<bool(QString&)>& check);

    // Writes the page's parameter set to every node of the role (one
    // broadcast) and reads them back until all are confirmed; used tiles
    // that are not end failed. Without a used tile of the role, or while
    // writes are refused, nothing is sent. The text to show: why nothing
    // was sent, or empty.
    QString setAll(Role role);

    // Reads every used node of the role (which stores its clock in its
    // tile), restarts them all with one broadcast and reads them again: a
    // node restarted when its clock began again. The node on the cable is
    // left out of the reads; where it is of the role, the restart reaches
    // it too (ProtocolParameter::restartSent()), and the settings page
    // reads it once the operation is over.
    void restartAll(Role role);

    enum class Probe { kAnswered, kSilent, kEnded };
    // Asks the node (role, id) for its system frame through the node on
    // the cable, sent through link: up to kProbeTries relayed system reads,
    // each waited for msWaitReturnInfo(relay, kProbeExtraMs). Only an
    // answer that carries that role and id counts (into answer); an answer
    // of another node is logged as a warning and the read asked again.
    // kEnded: the port is closed or the operation was cancelled.
    static Probe probe(ZSerialPortInterface* link, Role role, int id, ProtocolSystem::Frame_t* answer);

private:
    // The node on the cable's system frame: up to two system reads; false
    // when it does not answer (a frame equal to the read command is the
    // command coming back, no answer).
    bool readNodeOnTheCable(ProtocolSystem::Frame_t* frame);
    // Whether a remote node's answer runs the firmware expected.
    bool runsExpectedFirmware(const ProtocolSystem::Frame_t& answer, const ProtocolSystem::Frame_t& local) const;

    QVersionNumber referenceFirmware_;
};

} // namespace Pellaron
