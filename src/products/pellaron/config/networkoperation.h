#pragma once

#include "common/ztimermanager.h"
#include "device_link/protocol/protocolbase.h"
#include "products/pellaron/config/widgetsetting.h"

#include <QPointer>
#include <QString>

#include <optional>

namespace Pellaron {

// One operation on the nodes of the network (the wireless-setting view's
// find, set all and restarts, the remote node menu's entries) as the
// settings page runs it: while the object lives the page shows the
// operation with its progress and "Cancel" and its controls wait
// (WidgetSetting::beginOperation). The waits end early when the operation
// is cancelled ("Cancel", the port, the page or the program closing); once
// it is, every further wait ends at once, so that the operation unwinds
// without sending more. Without a settings page they are plain waits. GUI
// thread only.
class NetworkOperation
{
public:
    explicit NetworkOperation(const QString& text);
    ~NetworkOperation();

    NetworkOperation(const NetworkOperation&) = delete;
    NetworkOperation& operator=(const NetworkOperation&) = delete;

    // done of total steps (0 total: busy), with a new text unless empty.
    void setProgress(int done, int total, const QString& text = QString()) const;

    static bool isCancelled();

    // Waits for the signal at most ms; true when it did not come (time
    // out or cancel; at once when the operation is already cancelled).
    template <typename Sender, typename Signal>
    static bool waitFailed(int ms, const Sender* sender, Signal signal)
    {
        if (isCancelled())
            return true;
        if (WidgetSetting::me)
            return WidgetSetting::me->waitFailed(ms, sender, signal);
        return ZTimerManager::waitForSignal(ms, sender, signal);
    }
    // Waits ms (not at all for 0 or less); false when the operation is (or
    // becomes) cancelled.
    static bool pause(int ms);
    // Waits at most ms for the parameter reply to a request relayed to the
    // node (role, id), as it is stored: a reply of the node on the cable
    // meanwhile (answering a switch late) is not the answer, unless the
    // node asked is that one. The reply (of another node where the network
    // misroutes); none on time out or cancel.
    static std::optional<ProtocolParameter::Frame_t> waitForReplyOf(int ms, Role role, int id);

private:
    QPointer<WidgetSetting> page_;
};

// The protocol registered for reading while the object lives; afterwards
// as it was before, so that an operation inside another leaves the outer
// one its registration. It registers once no reply is on its way (whose
// protocol switch would take it out of reading again).
class ReadRegistration
{
public:
    explicit ReadRegistration(ProtocolBase* protocol);
    ~ReadRegistration();

    ReadRegistration(const ReadRegistration&) = delete;
    ReadRegistration& operator=(const ReadRegistration&) = delete;

private:
    QPointer<ProtocolBase> protocol_;
    bool wasReading_ = false;
};

} // namespace Pellaron
