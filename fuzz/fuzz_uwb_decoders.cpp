// Every UWB frame decoder, the angle-of-arrival node frame's, node frame 4
// and the NMEA-0183 sentences included, on arbitrary frames that pass its
// own check: the length rule and the verification run as the frame
// extraction runs them, then the frame is
// decoded into a model of every kind, with the diagnostic values on, and
// its export row is taken.
//
// Input: byte 0 chooses the decoder (low four bits, modulo the number of
// decoders) and whether the length field of a variable-length frame is left
// as given (bit 7) instead of set to the frame's size; the rest follows the
// header bytes. The frame is cut to the length the decoder settles on (for
// the NMEA-0183 sentences: up to the first "\r\n" after the header, as the
// extraction cuts them) and closed with its checksum or end mark (a
// sentence: its XOR in two hexadecimal digits, lower-case with bit 6).
#include "fuzzsupport.h"

#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/currentmodelmanager.h"
#include "device_link/export/dataexportobserver.h"
#include "device_link/protocol/protocolbase.h"
#include "products/aoa/protocolaoanodeframe0.h"
#include "products/pellaron/displays/protocolnmea0183base.h"
#include "products/pellaron/displays/protocolnmea0183manager.h"
#include "products/pellaron/displays/protocolnodeframe4.h"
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
    bool sentence = false; // ends at "\r\n", closed by its XOR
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

ProtocolNmea0183Base* sentenceDecoder(int index)
{
    return static_cast<ProtocolNmea0183Base*>(ProtocolNmea0183Manager::createInstance(nullptr).at(index));
}

// The sentence decoder of index (GPGGA, GPGSA, GPRMC); the manager goes with
// its decoders.
Subject sentenceSubject(int index)
{
    Subject s{[index] { return static_cast<ProtocolBase*>(sentenceDecoder(index)); },
              [] { delete ProtocolNmea0183Manager::me; },
              [index] { sentenceDecoder(index)->takeAllDatas(); },
              [] {},
              false,
              false};
    s.sentence = true;
    return s;
}

const QList<Subject>& subjects()
{
    static const QList<Subject> all{subject<ProtocolNodeFrame0>(true),   subject<ProtocolNodeFrame1>(true),
                                    subject<ProtocolNodeFrame2>(true),   subject<ProtocolNodeFrame3>(true),
                                    subject<ProtocolAnchorFrame0>(false, true), subject<ProtocolTagFrame0>(false),
                                    subject<ProtocolErrorFrame0>(false), subject<ProtocolAoaNodeFrame0>(true),
                                    subject<ProtocolNodeFrame4>(true),   sentenceSubject(0),
                                    sentenceSubject(1),                  sentenceSubject(2)};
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

// The extraction's cut of a sentence: up to the first "\r\n" after the
// header; false without one (the extraction waits for more bytes).
bool cutSentence(QByteArray& frame, int headerSize)
{
    const int tail = frame.indexOf("\r\n", headerSize);
    if (tail < 0)
        return false;
    frame.truncate(tail + 2);
    return true;
}

// The two characters before "\r\n" become the XOR of the bytes from the one
// after "$" to the one before the "*"'s place.
void closeSentence(QByteArray& frame, bool lowerCase)
{
    const int n = frame.size();
    quint8 x = 0;
    for (int i = 1; i <= n - 6; ++i)
        x ^= quint8(frame.at(i));
    const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
    frame[n - 4] = digits[x >> 4];
    frame[n - 3] = digits[x & 0x0F];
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
    const int choice = (data[0] & 0x0F) % subjects().size();
    const bool keepLengthField = data[0] & 0x80;
    const Subject& s = subjects().at(choice);
    if (framesIntoThisModel >= 500)
        renew();
    ProtocolBase* decoder = s.create();

    QByteArray frame = decoder->header() + ZFuzz::bytes(data + 1, size - 1);
    if (s.sentence) {
        if (!cutSentence(frame, decoder->header().size()))
            return 0;
        closeSentence(frame, data[0] & 0x40);
        decoder->length_ = frame.size();
        if (!decoder->verify(frame.constData()))
            ZFuzz::fail(QStringLiteral("a closed sentence of %1 bytes fails verification").arg(frame.size()));
        decoder->updateData(frame);
        s.drain();
        ++framesIntoThisModel;
        return 0;
    }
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
