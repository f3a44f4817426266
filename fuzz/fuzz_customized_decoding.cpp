// Arbitrary bytes through the frame pipeline with every protocol of the
// customized set (see customizedset.h) that reads registered at once, as
// a protocol file's protocols are: the extraction finds candidates by
// header, settles their length and check, the processor decodes the
// accepted frames, and the windows' refresh shows them (id blocks, tiles,
// lines and received frames included) and takes the export rows.
//
// Input: byte 0 chooses where the rest is cut into two chunks, each followed
// by an extraction pass and a decoding pass, so that frames split between
// passes are exercised. Every input starts with a fresh extraction; the set
// is made anew once its trees hold some hundred id blocks (the blocks of
// arbitrary ids stop at their limit but are not given back).
#include "customizedset.h"
#include "fuzzsupport.h"

#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/rootitem.h"
#include "customize_protocol/widgetgeneralprotocol.h"
#include "device_link/protocol/protocoldataprocessor.h"
#include "device_link/protocol/protocolframeextraction.h"

using namespace CustomizeProtocol;

namespace {

// Kept to the end of the process: its windows must not go after the
// application object.
ZFuzz::CustomizedSet* set = nullptr;
int inputsIntoThisSet = 0;

void renew()
{
    delete set;
    set = new ZFuzz::CustomizedSet;
    for (int i = 0; i < set->size(); ++i) {
        GeneralProtocol* protocol = set->protocol(i);
        protocol->setIsUsingForRead(protocol->mode() != GeneralProtocol::kWrite);
    }
    inputsIntoThisSet = 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ZFuzz::initialise(argc, argv);
    ProtocolDataProcessor::createInstance(nullptr);
    renew();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The set is made anew when its trees grew large (their refresh grows
    // with them), not more often: making it costs as much as a few hundred
    // inputs.
    int blocks = 0;
    for (int i = 0; i < set->size(); ++i)
        blocks += set->protocol(i)->rootItem()->idBlockCount();
    if (blocks > 600 || ++inputsIntoThisSet > 100000)
        renew();
    delete ProtocolFrameExtraction::me;
    ProtocolFrameExtraction* extraction = ProtocolFrameExtraction::createInstance(nullptr);
    const QByteArray stream = ZFuzz::bytes(data + 1, size - 1);
    const int cut = int(qint64(stream.size()) * data[0] / 255);
    ZFuzz::extractAndDecode(extraction, stream.left(cut));
    ZFuzz::extractAndDecode(extraction, stream.mid(cut));

    for (int i = 0; i < set->size(); ++i) {
        GeneralProtocol* protocol = set->protocol(i);
        if (protocol->receivedFrameCount() > GeneralProtocol::kReceivedFramesLimit)
            ZFuzz::fail(QStringLiteral("%1 keeps %2 frames").arg(protocol->name()).arg(protocol->receivedFrameCount()));
        if (WidgetGeneralProtocol* window = set->window(i))
            window->updateData();
        else
            protocol->updateGuiFromReceived();
        protocol->handleExportValues();
        ZFuzz::checkIdBlocks(protocol);
    }
    ZFuzz::settle();
    return 0;
}
