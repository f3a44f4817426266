/*
 * Records, per node, which temporary mode was requested and whether the way back was already asked
 * for. sent() adds to the records, and a reply showing the local mode clears them. One mutex
 * guards all three containers, and each method that touches them locks it itself.
 */
#include "products/pellaron/config/runningmodeswitches.h"

#include "products/pellaron/protocols/pellaron.h"

#include <QMutexLocker>

namespace Pellaron {

const QList<quint8> RunningModeSwitches::kTemporaryModes = {kDTMode0, kCMMode, kAHRSMode};

void RunningModeSwitches::sent(quint8 role, quint8 id, quint8 localMode, quint8 mode)
{
    QMutexLocker locker(&mutex_);
    // Cleared in both cases: a new temporary switch voids an earlier request back, and a repeated
    // request back leaves one entry.
    askedBack_.removeAll(key(role, id));
    if (mode == localMode)
        askedBack_.append(key(role, id));
    else
        switches_.insert(key(role, id), mode);
}

void RunningModeSwitches::replied(quint8 role, quint8 id, quint8 localMode, quint8 runningMode)
{
    // A node still in another mode keeps its records, so the switch stays outstanding.
    if (runningMode != localMode)
        return;
    QMutexLocker locker(&mutex_);
    switches_.remove(key(role, id));
    askedBack_.removeAll(key(role, id));
}

bool RunningModeSwitches::isAskedBack(quint8 role, quint8 id) const
{
    QMutexLocker locker(&mutex_);
    return askedBack_.contains(key(role, id));
}

bool RunningModeSwitches::isOutstanding(quint8 role, quint8 id) const
{
    QMutexLocker locker(&mutex_);
    return switches_.contains(key(role, id));
}

quint8 RunningModeSwitches::modeAsked(quint8 role, quint8 id) const
{
    QMutexLocker locker(&mutex_);
    return switches_.value(key(role, id), kNoMode);
}

bool RunningModeSwitches::isEmpty() const
{
    QMutexLocker locker(&mutex_);
    return switches_.isEmpty();
}

quint8 RunningModeSwitches::modeLeft(quint8 role, quint8 id, quint8 localMode, quint8 runningMode) const
{
    // What the node is seen running outranks the record. No lock is held here, since modeAsked()
    // takes the non-recursive mutex.
    if (isTemporary(localMode, runningMode))
        return runningMode;
    return modeAsked(role, id);
}

void RunningModeSwitches::setUsedByWindow(quint8 mode, bool used)
{
    QMutexLocker locker(&mutex_);
    usedByWindows_.removeAll(mode);
    if (used)
        usedByWindows_.append(mode);
}

bool RunningModeSwitches::isUsedByWindow(quint8 mode) const
{
    QMutexLocker locker(&mutex_);
    return usedByWindows_.contains(mode);
}

} // namespace Pellaron
