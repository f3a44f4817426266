// A customized protocol built from an arbitrary description and then given
// arbitrary bytes. The input is the description's JSON text, a zero byte,
// then the stream. A description is either refused with an exception or
// builds a protocol (a "scripts" section is checked as it loads; scripts
// run only once a window sets them up, which this target does not); the
// stream's candidate frames are settled, checked and
// decoded as the frame pipeline would and shown by the item tree (the tiles
// of id blocks included, each id-tagged item within its limit of blocks),
// composed frames and sent frames are walked, a composed frame tells its
// own length and passes its own check (one too long for its length field is
// refused, never composed), and nothing reads beyond the bytes it
// was given (the address sanitizer of the fuzz build watches) or throws out
// of the decoding.
#include "customizedset.h"
#include "fuzzsupport.h"

#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/protocolitembase.h"
#include "customize_protocol/rootitem.h"

#include <QByteArray>

#include <exception>
#include <memory>

using namespace CustomizeProtocol;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ZFuzz::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = ZFuzz::bytes(data, size);
    const int split = input.indexOf('\0');
    const QByteArray description = split < 0 ? input : input.left(split);
    const QByteArray stream = split < 0 ? QByteArray() : input.mid(split + 1);

    std::unique_ptr<GeneralProtocol> protocol;
    try {
        protocol = std::make_unique<GeneralProtocol>(Json::parse(description.constBegin(), description.constEnd()),
                                                     nullptr);
    } catch (const std::exception&) {
        return 0; // refused: a malformed description
    }
    if (protocol->header().isEmpty())
        ZFuzz::fail(QStringLiteral("a protocol without header was built"));

    // Every header occurrence as a candidate, each frame copied out on its
    // own so that a read beyond it is a read beyond the buffer.
    for (int at = stream.indexOf(protocol->header()); at >= 0; at = stream.indexOf(protocol->header(), at + 1)) {
        const QByteArray rest = stream.mid(at);
        QByteArray candidate(rest.constData(), rest.size());
        if (!protocol->updateLength(candidate.constData(), static_cast<unsigned long>(candidate.size())))
            continue;
        const int length = protocol->length();
        if (length < 1 || length > candidate.size())
            continue;
        const QByteArray frame(candidate.constData(), length);
        if (protocol->verify(frame.constData()))
            protocol->handleData(frame);
    }
    protocol->updateGuiFromReceived();
    ZFuzz::checkIdBlocks(protocol.get());
    protocol->updateGuiForWrite(QByteArray(stream.constData(), stream.size()));
    // A frame the sent one leaves too long for its length field (its hex
    // arrays hold the sent bytes) is refused: nothing composed, and told.
    QStringList refused;
    const QByteArray composed = protocol->updateDataFromGui(&refused);
    if (!refused.isEmpty()) {
        if (!composed.isEmpty())
            ZFuzz::fail(QStringLiteral("a refused frame was composed"));
    } else {
        ZFuzz::checkComposedFrame(protocol.get(), composed);
        protocol->handleData(composed);
    }
    protocol.reset();
    ZFuzz::settle();
    return 0;
}
