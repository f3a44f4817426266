/*
 * Builds the read command and takes in the sensor's parameter replies. A reply enters through
 * handleData, is stored under the mutex and announced, and then makes the output protocol current;
 * readers in other threads fetch it as a copy.
 */
#include "products/quenvira/protocolparameter.h"

#include "ModelView/View/currentmodelmanager.h"
#include "device_link/protocol/packedframe.h"
#include "device_link/protocol/protocolswitchhook.h"
#include "products/quenvira/producthandle.h"
#include "products/quenvira/quenvira.h"

#include <QMutexLocker>

namespace Quenvira {

const QString ProtocolParameter::kProtocolName = QStringLiteral("Zolta_Quenvira_Parameter");
ProtocolParameter* ProtocolParameter::me = nullptr;

QByteArray ProtocolParameter::Frame_t::toByteArray() const
{
    return packedFrameBytes(*this);
}

ProtocolParameter::Frame_t ProtocolParameter::Frame_t::fromByteArray(const QByteArray& bytes)
{
    return packedFrameFrom<Frame_t>(bytes);
}

void ProtocolParameter::Frame_t::updateCheckSum()
{
    // The cast to 32 bytes relies on the packed layout and the asserted size of Frame_t.
    updateFrameCheckSum(*reinterpret_cast<quint8(*)[32]>(this));
}

ProtocolParameter* ProtocolParameter::createInstance(QObject* parent)
{
    if (!me)
        me = new ProtocolParameter(parent);
    return me;
}

ProtocolParameter::ProtocolParameter(QObject* parent)
    : InsideReadWriteProtocol(kProtocolName, parent)
{
    isFixedLength_ = true;
    length_ = int(sizeof(Frame_t));
    minLength_ = int(sizeof(Frame_t));
    header_ = Frame_t().toByteArray().left(2);
    emitParseFinished_ = true;
}

ProtocolParameter::~ProtocolParameter()
{
    withdrawFromReading();
    if (me == this)
        me = nullptr;
}

QByteArray ProtocolParameter::updateReadCommand()
{
    Frame_t frame;
    frame.command = kCommandRead;
    frame.updateCheckSum();
    return frame.toByteArray();
}

void ProtocolParameter::handleData(const QByteArray& frame)
{
    {
        // The lock ends with this block, before the signal and the switch. Held longer, it would
        // block a GUI thread that asks for receivedFrame while handleData waits for that same
        // thread to switch.
        QMutexLocker locker(&frameMutex_);
        receivedFrame_ = Frame_t::fromByteArray(frame);
    }
    noteReplyStored();
    emit dataFrameReceived();
    switchCurrentProtocol(kFullProtocolNames.value(kProtocolFrame0), ProductHandle::me);
    modelManager_ = currentModelManager();
}

ProtocolParameter::Frame_t ProtocolParameter::receivedFrame() const
{
    QMutexLocker locker(&frameMutex_);
    return receivedFrame_;
}

} // namespace Quenvira
