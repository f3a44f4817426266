// Opening a recording file for replay from arbitrary bytes. A file that is
// accepted must play back every chunk its header counts, in time order, end
// with replayFinished, and take jumps to any time.
//
// Input: when bit 0 of byte 0 is set, the rest gets a header whose file size
// and checksum fit (so that the checks behind them are reached); otherwise
// the rest is the file as it is.
#include "fuzzsupport.h"

#include "common/zalgo.h"
#include "device_link/recording/recordingfileheader.h"
#include "device_link/recording/replaycharger.h"

#include <QtEndian>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ZFuzz::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QByteArray bytes = ZFuzz::bytes(data + 1, size - 1);
    if ((data[0] & 1) && bytes.size() >= RecordingFileHeader::kSize) {
        qToLittleEndian<qint64>(bytes.size(), bytes.data());
        ZAlgo::updateCheckSum8(bytes.data(), RecordingFileHeader::kSize);
    }
    const QString file = ZFuzz::writeFile(QStringLiteral("recording.dat"), bytes);

    ReplayCharger replayer;
    if (!replayer.startReplay(file)) {
        if (replayer.errorString().isEmpty())
            ZFuzz::fail(QStringLiteral("a file was refused without a reason"));
        return 0;
    }
    const RecordingFileHeader header = replayer.header();
    qint64 sent = 0;
    qint64 lastMs = 0;
    bool finished = false;
    QObject::connect(&replayer, &ReplayCharger::msChanged, [&](qlonglong ms) {
        if (ms < lastMs || ms > header.durationMs)
            ZFuzz::fail(QStringLiteral("chunk %1 at %2 ms after %3 ms").arg(sent).arg(ms).arg(lastMs));
        lastMs = ms;
        ++sent;
    });
    QObject::connect(&replayer, &ReplayCharger::replayFinished, [&] { finished = true; });
    // Playing: its first pass runs at once; the clock's passes are run by
    // hand, one after the other.
    replayer.setStatus(true);
    for (qint64 pass = 0; !finished && pass <= header.frameCount; ++pass)
        replayer.readData();
    // The position is reported at most once a pass (and less often while
    // passes follow each other closely), always at the end.
    if (!finished || sent < 1 || sent > header.frameCount)
        ZFuzz::fail(
            QStringLiteral("%1 reports for %2 chunks, finished: %3").arg(sent).arg(header.frameCount).arg(finished));

    for (const qlonglong ms : {header.durationMs / 2, qlonglong(-1), header.durationMs + 1, qlonglong(0)}) {
        replayer.jumpTo(ms);
        if (replayer.currentIndex() < 0 || replayer.currentIndex() >= header.frameCount)
            ZFuzz::fail(QStringLiteral("jump to %1 ms gave chunk %2").arg(ms).arg(replayer.currentIndex()));
    }
    replayer.finishReplay();
    return 0;
}
