#include "products/pellaron/config/networkoperation.h"

#include "device_link/protocol/insidereadwriteprotocol.h"

namespace Pellaron {

NetworkOperation::NetworkOperation(const QString& text)
    : page_(WidgetSetting::me)
{
    if (page_)
        page_->beginOperation(text);
}

NetworkOperation::~NetworkOperation()
{
    if (page_)
        page_->endOperation();
}

void NetworkOperation::setProgress(int done, int total, const QString& text) const
{
    if (page_)
        page_->setOperationProgress(done, total, text);
}

bool NetworkOperation::isCancelled()
{
    return ZTimerManager::isClosing() || (WidgetSetting::me && WidgetSetting::me->operationCancelled());
}

bool NetworkOperation::pause(int ms)
{
    if (isCancelled())
        return false;
    if (!WidgetSetting::me) {
        ZTimerManager::delay(ms);
        return true;
    }
    return WidgetSetting::me->pause(ms) && !isCancelled();
}

ReadRegistration::ReadRegistration(ProtocolBase* protocol)
    : protocol_(protocol)
{
    // A reply still on its way (the read just before) may switch the
    // current protocol, which takes every protocol out of reading: the
    // registration comes after it, or the answers to this one are lost.
    InsideReadWriteProtocol::waitUntilSettled();
    wasReading_ = protocol_ && protocol_->isUsingForRead();
    if (protocol_)
        protocol_->setIsUsingForRead(true);
}

ReadRegistration::~ReadRegistration()
{
    if (protocol_)
        protocol_->setIsUsingForRead(wasReading_);
}

} // namespace Pellaron
