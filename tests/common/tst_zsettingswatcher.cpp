// Settings that cannot be written: told once, in a box and in the log, with
// the file's path; kept in use meanwhile and saved once the file can be
// written again.
#include "common/zmessagemanager.h"
#include "common/zsettingswatcher.h"
#include "scratchmount.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include <memory>

namespace {

QStringList warnings;
QtMessageHandler previousHandler = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg)
        warnings << message;
    previousHandler(type, context, message);
}

QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestZSettingsWatcher : public QObject
{
    Q_OBJECT
private slots:
    void unwritableSettingsAreToldOnceAndSavedLater()
    {
        const QString file = TestEnvironment::instance()->settingsFile();
        ScratchMount mount(QFileInfo(file).absolutePath(), "size=1m");
        if (!mount.isMounted())
            QSKIP(qPrintable(mount.error()));
        QStringList boxes;
        ZMessageManager::showOnMessageBox_ = [&boxes](const QString& text) { boxes << text; };
        previousHandler = qInstallMessageHandler(collectWarnings);
        std::unique_ptr<ZSettingsWatcher> watcher(ZSettingsWatcher::createInstance(nullptr));
        QCOMPARE(ZSettingsWatcher::me, watcher.get());

        QSettings().setValue("Kept", 1);
        QVERIFY(watcher->check());
        QVERIFY(fileContent(file).contains("Kept=1"));
        QVERIFY(mount.setReadOnly(true));
        // most of the program's settings objects are gone right after the change
        QSettings().setValue("Changed", 2);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.size(), 1, 3 * ZSettingsWatcher::kCheckIntervalMs);
        QVERIFY2(boxes.first().contains(QDir::toNativeSeparators(file)), qPrintable(boxes.first()));
        QVERIFY(boxes.first().startsWith("The settings cannot be saved"));
        QCOMPARE(warnings.filter("settings file " + file + " cannot be written").size(), 1);
        QVERIFY(watcher->hasTold());

        // still in use, told once
        QCOMPARE(QSettings().value("Changed").toInt(), 2);
        QSettings().setValue("Changed", 3);
        QVERIFY(!watcher->check());
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(warnings.filter("cannot be written").size(), 1);

        // writable again: what changed meanwhile is saved
        QVERIFY(mount.setReadOnly(false));
        QVERIFY(watcher->check());
        QVERIFY(!watcher->hasTold());
        const QByteArray saved = fileContent(file);
        QVERIFY2(saved.contains("Changed=3") && saved.contains("Kept=1"), saved.constData());

        watcher.reset();
        QCOMPARE(ZSettingsWatcher::me, nullptr);
        qInstallMessageHandler(previousHandler);
        ZMessageManager::showOnMessageBox_ = nullptr;
    }
};

ZTEST_GUILESS_MAIN(TestZSettingsWatcher)
#include "tst_zsettingswatcher.moc"
