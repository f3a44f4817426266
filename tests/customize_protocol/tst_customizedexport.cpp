// A customized protocol chosen from its file in the protocol folder, as a
// user does, with a device streaming its frames: recorded and exported live,
// then the recording replayed with the export on. Every frame is one row of
// the workbook, in order, both times.
#include "dialoganswerer.h"
#include "testenvironment.h"

#include "../device_link/playerbarrig.h"
#include "../device_link/xlsxreadback.h"

#include "ModelView/View/modelviewmanagers.h"
#include "common/zalgo.h"
#include "common/zpathlocal.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/widgetprotocolmanager.h"
#include "device_link/export/dataexportmanager.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

using namespace CustomizeProtocol;

namespace {

// The header repeats its byte: after a frame that ends in 5C, the header is
// found one byte before the frame that follows as well.
const char kPairFile[] = R"({"protocols":[{"name":"Pair","block":[{"use":"frame_header","hex":"5C 5C"},
    {"use":"frame_length","data_type":"uint8_t"},{"use":"value","name":"x","data_type":"int16_t"},
    {"use":"value","name":"y","data_type":"int16_t"},{"use":"frame_tail","check_type":"sum","bytes":1}]}]})";

// Frame n of the device: y = n, and x such that every third frame ends in 5C.
QByteArray pairFrame(int n)
{
    QByteArray frame = QByteArray::fromHex("5c5c08");
    const int x = n * 37 - 9000;
    frame.append(char(x & 0xFF)).append(char((x >> 8) & 0xFF)).append(char(n & 0xFF)).append(char(n >> 8));
    quint8 sum = 0;
    for (const char byte : qAsConst(frame))
        sum = quint8(sum + quint8(byte));
    if (n % 3 == 0) {
        frame[3] = char(quint8(frame.at(3)) + quint8(0x5C - sum));
        sum = 0x5C;
    }
    return frame.append(char(sum));
}

// Frame n of a device whose every other frame holds the header and a length
// of 2 (5C 5C 02, a two-byte "frame" 5C 5C whose sum is right): x = 0x5C00 +
// n with y = 0x025C, or x = 0x5C5C with y = 2 + 256 n.
QByteArray shortHitFrame(int n)
{
    const int x = n % 4 == 1 ? 0x5C00 + (n & 0xFF) : n % 4 == 3 ? 0x5C5C : n;
    const int y = n % 4 == 1 ? 0x025C : n % 4 == 3 ? 2 + ((n & 0x7F) << 8) : n;
    QByteArray frame = QByteArray::fromHex("5c5c08");
    frame.append(char(x & 0xFF)).append(char((x >> 8) & 0xFF)).append(char(y & 0xFF)).append(char((y >> 8) & 0xFF));
    return frame.append(char(ZAlgo::getCheckSum(frame.constData(), frame.size()) & 0xFF));
}

// The workbook row of a frame: x and y.
QStringList rowOf(const QByteArray& frame)
{
    const auto field = [&frame](int at) {
        return QString::number(qint16(quint8(frame.at(at)) | quint8(frame.at(at + 1)) << 8));
    };
    return {field(3), field(5)};
}

bool recordOpen(const QString&)
{
    return true;
}

} // namespace

class TestCustomizedExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<PlayerBarRig> rig_;
    WidgetDataPlayerBar* bar_ = nullptr;

    // The rows of the last export's sheet of the protocol, its header row
    // left out, once every save has ended.
    QVector<QStringList> exportedRows()
    {
        if (!QTest::qWaitFor([this] { return !bar_->isSaving(); }, 60000))
            return {};
        const QVector<QStringList> rows = XlsxReadBack(bar_->savedExportFileName()).rows("Pair");
        return rows.isEmpty() ? rows : rows.mid(1);
    }

    // The device writes each of reads and the port reads it; with apart,
    // each is examined by a pass of its own, 10 ms after the one before.
    // Recorded and exported meanwhile, then the recording replayed with the
    // export on: both workbooks hold the rows of frames, in order.
    void exportLiveAndInReplay(const QList<QByteArray>& frames, const QList<QByteArray>& reads, bool apart)
    {
        QFile file(QDir(ZPathLocal::kProtocol).filePath("pair.json"));
        QVERIFY(QDir().mkpath(ZPathLocal::kProtocol));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(kPairFile) == qint64(qstrlen(kPairFile)));
        file.close();
        WidgetProtocolManager selector;
        selector.chooseProtocol("pair");
        QCOMPARE(selector.protocols("pair").size(), 1);

        QVector<QStringList> expected;
        for (const QByteArray& frame : frames)
            expected << rowOf(frame);

        bar_->actionRecording()->trigger();
        bar_->actionExport()->setChecked(true);
        QVERIFY(DataExportManager::instance()->isExporting());
        for (const QByteArray& read : reads) {
            rig_->sendFromDevice(read);
            if (apart) {
                QTRY_VERIFY(ProtocolFrameExtraction::me->isDrained());
                QTest::qWait(10);
            }
        }
        QTRY_VERIFY(ProtocolFrameExtraction::me->isDrained());
        bar_->actionExport()->setChecked(false);
        bar_->actionRecording()->trigger();
        QCOMPARE(exportedRows(), expected);
        const QString recording = bar_->savedRecordingFileName();
        QVERIFY(QFileInfo::exists(recording));

        bar_->actionExport()->setChecked(true);
        FileDialogAnswer answer(recording);
        bar_->actionReplay()->trigger();
        QVERIFY(bar_->actionReplay()->isChecked());
        // The end of the replay switches the export off.
        QTRY_VERIFY_WITH_TIMEOUT(!bar_->actionExport()->isChecked(), 60000);
        QCOMPARE(exportedRows(), expected);
        bar_->actionReplay()->trigger(); // leave
    }

private slots:
    void initTestCase()
    {
        ZPathLocal::init();
        setUrlOpener(recordOpen);
        WidgetProtocolManager::emptyFolderQuestion_ = [](QWidget*) { return false; };
        ModelViewManagers::createInstance(nullptr);
        rig_ = std::make_unique<PlayerBarRig>();
        rig_->plugDevice();
        bar_ = rig_->bar();
    }

    void cleanupTestCase()
    {
        rig_.reset();
        delete ModelViewManagers::me;
        WidgetProtocolManager::emptyFolderQuestion_ = nullptr;
    }

    // 600 frames, a third of them ending in 5C: the first 300 each read on
    // its own, the rest three to a read.
    void everyFrameReachesTheWorkbookLiveAndInReplay()
    {
        QList<QByteArray> frames;
        for (int n = 1; n <= 600; ++n)
            frames << pairFrame(n);
        QList<QByteArray> reads = frames.mid(0, 300);
        for (int n = 300; n < 600; n += 3)
            reads << frames.at(n) + frames.at(n + 1) + frames.at(n + 2);
        exportLiveAndInReplay(frames, reads, false);
    }

    // 300 frames, every other holding 5C 5C 02, each read as its first 7
    // bytes and then its sum: the hit inside the frame is no frame, and the
    // frame is whole once its sum comes.
    void aShortHitInsideAFrameCostsNoFrame()
    {
        QList<QByteArray> frames;
        QList<QByteArray> reads;
        for (int n = 1; n <= 300; ++n) {
            frames << shortHitFrame(n);
            reads << frames.last().left(7) << frames.last().mid(7);
        }
        exportLiveAndInReplay(frames, reads, true);
    }
};

ZTEST_MAIN(TestCustomizedExport)
#include "tst_customizedexport.moc"
