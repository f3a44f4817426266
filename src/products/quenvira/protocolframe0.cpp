/*
 * Turns a 16-byte output frame into four live values and one export row. The constructor takes
 * length and header from Frame_t itself, and handleData keeps the frame in frame_, from which both
 * the live writes and the export row are built, so the frame has to be stored before either.
 */
#include "products/quenvira/protocolframe0.h"

#include "device_link/protocol/packedframe.h"
#include "products/quenvira/quenvira.h"

namespace Quenvira {

namespace {

const QString kTimeName = QStringLiteral("time(ms)");
const QString kDistanceName = QStringLiteral("distance(m)");
const QString kStatusName = QStringLiteral("distanceStatus");
const QString kStrengthName = QStringLiteral("signalStrength");

float metres(const Pellaron::LeInt24& millimetres)
{
    // The sign is kept: 1234 mm gives 1.234 and -5 mm gives -0.005.
    return float(millimetres.value()) / 1000.0f;
}

} // namespace

ProtocolFrame0::ProtocolFrame0(QObject* parent)
    : ProtocolBase(kFullProtocolNames.value(kProtocolFrame0), parent)
    , DataExportObserver(this)
{
    isFixedLength_ = true;
    length_ = int(sizeof(Frame_t));
    minLength_ = int(sizeof(Frame_t));
    // The member defaults of frame_ are in place before this body runs, so its first two bytes are
    // 57 00.
    header_ = packedFrameBytes(frame_).left(2);
    exportHeaders_ << kTimeName << kDistanceName << kStatusName << kStrengthName;
}

ProtocolFrame0::~ProtocolFrame0()
{
    withdrawFromReading();
}

void ProtocolFrame0::generateStaticResource()
{
    const auto line = [this](const QString& name) {
        return Pellaron::requestResource(modelManager_, ResourceType::Line, name_, name);
    };
    timeItem_ = line(kTimeName);
    distanceItem_ = line(kDistanceName);
    statusItem_ = line(kStatusName);
    strengthItem_ = line(kStrengthName);
}

void ProtocolFrame0::handleData(const QByteArray& frame)
{
    frame_ = packedFrameFrom<Frame_t>(frame);
    updateExport();
    Pellaron::writeValue(timeItem_, frame_.systemTime.value());
    Pellaron::writeValue(distanceItem_, metres(frame_.distance));
    Pellaron::writeValue(statusItem_, int(frame_.distanceStatus));
    Pellaron::writeValue(strengthItem_, int(frame_.signalStrength.value()));
}

QList<QVariant> ProtocolFrame0::handleExportValues()
{
    // The order has to match exportHeaders_, or values would land under the wrong names.
    return {QVariant(frame_.systemTime.value()), QVariant(metres(frame_.distance)), QVariant(int(frame_.distanceStatus)),
            QVariant(int(frame_.signalStrength.value()))};
}

} // namespace Quenvira
