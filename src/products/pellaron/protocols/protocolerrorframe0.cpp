/*
 * Turns each 32-byte error frame into a queued record and, separately, turns records into readable
 * log lines. handleData checks the size, copies the frame, queues it and tells the window item
 * that data is waiting. The reporting side is static and works from the records it is given, so it
 * does not depend on the decoder's last frame.
 */
#include "products/pellaron/protocols/protocolerrorframe0.h"

#include "common/zlog.h"
#include "device_link/system/pellaronrole.h"
#include "products/pellaron/protocols/decoderwindowitem.h"
#include "products/pellaron/protocols/framewindows.h"
#include "products/pellaron/protocols/uwbframe.h"

#include <cstring>

namespace Pellaron {

const QString ProtocolErrorFrame0::kProtocolName = QStringLiteral("Zolta_Pellaron_Error_Frame0");

ProtocolErrorFrame0::ProtocolErrorFrame0(QObject* parent)
    : ProtocolBase(kProtocolName, parent)
    , dataQueue_(name_)
{
    frame_.header = 0x54;
    frame_.mark = 0xFA;
    isFixedLength_ = true;
    header_ = QByteArray("\x54\xFA", 2);
    length_ = kFrameSize;
    specialItem_ = FrameWindows::createItem(name_, this);
}

ProtocolErrorFrame0::~ProtocolErrorFrame0()
{
    // Has to happen in this destructor: by the time a base destructor runs, dataQueue_ and frame_
    // are already gone.
    withdrawFromReading();
}

void ProtocolErrorFrame0::generateStaticResource()
{
    if (specialItem_)
        specialItem_->generateResource();
}

void ProtocolErrorFrame0::handleData(const QByteArray& frame)
{
    if (frame.size() != kFrameSize) {
        logIncompleteFrame(name_, frame);
        return;
    }
    std::memcpy(&frame_, frame.constData(), kFrameSize);
    dataQueue_.append(QSharedPointer<Data>::create(frame_));
    if (specialItem_)
        specialItem_->setUpdated();
}

const QStringList& ProtocolErrorFrame0::errorBitNames()
{
    // The position in the list is the bit number, so reordering the names changes what a report
    // says.
    static const QStringList names = {
        QStringLiteral("nodeRepeat"), QStringLiteral("lpsSettingFrameError"), QStringLiteral("anchorCoordinateError"),
        QStringLiteral("restart"),    QStringLiteral("hardFault"),            QStringLiteral("uwbTxError"),
        QStringLiteral("posAbnormalZero"), QStringLiteral("dtLengthOverflow"),
    };
    return names;
}

QString ProtocolErrorFrame0::errorReport(const Data& record)
{
    // The role is signed on the wire; going through quint8 turns -1 into 255 instead of
    // sign-extending it.
    QString text = QStringLiteral("Pellaron error occurred, %1, systemTime:%2")
                       .arg(roleIdText(Role(quint8(record.role)), record.id))
                       .arg(record.systemTime.value());
    const QStringList& names = errorBitNames();
    for (int bit = 0; bit < names.size(); ++bit) {
        // Bits 0 and 3 set (0x09) add ", nodeRepeat, restart".
        if (record.errorBits & (1u << bit))
            text += QStringLiteral(", ") + names.at(bit);
    }
    for (int i = 0; i < 3; ++i) {
        // Marks of 0, 5, 0 add just ", errorTypeMark1:5".
        if (record.errorTypeMark[i] != 0)
            text += QStringLiteral(", errorTypeMark%1:%2").arg(i).arg(record.errorTypeMark[i]);
    }
    return text;
}

void ProtocolErrorFrame0::logErrors(const QList<QSharedPointer<Data>>& records)
{
    for (const QSharedPointer<Data>& record : records) {
        if (record)
            zWarning().noquote() << errorReport(*record);
    }
}

} // namespace Pellaron
