#include "products/pellaron/config/runningmodeswitches.h"

#include "products/pellaron/protocols/pellaron.h"

#include <QMutexLocker>

namespace Pellaron {

const QList<quint8> RunningModeSwitches::kTemporaryModes = {kDTMode0, kCMMode};

void RunningModeSwitches::sent(quint8 role, quint8 id, quint8 localMode, quint8 mode)
{
    if (mode == localMode)
        return;
    QMutexLocker locker(&mutex_);
    switches_.insert(key(role, id), mode);
}

void RunningModeSwitches::replied(quint8 role, quint8 id, quint8 localMode, quint8 runningMode)
{
    if (runningMode != localMode)
        return;
    QMutexLocker locker(&mutex_);
    switches_.remove(key(role, id));
}

bool RunningModeSwitches::isOutstanding(quint8 role, quint8 id) const
{
    QMutexLocker locker(&mutex_);
    return switches_.contains(key(role, id));
}

quint8 RunningModeSwitches::modeAsked(quint8 role, quint8 id) const
{
    QMutexLocker locker(&mutex_);
    return switches_.value(key(role, id), 0xFF);
}

bool RunningModeSwitches::isEmpty() const
{
    QMutexLocker locker(&mutex_);
    return switches_.isEmpty();
}

} // namespace Pellaron
