// Frame extraction over arbitrary bytes with every UWB protocol registered
// for reading, the accepted frames decoded by the processor (without a model,
// as before the first protocol switch).
//
// Input: byte 0 chooses where the rest is cut into two chunks, each followed
// by an extraction pass, so that frames split between chunks and the kept
// rest of a pass are exercised. Every input starts with a fresh extraction.
#include "fuzzsupport.h"

#include "device_link/protocol/protocoldataprocessor.h"
#include "device_link/protocol/protocolframeextraction.h"
#include "products/pellaron/protocols/protocolanchorframe0.h"
#include "products/pellaron/protocols/protocolerrorframe0.h"
#include "products/pellaron/protocols/protocolnodeframe0.h"
#include "products/pellaron/protocols/protocolnodeframe1.h"
#include "products/pellaron/protocols/protocolnodeframe2.h"
#include "products/pellaron/protocols/protocolnodeframe3.h"
#include "products/pellaron/protocols/protocoltagframe0.h"

using namespace Pellaron;

namespace {

void drainRecords()
{
    ProtocolNodeFrame0::me->takeAllDatas();
    ProtocolNodeFrame1::me->takeAllDatas();
    ProtocolNodeFrame2::me->takeAllDatas();
    ProtocolNodeFrame3::me->takeAllDatas();
    ProtocolAnchorFrame0::me->takeAllDatas();
    ProtocolTagFrame0::me->takeAllDatas();
    ProtocolErrorFrame0::me->takeAllDatas();
}

// One pass over chunk; what the pass keeps must be the end of what it saw.
void pass(ProtocolFrameExtraction* extraction, const QByteArray& chunk)
{
    const QByteArray seen = ZFuzz::extractAndDecode(extraction, chunk);
    if (!chunk.isEmpty() && extraction->leftover().size() == seen.size() && seen.size() > 1
        && !extraction->leftover().startsWith(char(0x55)) && !extraction->leftover().startsWith(char(0x54)))
        ZFuzz::fail(QStringLiteral("a pass kept all its bytes without a header at their start"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ZFuzz::initialise(argc, argv);
    const QList<ProtocolBase*> decoders{ProtocolNodeFrame0::createInstance(nullptr),
                                        ProtocolNodeFrame1::createInstance(nullptr),
                                        ProtocolNodeFrame2::createInstance(nullptr),
                                        ProtocolNodeFrame3::createInstance(nullptr),
                                        ProtocolAnchorFrame0::createInstance(nullptr),
                                        ProtocolTagFrame0::createInstance(nullptr),
                                        ProtocolErrorFrame0::createInstance(nullptr)};
    for (ProtocolBase* decoder : decoders)
        decoder->setIsUsingForRead(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    delete ProtocolFrameExtraction::me;
    ProtocolFrameExtraction* extraction = ProtocolFrameExtraction::createInstance(nullptr);
    const QByteArray stream = ZFuzz::bytes(data + 1, size - 1);
    const int cut = int(qint64(stream.size()) * data[0] / 255);
    pass(extraction, stream.left(cut));
    pass(extraction, stream.mid(cut));
    drainRecords();
    return 0;
}
