/*
 * Carries a firmware image to nodes through the serial port, one transfer at a time. transfer()
 * frames both ways: it resets the per-transfer flags, loads and checks the image, runs the cable
 * or the air sequence it was handed, and turns the outcome into a result text and an End. The
 * sequences send and wait through send(), pause() and waitAnswer(), which consult stopped(), so an
 * abort raised during a nested event loop stops them at that point. updateFirmwareBuf() moves the
 * image chunk by chunk into the single frame buffer of ProtocolFirmware; byteCountWritted_ is both
 * the flash offset and the progress.
 */
#include "products/pellaron/firmware/firmwareupdater.h"

#include "common/dothem.h"
#include "common/zlog.h"
#include "common/zmessagehandler.h"
#include "common/ztimermanager.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "device_link/system/producthandlebase.h"
#include "device_link/system/protocolsystem.h"
#include "device_link/system/ziproductregistry.h"
#include "products/pellaron/config/networkoperation.h"
#include "products/pellaron/config/nodewidgetcache.h"
#include "products/pellaron/config/protocolwireless.h"
#include "products/pellaron/firmware/protocolfirmware.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QVersionNumber>

#include <cstring>

namespace {

ProductHandleBase* currentHandle()
{
    return ZIProductRegistry::me ? ZIProductRegistry::me->currentHandle() : nullptr;
}

} // namespace

FirmwareUpdater* FirmwareUpdater::me = nullptr;

FirmwareUpdater* FirmwareUpdater::createInstance(QObject* parent)
{
    if (!me)
        me = new FirmwareUpdater(parent);
    return me;
}

FirmwareUpdater::FirmwareUpdater(QObject* parent)
    : QObject(parent)
{
    ProtocolFirmware::createInstance(parent);
}

FirmwareUpdater::~FirmwareUpdater()
{
    if (me == this)
        me = nullptr;
}

QString FirmwareUpdater::cancelledText()
{
    return tr("Firmware update cancelled");
}

QString FirmwareUpdater::closedText()
{
    return tr("Firmware update cut short: the program was closed");
}

QString FirmwareUpdater::leftWirelessText()
{
    return tr("Firmware update cut short: the node on the cable left the wireless-setting mode");
}

quint16 FirmwareUpdater::sizeInKb(qint64 bytes)
{
    // 1 byte gives 1, 1024 give 1 and 1025 give 2. An image of kLargestImage bytes gives 65535;
    // one byte more would give 65536 and wrap to 0 in 16 bits, so a size has to pass checkImage()
    // first.
    return quint16((bytes + 1023) / 1024);
}

int FirmwareUpdater::remoteEraseWaitMs(int sizeKb)
{
    // One second per 128 KB on top of a fixed 4.75 s: for 512 KB that is (4 + 2.75) * 1000 + 2000,
    // about 8750 ms. The double arithmetic keeps the fraction for sizes below 128 KB.
    return int((sizeKb * 0.0078125 + 2.0 + 0.55 + 0.2) * 1000) + 2000;
}

QString FirmwareUpdater::checkImage(const QString& fileName, const QString& sha256Hex)
{
    // Opening a named pipe or a device waits for its other end: only a
    // plain file is opened.
    if (!QFileInfo(fileName).isFile())
        return tr("The firmware file cannot be read");
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return tr("The firmware file cannot be read");
    const qint64 size = file.size();
    if (size <= 0)
        return tr("The firmware file is empty");
    if (size > kLargestImage)
        return tr("The firmware file (%1 bytes) is larger than an update can carry: at most %2 bytes (65535 KB, "
                  "the largest size the update request can announce)")
            .arg(size)
            .arg(kLargestImage);
    if (!sha256Hex.isEmpty()) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!hash.addData(&file))
            return tr("The firmware file cannot be read");
        const QString actual = QString::fromLatin1(hash.result().toHex());
        if (actual != sha256Hex.trimmed().toLower())
            return tr("The firmware file does not match its published SHA-256");
    }
    return QString();
}

bool FirmwareUpdater::loadFirmware(const QString& fileName, bool remote)
{
    loadError_.clear();
    if (fileName.isEmpty())
        return false;

    // The new image's version, first segment in byte 10.
    const ProductHandleBase* handle = currentHandle();
    const QVersionNumber version = handle ? handle->latestFirmwareVersion_ : QVersionNumber();
    ProtocolSystem* system = ProtocolSystem::createInstance(nullptr);
    for (int i = 0; i < 4; ++i)
        system->writeFrame_.firmwareVersion[3 - i] = quint8(version.segmentAt(i) & 0xFF);

    stream_.setDevice(nullptr);
    file_.close();
    file_.setFileName(fileName);
    // Only a plain file: a named pipe would hold the open until a writer
    // came.
    if (!QFileInfo(fileName).isFile() || !file_.open(QIODevice::ReadOnly)) {
        zDebug() << fileName << "open failed";
        return false;
    }
    loadError_ = checkImage(fileName, expectedSha256_);
    if (!loadError_.isEmpty()) {
        zWarning().noquote() << fileName << loadError_;
        file_.close();
        return false;
    }
    stream_.setDevice(&file_);
    byteCountWritted_ = 0;

    const qint64 size = file_.size();
    // A remainder takes one more, padded frame: 2000 bytes make 2 full frames of 972 and one with
    // 56 bytes, so 3. Over the air the announced count is 15, the five passes together.
    const int frames = int(size / ProtocolFirmware::kPayloadLength) + (size % ProtocolFirmware::kPayloadLength ? 1 : 0);
    emit firmwareFrameCountChanged(remote ? frames * kRemotePasses : frames);
    emit currentFirmwareFrameChanged(0);
    return true;
}

bool FirmwareUpdater::updateFirmwareBuf()
{
    ProtocolFirmware* protocol = ProtocolFirmware::createInstance(parent());
    quint8* payload = protocol->frame() + ProtocolFirmware::kPayloadOffset;
    // readRawData() gives -1 on an error; it is taken as 0 bytes, the same as the end of the file.
    const int n = qMax(0, stream_.readRawData(reinterpret_cast<char*>(payload), ProtocolFirmware::kPayloadLength));
    // The address needs the count before this chunk is added. With a 2000-byte image the third
    // call has 1944 done: it writes address 0x08020798, raises the count by the 56 bytes read to
    // 2000, sets the last-frame flag and fills the other 916 payload bytes with FF.
    protocol->setAddress(ProtocolFirmware::kFlashBase + byteCountWritted_);
    byteCountWritted_ += quint32(n);
    protocol->setFlag(ProtocolFirmware::kLastFrame, file_.size() <= qint64(byteCountWritted_));
    if (n >= 1 && n < ProtocolFirmware::kPayloadLength)
        std::memset(payload + n, 0xFF, size_t(ProtocolFirmware::kPayloadLength - n));
    // At the end of the file the address and the flag have been rewritten but the payload is still
    // the previous chunk, so the buffer must not be sent after a false.
    return n > 0;
}

QString FirmwareUpdater::notReadyText() const
{
    const QString text = tr("Firmware is not ready");
    return loadError_.isEmpty() ? text : text + QStringLiteral(": ") + loadError_;
}

void FirmwareUpdater::cancel()
{
    if (!updating_)
        return;
    // The flags are set before the signal: the woken wait asks stopped() at once, and a cancel
    // that comes between two waits is found by the next check.
    cancelled_ = true;
    aborted_ = true;
    emit waitsAborted();
}

void FirmwareUpdater::cutShort(const QString& text)
{
    if (!updating_)
        return;
    // transfer() returns this text as the result. It goes before a cancel's text, and the
    // program's close goes before both unless the cancel came first.
    cutText_ = text;
    aborted_ = true;
    emit waitsAborted();
}

void FirmwareUpdater::handleConnectionStatusChanged(bool isOpen)
{
    if (isOpen || !updating_)
        return;
    zWarning().noquote() << "serialport disconnected during the firmware update";
    aborted_ = true;
    emit waitsAborted();
}

// The close has no signal of its own here: it is noticed when the next send or wait asks. A cancel
// that came before keeps its place as the cause.
bool FirmwareUpdater::stopped()
{
    // The close ends the transfer also where something the close set off
    // (a window's own close) ended it first: the close is why it ends.
    if (!endedByClose_ && !cancelled_ && ZTimerManager::isClosing()) {
        zWarning() << "the program closes during the firmware update: nothing more is sent";
        aborted_ = true;
        endedByClose_ = true;
    }
    return aborted_;
}

FirmwareUpdater::Answer FirmwareUpdater::waitAnswer(int ms)
{
    if (stopped())
        return Answer::kAborted;
    // The answers are decoded on the frame-processing thread.
    const bool timedOut =
        ZTimerManager::waitForSignalOrStop(ms, ProtocolSystem::me, &ProtocolBase::dataParseFinished, this,
                                           &FirmwareUpdater::waitsAborted);
    if (stopped())
        return Answer::kAborted;
    return timedOut ? Answer::kTimedOut : Answer::kCame;
}

bool FirmwareUpdater::pause(int ms)
{
    if (stopped())
        return false;
    if (ms > 0)
        ZTimerManager::waitForSignal(ms, this, &FirmwareUpdater::waitsAborted);
    return !stopped();
}

bool FirmwareUpdater::send(const QByteArray& bytes)
{
    if (stopped())
        return false;
    if (sendData(bytes)) {
        // The first bytes of a transfer are its update request.
        if (stage_ == Stage::kNothingSent)
            stage_ = Stage::kRequested;
        return true;
    }
    if (stopped())
        return false;
    // The port is closed: nothing more can go.
    aborted_ = true;
    return false;
}

void FirmwareUpdater::setPortRate(int rate, bool updateUi)
{
    if (!ZUiSerialPortAssistant::me)
        return;
    // A port that closed on an error (unplugged) still reports it; the rate
    // is only kept for the next open then.
    ZSerialPort* port = ZUiSerialPortAssistant::me->serialPortHandle();
    if (port && !port->isOpen())
        port->clearError();
    ZUiSerialPortAssistant::me->setCurrentBaudrate(rate, updateUi);
}

bool FirmwareUpdater::sendAcknowledged(int waitMs, const char* checkErrorText)
{
    ProtocolFirmware* protocol = ProtocolFirmware::createInstance(parent());
    // At most three sends with waitMs each: up to 24 s for the first frame at 8000 ms, up to 6 s
    // for a later one at 2000 ms. An answer without the acknowledge bit uses up a send as well,
    // but the repeat follows at once.
    for (int sent = 0; sent < kFrameSends; ++sent) {
        if (sent == 1)
            protocol->setFlag(ProtocolFirmware::kRetransmission, true);
        // The result is not needed: a failed send sets aborted_, and waitAnswer() then returns
        // kAborted without waiting.
        send(protocol->updateWriteCommand());
        const Answer answer = waitAnswer(waitMs);
        if (answer == Answer::kAborted)
            return false;
        if (answer == Answer::kTimedOut)
            continue;
        if (ProtocolSystem::me->frame().updateFlags & kFrameAcknowledged)
            return true;
        if (ZMessageHandler::isDebugOutputEnabled()) {
            QString text = QString::fromLatin1(checkErrorText);
            if (text.contains(QLatin1String("%1")))
                text = text.arg(file_.size() > 0 ? qint64(byteCountWritted_) * 100 / file_.size() : 0);
            zDebug().noquote() << text << sent;
        }
    }
    return false;
}

QString FirmwareUpdater::transfer(const QString& fileName, bool remote, const std::function<QString()>& run)
{
    // Refused: the transfer under way keeps its own end.
    if (updating_)
        return tr("A firmware update is running");
    DoThem running(
        [this] {
            updating_ = true, aborted_ = false, cancelled_ = false, endedByClose_ = false;
            cutText_.clear();
            stage_ = Stage::kNothingSent;
            end_ = End::kFailed;
        },
        [this] { updating_ = false; });
    // The node answers with system frames.
    Pellaron::ReadRegistration reading(ProtocolSystem::createInstance(nullptr));
    if (!loadFirmware(fileName, remote))
        return notReadyText();
    const QString result = run();
    // An empty result wins over the flags: a cancel that arrives after the last check of a
    // transfer that went through still ends as kCompleted.
    if (result.isEmpty()) {
        end_ = End::kCompleted;
        return result;
    }
    // Failed: the reason.
    if (!endedByClose_ && cutText_.isEmpty() && !cancelled_)
        return result;
    // Ended on purpose: told whole.
    end_ = End::kEnded;
    if (endedByClose_)
        return closedText();
    return cutText_.isEmpty() ? cancelledText() : cutText_;
}

QString FirmwareUpdater::startUpdate(const QString& fileName)
{
    return transfer(fileName, false, [this] { return sendOverTheCable(); });
}

QString FirmwareUpdater::startRemoteUpdate(const QString& fileName)
{
    return transfer(fileName, true, [this] { return sendOverTheAir(); });
}

QString FirmwareUpdater::sendOverTheCable()
{
    ProtocolSystem* system = ProtocolSystem::me;
    ZSerialPort* port = ZUiSerialPortAssistant::me ? ZUiSerialPortAssistant::me->serialPortHandle() : nullptr;
    const int startRate = port ? port->baudRate(QSerialPort::AllDirections) : kBootloaderBaudrate;
    // Whatever way the call ends, the port runs at its starting rate again
    // and the terminal shows it.
    DoThem restoreRate([] {}, [startRate] { setPortRate(startRate, true); });

    system->writeFrame_ = ProtocolSystem::Frame_t();
    system->writeFrame_.setFirmwareSizeKb(sizeInKb(file_.size()));
    system->writeFrame_.updateFlags = kUpdateRequest;
    const QByteArray request = system->updateWriteCommand();

    bool ready = false;
    // Each cycle sends the request once at the starting rate, where a node still running its
    // firmware hears it, then up to 20 times at the bootloader's rate with 50 ms for an answer.
    // Three cycles without an answer make 63 requests and take about 3 s.
    for (int cycle = 0; cycle < kHandshakeCycles && !ready; ++cycle) {
        setPortRate(startRate, false);
        send(request);
        if (!pause(kRequestSettleMs))
            return tr("handshake failed");
        setPortRate(kBootloaderBaudrate, false);
        zDebug() << "try handshake after change to 921600";
        for (int attempt = 0; attempt < kHandshakeTries; ++attempt) {
            send(request);
            const Answer answer = waitAnswer(kHandshakeWaitMs);
            if (answer == Answer::kAborted)
                return tr("handshake failed");
            if (answer == Answer::kTimedOut)
                continue;
            if (system->frame().updateFlags & kBootloaderReady) {
                zDebug() << "connect to bootloader" << attempt;
                stage_ = Stage::kInBootloader;
                ready = true;
                break;
            }
            zDebug() << "connect to bootloader but still not ready" << attempt;
        }
    }
    if (!ready)
        return tr("handshake failed");
    if (!pause(kAfterHandshakeMs))
        return tr("can't write firmware in first time");

    ProtocolFirmware* protocol = ProtocolFirmware::createInstance(parent());
    // Clears flags a previous transfer left in the shared buffer, such as the retransmission and
    // last-frame bits.
    protocol->reset();
    updateFirmwareBuf();
    // The first frame is sent apart from the loop with the longer wait, 8 s against 2 s. An image
    // of up to 972 bytes is complete with it: the loop's first read gives nothing.
    if (!sendAcknowledged(kFirstFrameWaitMs, "write firmware first time check error"))
        return tr("can't write firmware in first time");
    int counter = 1;
    emit currentFirmwareFrameChanged(counter);

    while (updateFirmwareBuf()) {
        // sendAcknowledged() may have left the bit on for the previous chunk, and
        // updateFirmwareBuf() does not touch it; a new chunk would go out marked as a repeat.
        protocol->setFlag(ProtocolFirmware::kRetransmission, false);
        if (!sendAcknowledged(kFrameWaitMs, "write firmware check error %1%")) {
            zDebug() << byteCountWritted_ << file_.size();
            return tr("can't write firmware in ") + QStringLiteral("%1/%2").arg(byteCountWritted_).arg(file_.size());
        }
        emit currentFirmwareFrameChanged(++counter);
    }
    return QString();
}

bool FirmwareUpdater::sendRemote(int count)
{
    ProtocolFirmware* protocol = ProtocolFirmware::createInstance(parent());
    Pellaron::ProtocolWireless* wireless = Pellaron::ProtocolWireless::createInstance(nullptr);
    // The relay frame wraps the finished firmware frame: after a change of flag both have to be
    // built again, the inner sum with them.
    const auto relay = [protocol, wireless] {
        return wireless->updateCommand(Pellaron::ProtocolWireless::kBroadcast, protocol->updateWriteCommand(),
                                       Pellaron::kRoleNode, 0xFF);
    };
    protocol->setFlag(ProtocolFirmware::kRetransmission, false);
    QByteArray frame = relay();
    for (int sent = 0; sent < count; ++sent) {
        if (sent == 1) {
            protocol->setFlag(ProtocolFirmware::kRetransmission, true);
            frame = relay();
        }
        if (!send(frame))
            return false;
        if (!pause(msWaitReturnInfo(frame.size(), 0)))
            return false;
    }
    return true;
}

QString FirmwareUpdater::sendOverTheAir()
{
    ProtocolSystem* system = ProtocolSystem::me;
    // Every way out: the NODE tiles that did not come back normal failed.
    DoThem checkNodes([] {}, [] {
        if (Pellaron::NodeWidgetCache::me)
            Pellaron::NodeWidgetCache::me->checkNodesStatus(Pellaron::kRoleNode, Pellaron::kNodeStatusNormal,
                                                           Pellaron::kNodeStatusError);
    });
    const QString disconnected = tr("serialport disconnected");

    const quint16 sizeKb = sizeInKb(file_.size());
    system->writeFrame_.updateFlags |= kUpdateRequest;
    system->writeFrame_.setFirmwareSizeKb(sizeKb);
    const QByteArray request = Pellaron::ProtocolWireless::createInstance(nullptr)->updateCommand(
        Pellaron::ProtocolWireless::kBroadcast, system->updateWriteCommand(), Pellaron::kRoleNode, 0xFF);
    for (int sent = 0; sent < kRemoteRequestSends; ++sent) {
        send(request);
        if (!pause(kRemoteRequestPauseMs))
            return disconnected;
    }

    ProtocolFirmware* protocol = ProtocolFirmware::createInstance(parent());
    protocol->reset();
    updateFirmwareBuf();
    // Set before the first frame goes, so a transfer broken off during its repeats already counts
    // as having reached the bootloader.
    stage_ = Stage::kInBootloader;
    if (!sendRemote(kRemoteFirstFrameSends))
        return disconnected;
    if (!pause(remoteEraseWaitMs(sizeKb)))
        return disconnected;

    int counter = 0;
    for (int pass = 0; pass < kRemotePasses; ++pass) {
        // Address and data come from two places, the count and the file position, so both go back
        // to the start together. Each pass repeats the first chunk too: 2000 bytes go as 5 sends
        // of the first frame and then 5 times 3 frames, and the counter, which leaves out the
        // first 5, ends at 15.
        byteCountWritted_ = 0;
        file_.seek(0);
        while (updateFirmwareBuf()) {
            if (!sendRemote(1))
                return QStringLiteral("serialport disconnected");
            emit currentFirmwareFrameChanged(++counter);
        }
    }
    return QString();
}
