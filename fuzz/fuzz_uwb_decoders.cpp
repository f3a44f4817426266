// Every UWB frame decoder, the angle-of-arrival node frame's included, on
// arbitrary frames that pass its own check: the length rule and the
// verification run as the frame extraction runs them, then the frame is
// decoded into a model of every kind, with the diagnostic values on, and
// its export row is taken.
//
// Input: byte 0 chooses the decoder (low three bits) and whether the length
// field of a variable-length frame is left as given (bit 7) instead of set to
// the frame's size; the rest follows the two header bytes. The frame is cut
// to the length the decoder settles on and closed with its checksum or end
// mark.
#include "fuzzsupport.h"

#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/currentmodelmanager.h"
#include "device_link/export/dataexportobserver.h"
#include "device_link/protocol/protocolbase.h"
#include "products/aoa/protocolaoanodeframe0.h"
#include "products/pellaron/protocols/protocolanchorframe0.h"
#include "products/pellaron/protocols/protocolerrorframe0.h"
#include "products/pellaron/protocols/protocolnodeframe0.h"
#include "products/pellaron/protocols/protocolnodeframe1.h"
#include "products/pellaron/protocols/protocolnodeframe2.h"
#include "products/pellaron/protocols/protocolnodeframe3.h"
#include "products/pellaron/protocols/protocoltagframe0.h"

#include <QSettings>

#include <functional>
#include <type_traits>

using namespace Pellaron;

namespace {

struct Subject
{
    std::function<ProtocolBase*()> create;
    std::function<void()> destroy;
    std::function<void()> drain;
    std::function<void()> exportRow;
    bool variable;
    bool endMark;
};

template <typename Decoder>
Subject subject(bool variable, bool endMark = false)
{
    return Subject{[] { return static_cast<ProtocolBase*>(Decoder::createInstance(nullptr)); },
                   [] { delete Decoder::me; },
                   [] { Decoder::me->takeAllDatas(); },
                   [] {
                       if constexpr (std::is_base_of_v<DataExportObserver, Decoder>)
                           Decoder::me->handleExportValues();
                   },
                   variable,
                   endMark};
}

const QList<Subject>& subjects()
{
    static const QList<Subject> all{subject<ProtocolNodeFrame0>(true),   subject<ProtocolNodeFrame1>(true),
                                    subject<ProtocolNodeFrame2>(true),   subject<ProtocolNodeFrame3>(true),
                                    subject<ProtocolAnchorFrame0>(false, true), subject<ProtocolTagFrame0>(false),
                                    subject<ProtocolErrorFrame0>(false), subject<ProtocolAoaNodeFrame0>(true)};
    return all;
}

ModelManager* model = nullptr;
int framesIntoThisModel = 0;

// A new model and new decoders: the decoders keep the items of the model they
// first published into, so both go together. Every few hundred frames, so
// that the resources of arbitrary node ids do not pile up without end.
void renew()
{
    for (const Subject& s : subjects())
        s.destroy();
    setCurrentModelManagerProvider(nullptr);
    delete model;
    model = new ModelManager(ZFuzz::scratchDir() + QStringLiteral("/uwb_layout.ini"),
                             {ResourceType::Data, ResourceType::Line, ResourceType::Scatter, ResourceType::Attitude,
                              ResourceType::Scatter3D});
    model->load();
    ModelManager* current = model;
    setCurrentModelManagerProvider([current] { return current; });
    for (const Subject& s : subjects())
        s.create();
    framesIntoThisModel = 0;
}

void close(QByteArray& frame, bool endMark)
{
    if (endMark) {
        frame[frame.size() - 1] = char(ProtocolAnchorFrame0::kEndMark);
        return;
    }
    quint32 sum = 0;
    for (int i = 0; i < frame.size() - 1; ++i)
        sum += quint8(frame.at(i));
    frame[frame.size() - 1] = char(sum & 0xFF);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ZFuzz::initialise(argc, argv);
    QSettings().setValue(QStringLiteral("HidedFeatures"), QStringList{ProtocolBase::kDiagnosticsFeatureCode});
    renew();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int choice = (data[0] & 0x07) % subjects().size();
    const bool keepLengthField = data[0] & 0x80;
    const Subject& s = subjects().at(choice);
    if (framesIntoThisModel >= 500)
        renew();
    ProtocolBase* decoder = s.create();

    QByteArray frame = decoder->header() + ZFuzz::bytes(data + 1, size - 1);
    if (s.variable && !keepLengthField && frame.size() >= 4 && frame.size() <= 0xFFFF) {
        frame[2] = char(frame.size() & 0xFF);
        frame[3] = char((frame.size() >> 8) & 0xFF);
    }
    if (!decoder->updateLength(frame.constData(), ulong(frame.size())))
        return 0;
    const int length = decoder->length_;
    if (length < 1 || length > frame.size())
        return 0; // the extraction waits for more bytes
    frame.truncate(length);
    close(frame, s.endMark);
    if (length >= 3 && !decoder->verify(frame.constData()))
        ZFuzz::fail(QStringLiteral("a closed frame of %1 bytes fails verification").arg(length));
    decoder->updateData(frame);
    s.exportRow();
    s.drain();
    ++framesIntoThisModel;
    return 0;
}
