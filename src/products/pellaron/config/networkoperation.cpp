/*
 * Runs steps of a longer operation against the settings page when there is one, and without it
 * otherwise. NetworkOperation and ReadRegistration both work by scope: the constructor begins or
 * registers, the destructor ends or restores. The waits end with a check for cancelling where the
 * page is involved, and waitForReplyOf hands a reply over from the frame-processing thread under a
 * mutex.
 */
#include "products/pellaron/config/networkoperation.h"

#include "device_link/protocol/insidereadwriteprotocol.h"

#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace Pellaron {

// The page is remembered here so that the beginning, the progress and the end go to the same one;
// isCancelled and pause ask for the current page instead.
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
    // Checked again because the user may cancel during the pause itself.
    return WidgetSetting::me->pause(ms) && !isCancelled();
}

std::optional<ProtocolParameter::Frame_t> NetworkOperation::waitForReplyOf(int ms, Role role, int id)
{
    ProtocolParameter* protocol = ProtocolParameter::me;
    if (!protocol || isCancelled())
        return std::nullopt;
    // Filled in the frame-processing thread, as the reply is stored.
    struct Found
    {
        QMutex mutex;
        std::optional<ProtocolParameter::Frame_t> reply;
    };
    // Shared ownership keeps the result alive for as long as a copy of the handler exists, even
    // after this function has returned.
    const auto found = std::make_shared<Found>();
    const ProtocolParameter::Frame_t cable = protocol->cableFrame();
    // The role and id asked for only decide whether the cable node's replies count. If ANCHOR 0 is
    // on the cable and TAG 3 is asked, a reply from ANCHOR 0 is passed over and the wait goes on;
    // if ANCHOR 0 itself is asked, its reply is taken.
    const bool askingCable = cable.role == quint8(role) && cable.id == id;
    const auto taken = [found, cable, askingCable](const QByteArray& frame) {
        const ProtocolParameter::Frame_t reply = ProtocolParameter::Frame_t::fromByteArray(frame);
        if (!askingCable && reply.role == cable.role && reply.id == cable.id)
            return false;
        QMutexLocker locker(&found->mutex);
        found->reply = reply;
        return true;
    };
    if (WidgetSetting::me) {
        WidgetSetting::me->waitTaken(ms, protocol, &ProtocolParameter::replyStored, taken);
    } else {
        // The direct connection runs the handler in the thread that stores the reply. It is made
        // before the wait, whose condition only looks at what the handler has put into found.
        const QMetaObject::Connection connection =
            QObject::connect(protocol, &ProtocolParameter::replyStored, protocol,
                             [taken](const QByteArray& frame) { taken(frame); }, Qt::DirectConnection);
        ZTimerManager::waitForSignalIf(ms, protocol, &ProtocolParameter::replyStored, [found] {
            QMutexLocker locker(&found->mutex);
            return found->reply.has_value();
        });
        QObject::disconnect(connection);
    }
    QMutexLocker locker(&found->mutex);
    // Cancelling wins over a reply that has already arrived; after a timeout the optional is
    // simply empty.
    return isCancelled() ? std::nullopt : found->reply;
}

ReadRegistration::ReadRegistration(ProtocolBase* protocol)
    : protocol_(protocol)
{
    // A reply still on its way (the read just before) may switch the
    // current protocol, which takes every protocol out of reading: the
    // registration comes after it, or the answers to this one are lost.
    InsideReadWriteProtocol::waitUntilSettled();
    // Read after the settling, which may itself have changed the flag. The destructor puts this
    // state back, so a registration inside another one leaves the protocol registered.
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
