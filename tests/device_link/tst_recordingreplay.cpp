/*
 * Records serial data into files and plays files back into a test decoder, comparing bytes, times,
 * positions and frames with what went in. The replayer lives in the record/replay thread, and its
 * signals are queued to the test thread, where ms_ and finished_ collect them. Replayed chunks
 * reach the decoder through the extraction and processing threads, so results are awaited with
 * retries. init() gives every test a new decoder and replayer; cleanup() must drain those threads
 * in order before the decoder is deleted. The log, the opened folder, the protocol name and the
 * ZPathLocal folders are shared between tests.
 */
#include "recordingfile.h"
#include "testenvironment.h"
#include "testprotocol.h"
#include "virtualserialdevice.h"

#include "ModelView/View/currentmodelmanager.h"
#include "common/zpathlocal.h"
#include "common/zthreadmanager.h"
#include "device_link/protocol/protocoldataprocessor.h"
#include "device_link/protocol/protocolframeextraction.h"
#include "device_link/recording/recordingcharger.h"
#include "device_link/recording/replaycharger.h"
#include "device_link/recording/unsavedrun.h"
#include "device_link/serial/zserialport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QMutex>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using recfile::Chunk;

namespace {

// Worker threads log too, so gLog is touched only under this mutex.
QMutex gLogMutex;
QStringList gLog;
QtMessageHandler gPrevious = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    {
        // The lock ends with this block, before the previous handler is called, so a handler that
        // logs again does not block on it.
        QMutexLocker locker(&gLogMutex);
        gLog << text;
    }
    // QtInfoMsg has a higher value than QtWarningMsg, so info messages are passed on as well;
    // debug messages stay in gLog alone.
    if (type >= QtWarningMsg && gPrevious)
        gPrevious(type, context, text);
}

bool logged(const QString& fragment)
{
    // Searches what was logged since the last clearLog(), which init() calls before each test; a
    // fragment is enough, as some messages carry numbers.
    QMutexLocker locker(&gLogMutex);
    for (const QString& line : qAsConst(gLog))
        if (line.contains(fragment))
            return true;
    return false;
}

void clearLog()
{
    QMutexLocker locker(&gLogMutex);
    gLog.clear();
}

QString opened;
bool recordOpen(const QString& url)
{
    // Takes the place of the real opener: the address is kept for the test to compare, and nothing
    // opens on the desktop.
    opened = url;
    return true;
}

// A frame of the test decoder: aa 55, three payload bytes, sum.
QByteArray frame(int n)
{
    // Values are cut to one byte, so frame(1) carries 01 07 41 and frame(256) equals frame(0).
    // Tests with more than 256 chunks therefore rely on order and count, not on unique frames.
    return withSum(QByteArray::fromHex("aa55") + QByteArray(1, char(n)) + QByteArray(1, char(n * 7))
                   + QByteArray(1, char(0x40 + n)));
}

// Runs f in the record/replay thread and waits for it.
void inReplayThread(const std::function<void()>& f)
{
    // Because the call blocks until f has run, f may refer to the caller's local variables.
    ZThreadManager::runInThread(ZThreadManager::kThreadRecordReplay, f, ZThreadManager::kRunBlocking);
}

QStringList replayScratchDirs()
{
    return QDir(ZPathLocal::kTemp).entryList({"zarvolin_replay_*"}, QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

class TestRecordingReplay : public QObject
{
    Q_OBJECT

private:
    // Read by the provider set in initTestCase() at each call, so a test can switch the protocol
    // by assigning it.
    QString protocolName_;
    ProtocolFrameExtraction* extraction_ = nullptr;
    std::unique_ptr<TestProtocol> decoder_;
    ReplayCharger* replayer_ = nullptr;
    // Positions from msChanged in order of arrival; written in the test thread, so it needs no
    // lock.
    QList<qint64> ms_;
    int finished_ = 0;

    // A fresh decoder registered for reading in place of the last one.
    TestProtocol* freshDecoder()
    {
        // Header aa 55 and a fixed length of 6 match what frame() builds. The new decoder is
        // constructed before reset() deletes the last one.
        decoder_.reset(new TestProtocol(QStringLiteral("Zolta_Test_Rec"), TestProtocol::Fixed, hex("aa55"), 6));
        decoder_->setIsUsingForRead(true);
        return decoder_.get();
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = ZPathLocal::kTemp + QLatin1Char('/') + name;
        // An empty path tells the caller that saving failed.
        return recfile::save(path, bytes) ? path : QString();
    }

    // Waits until everything queued to the record/replay thread so far has
    // run and its signals have reached this thread.
    void settle()
    {
        // The empty call queues behind earlier work, so its return shows that work is done.
        // Signals emitted by it are then already waiting as events in this thread.
        inReplayThread([] {});
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        // Installed first, so that messages of the setup below are captured too.
        gPrevious = qInstallMessageHandler(captureMessage);
        ZPathLocal::init();
        setUrlOpener(recordOpen);
        setCurrentProtocolNameProvider([this] { return protocolName_; });
        ZThreadManager* threads = ZThreadManager::createInstance();
        extraction_ = ProtocolFrameExtraction::createInstance(nullptr);
        // Moved before the threads start, and created without a parent, which moving requires.
        ZThreadManager::moveObjectToThread(extraction_, ZThreadManager::kThreadFrameExtraction);
        threads->startAll();
        extraction_->isEnabled_ = true;
    }

    void init()
    {
        clearLog();
        opened.clear();
        ms_.clear();
        finished_ = 0;
        protocolName_ = QStringLiteral("Zolta_Test_Rec");
        freshDecoder();
        // A new replayer per test brings back the default speed, no file and position 0.
        replayer_ = new ReplayCharger(nullptr);
        ZThreadManager::moveObjectToThread(replayer_, ZThreadManager::kThreadRecordReplay);
        // With this as the context the lambdas run in the test thread, although the signals come
        // from the replay thread.
        connect(replayer_, &ReplayCharger::msChanged, this, [this](qlonglong ms) { ms_ << ms; });
        connect(replayer_, &ReplayCharger::replayFinished, this, [this] { ++finished_; });
    }

    void cleanup()
    {
        replayer_->finishReplay();
        // The replayer is destroyed in its own thread. settle() waits for that and delivers
        // signals still queued, so they cannot count in the next test, whose init() resets the
        // lists.
        replayer_->deleteLater();
        settle();
        // No frame may still be on its way to the decoder when it goes: it
        // leaves the registry, the extraction ends its pass and the processor
        // hands out what was queued.
        decoder_->setIsUsingForRead(false);
        ZThreadManager::runInThread(ZThreadManager::kThreadFrameExtraction, [] {}, ZThreadManager::kRunBlocking);
        // This must follow the wait for the extraction: in the other order a last pass could still
        // queue frames after the processor had emptied its queue.
        ZThreadManager::runInThread(
            ZThreadManager::kThreadDataProcessing,
            [] {
                if (ProtocolDataProcessor::me)
                    ProtocolDataProcessor::me->handleData();
            },
            ZThreadManager::kRunBlocking);
        decoder_.reset();
        // Holds for every test: once the replayer is gone, no scratch folder of a replay may
        // remain.
        QVERIFY(replayScratchDirs().isEmpty());
    }

    void cleanupTestCase()
    {
        extraction_->isEnabled_ = false;
        ZThreadManager::me->quitAll();
        delete ZThreadManager::me;
        // The provider captured this object, so it is taken back before the object goes.
        setCurrentProtocolNameProvider(nullptr);
    }

    // ------------------------------------------------------------ recording

    void recordsTheSerialStreamByteForByte()
    {
        VirtualSerialDevice device;
        ZSerialPort port;
        port.setPortName(device.portPath());
        QVERIFY(port.open(1));
        QList<QByteArray> delivered;
        int deliveredBytes = 0;
        // Keeps the pieces as the port gave them. One write may arrive in several, so the file is
        // compared with these and not with what was sent.
        connect(&port, &ZSerialPort::dataArrived, this, [&](const QByteArray& bytes) {
            delivered << bytes;
            deliveredBytes += bytes.size();
        });

        RecordingCharger recorder;
        QSignalSpy status(&recorder, &RecordingCharger::recordingStatusChanged);
        QVERIFY(recorder.startRecording());
        QCOMPARE(status.takeFirst().at(0).toBool(), true);
        // The saved name must still begin with Zolta_Test_Rec, as checked below.
        protocolName_ = QStringLiteral("Switched_Meanwhile"); // the name was fixed at the start
        // Direct: the bytes are appended in the emitting thread at the moment they arrive, not
        // when the recorder's event loop gets to them.
        connect(&port, &ZSerialPort::dataArrived, &recorder, &RecordingCharger::appendData, Qt::DirectConnection);

        const QList<QByteArray> sent{frame(1) + frame(2).left(3), frame(2).mid(3), QByteArray(300, 'x'),
                                     QByteArray::fromHex("00ff00"), frame(3)};
        int total = 0;
        for (const QByteArray& bytes : sent) {
            QVERIFY(device.write(bytes));
            total += bytes.size();
            // Waiting for each write to arrive keeps two writes from merging into one piece, so
            // the chunk borders vary as intended.
            QTRY_COMPARE(deliveredBytes, total);
            QTest::qWait(20);
        }
        // Cut off before finishing, so that no chunk can arrive while the file is being written.
        QVERIFY(QObject::disconnect(&port, &ZSerialPort::dataArrived, &recorder, &RecordingCharger::appendData));
        QVERIFY(recorder.finishRecording());
        QCOMPARE(status.takeFirst().at(0).toBool(), false);

        const QString saved = recorder.savedFileName();
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(ZPathLocal::kRecording)
                                    + "/Zolta_Test_Rec_\\d{8}_\\d{6}\\.dat$")
                     .match(saved)
                     .hasMatch(),
                 qPrintable(saved));
        QCOMPARE(opened, QFileInfo(ZPathLocal::kRecording).absoluteFilePath());

        const QByteArray file = recfile::load(saved);
        const qint64 k = delivered.size();
        const qint64 b = deliveredBytes;
        using namespace recfile;
        // Header of 81 bytes, 16 index bytes per chunk, then a 4-byte length before each chunk's
        // data. The five writes make 9 + 3 + 300 + 3 + 6 = 321 bytes; arriving as five chunks they
        // give 81 + 80 + 20 + 321 = 502.
        QCOMPARE(field(file, FileSize), 81 + 16 * k + 4 * k + b);
        QCOMPARE(qint64(file.size()), 81 + 16 * k + 4 * k + b);
        QCOMPARE(field(file, FrameCount), k);
        QCOMPARE(field(file, IndexOffset), qint64(81));
        QCOMPARE(field(file, IndexSize), 16 * k);
        QCOMPARE(field(file, DataOffset), 81 + 16 * k);
        QCOMPARE(field(file, DataSize), 4 * k + b);
        QCOMPARE(file.mid(56, 24), QByteArray(24, char(0xFF)));
        // The last header byte is the checksum of the 80 before it.
        QCOMPARE(quint8(file.at(80)), sum80(file));

        QString problem;
        const QList<Chunk> chunks = parse(file, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(chunks.size(), delivered.size());
        for (int i = 0; i < chunks.size(); ++i)
            QCOMPARE(chunks.at(i).bytes, delivered.at(i));
        QCOMPARE(chunks.first().ms >= 0, true);
        // The duration is the time of the last chunk, not the moment of finishRecording().
        QCOMPARE(field(file, DurationMs), chunks.last().ms);
    }

    // Index offsets follow the records; a null chunk is written as the null
    // length; a new start empties the scratch files; a second recording of
    // the same second leaves the first file alone.
    void recordsExactRecordsAndNeverOverwrites()
    {
        RecordingCharger recorder;
        QVERIFY(recorder.startRecording());
        recorder.appendData("abc");
        recorder.appendData(QByteArray());
        recorder.appendData("de");
        QVERIFY(recorder.finishRecording());
        const QByteArray first = recfile::load(recorder.savedFileName());
        using namespace recfile;
        // An index entry holds the time in its first 8 bytes and the offset in the next 8. Offsets
        // count from the start of the data section: "abc" takes 4 + 3 = 7 bytes and the null chunk
        // just its 4-byte length, so the third starts at 11.
        QCOMPARE(first.mid(81 + 8, 8), le64(0));
        QCOMPARE(first.mid(81 + 16 + 8, 8), le64(7));
        QCOMPARE(first.mid(81 + 32 + 8, 8), le64(11));
        QCOMPARE(first.mid(int(field(first, DataOffset))).toHex(), QByteArray("03000000616263ffffffff020000006465"));

        QVERIFY(recorder.startRecording());
        const QString target = recorder.fileName();
        // If the clock has moved to another second the name is still free, so the test occupies
        // it; either way the recorder meets a taken name.
        if (!QFileInfo::exists(target))
            QVERIFY(recfile::save(target, "taken"));
        const QByteArray before = recfile::load(target);
        recorder.appendData("xyz");
        QVERIFY(recorder.finishRecording());
        // The file lands under another name, and savedFileName(), not fileName(), tells which.
        QVERIFY(recorder.savedFileName() != target);
        QCOMPARE(recfile::load(target), before);

        QString problem;
        // One chunk only: "abc" and "de" of the first run must not turn up again.
        const QList<Chunk> chunks = parse(recfile::load(recorder.savedFileName()), &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(chunks.size(), 1);
        QCOMPARE(chunks.first().bytes, QByteArray("xyz"));
    }

    void emptyRecordingLeavesNoFile()
    {
        const QStringList before = QDir(ZPathLocal::kRecording).entryList(QDir::Files);
        RecordingCharger recorder;
        QVERIFY(recorder.startRecording());
        QVERIFY(recorder.finishRecording());
        QVERIFY(recorder.savedFileName().isEmpty());
        QVERIFY(!recorder.hasUnsavedData());
        QVERIFY(logged("No data needs to be record"));
        QCOMPARE(QDir(ZPathLocal::kRecording).entryList(QDir::Files), before);
        // With no file saved the recording folder is not opened either.
        QVERIFY(opened.isEmpty());
    }

    void failedFinishKeepsTheDataForARetry()
    {
        const QString saved = ZPathLocal::kRecording;
        // The folder does not exist, so the target file cannot be opened and finishing fails.
        ZPathLocal::kRecording = ZPathLocal::kTemp + QStringLiteral("/not_yet_there");
        RecordingCharger recorder;
        QVERIFY(recorder.startRecording());
        recorder.appendData(frame(9));
        recorder.appendData("tail");

        QVERIFY(!recorder.finishRecording());
        QVERIFY(logged("finish recording failed,can't open file"));
        QVERIFY(recorder.hasUnsavedData());
        QVERIFY(!recorder.errorString().isEmpty());
        // The failed attempt leaves no partial file at the target.
        QVERIFY(!QFileInfo::exists(recorder.fileName()));

        QVERIFY(QDir().mkpath(ZPathLocal::kRecording));
        // The second try needs no new data: both chunks come from what the recorder kept.
        QVERIFY(recorder.finishRecording());
        QVERIFY(!recorder.hasUnsavedData());
        QString problem;
        const QList<Chunk> chunks = recfile::parse(recfile::load(recorder.savedFileName()), &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(chunks.size(), 2);
        QCOMPARE(chunks.at(0).bytes, frame(9));
        QCOMPARE(chunks.at(1).bytes, QByteArray("tail"));
        // The path is shared by all tests, so the real folder is put back.
        ZPathLocal::kRecording = saved;
    }

    // What a recording left when its process went: every record its data
    // journal holds whole is saved, with its time (a record cut by the end
    // goes beside it); a run of a living recorder is never taken.
    void abandonedRecordingKeepsEveryRecordedByte_data()
    {
        QTest::addColumn<int>("dataCut"); // bytes missing at the end of the journal: a 16-byte
                                          // head, then "abc", null, "de" take 35 + 32 + 34
        QTest::addColumn<int>("saved");
        // The journal is 117 bytes long. Cutting 20 leaves 14 of the last record's 34, less than
        // its 32-byte header, so two records count. Cutting 66 = 34 + 32 takes the last two whole,
        // and cutting 101 leaves the 16-byte head.
        QTest::newRow("whole") << 0 << 3;
        QTest::newRow("last chunk cut") << 1 << 2;
        QTest::newRow("last record's header cut") << 20 << 2;
        QTest::newRow("the first record only") << 66 << 1;
        QTest::newRow("the head only") << 101 << 0;
        QTest::newRow("no data") << 117 << 0;
    }
    void abandonedRecordingKeepsEveryRecordedByte()
    {
        QFETCH(int, dataCut);
        QFETCH(int, saved);
        // abandoned() is expected to find exactly one run below, so leftovers would spoil the
        // count.
        QDir(UnsavedRun::folder()).removeRecursively(); // what a failed row left
        RecordingCharger recorder;
        QVERIFY(recorder.startRecording());
        recorder.appendData("abc");
        recorder.appendData(QByteArray());
        // Gives the last chunk a later time than the others, so the duration check at the end
        // tells them apart.
        QTest::qWait(2);
        recorder.appendData("de");
        const QString folder = recorder.runFolder();
        QVERIFY(QDir(folder).exists());
        QVERIFY(UnsavedRun::abandoned().empty()); // its process works on it
        // The recorder lets go of the run but leaves its folder on disk; from here on abandoned()
        // lists it, as it would after the process had ended.
        QCOMPARE(recorder.keepUnsavedRecording(), folder);

        QFile journal(folder + "/data");
        QCOMPARE(journal.size(), qint64(117));
        // Shortening the journal stands for a write that was cut off by the end of the process.
        QVERIFY(journal.resize(journal.size() - dataCut));
        auto runs = UnsavedRun::abandoned();
        QCOMPARE(int(runs.size()), 1);
        QCOMPARE(runs.front()->path(), folder);
        QString savedFile;
        QString error;
        qint64 count = -1;
        QVERIFY2(RecordingCharger::saveAbandoned(*runs.front(), &savedFile, &count, &error), qPrintable(error));
        // Removing the run is the caller's step, to be taken after saving has succeeded, since the
        // folder holds the only copy of the data.
        runs.front()->remove();
        QVERIFY(!QDir(folder).exists());
        QCOMPARE(count, qint64(saved));
        // Nothing whole to save still counts as success: the call returns true with count 0 and an
        // empty file name.
        if (saved == 0) {
            QVERIFY(savedFile.isEmpty());
            return;
        }
        // under the name fixed at the start (a number added when it is taken)
        QVERIFY2(savedFile.startsWith(recorder.fileName().chopped(4)), qPrintable(savedFile));
        QString problem;
        const QByteArray file = recfile::load(savedFile);
        const QList<Chunk> chunks = recfile::parse(file, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QList<QByteArray> all{"abc", QByteArray(), "de"};
        QCOMPARE(chunks.size(), saved);
        for (int i = 0; i < saved; ++i)
            QCOMPARE(chunks.at(i).bytes, all.at(i));
        // The duration is that of the last record saved, so a record that was cut off does not
        // lengthen it.
        QCOMPARE(recfile::field(file, recfile::DurationMs), chunks.last().ms);
    }

    // ------------------------------------------------------------ replay

    // A stream recorded from the device through the port replays into the
    // same decoded frames as it gave live.
    void replayDecodesLikeTheLiveStream()
    {
        VirtualSerialDevice device;
        ZSerialPort port;
        port.setPortName(device.portPath());
        QVERIFY(port.open(1));
        connect(&port, &ZSerialPort::dataArrived, extraction_, &ProtocolFrameExtraction::appendNewData,
                Qt::DirectConnection);
        RecordingCharger recorder;
        QVERIFY(recorder.startRecording());
        connect(&port, &ZSerialPort::dataArrived, &recorder, &RecordingCharger::appendData, Qt::DirectConnection);

        QByteArray stream;
        // Every third frame follows aa 01, which starts like the header aa 55 and must be skipped.
        // That makes 40 * 6 + 14 * 2 = 268 bytes.
        for (int n = 0; n < 40; ++n)
            stream += (n % 3 == 0 ? QByteArray::fromHex("aa01") : QByteArray()) + frame(n);
        // 37 is no multiple of the frame length 6, so the eight pieces cut through frames and the
        // extraction has to join them.
        for (int at = 0; at < stream.size(); at += 37) {
            QVERIFY(device.write(stream.mid(at, 37)));
            QTest::qWait(3);
        }
        // The live frames must all be in before the port is disconnected, or the list to compare
        // with would be short.
        QTRY_COMPARE(decoder_->frames().size(), 40);
        const QList<QByteArray> live = decoder_->frames();
        // From here the extraction gets its bytes from the replayer alone.
        QVERIFY(QObject::disconnect(&port, nullptr, extraction_, nullptr));
        QVERIFY(QObject::disconnect(&port, nullptr, &recorder, nullptr));
        QVERIFY(recorder.finishRecording());

        // An empty decoder, so that its frames come from the replay and not from the live run.
        TestProtocol* replayed = freshDecoder();
        replayer_->setPlayRatio(100);
        QVERIFY(replayer_->startReplay(recorder.savedFileName()));
        QCOMPARE(replayer_->currentBaseFileName(), QFileInfo(recorder.savedFileName()).completeBaseName());
        // startReplay() just opens the file; playing begins here.
        replayer_->setStatus(true);
        QTRY_COMPARE(finished_, 1);
        QTRY_COMPARE(replayed->frames().size(), live.size());
        QCOMPARE(replayed->frames(), live);
        QCOMPARE(replayer_->currentIndex(), qint64(0));
        QVERIFY(!replayer_->isPlaying());
    }

    void playsPausesJumpsAndFollowsTheSpeed()
    {
        // Two chunks share the time 1000: they must go out in one pass and count as one position.
        const QString path = writeFile("timing.dat", recfile::build({{0, frame(0)}, {1000, frame(1)},
                                                                     {1000, frame(2)}, {3000, frame(3)}}));
        QVERIFY(replayer_->startReplay(path));
        replayer_->setPlayRatio(0.01); // every wait far beyond the test
        int interval = -1;
        // The interval is read in the replay thread, where the replayer works, so the read cannot
        // fall into the middle of a pass.
        auto readInterval = [&] { inReplayThread([&] { interval = replayer_->playInterval(); }); };

        replayer_->setStatus(true);
        QTRY_COMPARE(ms_, (QList<qint64>{0}));
        QTRY_COMPARE(decoder_->frames(), (QList<QByteArray>{frame(0)}));
        readInterval();
        QCOMPARE(interval, 100000); // (1000 - 0) / 0.01

        // A jump while playing sends at once, chunks of one time together,
        // and reports their time once.
        inReplayThread([this] { replayer_->jumpTo(1000); });
        QTRY_COMPARE(ms_, (QList<qint64>{0, 1000}));
        QTRY_COMPARE(decoder_->frames(), (QList<QByteArray>{frame(0), frame(1), frame(2)}));
        readInterval();
        QCOMPARE(interval, 200000); // (3000 - 1000) / 0.01
        replayer_->setPlayRatio(2);

        // Paused, a jump only moves.
        replayer_->setStatus(false);
        inReplayThread([this] { replayer_->jumpTo(3000); });
        settle();
        // Index 3 is the one chunk at 3000; ms_ still has two entries, so nothing was sent.
        QCOMPARE(replayer_->currentIndex(), qint64(3));
        QCOMPARE(ms_.size(), 2);
        QVERIFY(!replayer_->isPlaying());

        // The last chunk ends the file: rewound, stopped, told once.
        replayer_->setStatus(true);
        QTRY_COMPARE(finished_, 1);
        QCOMPARE(ms_.last(), qint64(3000));
        // Gives a second end signal the chance to arrive before finished_ is compared again.
        settle();
        QCOMPARE(replayer_->currentIndex(), qint64(0));
        QVERIFY(!replayer_->isPlaying());
        QCOMPARE(finished_, 1);

        // Play again: from the start, to the end.
        replayer_->setPlayRatio(100);
        ms_.clear();
        replayer_->setStatus(true);
        QTRY_COMPARE(finished_, 2);
        // Four chunks give three positions, because the two at 1000 are reported together.
        QCOMPARE(ms_, (QList<qint64>{0, 1000, 3000}));
        // Four frames from the first run, with its jumps, and four from this one.
        QTRY_COMPARE(decoder_->frames().size(), 8);
    }

    // Chunks a millisecond apart at the highest speed leave no wait between
    // the passes: the position is reported far less often than a chunk goes
    // out, yet every byte is delivered and the last report is the end.
    void densePlayDoesNotFloodThePosition()
    {
        constexpr int kChunks = 5000;
        QList<Chunk> chunks;
        QList<QByteArray> frames;
        for (int i = 0; i < kChunks; ++i) {
            // Adds an extra millisecond at every seventh chunk: chunk 6 is at 6, chunk 7 at 8, the
            // last at 4999 + 714 = 5713. Times never repeat, so a repeated position would be the
            // replayer's doing.
            chunks.append({qint64(i) + i / 7, frame(i)});
            frames << frame(i);
        }
        const qint64 endMs = chunks.last().ms;
        QVERIFY(replayer_->startReplay(writeFile("dense.dat", recfile::build(chunks))));
        // At ratio 100 gaps of 1 or 2 ms shrink to 0.01 or 0.02 ms, below what a millisecond timer
        // can wait.
        replayer_->setPlayRatio(ReplayCharger::kMaxRatio);
        replayer_->setStatus(true);
        QTRY_COMPARE_WITH_TIMEOUT(finished_, 1, 30000);
        settle();
        // Fewer than 1000 reports for 5000 chunks.
        QVERIFY2(ms_.size() < kChunks / 5, qPrintable(QString::number(ms_.size())));
        QCOMPARE(ms_.first(), qint64(0));
        QCOMPARE(ms_.last(), endMs);
        // Strictly rising: no position is told twice and none goes back.
        for (int i = 1; i < ms_.size(); ++i)
            QVERIFY(ms_.at(i) > ms_.at(i - 1));
        // The end signal comes from the replayer; the decoder may still be working through its
        // queue.
        QTRY_COMPARE(decoder_->frames().size(), kChunks);
        QCOMPARE(decoder_->frames(), frames);

        // A pause reports the exact time of the last chunk sent.
        replayer_->setPlayRatio(1);
        ms_.clear();
        replayer_->setStatus(true);
        QTRY_VERIFY(ms_.size() >= 2);
        replayer_->setStatus(false);
        settle();
        QCOMPARE(finished_, 1);
        // currentIndex() names the chunk to be sent next, so the last one sent is next - 1.
        const qint64 next = replayer_->currentIndex();
        QVERIFY(next > 0);
        QCOMPARE(ms_.last(), chunks.at(int(next - 1)).ms);
        // Everything sent before the pause arrives (and nothing is left in
        // flight for the next test).
        QTRY_COMPARE(decoder_->frames().size(), kChunks + int(next));
        QCOMPARE(decoder_->frames().last(), frames.at(int(next - 1)));
    }

    void jumpsToTheRecordOfATime_data()
    {
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<qint64>("index");
        // A jump takes the last chunk whose time is not after the target, except that an exact hit
        // on equal times takes the first of them. So 100 gives index 1, where playing still sends
        // both chunks, while 150 gives 2. Targets outside the range end at the first or last
        // chunk.
        const QList<qint64> times{0, 100, 100, 200, 500};
        QTest::newRow("before the first") << times << qint64(-5) << qint64(0);
        QTest::newRow("the first") << times << qint64(0) << qint64(0);
        QTest::newRow("between, the earlier") << times << qint64(50) << qint64(0);
        QTest::newRow("an equal time met first") << times << qint64(100) << qint64(1);
        QTest::newRow("after equal times") << times << qint64(150) << qint64(2);
        QTest::newRow("just before the last") << times << qint64(499) << qint64(3);
        QTest::newRow("the last") << times << qint64(500) << qint64(4);
        QTest::newRow("beyond the last") << times << qint64(9999) << qint64(4);
        // The same rule with a duration of 0, where a position cannot be worked out as a share of
        // the whole: 0 gives the first chunk and 7 the last.
        const QList<qint64> still{0, 0, 0};
        QTest::newRow("no duration, at 0") << still << qint64(0) << qint64(0);
        QTest::newRow("no duration, later") << still << qint64(7) << qint64(2);
    }

    void jumpsToTheRecordOfATime()
    {
        QFETCH(QList<qint64>, times);
        QFETCH(qint64, target);
        QFETCH(qint64, index);
        QList<Chunk> chunks;
        for (int i = 0; i < times.size(); ++i)
            chunks.append({times.at(i), frame(i)});
        QVERIFY(replayer_->startReplay(writeFile("jump.dat", recfile::build(chunks))));
        inReplayThread([&] { replayer_->jumpTo(target); });
        QCOMPARE(replayer_->currentIndex(), index);
        // The position becomes the time of the chunk found, not the target asked for: 150 reports
        // 100.
        QCOMPARE(replayer_->currentMs(), times.at(int(index)));
        settle();
        QVERIFY(ms_.isEmpty()); // paused: nothing sent
    }

    void takesOnlySpeedsInRange_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("kept");
        // A speed out of range is ignored, not moved to the nearest limit: 200 leaves the default
        // 1.0 and does not become 100.
        QTest::newRow("too slow") << 0.005 << 1.0;
        QTest::newRow("too fast") << 200.0 << 1.0;
        // Both limits belong to the range.
        QTest::newRow("slowest") << 0.01 << 0.01;
        QTest::newRow("fastest") << 100.0 << 100.0;
        QTest::newRow("between") << 2.5 << 2.5;
    }

    void takesOnlySpeedsInRange()
    {
        QFETCH(double, ratio);
        QFETCH(double, kept);
        replayer_->setPlayRatio(ratio);
        QCOMPARE(replayer_->playRatio(), kept);
    }

    void refusesDamagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        using namespace recfile;
        const QByteArray good = build({{0, frame(1)}, {5, frame(2)}, {9, "xyz"}});
        // Sets one header field and seals the header again, so the checksum passes and the check
        // of that field has to refuse the file.
        auto changed = [&good](Field f, qint64 value) {
            QByteArray bytes = good;
            setField(bytes, f, value);
            seal(bytes);
            return bytes;
        };
        // Overwrites bytes without sealing. In the header this breaks the checksum; in the index
        // or the data the header still passes, and the check of those sections must find the
        // damage.
        auto patched = [&good](int at, const QByteArray& with) {
            QByteArray bytes = good;
            bytes.replace(at, with.size(), with);
            return bytes;
        };
        // Start of the data section: 81 + 48 = 129, behind the header and three index entries.
        const int data = 81 + 3 * 16;

        QTest::newRow("shorter than a header") << good.left(40) << "file.read(&header_,sizeof(header_)) != sizeof(header_)";
        QTest::newRow("header byte changed") << patched(20, "\x07") << "!ZAlgo::verifyCheckSum8(&header_,sizeof(header_))";
        QTest::newRow("checksum byte changed")
            << patched(80, QByteArray(1, char(good.at(80) + 1))) << "!ZAlgo::verifyCheckSum8(&header_,sizeof(header_))";
        // Zeros add up to the zero checksum, so this header passes that check and is caught by the
        // file size: 0 against 81.
        QTest::newRow("81 zero bytes") << QByteArray(81, '\0') << "header_.fileSize != file_.size():0,81";
        // The file has 129 + 3 * 4 + 6 + 6 + 3 = 156 bytes, so the message ends in 156,153.
        QTest::newRow("truncated") << good.left(good.size() - 3)
                                   << QStringLiteral("header_.fileSize != file_.size():%1,%2")
                                          .arg(good.size())
                                          .arg(good.size() - 3);
        QTest::newRow("oversized") << good + "more" << "header_.fileSize != file_.size()";
        QTest::newRow("no chunk") << changed(FrameCount, 0) << "No data needs to be replayed";
        // This many chunks would need an index of 2^54 bytes, far beyond the file.
        QTest::newRow("huge chunk count") << changed(FrameCount, qint64(1) << 50) << "frameCount";
        // Three chunks need 48 index bytes, not 40.
        QTest::newRow("index size off") << changed(IndexSize, 40) << "frameIndexSize";
        // The data would start at 152 and run for 27 bytes, past the end at 156.
        QTest::newRow("data beyond the file") << changed(DataOffset, good.size() - 4) << "data";
        QTest::newRow("negative duration") << changed(DurationMs, -1) << "durationMs";
        // Offset 97 lies inside the index, which runs from 81 to 128. The 27 data bytes would
        // still end within the file, so the overlap check itself is needed.
        QTest::newRow("sections overlap") << changed(DataOffset, 81 + 16) << "overlap";
        QTest::newRow("chunk length beyond the data")
            << patched(data, le32(0x7FFFFFF0)) << "the frame index does not match the data";
        // Entry 1 starts at 97, its offset 8 bytes later. The right value is 4 + 6 = 10.
        QTest::newRow("index offset wrong") << patched(81 + 16 + 8, le64(3)) << "offset 3 of chunk 1";
        // Chunk 1 is at 5, so 2 would run backwards.
        QTest::newRow("time goes back") << patched(81 + 32, le64(2)) << "time 2 of chunk 2";
        // The header gives a duration of 9, the true time of this chunk.
        QTest::newRow("time beyond the duration") << patched(81 + 32, le64(10)) << "time 10 of chunk 2";

        QByteArray badTag = build({{0, frame(1)}}, {{3, "ab"}});
        // The text "ab" fills the last 4 bytes, two per character, and its length stands in the 4
        // bytes before. 1001 is thus wrong in two ways.
        badTag.replace(badTag.size() - 4 - 4, 4, le32(1001)); // odd, beyond the section
        QTest::newRow("tag text length") << badTag << "the tag section is damaged";
        // One chunk puts the tags at 81 + 16 + 4 + 6 = 107. The section's 16 bytes hold a single
        // stamp, so a count of 2 cannot fit.
        QTest::newRow("tag count beyond the section") << [] {
            QByteArray bytes = build({{0, frame(1)}}, {{3, "ab"}});
            setField(bytes, TagCount, 2);
            seal(bytes);
            return bytes;
        }() << "tags 107+16 (2) do not fit the file";
    }

    void refusesDamagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // A good file open before stays unplayable after the refusal.
        QVERIFY(replayer_->startReplay(writeFile("good.dat", recfile::build({{0, frame(1)}}))));
        QVERIFY(!replayer_->startReplay(writeFile("damaged.dat", bytes)));
        QVERIFY2(logged(message), qPrintable(message));
        QVERIFY(!replayer_->errorString().isEmpty());
        QVERIFY(!replayer_->hasFile());
        // Without a file, play and jump must do nothing: no position is reported.
        replayer_->setStatus(true);
        inReplayThread([this] { replayer_->jumpTo(3); });
        settle();
        QVERIFY(ms_.isEmpty());
        QVERIFY(replayScratchDirs().isEmpty());
    }

    void refusesAMissingFile()
    {
        QVERIFY(!replayer_->startReplay(ZPathLocal::kTemp + QStringLiteral("/nowhere.dat")));
        QVERIFY(logged("start replay failed,can't open file"));
        QVERIFY(!replayer_->errorString().isEmpty());
    }

    void readsTheStampsOfTheFile()
    {
        // A stamp may lie at the very end of the recording and may have an empty text.
        const QByteArray tagged = recfile::build({{0, frame(1)}, {900, frame(2)}}, {{250, "start"}, {900, ""}});
        QVERIFY(replayer_->startReplay(writeFile("tagged.dat", tagged)));
        const QList<ReplayCharger::Tag> tags = replayer_->tags();
        QCOMPARE(tags.size(), 2);
        QCOMPARE(tags.at(0).ms, qint64(250));
        QCOMPARE(tags.at(0).text, QStringLiteral("start"));
        QCOMPARE(tags.at(1).ms, qint64(900));
        QVERIFY(tags.at(1).text.isEmpty());
        // The stamps belong to their file.
        QVERIFY(replayer_->startReplay(writeFile("plain.dat", recfile::build({{0, frame(1)}}))));
        QVERIFY(replayer_->tags().isEmpty());
    }

    // Each opened file has its own private scratch folder, closed and removed
    // in the replay thread after the last pass, also while playing.
    void scratchFilesArePrivateAndGoAfterThePlay()
    {
        QList<Chunk> chunks;
        // At ratio 100 the whole file takes about 20 seconds, so the rounds below stop it in the
        // middle of playing.
        for (int i = 0; i < 2000; ++i)
            chunks.append({qint64(i) * 1000, frame(i)}); // 10 ms apart at the highest speed
        const QString path = writeFile("long.dat", recfile::build(chunks));
        QVERIFY(replayer_->startReplay(path));
        const QStringList dirs = replayScratchDirs();
        QCOMPARE(dirs.size(), 1);
        const QString dir = ZPathLocal::kTemp + QLatin1Char('/') + dirs.first();
        // Group and others have no read access, and others cannot enter the folder.
        QCOMPARE(int(QFileInfo(dir).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther)), 0);
        // The two scratch files are named by the MD5 hex of the words "frame" and "data"; nothing
        // else may lie in the folder.
        const QString frameName =
            QString::fromLatin1(QCryptographicHash::hash("frame", QCryptographicHash::Md5).toHex());
        const QString dataName = QString::fromLatin1(QCryptographicHash::hash("data", QCryptographicHash::Md5).toHex());
        QStringList expected{dataName, frameName};
        expected.sort();
        QCOMPARE(QDir(dir).entryList(QDir::Files, QDir::Name), expected);

        QVERIFY(replayer_->startReplay(path)); // a second open replaces the first
        // The first folder is removed in the replay thread, so the count is right only after that
        // thread has caught up.
        settle();
        QCOMPARE(replayScratchDirs().size(), 1);

        replayer_->setPlayRatio(100);
        for (int round = 0; round < 10; ++round) {
            QVERIFY(replayer_->startReplay(path));
            const int before = ms_.size();
            replayer_->setStatus(true);
            // Three more positions show that passes are running when the stop comes.
            QTRY_VERIFY(ms_.size() >= before + 3);
            replayer_->setStatus(false);
            // Called while a pass may still be under way; the files must stay open until it is
            // over, or a read would fail and be logged, which the check after the loop would show.
            replayer_->finishReplay();
        }
        settle();
        QVERIFY(replayScratchDirs().isEmpty());
        QVERIFY(!logged("replay read failed"));
        // Stopping is not reaching the end, so replayFinished was never sent.
        QCOMPARE(finished_, 0);
    }
};

ZTEST_GUILESS_MAIN(TestRecordingReplay)
#include "tst_recordingreplay.moc"
