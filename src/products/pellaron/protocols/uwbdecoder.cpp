/*
 * Supplies the set-up and checks that the concrete UWB decoders build on. The base constructor
 * fixes the header bytes, and resource and requestDataItem file each item under the protocol's
 * name. For node frames, updateLength takes the length from the incoming bytes, and nodesFit later
 * checks the node count against the complete frame before any block is read.
 */
#include "products/pellaron/protocols/uwbdecoder.h"

#include "common/zlog.h"
#include "products/pellaron/protocols/framewindows.h"
#include "products/pellaron/protocols/pellaron.h"

namespace Pellaron {

UwbDecoder::UwbDecoder(const QString& name, quint8 mark, QObject* parent)
    : ProtocolBase(name, parent)
    , DataExportObserver(this)
{
    isFixedLength_ = true;
    // Builds two separate bytes: a mark of 0x05 gives 55 05.
    header_ = QByteArray(1, char(0x55)) + char(mark);
}

BaseResourceItem* UwbDecoder::resource(ResourceType type, const QString& name, bool isUsed)
{
    return requestResource(modelManager_, type, name_, name, isUsed);
}

void UwbDecoder::requestDataItem()
{
    dataItem_ = requestResource(modelManager_, ResourceType::Data, name_, QStringLiteral("data"), true,
                                FrameWindows::createFactory(name_));
}

UwbNodeDecoder::UwbNodeDecoder(const QString& name, quint8 mark, int headSize, QObject* parent)
    : UwbDecoder(name, mark, parent)
    , headSize_(headSize)
{
    minLength_ = headSize;
    length_ = qMax(length_, minLength_);
}

bool UwbNodeDecoder::updateLength(const char* data, unsigned long available)
{
    return updateVariableLength(*this, data, available);
}

bool UwbNodeDecoder::nodesFit(const QByteArray& frame, int blockSize)
{
    const int size = frame.size();
    // The size test comes first so that reading the count at headSize_ - 1 stays inside the frame.
    // The cast keeps a count of 200 from turning into -56.
    if (size <= headSize_ || !blocksFit(size, headSize_, blockSize, quint8(frame.at(headSize_ - 1)))) {
        logIncompleteFrame(name_, frame);
        return false;
    }
    return true;
}

void UwbNodeDecoder::warnNodeKeysFull()
{
    // The flag is set once and not cleared here, so a stream of new nodes yields one warning per
    // decoder.
    if (nodeKeysWarned_)
        return;
    nodeKeysWarned_ = true;
    zWarning().noquote() << QStringLiteral("%1: %2 nodes have resources already, further new nodes get none")
                                .arg(name_)
                                .arg(kMaxNodeKeys);
}

UwbNodeDecoder::RangeItems UwbNodeDecoder::makeRangeItems(qint8 role, quint8 id)
{
    const QString label = roleIdText(Role(quint8(role)), id);
    RangeItems items{};
    items[Dis] = line(composeNodeName(Name::dis, label));
    items[FpRssi] = line(composeNodeName(Name::fpRssi, label));
    items[RxRssi] = line(composeNodeName(Name::rxRssi, label));
    return items;
}

} // namespace Pellaron
