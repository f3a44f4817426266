// A firmware image as the firmware window and the updater take it: the
// version read from the file's name (or typed, when the name holds none),
// the image's checks (not empty, not larger than an update can announce,
// its published SHA-256) and, for an image that passes, the walk over it in frames as a
// transfer sends them.
//
// Input: byte 0 chooses what the image is checked against:
//   bits 0-1  the published hash: none, the image's own (upper case, with
//             blanks around it), another one, or the text of the name;
//   bit 2     over the air (the frame count announced five times over);
//   bit 3     the file is made, sparse, (byte 1 - 128) times 64 bytes
//             off the largest size an update carries, so that the limit is
//             met from both sides; such a file is checked, loaded and
//             announced, its frames are not walked;
//   bit 4     the file grows, as a sparse file, by byte 2 times 64 bytes
//             beyond the input (unless bit 3 sizes it);
//   bit 5     no file at all (a name that does not open).
// Byte 3 is the length of the name that follows; the rest is the image.
// The file is written under a fixed name: the name of the input is the
// text the version is read from.
#include "fuzzsupport.h"

#include "common/zalgo.h"
#include "common/zregexps.h"
#include "device_link/system/producthandlebase.h"
#include "device_link/system/protocolsystem.h"
#include "device_link/system/ziproductregistry.h"
#include "products/pellaron/firmware/firmwareupdater.h"
#include "products/pellaron/firmware/protocolfirmware.h"

#include <QCryptographicHash>
#include <QFile>
#include <QVersionNumber>

namespace {

class Handle : public ProductHandleBase
{
public:
    Handle()
        : ProductHandleBase(ProductType::Pellaron, nullptr)
    {
    }
    QString readParameter() override { return QString(); }
};

class Registry : public ZIProductRegistry
{
public:
    QToolBar* productToolBar() const override { return nullptr; }
    ProductHandleBase* currentHandle() const override { return handle; }
    ProductHandleBase* setCurrentProduct(ProductType, int) override { return handle; }
    Handle* handle = nullptr;
};

Registry* registry = nullptr;
FirmwareUpdater* updater = nullptr;
int announced = -1;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ZFuzz::initialise(argc, argv);
    registry = new Registry;
    ZIProductRegistry::me = registry;
    registry->handle = new Handle;
    ProtocolSystem::createInstance(nullptr);
    updater = FirmwareUpdater::createInstance(nullptr);
    QObject::connect(updater, &FirmwareUpdater::firmwareFrameCountChanged, [](int count) { announced = count; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const quint8 choice = data[0];
    const int nameLength = qMin<int>(data[3], int(size) - 4);
    const QByteArray nameBytes = ZFuzz::bytes(data + 4, size_t(nameLength));
    const QByteArray image = ZFuzz::bytes(data + 4 + nameLength, size - 4 - size_t(nameLength));
    const QString name = QString::fromUtf8(nameBytes);

    Handle* handle = registry->handle;
    const bool nearTheLimit = choice & 0x08;

    // The version from the file's name, as the window takes it.
    const QString versionText = ZAlgo::extractVersion(name);
    if (!versionText.isEmpty() && (!versionText.contains(QLatin1Char('.')) || !name.contains(versionText)))
        ZFuzz::fail(QStringLiteral("version %1 taken from the name %2").arg(versionText, name));
    handle->latestFirmwareVersion_ = QVersionNumber::fromString(versionText);

    const QString path = ZFuzz::writeFile(QStringLiteral("image.bin"), image);
    qint64 fileSize = image.size();
    if (nearTheLimit || (choice & 0x10)) {
        fileSize = nearTheLimit ? FirmwareUpdater::kLargestImage + (qint64(data[1]) - 128) * 64
                                : fileSize + qint64(data[2]) * 64;
        if (!QFile(path).resize(fileSize))
            ZFuzz::fail(QStringLiteral("cannot grow the image"));
    }
    QByteArray own;
    if (choice & 0x03) {
        QFile file(path);
        QCryptographicHash sha(QCryptographicHash::Sha256);
        if (!file.open(QIODevice::ReadOnly) || !sha.addData(&file))
            ZFuzz::fail(QStringLiteral("cannot hash the image"));
        own = sha.result().toHex();
    }
    QString hash;
    switch (choice & 0x03) {
    case 1:
        hash = QStringLiteral(" ") + QString::fromLatin1(own).toUpper() + QStringLiteral("\t");
        break;
    case 2:
        hash = QString::fromLatin1(own);
        hash[3] = hash.at(3) == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        break;
    case 3:
        hash = name;
        break;
    }
    const QString fileName = choice & 0x20 ? path + QStringLiteral(".missing") : path;

    // The checks alone, as the window runs them, with the hash as the
    // updater keeps it.
    const QString published = hash.trimmed().toLower();
    const QString refused = FirmwareUpdater::checkImage(fileName, published);
    const qint64 limit = FirmwareUpdater::kLargestImage;
    const bool fits = !(choice & 0x20) && fileSize > 0 && fileSize <= limit;
    const bool matches = published.isEmpty() || published == QLatin1String(own);
    if (refused.isEmpty() != (fits && matches))
        ZFuzz::fail(QStringLiteral("an image of %1 bytes against a limit of %2 and hash '%3': '%4'")
                        .arg(fileSize)
                        .arg(limit)
                        .arg(hash, refused));

    // The updater's load, then every frame of the transfer.
    const bool remote = choice & 0x04;
    updater->setExpectedSha256(hash);
    announced = -1;
    const bool loaded = updater->loadFirmware(fileName, remote);
    if (loaded != refused.isEmpty())
        ZFuzz::fail(QStringLiteral("the load and the checks disagree: ") + refused + QStringLiteral(" / ")
                    + updater->loadError());
    ProtocolSystem* system = ProtocolSystem::me;
    const QVersionNumber version = handle->latestFirmwareVersion_;
    for (int i = 0; i < 4; ++i) {
        if (system->writeFrame_.firmwareVersion[3 - i] != quint8(version.segmentAt(i) & 0xFF))
            ZFuzz::fail(QStringLiteral("the version's segment %1 was not stored").arg(i));
    }
    if (!loaded)
        return 0;
    const int frames = int((fileSize + ProtocolFirmware::kPayloadLength - 1) / ProtocolFirmware::kPayloadLength);
    if (announced != (remote ? frames * FirmwareUpdater::kRemotePasses : frames))
        ZFuzz::fail(QStringLiteral("%1 frames announced for %2 bytes").arg(announced).arg(fileSize));
    ProtocolFirmware* protocol = ProtocolFirmware::me;
    if (nearTheLimit) {
        updater->loadFirmware(QStringLiteral("/nonexistent/none.bin"), false);
        return 0;
    }
    int sent = 0;
    while (updater->updateFirmwareBuf()) {
        const quint8* frame = protocol->frame();
        const quint32 address = quint32(frame[7]) | quint32(frame[8]) << 8 | quint32(frame[9]) << 16
                                | quint32(frame[10]) << 24;
        if (address != ProtocolFirmware::kFlashBase + quint32(sent) * ProtocolFirmware::kPayloadLength)
            ZFuzz::fail(QStringLiteral("frame %1 at address %2").arg(sent).arg(address, 0, 16));
        ++sent;
        const bool last = frame[ProtocolFirmware::kFlagsOffset] & ProtocolFirmware::kLastFrame;
        if (last != (sent == frames))
            ZFuzz::fail(QStringLiteral("frame %1 of %2 says last: %3").arg(sent).arg(frames).arg(last));
        if (!(choice & 0x10) && sent <= frames) {
            const QByteArray chunk = image.mid((sent - 1) * ProtocolFirmware::kPayloadLength,
                                               ProtocolFirmware::kPayloadLength);
            const QByteArray payload(reinterpret_cast<const char*>(frame + ProtocolFirmware::kPayloadOffset),
                                     ProtocolFirmware::kPayloadLength);
            if (payload != chunk + QByteArray(ProtocolFirmware::kPayloadLength - chunk.size(), char(0xFF)))
                ZFuzz::fail(QStringLiteral("frame %1 carries other bytes than the image").arg(sent));
        }
        const QByteArray command = protocol->updateWriteCommand();
        if (command.size() != ProtocolFirmware::kFrameLength
            || !ZAlgo::verifyCheckSum8(command.constData(), ushort(command.size())))
            ZFuzz::fail(QStringLiteral("frame %1 fails its own sum").arg(sent));
        if (sent > frames)
            ZFuzz::fail(QStringLiteral("more frames than the image holds"));
    }
    if (sent != frames || updater->byteCountWritted() != quint32(fileSize))
        ZFuzz::fail(QStringLiteral("%1 frames, %2 bytes sent of %3")
                        .arg(sent)
                        .arg(updater->byteCountWritted())
                        .arg(fileSize));
    // Close the file before the next input replaces it.
    updater->loadFirmware(QStringLiteral("/nonexistent/none.bin"), false);
    return 0;
}
