#pragma once

#include "device_link/serial/zserialportinterface.h"
#include "products/pellaron/firmware/protocolfirmware.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QObject>
#include <QString>

#include <functional>

// Writes a firmware image into the flash of UWB nodes, two ways:
//
// Over the cable (startUpdate), into the node on the cable: a system frame
// asks it into its bootloader, the port goes to 921600 bit/s, and the image
// follows as firmware frames (ProtocolFirmware), each acknowledged before
// the next is sent; the port's starting rate comes back at the end.
//
// Over the air (startRemoteUpdate), into every node of role NODE: the same
// request and frames, broadcast in relay frames through the node on the
// cable; nothing is acknowledged, so the image goes five times.
//
// An image is sent only after it passed checkImage(): not empty, not larger
// than the update request can announce (kLargestImage), and matching the
// SHA-256 its release notes publish, if any. Both calls block in nested
// event loops until the transfer ends and return an empty text on success,
// else the failure. A closed port, cancel() or the program's close ends a
// transfer at its next wait; nothing more is sent then. GUI thread only.
class FirmwareUpdater : public QObject, public ZSerialPortInterface
{
    Q_OBJECT
public:
    static constexpr int kBootloaderBaudrate = 921600;
    static constexpr int kHandshakeCycles = 3;
    static constexpr int kHandshakeTries = 20;
    static constexpr int kHandshakeWaitMs = 50;
    static constexpr int kRequestSettleMs = 5;
    static constexpr int kAfterHandshakeMs = 20;
    static constexpr int kFrameSends = 3;
    static constexpr int kFirstFrameWaitMs = 8000;
    static constexpr int kFrameWaitMs = 2000;
    static constexpr int kRemoteRequestSends = 6;
    static constexpr int kRemoteRequestPauseMs = 100;
    static constexpr int kRemoteFirstFrameSends = 5;
    static constexpr int kRemotePasses = 5;

    // The largest image an update carries: the request announces the size
    // in KB in 16 bits (bytes 28-29). The frames' 32-bit flash address
    // reaches further.
    static constexpr qint64 kLargestImage = qint64(0xFFFF) * 1024;
    static_assert(ProtocolFirmware::kFlashBase + quint64(kLargestImage) <= 0x100000000ull,
                  "every frame of the largest image has a flash address");

    // Byte 30 of the system frame.
    static constexpr quint8 kUpdateRequest = 0x01;
    static constexpr quint8 kBootloaderReady = 0x02;
    static constexpr quint8 kFrameAcknowledged = 0x04;

    static FirmwareUpdater* me;
    static FirmwareUpdater* createInstance(QObject* parent);
    ~FirmwareUpdater() override;

    // Prepares a transfer: the new version into the system protocol's
    // stored write frame, the file opened and checked, the frame count
    // announced (five times over for remote). False, with the reason in
    // loadError(), when the name is empty, the file does not open or fails
    // its checks.
    bool loadFirmware(const QString& fileName, bool remote);
    QString loadError() const { return loadError_; }
    // Reads the next chunk of the image into the frame buffer: address,
    // last-frame flag, padding. True when bytes were read.
    bool updateFirmwareBuf();

    QString startUpdate(const QString& fileName);
    QString startRemoteUpdate(const QString& fileName);

    // Ends the transfer under way at its next wait, with kCancelledText.
    void cancel();
    // Ends the transfer under way at its next wait, with text as its result
    // (why it was cut short).
    void cutShort(const QString& text);
    bool isUpdating() const { return updating_; }

    // How far the last transfer got: whether the nodes may have left (or
    // have surely left) their firmware for the bootloader.
    enum class Stage {
        kNothingSent,   // nothing reached the port
        kRequested,     // the update request went out: a node that heard it waits in its bootloader
        kInBootloader,  // the bootloader answered, or firmware frames went out
    };
    Stage lastStage() const { return stage_; }
    // How the last transfer ended, and so what its result text is.
    enum class End {
        kCompleted, // the image went whole: the result is empty
        kFailed,    // it failed: the result is the reason
        kEnded,     // cancel(), cutShort() or the program's close ended it: the result tells that whole
    };
    End lastEnd() const { return end_; }
    // Whether the last transfer was ended by the program's close.
    bool endedByClose() const { return endedByClose_; }

    quint32 byteCountWritted() const { return byteCountWritted_; }
    void setByteCountWritted(quint32 count) { byteCountWritted_ = count; }

    // The SHA-256 (hex) the image of the next transfer must have; empty
    // when its source publishes none (a local file).
    void setExpectedSha256(const QString& hex) { expectedSha256_ = hex.trimmed().toLower(); }
    QString expectedSha256() const { return expectedSha256_; }

    // Why an image must not be flashed, or empty: an empty file, one larger
    // than kLargestImage, or one whose SHA-256 differs from sha256Hex (when
    // that is not empty).
    static QString checkImage(const QString& fileName, const QString& sha256Hex);
    // The image size in KB, rounded up.
    static quint16 sizeInKb(qint64 bytes);
    // The pause over the air between the first frame and the passes, while
    // the nodes erase their flash.
    static int remoteEraseWaitMs(int sizeKb);

    static QString cancelledText();
    static QString closedText();
    // Over the air: the node on the cable left the wireless-setting mode.
    static QString leftWirelessText();

signals:
    void firmwareFrameCountChanged(int size);
    void currentFirmwareFrameChanged(int current);
    // Ends every wait of the running transfer.
    void waitsAborted();

public:
    void handleConnectionStatusChanged(bool isOpen) override;

private:
    explicit FirmwareUpdater(QObject* parent);

    enum class Answer { kCame, kTimedOut, kAborted };
    // Whether the transfer is to end: aborted, or the program closes.
    bool stopped();
    // Waits for a system frame at most ms.
    Answer waitAnswer(int ms);
    // Sends while the transfer runs; a closed port aborts it. False when
    // nothing was sent.
    bool send(const QByteArray& bytes);
    // Waits ms; false when the transfer was aborted.
    bool pause(int ms);
    // Sets the port's rate; with updateUi the terminal shows it too.
    static void setPortRate(int rate, bool updateUi);
    // The current frame buffer sent over the air count times, the second
    // and later with the retransmission flag, each followed by the relay
    // frame's reply time. False when a send failed or the transfer ended.
    bool sendRemote(int count);
    // Sends the frame buffer up to kFrameSends times until the node
    // acknowledges it, each send waited for waitMs. True when acknowledged.
    bool sendAcknowledged(int waitMs, const char* checkErrorText);
    // One transfer: refused while another runs; the system protocol read
    // meanwhile; the image loaded, then run. A failure after cancel() is
    // the cancel.
    QString transfer(const QString& fileName, bool remote, const std::function<QString()>& run);
    QString sendOverTheCable();
    QString sendOverTheAir();
    QString notReadyText() const;

    QFile file_;
    QDataStream stream_;
    quint32 byteCountWritted_ = 0;
    QString loadError_;
    QString expectedSha256_;
    bool updating_ = false;
    bool aborted_ = false;
    bool cancelled_ = false;
    QString cutText_; // why cutShort() ended the transfer
    bool endedByClose_ = false;
    Stage stage_ = Stage::kNothingSent;
    End end_ = End::kCompleted;
};
