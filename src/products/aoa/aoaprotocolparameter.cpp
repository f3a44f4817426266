/*
 * Composes the node's read and restart commands and takes in its replies. A command starts as a
 * blank frame, gets its command byte and then its sum. A reply reaches handleData() on the
 * frame-processing thread, which stores it under frameMutex_, announces it and then switches the
 * current protocol; the GUI thread fetches its copy through receivedFrame().
 */
#include "products/aoa/aoaprotocolparameter.h"

#include "ModelView/View/currentmodelmanager.h"
#include "device_link/protocol/packedframe.h"
#include "device_link/protocol/protocolswitchhook.h"
#include "device_link/system/widgetsysteminfo.h"
#include "products/aoa/aoaproducthandle.h"
#include "products/pellaron/config/protocolparameter.h"
#include "products/pellaron/protocols/pellaron.h"

#include <QMutexLocker>
#include <QSettings>

namespace Pellaron {

const QString AoaProtocolParameter::kProtocolName = QStringLiteral("Zolta_Pellaron_AOA_Parameter");
AoaProtocolParameter* AoaProtocolParameter::me = nullptr;

QByteArray AoaProtocolParameter::Frame_t::toByteArray() const
{
    return packedFrameBytes(*this);
}

AoaProtocolParameter::Frame_t AoaProtocolParameter::Frame_t::fromByteArray(const QByteArray& bytes)
{
    return packedFrameFrom<Frame_t>(bytes);
}

void AoaProtocolParameter::Frame_t::updateCheckSum()
{
    // Call this after the last field is set; the packed struct is handed over as its 128 raw
    // bytes.
    updateFrameCheckSum(*reinterpret_cast<char(*)[128]>(this));
}

AoaProtocolParameter* AoaProtocolParameter::createInstance(QObject* parent)
{
    // Once an instance exists the parent argument is ignored, so the first caller decides who owns
    // it.
    if (!me)
        me = new AoaProtocolParameter(parent);
    return me;
}

AoaProtocolParameter::AoaProtocolParameter(QObject* parent)
    : InsideReadWriteProtocol(kProtocolName, parent)
{
    isFixedLength_ = true;
    length_ = int(sizeof(Frame_t));
    minLength_ = int(sizeof(Frame_t));
    header_ = blankFrame().toByteArray().left(2);
    emitParseFinished_ = true;
    exclusiveReadingGroup_ = ProtocolParameter::kReadingGroup;
}

AoaProtocolParameter::~AoaProtocolParameter()
{
    // Done while the mutex and the stored frame still exist, since handleData() uses both from
    // another thread.
    withdrawFromReading();
    if (me == this)
        me = nullptr;
}

QByteArray AoaProtocolParameter::updateReadCommand()
{
    Frame_t frame = blankFrame();
    frame.command = kCommandRead;
    frame.updateCheckSum();
    return frame.toByteArray();
}

QByteArray AoaProtocolParameter::commandRestart() const
{
    Frame_t frame = blankFrame();
    frame.command = kCommandRestart;
    frame.updateCheckSum();
    return frame.toByteArray();
}

void AoaProtocolParameter::handleData(const QByteArray& frame)
{
    const Frame_t received = Frame_t::fromByteArray(frame);
    {
        // The lock ends with this block, before the signal: a directly connected slot that calls
        // receivedFrame() would otherwise deadlock on the non-recursive mutex.
        QMutexLocker locker(&frameMutex_);
        receivedFrame_ = received;
    }
    noteReplyStored();
    // A settings object of this call's own: the GUI's are not touched from
    // this thread.
    QSettings().setValue(WidgetSystemInfo::kRecognizedBaudrateKey, received.baudRate.value());
    emit dataFrameReceived();
    // An angle-of-arrival node's stream is always its node frame.
    switchCurrentProtocol(kFullProtocolNames.value(kProtocolAoaNodeFrame0), AoaProductHandle::me);
    modelManager_ = currentModelManager();
}

AoaProtocolParameter::Frame_t AoaProtocolParameter::receivedFrame() const
{
    QMutexLocker locker(&frameMutex_);
    return receivedFrame_;
}

} // namespace Pellaron
