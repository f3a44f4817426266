// A customized protocol chosen from its file in the protocol folder, as a
// user does, with a device streaming its frames: recorded and exported live,
// then the recording replayed with the export on. Every frame is one row of
// the workbook, in order, both times.
#include "dialoganswerer.h"
#include "testenvironment.h"

#include "../device_link/playerbarrig.h"
#include "../device_link/xlsxreadback.h"

#include "ModelView/View/modelviewmanagers.h"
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
        QFile file(QDir(ZPathLocal::kProtocol).filePath("pair.json"));
        QVERIFY(QDir().mkpath(ZPathLocal::kProtocol));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(kPairFile) == qint64(qstrlen(kPairFile)));
        file.close();
        WidgetProtocolManager selector;
        selector.chooseProtocol("pair");
        QCOMPARE(selector.protocols("pair").size(), 1);

        QVector<QStringList> expected;
        for (int n = 1; n <= 600; ++n)
            expected << rowOf(pairFrame(n));

        bar_->actionRecording()->trigger();
        bar_->actionExport()->setChecked(true);
        QVERIFY(DataExportManager::instance()->isExporting());
        for (int n = 1; n <= 300; ++n)
            rig_->sendFromDevice(pairFrame(n));
        for (int n = 301; n <= 600; n += 3)
            rig_->sendFromDevice(pairFrame(n) + pairFrame(n + 1) + pairFrame(n + 2));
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
};

ZTEST_MAIN(TestCustomizedExport)
#include "tst_customizedexport.moc"
