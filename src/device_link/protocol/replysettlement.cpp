#include "device_link/protocol/replysettlement.h"

#include "common/ztimermanager.h"

ReplySettlement* ReplySettlement::instance()
{
    // Never deleted: decoders of the frame-processing thread may note
    // replies up to the end of the process.
    static ReplySettlement* const settlement = new ReplySettlement;
    return settlement;
}

void ReplySettlement::noteStored()
{
    ++unsettled_;
}

void ReplySettlement::noteSettled()
{
    if (--unsettled_ <= 0)
        emit settled();
}

bool ReplySettlement::waitUntilSettled(int ms)
{
    if (!isSettled())
        ZTimerManager::waitForSignalIf(ms, this, &ReplySettlement::settled, [this] { return isSettled(); });
    return isSettled();
}
