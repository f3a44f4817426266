#include "dialoganswerer.h"
#include "gatedsavejob.h"
#include "playerbarrig.h"
#include "recordingfile.h"
#include "smalldisk.h"
#include "testenvironment.h"
#include "testprotocol.h"
#include "xlsxreadback.h"

#include "ModelView/View/currentmodelmanager.h"
#include "common/zdisplaydrops.h"
#include "common/zmessagemanager.h"
#include "common/zpathlocal.h"
#include "device_link/export/dataexportmanager.h"
#include "device_link/export/dataexportobserver.h"
#include "device_link/protocol/protocolframeextraction.h"
#include "device_link/recording/recordingcharger.h"
#include "device_link/recording/replaycharger.h"
#include "device_link/recording/replaytag.h"
#include "device_link/recording/sliderwithtag.h"
#include "device_link/recording/unsavedrun.h"
#include "device_link/recording/widgetdataplayerbar.h"
#include "device_link/recording/widgetsaveprogress.h"
#include "device_link/serial/zserialport.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

QString opened;
bool recordOpen(const QString& url)
{
    opened = url;
    return true;
}

// A frame of the test decoder: aa 55, three payload bytes, sum.
QByteArray frame(int n)
{
    return withSum(QByteArray::fromHex("aa55") + QByteArray(1, char(n)) + QByteArray(1, char(n * 3))
                   + QByteArray(1, char(0x20 + n)));
}

// An exporting decoder: frames aa 66, a 16-bit number n, 56 bytes, sum;
// the row of a frame is n, n / 2, "frame <n>".
class ExportingProtocol : public TestProtocol, public DataExportObserver
{
public:
    ExportingProtocol()
        : TestProtocol(QStringLiteral("Zolta_Test_Export"), TestProtocol::Fixed, hex("aa66"), 61)
        , DataExportObserver(this)
    {
        exportHeaders_ = QStringList{"n", "half", "text"};
    }

    static QByteArray frame(int n)
    {
        return withSum(hex("aa66") + QByteArray(1, char(n & 0xFF)) + QByteArray(1, char((n >> 8) & 0xFF))
                       + QByteArray(56, char(n)));
    }
    static QStringList row(int n)
    {
        return {QString::number(n), QString::number(n / 2.0), QStringLiteral("frame %1").arg(n)};
    }

    void handleData(const QByteArray& frame) override
    {
        TestProtocol::handleData(frame);
        current_ = quint8(frame.at(2)) | (quint8(frame.at(3)) << 8);
        updateExport();
        if (onFrame)
            onFrame(current_);
    }
    QList<QVariant> handleExportValues() override
    {
        return {current_, current_ / 2.0, QStringLiteral("frame %1").arg(current_)};
    }

    // Called with the number of every frame decoded (frame-processing thread).
    std::function<void(int n)> onFrame;

private:
    int current_ = 0;
};

// The folders where recordings, exports, unsaved runs and temporary files
// go, on a disk of the test's, for as long as it lives.
class FoldersOn
{
public:
    explicit FoldersOn(const SmallDisk& disk)
        : saved_{ZPathLocal::kRecording, ZPathLocal::kExportData, ZPathLocal::kUnsavedData, ZPathLocal::kTemp}
    {
        ZPathLocal::kRecording = disk.folder("recording_data");
        ZPathLocal::kExportData = disk.folder("export_data");
        ZPathLocal::kUnsavedData = disk.path() + "/unsaved_data";
        ZPathLocal::kTemp = disk.folder("tmp");
    }
    ~FoldersOn()
    {
        ZPathLocal::kRecording = saved_.at(0);
        ZPathLocal::kExportData = saved_.at(1);
        ZPathLocal::kUnsavedData = saved_.at(2);
        ZPathLocal::kTemp = saved_.at(3);
    }

private:
    QStringList saved_;
};

} // namespace

class TestWidgetDataPlayerBar : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PlayerBarRig> rig_;
    WidgetDataPlayerBar* bar_ = nullptr;
    ZSerialPort* port_ = nullptr;
    std::unique_ptr<TestProtocol> decoder_;
    QStringList told_;

    QList<QByteArray> decoded() const { return decoder_->frames(); }

    // Sends bytes from the device and waits until the port has read them.
    void sendFromDevice(const QByteArray& bytes) { rig_->sendFromDevice(bytes); }

    // Whether a live frame from the device reaches the decoder. When it does
    // not, a frame appended straight to the extraction behind it shows that
    // the pipeline has passed its place.
    bool liveFrameDecoded(int n)
    {
        const int before = decoded().size();
        sendFromDevice(frame(n));
        const QByteArray marker = frame(n + 1);
        ProtocolFrameExtraction::me->appendNewData(marker);
        if (!QTest::qWaitFor([&] { return decoded().contains(marker) && decoded().size() > before; }, 5000))
            return false;
        return decoded().mid(before).contains(frame(n));
    }

    QString saveInTemp(const QString& name, const QByteArray& bytes)
    {
        const QString path = ZPathLocal::kTemp + QLatin1Char('/') + name;
        return recfile::save(path, bytes) ? path : QString();
    }

    // Waits until every save has ended (and its question was answered).
    bool savesEnded() { return QTest::qWaitFor([this] { return !bar_->isSaving(); }, 60000); }

    bool openForReplay(const QString& path)
    {
        FileDialogAnswer answer(path);
        bar_->actionReplay()->trigger();
        return answer.answerer.seen() == 1 && bar_->actionReplay()->isChecked();
    }

private slots:
    void initTestCase()
    {
        ZPathLocal::init();
        setUrlOpener(recordOpen);
        setCurrentProtocolNameProvider([] { return QStringLiteral("Zolta_Test_Bar"); });
        ZMessageManager::showOnMessageBox_ = [this](const QString& text) { told_ << text; };
        QSettings().setValue(WidgetDataPlayerBar::kReplaySpeedKey, 2.5);

        rig_ = std::make_unique<PlayerBarRig>();
        rig_->plugDevice();
        bar_ = rig_->bar();
        port_ = rig_->port();
        QCOMPARE(WidgetDataPlayerBar::createInstance(nullptr), bar_);

        decoder_ = std::make_unique<TestProtocol>(QStringLiteral("Zolta_Test_Bar"), TestProtocol::Fixed, hex("aa55"), 6);
        decoder_->setIsUsingForRead(true);

        bar_->resize(900, bar_->sizeHint().height());
        bar_->show();
        QVERIFY(QTest::qWaitForWindowExposed(bar_));
    }

    void init()
    {
        told_.clear();
        opened.clear();
    }

    void cleanupTestCase()
    {
        rig_.reset();
        QVERIFY(!WidgetDataPlayerBar::me);
        QVERIFY(!DataExportManager::me);
        decoder_.reset();
        setCurrentProtocolNameProvider(nullptr);
    }

    void speedComesFromAndGoesToTheSettings()
    {
        QCOMPARE(bar_->speedBox()->value(), 2.5);
        QCOMPARE(bar_->replayer()->playRatio(), 2.5);
        bar_->speedBox()->setValue(100);
        emit bar_->speedBox()->editingFinished();
        QCOMPARE(QSettings().value(WidgetDataPlayerBar::kReplaySpeedKey).toDouble(), 100.0);
        QCOMPARE(bar_->replayer()->playRatio(), 100.0);
    }

    void recordingAndReplayExcludeEachOther()
    {
        QVERIFY(!bar_->playButton()->isEnabled());
        bar_->actionRecording()->trigger();
        QVERIFY(bar_->recorder()->isRecording());
        QVERIFY(!bar_->actionReplay()->isEnabled());
        bar_->actionRecording()->trigger();
        QVERIFY(bar_->actionReplay()->isEnabled());
        // Nothing came in: no file, and the user is told.
        QVERIFY(savesEnded());
        QVERIFY(bar_->savedRecordingFileName().isEmpty());
        QCOMPARE(told_.size(), 1);
        QVERIFY(told_.first().contains(QLatin1String("Nothing was recorded")));

        // A cancelled choice leaves replay mode off and the live data flowing.
        QSignalSpy status(bar_, &WidgetDataPlayerBar::replayStatusChanged);
        FileDialogAnswer cancel{QString()};
        bar_->actionReplay()->trigger();
        QCOMPARE(cancel.answerer.seen(), 1);
        QCOMPARE(cancel.answerer.title(), QStringLiteral("Choose Data file"));
        QCOMPARE(cancel.directory, QFileInfo(ZPathLocal::kRecording).absoluteFilePath());
        QCOMPARE(cancel.filters, (QStringList{"Current Protocol(*Zolta_Test_Bar*.dat)", "All Protocols(*.dat)"}));
        QVERIFY(!bar_->actionReplay()->isChecked());
        QVERIFY(bar_->actionRecording()->isEnabled());
        QCOMPARE(status.size(), 0);
        QVERIFY(liveFrameDecoded(10));
    }

    void refusedFileTellsTheUserAndKeepsTheLiveStream()
    {
        QByteArray bytes = recfile::build({{0, frame(1)}, {20, frame(2)}});
        bytes.chop(1);
        QVERIFY(!openForReplay(saveInTemp("cut.dat", bytes)));
        QVERIFY(!bar_->actionReplay()->isChecked());
        QVERIFY(!bar_->playButton()->isEnabled());
        QCOMPARE(told_.size(), 1);
        QVERIFY2(told_.first().contains(QLatin1String("cannot be replayed")), qPrintable(told_.first()));
        QVERIFY(liveFrameDecoded(20));
    }

    // Record from the device, replay the file: the decoder sees the same
    // frames again, the live stream is cut while replaying and back after.
    void recordsAndReplaysThroughThePipeline()
    {
        const int before = decoded().size();
        bar_->actionRecording()->trigger();
        const QByteArray stream = frame(1) + frame(2) + frame(3).left(2);
        sendFromDevice(stream.left(9));
        QTest::qWait(30);
        sendFromDevice(stream.mid(9) + frame(3).mid(2) + frame(4));
        QTRY_COMPARE(decoded().size(), before + 4);
        const QList<QByteArray> live = decoded().mid(before);
        bar_->actionRecording()->trigger();
        QVERIFY(savesEnded());
        const QString saved = bar_->savedRecordingFileName();
        QVERIFY(QFileInfo::exists(saved));
        QCOMPARE(opened, QFileInfo(ZPathLocal::kRecording).absoluteFilePath());
        QVERIFY(told_.isEmpty());

        bar_->actionExport()->setChecked(true);
        QVERIFY(DataExportManager::instance()->isExporting());
        QSignalSpy status(bar_, &WidgetDataPlayerBar::replayStatusChanged);
        const int beforeReplay = decoded().size();
        QVERIFY(openForReplay(saved));
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.first().at(0).toBool(), true);
        QVERIFY(!bar_->actionRecording()->isEnabled());
        QVERIFY(bar_->playButton()->isEnabled());

        // At the end: paused at the start, export off.
        QTRY_VERIFY(!bar_->playButton()->isChecked());
        QCOMPARE(bar_->slider()->value(), 0);
        QVERIFY(!bar_->actionExport()->isChecked());
        QVERIFY(!DataExportManager::instance()->isExporting());
        QTRY_COMPARE(decoded().size(), beforeReplay + 4);
        QCOMPARE(decoded().mid(beforeReplay), live);

        // Still in replay mode: the device's bytes are not decoded.
        QVERIFY(bar_->actionReplay()->isChecked());
        QVERIFY(!liveFrameDecoded(30));

        // Play again from the start.
        bar_->playButton()->setChecked(true);
        QTRY_COMPARE(decoded().size(), beforeReplay + 4 + 1 + 4);
        QTRY_VERIFY(!bar_->playButton()->isChecked());

        bar_->actionReplay()->trigger(); // leave
        QCOMPARE(status.size(), 2);
        QCOMPARE(status.last().at(0).toBool(), false);
        QVERIFY(!bar_->playButton()->isEnabled());
        QVERIFY(bar_->actionRecording()->isEnabled());
        QVERIFY(liveFrameDecoded(40));
    }

    // A recording whose journal was damaged while it ran (a byte of its
    // first chunk changed on the disk): the finish saves the other chunks
    // and tells the user, as a recovery at the next start does, what it set
    // aside and the file beside the recording that keeps those bytes.
    void damageFoundAtTheFinishIsToldWithTheRestFile()
    {
        QList<QByteArray> delivered;
        const QMetaObject::Connection tap = connect(port_, &ZSerialPort::dataArrived, this,
                                                    [&delivered](const QByteArray& chunk) { delivered << chunk; });
        bar_->actionRecording()->trigger();
        const QString journal = bar_->recorder()->runFolder() + QStringLiteral("/data");
        sendFromDevice(frame(11));
        QTest::qWait(30);
        sendFromDevice(frame(12) + frame(13));
        disconnect(tap);
        // the first record: a head of 16 bytes before it, its chunk's bytes
        // after its own 32
        QFile file(journal);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(16 + 32));
        char byte = 0;
        QVERIFY(file.getChar(&byte));
        QVERIFY(file.seek(16 + 32));
        QVERIFY(file.putChar(char(byte ^ 0x5a)));
        file.close();
        const QByteArray data = recfile::load(journal);
        const QByteArray rest = data.mid(16, 32 + int(qFromLittleEndian<quint32>(data.constData() + 16 + 24)));
        QByteArray damagedChunk = delivered.first();
        damagedChunk[0] = char(damagedChunk.at(0) ^ 0x5a);
        QCOMPARE(rest.mid(32), damagedChunk);
        bar_->actionRecording()->trigger();
        QVERIFY(savesEnded());

        const QString saved = bar_->savedRecordingFileName();
        QString problem;
        const QList<recfile::Chunk> chunks = recfile::parse(recfile::load(saved), &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QByteArray bytes;
        for (const recfile::Chunk& chunk : chunks)
            bytes += chunk.bytes;
        QCOMPARE(bytes, delivered.mid(1).join());
        const QFileInfo info(saved);
        const QString restFile = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + "_unreadable.bin";
        QCOMPARE(recfile::load(restFile), rest);
        QCOMPARE(told_.size(), 1);
        const QString text = told_.first();
        QVERIFY2(text.contains(QStringLiteral("The recording was saved as %1.").arg(QDir::toNativeSeparators(saved))),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("%1 byte(s) of it could not be read as chunks and are kept in %2.")
                                   .arg(rest.size())
                                   .arg(QDir::toNativeSeparators(restFile))),
                 qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("damaged in 1 place")) && text.contains(QLatin1String("1 of its chunks")),
                 qPrintable(text));
    }

    // A long recording (a frame every 10 ms, cut into chunks that split
    // frames) replayed at the highest speed with the export on: every frame
    // is decoded and exported, in order, before the end of the replay
    // switches the export off.
    void fastReplayExportsEveryFrame()
    {
        constexpr int kFrames = 30000;
        ExportingProtocol exporting;
        exporting.setIsUsingForRead(true);
        QByteArray stream;
        for (int n = 0; n < kFrames; ++n)
            stream += ExportingProtocol::frame(n);
        QList<recfile::Chunk> chunks;
        QVector<qint64> sentBefore; // bytes of the chunks before chunk i
        for (int at = 0, i = 0; at < stream.size(); ++i) {
            const int size = 20 + (i * 37) % 90;
            chunks.append({qint64(i) * 10, stream.mid(at, size)});
            sentBefore << at;
            at += size;
        }
        // How far the replay runs ahead of decoding: the bytes it has sent
        // beyond the end of the frame decoded now.
        std::atomic<qint64> mostAhead{0};
        ReplayCharger* replayer = bar_->replayer();
        exporting.onFrame = [&](int n) {
            const qint64 next = replayer->currentIndex();
            const qint64 sent = next > 0 ? sentBefore.value(int(next), stream.size()) : stream.size();
            const qint64 ahead = sent - qint64(n + 1) * ExportingProtocol::frame(0).size();
            if (ahead > mostAhead.load())
                mostAhead.store(ahead);
        };
        const QString path = saveInTemp("long.dat", recfile::build(chunks));
        bar_->speedBox()->setValue(ReplayCharger::kMaxRatio);
        emit bar_->speedBox()->editingFinished();

        bar_->actionExport()->setChecked(true);
        QVERIFY(DataExportManager::instance()->isExporting());
        QVERIFY(openForReplay(path));
        QTRY_VERIFY_WITH_TIMEOUT(!bar_->actionExport()->isChecked(), 300000);
        QVERIFY(!bar_->playButton()->isChecked());
        QVERIFY(savesEnded());
        const QVector<QStringList> rows =
            XlsxReadBack(bar_->savedExportFileName()).rows("Zolta_Test_Export");
        QCOMPARE(rows.size(), 1 + kFrames);
        for (int i = 1; i < rows.size(); ++i)
            QCOMPARE(rows.at(i), ExportingProtocol::row(i - 1));
        QCOMPARE(exporting.frames().size(), kFrames);
        exporting.onFrame = nullptr;
        const qint64 bound = ReplayCharger::kMaxBacklogBytes + ReplayCharger::kMaxPassBytes
            + qint64(ReplayCharger::kMaxBacklogFrames) * ExportingProtocol::frame(0).size()
            + 1024; // the chunk that passes a pass's share, a frame not complete yet
        QVERIFY2(mostAhead.load() <= bound, qPrintable(QString::number(mostAhead.load())));
        bar_->actionReplay()->trigger(); // leave
        QVERIFY(told_.isEmpty());
    }

    // Frames the shown windows had to leave out during a replay are told at
    // its end, once, with their number.
    void framesLeftOutOfTheWindowsAreTold()
    {
        const QString path = saveInTemp("short.dat", recfile::build({{0, frame(1)}, {10, frame(2)}}));
        QVERIFY(openForReplay(path));
        ZDisplayDrops::add(7); // before the end is handled here
        QTRY_VERIFY(!bar_->playButton()->isChecked());
        QCOMPARE(told_.size(), 1);
        QVERIFY2(told_.first().contains("could not show 7 frame"), qPrintable(told_.first()));
        // played again without loss: nothing to tell
        bar_->playButton()->setChecked(true);
        QTRY_VERIFY(!bar_->playButton()->isChecked());
        QCOMPARE(told_.size(), 1);
        bar_->actionReplay()->trigger(); // leave
    }

    void sliderSeeksHoldsAndCarriesStamps()
    {
        const qint64 hour = 3600 * 1000;
        const QString path =
            saveInTemp("stamps.dat", recfile::build({{0, frame(1)}, {hour, frame(2)}, {2 * hour, frame(3)}},
                                                    {{hour / 2, "half an hour"}, {3 * hour / 2, ""}}));
        bar_->speedBox()->setValue(0.01);
        emit bar_->speedBox()->editingFinished();
        QVERIFY(openForReplay(path));
        QCOMPARE(bar_->currentTimeLabel()->text(), QStringLiteral("00:00:00:000"));
        QCOMPARE(bar_->totalTimeLabel()->text(), QStringLiteral("02:00:00:000"));
        QCOMPARE(bar_->slider()->maximum(), int(2 * hour));
        QTRY_COMPARE(bar_->replayer()->currentIndex(), qint64(1)); // the first chunk went out

        QSignalSpy released(bar_, &WidgetDataPlayerBar::sliderReleased);
        const QList<ReplayTag*> tags = bar_->slider()->tags();
        QCOMPARE(tags.size(), 2);
        QCOMPARE(tags.at(0)->toolTip(), QStringLiteral("half an hour"));
        QCOMPARE(tags.at(1)->toolTip(), QString::number(3 * hour / 2));
        QVERIFY(tags.at(1)->isVisible());
        QTest::mouseClick(tags.at(1), Qt::LeftButton);
        QCOMPARE(bar_->slider()->value(), int(3 * hour / 2));
        QCOMPARE(released.size(), 1);
        QCOMPARE(qint64(released.last().at(0).value<int64_t>()), 3 * hour / 2);
        QTRY_COMPARE(bar_->replayer()->currentMs(), 2 * hour); // sent at once, now waiting for the last

        // A click anywhere jumps to the proportional place.
        SliderWithTag* slider = bar_->slider();
        const int x = slider->width() / 4;
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(x, slider->height() / 2));
        const int expected = int(2 * hour * x / slider->width());
        QCOMPARE(slider->value(), expected);
        QCOMPARE(qint64(released.last().at(0).value<int64_t>()), qint64(expected));
        QCOMPARE(bar_->currentTimeLabel()->text(), WidgetDataPlayerBar::formatTime(expected, "hh:mm:ss:zzz"));

        // Held down, the slider ignores the play position; released, it jumps.
        slider->setSliderDown(true);
        bar_->updateSlide(hour);
        QCOMPARE(slider->value(), expected);
        const int count = released.size();
        slider->setSliderDown(false);
        QCOMPARE(released.size(), count + 1);
        bar_->updateSlide(hour);
        QCOMPARE(slider->value(), int(hour));

        bar_->quitReplayMode();
        QVERIFY(!bar_->actionReplay()->isChecked());
        QVERIFY(!bar_->playButton()->isEnabled());
        bar_->quitReplayMode(); // nothing more to leave
        QVERIFY(liveFrameDecoded(50));
        bar_->speedBox()->setValue(100);
        emit bar_->speedBox()->editingFinished();
    }

    void timeLabels_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("zero");
        QTest::addColumn<QString>("end");
        QTest::newRow("75 s") << qint64(75000) << "00:00:000" << "01:15:000";
        QTest::newRow("2 h 5 min") << qint64((2 * 60 + 5) * 60000) << "00:00:00:000" << "02:05:00:000";
        QTest::newRow("9.5 s") << qint64(9500) << "00:000" << "09:500";
        QTest::newRow("26 h") << qint64(26) * 3600000 + 1 << "00:00:00:000" << "26:00:00:001";
    }

    void timeLabels()
    {
        QFETCH(qint64, total);
        QFETCH(QString, zero);
        QFETCH(QString, end);
        const QString format = WidgetDataPlayerBar::timeFormatFor(total);
        QCOMPARE(WidgetDataPlayerBar::formatTime(0, format), zero);
        QCOMPARE(WidgetDataPlayerBar::formatTime(total, format), end);
    }

    // A recording that cannot be saved is reported; its data waits for the
    // retry, which saves it once the folder is there.
    void failedSaveOffersARetry()
    {
        const QString folder = ZPathLocal::kRecording;
        const QString later = ZPathLocal::kTemp + QStringLiteral("/later");
        ZPathLocal::kRecording = later;
        bar_->actionRecording()->trigger();
        sendFromDevice(frame(7));
        QString question;
        DialogAnswerer<QMessageBox> answer([&](QMessageBox* box) {
            question = box->text();
            QDir().mkpath(later);
            box->button(QMessageBox::Retry)->click();
        });
        bar_->actionRecording()->trigger();
        QVERIFY(savesEnded());
        ZPathLocal::kRecording = folder;
        QCOMPARE(answer.seen(), 1);
        QVERIFY2(question.contains(QLatin1String("could not be saved")), qPrintable(question));
        QString problem;
        const QList<recfile::Chunk> chunks = recfile::parse(recfile::load(bar_->savedRecordingFileName()), &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(chunks.size(), 1);
        QCOMPARE(chunks.first().bytes, frame(7));
    }

    // A save runs away from the window: Stop returns at once, the window
    // shows what is saved and how far along, and a new recording starts and
    // stops while the earlier saves wait; each is saved whole afterwards.
    void savingLeavesTheWindowFreeForTheNextRun()
    {
        WidgetSaveProgress* saves = bar_->saveProgress();
        const auto gate = std::make_shared<GatedSaveJob::Gate>();
        saves->add(std::make_unique<GatedSaveJob>(gate));
        QVERIFY(gate->entered.tryAcquire(1, 60000));
        QTRY_COMPARE(saves->percent(), 25);
        QVERIFY2(saves->text().contains(QLatin1String("Saving the test's data")), qPrintable(saves->text()));

        const QStringList before = QDir(ZPathLocal::kRecording).entryList({"*.dat"}, QDir::Files);
        QList<QByteArray> sent;
        for (int run = 0; run < 2; ++run) {
            bar_->actionRecording()->trigger();
            QVERIFY(bar_->recorder()->isRecording());
            sent << frame(60 + run) + frame(70 + run);
            sendFromDevice(sent.last());
            bar_->actionRecording()->trigger();
            // the window goes on while the saves wait their turn
            QVERIFY(!bar_->recorder()->isRecording());
            QVERIFY(bar_->isSaving());
            QTimer tick;
            QSignalSpy ticked(&tick, &QTimer::timeout);
            tick.start(0);
            QVERIFY(ticked.wait());
        }
        QVERIFY2(saves->text().contains(QLatin1String("(and 2 more)")), qPrintable(saves->text()));

        QSignalSpy busy(saves, &WidgetSaveProgress::busyChanged);
        gate->open.release();
        QVERIFY(savesEnded());
        QCOMPARE(busy.size(), 1);
        QCOMPARE(busy.first().at(0).toBool(), false);
        // two files (a second one of the same second gets a number), in the
        // order of the runs
        QStringList files = QDir(ZPathLocal::kRecording).entryList({"*.dat"}, QDir::Files, QDir::Name);
        for (const QString& name : before)
            files.removeAll(name);
        QCOMPARE(files.size(), 2);
        QByteArray saved;
        for (const QString& name : qAsConst(files)) {
            QString problem;
            const QList<recfile::Chunk> chunks =
                recfile::parse(recfile::load(ZPathLocal::kRecording + QLatin1Char('/') + name), &problem);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QByteArray bytes;
            for (const recfile::Chunk& chunk : chunks)
                bytes += chunk.bytes;
            saved += bytes;
        }
        QCOMPARE(saved, sent.join());
    }

    // What is saved is named whole, but a long name never widens the panel
    // nor the status bar that shows it: it is shortened, whole in the tool
    // tip and for a screen reader.
    void aLongNameKeepsThePanelNarrow()
    {
        WidgetSaveProgress* saves = bar_->saveProgress();
        const QString name = "the recording " + QString(300, 'n') + ".dat";
        const auto gate = std::make_shared<GatedSaveJob::Gate>();
        saves->add(std::make_unique<GatedSaveJob>(gate, name));
        // the save ends whatever the checks find
        auto opening = qScopeGuard([gate] { gate->open.release(); });
        QVERIFY(gate->entered.tryAcquire(1, 60000));
        QTRY_VERIFY(saves->text().contains(name));
        const int whole = QFontMetrics(saves->font()).horizontalAdvance(saves->text());
        QVERIFY2(saves->minimumSizeHint().width() < whole / 4,
                 qPrintable(QString("%1 of %2").arg(saves->minimumSizeHint().width()).arg(whole)));
        saves->resize(saves->minimumSizeHint().width() + 200, saves->sizeHint().height());
        saves->show();
        const auto hide = qScopeGuard([saves] { saves->hide(); });
        auto* label = saves->findChild<QLabel*>();
        QVERIFY(label);
        QTRY_COMPARE(label->toolTip(), saves->text());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), saves->text());
        opening.dismiss();
        gate->open.release();
        QVERIFY(savesEnded());
    }

    // The panel's percentage covers the whole save: when the file is in its
    // place but the run's folder is still there it is short of 100, and
    // no value it shows is 100 while the folder is there.
    void savePanelShowsTheWholeOnlyWhenTheSaveIsDone()
    {
        WidgetSaveProgress* saves = bar_->saveProgress();
        auto* shown = saves->findChild<QProgressBar*>();
        QVERIFY(shown);
        QString folder;
        QList<int> values;
        QList<int> wholeWhileSaving;
        const QMetaObject::Connection watching
            = connect(shown, &QProgressBar::valueChanged, this, [&folder, &values, &wholeWhileSaving](int value) {
                  values << value;
                  if (value == 100 && QFileInfo::exists(folder))
                      wholeWhileSaving << value;
              });
        const auto unwatch = qScopeGuard([watching] { disconnect(watching); });
        QSemaphore published;
        QSemaphore goOn;
        UnsavedRun::setStepHook([&published, &goOn](UnsavedRun::Step step) {
            if (step == UnsavedRun::Step::Published) {
                published.release();
                goOn.tryAcquire(1, 600000);
            }
        });
        const auto unhook = qScopeGuard([] { UnsavedRun::setStepHook({}); });

        bar_->actionRecording()->trigger();
        folder = bar_->recorder()->runFolder();
        QByteArray sent;
        for (int n = 0; n < 64; ++n)
            sent += frame(n);
        sendFromDevice(sent);
        QTRY_VERIFY(bar_->recorder()->fileSize() >= RecordingFileHeader::kSize + sent.size());
        bar_->actionRecording()->trigger();
        QVERIFY(published.tryAcquire(1, 60000));
        // what the save told so far is shown
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(QFileInfo::exists(folder));
        const int atPublished = saves->percent();
        goOn.release();
        QVERIFY(savesEnded());
        QVERIFY2(atPublished < 100, qPrintable(QString::number(atPublished)));
        QVERIFY(!values.isEmpty());
        QCOMPARE(wholeWhileSaving, QList<int>());
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(QFileInfo::exists(bar_->savedRecordingFileName()));
    }

    // A recording and an export that both fail to save ask one question at a
    // time, never one over the other; a Retry that fails again asks after the
    // question that was waiting, and the last answer ends the saving.
    void failedSavesAskOneAtATime()
    {
        ExportingProtocol exporting;
        exporting.setIsUsingForRead(true);
        const QStringList folders{ZPathLocal::kRecording, ZPathLocal::kExportData};
        ZPathLocal::kRecording = ZPathLocal::kTemp + QStringLiteral("/missing_recordings");
        ZPathLocal::kExportData = ZPathLocal::kTemp + QStringLiteral("/missing_exports");
        bar_->actionRecording()->trigger();
        bar_->actionExport()->trigger();
        sendFromDevice(ExportingProtocol::frame(1));
        QTRY_COMPARE(exporting.frames().size(), 1);
        bar_->actionRecording()->trigger();
        bar_->actionExport()->trigger();

        const QList<QMessageBox::StandardButton> answers{QMessageBox::Retry, QMessageBox::Ignore,
                                                         QMessageBox::Discard};
        QStringList asked;
        int mostOpen = 0;
        QTimer answering;
        connect(&answering, &QTimer::timeout, [&] {
            QMessageBox* box = bar_->saveProgress()->question();
            if (!box || !box->isVisible() || asked.size() == answers.size())
                return;
            int open = 0;
            for (QWidget* widget : QApplication::topLevelWidgets())
                open += qobject_cast<QMessageBox*>(widget) && widget->isVisible() ? 1 : 0;
            mostOpen = qMax(mostOpen, open);
            asked << box->windowTitle();
            box->button(answers.at(asked.size() - 1))->click();
        });
        answering.start(0);
        QVERIFY(savesEnded());
        ZPathLocal::kRecording = folders.at(0);
        ZPathLocal::kExportData = folders.at(1);
        QCOMPARE(asked, (QStringList{"Data Recording", "Export Data(Excel)", "Data Recording"}));
        QCOMPARE(mostOpen, 1);

        // the export's rows kept for the next start, the recording discarded
        const auto runs = UnsavedRun::abandoned();
        QCOMPARE(int(runs.size()), 1);
        QCOMPARE(runs.front()->kind(), UnsavedRun::Kind::Export);
        runs.front()->remove();
        QVERIFY2(!told_.isEmpty() && told_.last().contains(QLatin1String("saved at the next start")),
                 qPrintable(told_.join('|')));
    }

    // The disk fills while recording or exporting from the device: the run
    // stops then, while the stream goes on, and the user is told that the
    // disk is full and where. Its file does not fit either: the data waits
    // for the retry, which (space freed) saves everything taken before the
    // failure. The next run works.
    void fullDiskStopsTheRunAtOnceAndLosesNothing_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::newRow("recording") << true;
        QTest::newRow("export") << false;
    }
    void fullDiskStopsTheRunAtOnceAndLosesNothing()
    {
        QFETCH(bool, recording);
        SmallDisk disk("3m");
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.why()));
        const FoldersOn folders(disk);
        ExportingProtocol exporting;
        exporting.setIsUsingForRead(true);
        QAction* action = recording ? bar_->actionRecording() : bar_->actionExport();
        QList<QByteArray> delivered;
        const QMetaObject::Connection tap = connect(port_, &ZSerialPort::dataArrived, this,
                                                    [&delivered](const QByteArray& chunk) { delivered << chunk; });

        QVERIFY(disk.fill(128 * 1024));
        QString question;
        DialogAnswerer<QMessageBox> answer([&](QMessageBox* box) {
            question = box->text();
            disk.release();
            box->button(QMessageBox::Retry)->click();
        });
        action->trigger();
        QVERIFY(action->isChecked());
        int sent = 0;
        for (int burst = 0; burst < 1000 && action->isChecked(); ++burst) {
            QByteArray bytes;
            for (int i = 0; i < 20; ++i)
                bytes += ExportingProtocol::frame(sent++);
            sendFromDevice(bytes);
            // the rows reach the export (through the pipeline) before more come
            QTRY_COMPARE(exporting.frames().size(), sent);
            QCoreApplication::processEvents();
        }
        disconnect(tap);
        QVERIFY2(!action->isChecked(), "the run went on on the full disk");
        QVERIFY(savesEnded());
        QCOMPARE(answer.seen(), 1);
        const QString where = QDir::toNativeSeparators(ZPathLocal::kUnsavedData);
        QVERIFY2(question.contains(QLatin1String("stopped at")) && question.contains(QLatin1String("is full"))
                     && question.contains(where),
                 qPrintable(question));
        // what the retry needs: room on the disk, how much and where
        QVERIFY2(question.contains(QRegularExpression("needs (about )?[1-9][0-9]* MB free on the disk holding "
                                                      + QRegularExpression::escape(QDir::toNativeSeparators(
                                                          recording ? ZPathLocal::kRecording : ZPathLocal::kTemp))
                                                      + ", which has [0-9]+ MB free now")),
                 qPrintable(question));
        QVERIFY2(!told_.isEmpty() && told_.last().contains(QLatin1String("They are saved in")), qPrintable(told_.join('|')));
        QVERIFY(QDir(ZPathLocal::kUnsavedData).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

        if (recording) {
            // every chunk as it came, up to the failure
            QString problem;
            const QList<recfile::Chunk> chunks = recfile::parse(recfile::load(bar_->savedRecordingFileName()), &problem);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QVERIFY(!chunks.isEmpty());
            QVERIFY(chunks.size() <= delivered.size());
            for (int i = 0; i < chunks.size(); ++i)
                QCOMPARE(chunks.at(i).bytes, delivered.at(i));
        } else {
            // every row up to the failure, in order
            const QVector<QStringList> rows = XlsxReadBack(bar_->savedExportFileName()).rows("Zolta_Test_Export");
            QVERIFY(rows.size() > 1);
            QVERIFY(rows.size() - 1 < sent);
            QCOMPARE(rows.first(), (QStringList{"n", "half", "text"}));
            for (int i = 1; i < rows.size(); ++i)
                QCOMPARE(rows.at(i), ExportingProtocol::row(i - 1));
        }

        // the next run on the disk with its space back
        told_.clear();
        action->trigger();
        QVERIFY(action->isChecked());
        const int first = sent;
        for (int i = 0; i < 5; ++i)
            sendFromDevice(ExportingProtocol::frame(sent++));
        QTRY_COMPARE(exporting.frames().size(), sent);
        action->trigger();
        QVERIFY(savesEnded());
        QVERIFY2(told_.isEmpty(), qPrintable(told_.join('|')));
        if (recording) {
            QString problem;
            const QList<recfile::Chunk> chunks = recfile::parse(recfile::load(bar_->savedRecordingFileName()), &problem);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QByteArray bytes;
            for (const recfile::Chunk& chunk : chunks)
                bytes += chunk.bytes;
            QByteArray expected;
            for (int n = first; n < sent; ++n)
                expected += ExportingProtocol::frame(n);
            QCOMPARE(bytes, expected);
        } else {
            const QVector<QStringList> rows = XlsxReadBack(bar_->savedExportFileName()).rows("Zolta_Test_Export");
            QCOMPARE(rows.size(), 1 + sent - first);
            QCOMPARE(rows.last(), ExportingProtocol::row(sent - 1));
        }
    }
};

ZTEST_MAIN(TestWidgetDataPlayerBar)
#include "tst_widgetdataplayerbar.moc"
