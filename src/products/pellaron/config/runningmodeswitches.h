#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QtGlobal>

namespace Pellaron {

// The switches into a temporary running mode (any mode but the node's stored
// local mode: the wireless-setting mode DT_MODE0, the coordinate measurement
// CM_MODE, the IMU calibration's AHRS_MODE) that the program sent to a node
// on the cable, by the node's role and id. A switch is kept from the moment it went out until a reply of that
// node shows it running its local mode again, whether the node answered the
// switch, answered only after the program had stopped waiting, or never, and
// also while the device is away: what the program has to undo is known
// without looking at what the page shows. Any thread (the replies are taken
// in the frame-processing thread).
class RunningModeSwitches
{
public:
    // The temporary running modes: those the program switches a node on the
    // cable into for a while, to be switched back (the wireless-setting
    // mode DT_MODE0 and the coordinate measurement CM_MODE, the modes of the
    // settings page's two temporary-mode buttons; AHRS_MODE, that of the
    // IMU calibration window).
    static const QList<quint8> kTemporaryModes;
    // No mode: no switch, or no temporary mode left to undo.
    static constexpr quint8 kNoMode = 0xFF;
    // Whether a node keeping localMode and running runningMode runs a
    // temporary mode for now (a node keeping the mode runs it for good).
    static bool isTemporary(quint8 localMode, quint8 runningMode)
    {
        return runningMode != localMode && kTemporaryModes.contains(runningMode);
    }

    // The node (role, id), whose stored local mode is localMode, was sent a
    // switch to mode: a switch into a temporary mode is kept (a later one
    // replaces it); a switch back to localMode changes nothing until the
    // node's reply shows it.
    void sent(quint8 role, quint8 id, quint8 localMode, quint8 mode);
    // A reply of the node on the cable with its modes: running its local
    // mode, it has nothing left to undo.
    void replied(quint8 role, quint8 id, quint8 localMode, quint8 runningMode);

    // Whether a switch of that node is not undone yet.
    bool isOutstanding(quint8 role, quint8 id) const;
    // The temporary mode the outstanding switch of that node asked for;
    // kNoMode with none.
    quint8 modeAsked(quint8 role, quint8 id) const;
    // Whether any switch is outstanding, of whichever node.
    bool isEmpty() const;
    // Whether a switch back to the local mode was sent to that node since
    // its last switch into a temporary mode, no reply showing it back yet
    // (while the program closes, none is sent twice: nothing waits for the
    // answer).
    bool isAskedBack(quint8 role, quint8 id) const;

    // The temporary mode a node keeping localMode and running runningMode
    // is left in, to be undone: the mode it runs when that is temporary,
    // else the mode of a switch sent to it and outstanding; kNoMode with none.
    quint8 modeLeft(quint8 role, quint8 id, quint8 localMode, quint8 runningMode) const;

    // A window other than the settings page uses a temporary mode while it
    // is open (the IMU calibration window AHRS_MODE): the node is that
    // window's to take back, at its close; nothing else switches it back
    // meanwhile. (The settings page's own modes go with the page's
    // visibility.)
    void setUsedByWindow(quint8 mode, bool used);
    bool isUsedByWindow(quint8 mode) const;

private:
    static int key(quint8 role, quint8 id) { return (int(role) << 8) | id; }

    mutable QMutex mutex_;
    QMap<int, quint8> switches_; // node -> mode asked; guarded by mutex_
    QList<quint8> usedByWindows_; // guarded by mutex_
    QList<int> askedBack_;        // nodes; guarded by mutex_
};

} // namespace Pellaron
