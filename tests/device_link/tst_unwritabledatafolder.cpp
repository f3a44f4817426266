// Saving into a data folder tree that could not be made: the program's
// folder lies on a read-only file system, so none of its data folders
// exists. The start says which folders cannot be written, and a recording
// or an export that cannot be saved names the folder and why, not the
// system's "No such file or directory".
#include "scratchmount.h"
#include "testenvironment.h"

#include "ModelView/View/currentmodelmanager.h"
#include "common/zmessagemanager.h"
#include "common/zpathlocal.h"
#include "device_link/export/dataexportmanager.h"
#include "device_link/export/dataexportobserver.h"
#include "device_link/protocol/protocolbase.h"
#include "device_link/recording/recordingcharger.h"

#include <QDir>
#include <QtTest>

#include <memory>

namespace {

QStringList gWarnings;
QtMessageHandler gPrevious = nullptr;

void keepWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg)
        gWarnings << text;
    if (gPrevious)
        gPrevious(type, context, text);
}

class ExportingProtocol : public ProtocolBase, public DataExportObserver
{
public:
    ExportingProtocol()
        : ProtocolBase(QStringLiteral("Zolta_Test_Frame"))
        , DataExportObserver(this)
    {
        header_ = QByteArray("\xaa", 1);
        length_ = 2;
        exportHeaders_ = QStringList{"n"};
    }
    void handleData(const QByteArray&) override { updateExport(); }
    QList<QVariant> handleExportValues() override { return {1}; }
};

} // namespace

class TestUnwritableDataFolder : public QObject
{
    Q_OBJECT

    QString base_;
    std::unique_ptr<ScratchMount> mount_;
    QStringList boxes_;

    // What every text names: the folder that cannot be made, and the
    // read-only folder that stops it.
    QString cannotBeMade(const QString& folder) const
    {
        return QStringLiteral("the folder %1 cannot be made: %2 is read-only").arg(folder, base_);
    }

private slots:
    void initTestCase()
    {
        base_ = TestEnvironment::instance()->localBase();
        mount_ = std::make_unique<ScratchMount>(base_, "ro,size=1m");
        if (!mount_->isMounted())
            QSKIP(qPrintable(mount_->error()));
        gPrevious = qInstallMessageHandler(keepWarnings);
        ZPathLocal::init();
        qInstallMessageHandler(gPrevious);
        setCurrentProtocolNameProvider([] { return QStringLiteral("Zolta_Test_Frame"); });
        ZMessageManager::showOnMessageBox_ = [this](const QString& text) { boxes_ << text; };
    }

    void cleanupTestCase()
    {
        ZMessageManager::showOnMessageBox_ = nullptr;
        delete DataExportManager::me;
        mount_.reset();
    }

    void startTellsWhichFoldersCannotBeWritten()
    {
        QVERIFY(!QFileInfo::exists(ZPathLocal::kRecording));
        for (const QString& folder : {ZPathLocal::kRecording, ZPathLocal::kExportData, ZPathLocal::kLog})
            QVERIFY2(gWarnings.filter("data folder " + folder + " cannot be written: read-only file system at "
                                      + base_)
                             .size()
                         == 1,
                     qPrintable(gWarnings.join('\n')));
    }

    // A run keeps what it receives on disk as it comes: with no folder for
    // that, it does not start, and says why.
    void recordingNamesTheFolder()
    {
        RecordingCharger recorder;
        QVERIFY(!recorder.startRecording());
        QCOMPARE(recorder.errorString(), cannotBeMade(ZPathLocal::kUnsavedData));
        QVERIFY(!recorder.hasUnsavedData());
    }

    void exportNamesTheFolder()
    {
        ExportingProtocol protocol;
        protocol.setIsUsingForRead(true);
        DataExportManager* manager = DataExportManager::instance();
        manager->handleStatusChanged(true);
        protocol.updateData(QByteArray("\xaa\x01", 2));
        manager->handleStatusChanged(false);
        QCOMPARE(boxes_.size(), 1);
        QCOMPARE(boxes_.first(), QStringLiteral("The data export could not start: %1")
                                     .arg(cannotBeMade(ZPathLocal::kUnsavedData)));
    }
};

ZTEST_MAIN(TestUnwritableDataFolder)
#include "tst_unwritabledatafolder.moc"
