// Text views mirrored to temporary files, saving and clearing them, and the
// memory manager that empties them together when they pass the budget.
#include "common/widgets/plaintexteditwithfile.h"
#include "common/widgets/plaintexteditwithfilemanager.h"
#include "common/widgets/textviewcopy.h"
#include "common/widgets/zplaintextedittimedrefresh.h"
#include "common/zdiskreservation.h"
#include "common/zmessagemanager.h"
#include "common/zpathlocal.h"
#include "scratchmount.h"
#include "testenvironment.h"

#include <QAction>
#include <QDateTime>
#include <QLockFile>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTest>

namespace {
QString opened;
bool recordOpen(const QString& url)
{
    opened = url;
    return true;
}

QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QAction* menuEntry(QMenu* menu, const QString& start)
{
    for (QAction* action : menu->actions()) {
        if (action->text().startsWith(start))
            return action;
    }
    return nullptr;
}

// Counts the warnings logged while it lives that contain a text.
class WarningCounter
{
public:
    explicit WarningCounter(const QString& text)
    {
        text_ = text;
        count_ = 0;
        last_.clear();
        previous_ = qInstallMessageHandler(handle);
    }
    ~WarningCounter() { qInstallMessageHandler(previous_); }
    int count() const { return count_; }
    QString last() const { return last_; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtWarningMsg && message.contains(text_)) {
            ++count_;
            last_ = message;
        }
        previous_(type, context, message);
    }
    static inline QString text_;
    static inline int count_ = 0;
    static inline QString last_;
    static inline QtMessageHandler previous_ = nullptr;
};

// A file of size bytes, last written ageMs ago.
bool makeFile(const QString& path, int size, qint64 ageMs = 0)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(size, 'x')) != size || !file.flush())
        return false;
    return file.setFileTime(QDateTime::currentDateTime().addMSecs(-ageMs), QFileDevice::FileModificationTime);
}

// A lock file as a process of that id and name on this machine leaves it.
bool makeLock(const QString& path, qint64 pid, const QString& processName)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly)
        && file.write(QByteArray::number(pid) + '\n' + processName.toUtf8() + '\n'
                      + QSysInfo::machineHostName().toUtf8() + '\n')
        > 0;
}

// Lines of 1000 characters into a copy, written out.
void appendKilobytes(TextViewCopy& copy, int n)
{
    const QByteArray line = QByteArray(999, 'y') + '\n';
    for (int i = 0; i < n; ++i)
        copy.append(line);
    copy.flush();
}

// Appends about n characters in lines of 1000.
void appendCharacters(PlainTextEditWithFile& view, int n, char c = 'x')
{
    const QString line(1000, QLatin1Char(c));
    for (int i = 0; i < n / 1000; ++i)
        view.appendPlainText(line);
}
} // namespace

class TestPlainTextEditWithFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ZPathLocal::init();
        QSettings().setValue("MaximumMemory", 20); // below the range: taken as 50
        manager_ = PlainTextEditWithFileManager::createInstance(this);
        QCOMPARE(manager_->maximumMemory_, 50.0);
        setUrlOpener(recordOpen);
    }

    void estimateCountsCharacters()
    {
        PlainTextEditWithFile view;
        QVERIFY(view.isReadOnly());
        QVERIFY(!view.document()->isUndoRedoEnabled());
        appendCharacters(view, 1000000);
        QCOMPARE(view.total(), qint64(1000000));
        QVERIFY(qAbs(view.memory() - 5.3406) < 0.001);
        QVERIFY(manager_->views().contains(&view));
    }

    void viewsOverTheBudgetAreEmptiedTogether()
    {
        PlainTextEditWithFile a;
        PlainTextEditWithFile b;
        manager_->maximumMemory_ = 25.5;
        // 25 + 0.2 + 0.2 MB: within the budget
        appendCharacters(a, 38000, 'a');
        appendCharacters(b, 38000, 'b');
        QVERIFY(!manager_->checkMemory());
        QVERIFY(!a.toPlainText().isEmpty());
        // b grows past the budget: both go at once, not only at the
        // manager's next look, up to which a fast stream would pile up
        // seconds of text; so do queued lines when they are shown
        appendCharacters(b, 60000, 'c');
        QVERIFY(a.toPlainText().isEmpty());
        QCOMPARE(a.total(), qint64(0));
        QVERIFY(b.total() < 60000); // only the lines after the emptying
        QVERIFY(manager_->estimatedMemory() <= 25.5);
        a.queuePlainText(QString(100000, 'q'));
        a.flushQueued();
        QCOMPARE(a.total(), qint64(0));
        QCOMPARE(b.memory(), 0.0);
        manager_->maximumMemory_ = 200;

        // the files kept everything: a save holds the lines from before the clear
        b.appendPlainText("after the clear");
        const QString saved = b.saveToFile();
        QVERIFY(!saved.isEmpty());
        QCOMPARE(opened, ZPathLocal::kHistoryData);
        const QByteArray text = fileContent(saved);
        QCOMPARE(text.count('\n'), 38 + 60 + 1);
        QVERIFY(text.startsWith(QByteArray(1000, 'b') + '\n'));
        QVERIFY(text.endsWith("after the clear\n"));
        // the next save holds only what came after this one
        b.appendPlainText("later");
        QTest::qWait(2); // a distinct file name
        QCOMPARE(fileContent(b.saveToFile()), QByteArray("later\n"));
    }

    void menuOffersSaveWithSizeAndClear()
    {
        PlainTextEditWithFile view;
        appendCharacters(view, 262000);
        QScopedPointer<QMenu> menu(view.createFileContextMenu());
        QVERIFY(menuEntry(menu.data(), "Save to File 0.25 MB"));
        QAction* clear = menuEntry(menu.data(), "Clear");
        QVERIFY(clear);
        clear->trigger();
        QVERIFY(view.toPlainText().isEmpty());
        menu.reset(view.createFileContextMenu());
        QAction* save = menuEntry(menu.data(), "Save to File 0.00 MB");
        QVERIFY(save);
        opened.clear();
        const QStringList before = QDir(ZPathLocal::kHistoryData).entryList(QDir::Files);
        save->trigger();
        QCOMPARE(opened, ZPathLocal::kHistoryData);
        QStringList saves = QDir(ZPathLocal::kHistoryData).entryList(QDir::Files);
        for (const QString& old : before)
            saves.removeOne(old);
        QCOMPARE(saves.size(), 1);
        QCOMPARE(QFileInfo(ZPathLocal::kHistoryData + '/' + saves.first()).size(), 0);
    }

    void failedCopyKeepsTheText()
    {
        PlainTextEditWithFile view;
        view.appendPlainText("precious");
        const QString historyData = ZPathLocal::kHistoryData;
        ZPathLocal::kHistoryData = TestEnvironment::instance()->root() + "/no/such/folder";
        QCOMPARE(view.saveToFile(), QString());
        ZPathLocal::kHistoryData = historyData;
        view.appendPlainText("more");
        QCOMPARE(fileContent(view.saveToFile()), QByteArray("precious\nmore\n"));
    }

    // A line separator breaks a line inside one paragraph; the file gets a
    // new line for it, as the view's text does.
    void lineSeparatorsAreNewLinesInTheFile()
    {
        PlainTextEditWithFile view;
        const QString sep(QChar(QChar::LineSeparator));
        view.appendPlainText("[a]" + sep + "01 02\n[b]" + sep + "03\n");
        view.appendPlainText(sep + "x" + sep);
        QCOMPARE(view.blockCount(), 4);
        QCOMPARE(view.toPlainText(), QString("[a]\n01 02\n[b]\n03\n\n\nx\n"));
        QCOMPARE(view.total(), qint64(17 + 3));
        QCOMPARE(fileContent(view.saveToFile()), QByteArray("[a]\n01 02\n[b]\n03\n\n\nx\n\n"));
    }

    // Saves within one millisecond (two views, or one saved twice) keep a
    // file each; a file already there under a name is left as it is.
    void savesInOneMillisecondKeepAFileEach()
    {
        const PlainTextEditWithFile::Clock previous = PlainTextEditWithFile::setSaveClock(
            [] { return QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9, 10)); });
        const auto restore = qScopeGuard([previous] { PlainTextEditWithFile::setSaveClock(previous); });
        const QString stem = ZPathLocal::kHistoryData + "/2031_05_06-07_08_09_010";
        QFile left(stem + "_1.txt");
        QVERIFY(left.open(QIODevice::WriteOnly) && left.write("left there") == 10);
        left.close();

        PlainTextEditWithFile a;
        PlainTextEditWithFile b;
        QStringList saved;
        for (PlainTextEditWithFile* view : {&a, &b, &a}) {
            view->appendPlainText(QString::number(saved.size()));
            saved << view->saveToFile();
        }
        QCOMPARE(saved, (QStringList{stem + ".txt", stem + "_2.txt", stem + "_3.txt"}));
        for (int i = 0; i < saved.size(); ++i)
            QCOMPARE(fileContent(saved.at(i)), QByteArray::number(i) + '\n');
        QCOMPARE(fileContent(left.fileName()), QByteArray("left there"));
    }

    // Queued lines reach the view together at the next refresh and give the
    // view, the total and the file what one append each gives.
    void queuedLinesGiveWhatAppendsGive()
    {
        const QStringList steps = {"=first", "01 02 ", "", "a\nb", "x" + QString(QChar(QChar::LineSeparator)) + "y",
                                   "=direct", "last"};
        PlainTextEditWithFile queued;
        PlainTextEditWithFile appended;
        for (const QString& step : steps) {
            // "=" marks a direct append, which comes after what is queued.
            if (step.startsWith('=')) {
                queued.appendPlainText(step.mid(1));
                appended.appendPlainText(step.mid(1));
            } else {
                queued.queuePlainText(step);
                appended.appendPlainText(step);
            }
        }
        QCOMPARE(queued.queuedLines(), 1);
        QCOMPARE(queued.blockCount(), appended.blockCount() - 1);
        QTRY_COMPARE(queued.queuedLines(), 0);
        QCOMPARE(queued.blockCount(), appended.blockCount());
        QCOMPARE(queued.toPlainText(), appended.toPlainText());
        QCOMPARE(queued.total(), appended.total());
        QCOMPARE(fileContent(queued.saveToFile()), QByteArray("first\n01 02 \n\na\nb\nx\ny\ndirect\nlast\n"));
    }

    // Lines still queued when the view is emptied are not shown but stay
    // in the file; the menu's "Clear" drops them with the file.
    void clearingWithLinesQueued()
    {
        PlainTextEditWithFile view;
        view.appendPlainText("shown");
        view.queuePlainText("queued 1");
        view.queuePlainText("queued 2");
        view.clear();
        QCOMPARE(view.queuedLines(), 0);
        QTest::qWait(2 * PlainTextEditWithFile::kRefreshMs);
        QVERIFY(view.toPlainText().isEmpty());
        QCOMPARE(view.total(), qint64(0));
        QCOMPARE(fileContent(view.saveToFile()), QByteArray("shown\nqueued 1\nqueued 2\n"));

        view.queuePlainText("dropped");
        view.clearWithFile();
        QTest::qWait(2 * PlainTextEditWithFile::kRefreshMs);
        QVERIFY(view.toPlainText().isEmpty());
        QScopedPointer<QMenu> menu(view.createFileContextMenu());
        QVERIFY(menuEntry(menu.data(), "Save to File 0.00 MB"));
    }

    // A burst far larger than the stream's buffer: the file holds every
    // line once the menu shows its size.
    void fileHoldsABurst()
    {
        PlainTextEditWithFile view;
        QByteArray expected;
        for (int i = 0; i < 20000; ++i) {
            const QString line = QStringLiteral("%1 ").arg(i, 6, 16, QLatin1Char('0')).repeated(4);
            view.queuePlainText(line);
            expected += line.toLatin1() + '\n';
        }
        QScopedPointer<QMenu> menu(view.createFileContextMenu());
        QCOMPARE(fileContent(view.temporaryFileName()), expected);
        QCOMPARE(view.blockCount(), 20000);
    }

    // The copy runs to the end of what the view was given, without gaps, and
    // stays within the room of its folder or its bound: when either runs out
    // its oldest lines give way, once said in the log, and the menu tells
    // from when it holds the lines. A disk that another program fills takes
    // the copy's room while it is full, and gives it back afterwards.
    void copyKeepsTheLatestLinesWithinItsRoom_data()
    {
        QTest::addColumn<QString>("mountOptions"); // empty: the usual temporary folder
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<QString>("reason"); // of the one warning
        QTest::addColumn<bool>("othersFillTheDisk");
        QTest::newRow("small disk") << "size=4m" << TextViewCopy::kDefaultBound << "runs low" << false;
        QTest::newRow("disk filled by others") << "size=4m" << TextViewCopy::kDefaultBound << "" << true;
        QTest::newRow("bound") << QString() << qint64(1 << 20) << "reached its bound of 1 MB" << false;
    }
    void copyKeepsTheLatestLinesWithinItsRoom()
    {
        QFETCH(QString, mountOptions);
        QFETCH(qint64, bound);
        QFETCH(QString, reason);
        QFETCH(bool, othersFillTheDisk);
        const QString temp = ZPathLocal::kTemp;
        const QString folder = TestEnvironment::instance()->root() + "/copies";
        QScopedPointer<ScratchMount> mount;
        if (!mountOptions.isEmpty()) {
            mount.reset(new ScratchMount(folder, mountOptions));
            if (!mount->isMounted())
                QSKIP(qPrintable(mount->error()));
        }
        QDir().mkpath(folder);
        ZPathLocal::kTemp = folder;
        TextViewCopy::setBound(bound);
        const auto restore = qScopeGuard([&] {
            ZPathLocal::kTemp = temp;
            TextViewCopy::setBound(TextViewCopy::kDefaultBound);
        });
        const qint64 limit = mount ? QStorageInfo(folder).bytesTotal() : bound;
        const QString blocker = folder + "/blocker";

        WarningCounter warnings("give way to the latest ones");
        PlainTextEditWithFile view;
        QVERIFY(QFileInfo(view.temporaryFileName()).fileName().startsWith("zarvolin_text_"));
        QCOMPARE(QFileInfo(view.temporaryFileName()).absolutePath(), folder);
        const QString filler(990, QLatin1Char('x'));
        const int lines = 12 * 1024; // about 12 MB
        for (int i = 0; i < lines; ++i) {
            view.queuePlainText(QStringLiteral("%1 ").arg(i, 8, 10, QLatin1Char('0')) + filler);
            if (i % 1024 != 1023)
                continue;
            // the view itself is emptied as the memory manager would
            view.clear();
            QVERIFY2(view.copy().size() <= limit, qPrintable(QString::number(view.copy().size())));
            if (mount)
                QVERIFY(QStorageInfo(folder).bytesAvailable() >= 64 * 1024);
            if (othersFillTheDisk && i == 1023) {
                // another program leaves 100 kB free
                QFile fill(blocker);
                QVERIFY(fill.open(QIODevice::WriteOnly));
                const QByteArray block(4096, 'b');
                while (QStorageInfo(folder).bytesAvailable() > 100 * 1024)
                    QVERIFY(fill.write(block) == block.size() && fill.flush());
            }
            if (othersFillTheDisk && i == 6143)
                QVERIFY(QFile::remove(blocker));
        }
        QCOMPARE(warnings.count(), 1);
        QVERIFY2(warnings.last().contains(reason), qPrintable(warnings.last()));
        QScopedPointer<QMenu> menu(view.createFileContextMenu());
        QVERIFY(menuEntry(menu.data(), "Save to File"));
        QVERIFY2(menuEntry(menu.data(), "Save to File")->text().contains(" MB (only the lines from "),
                 qPrintable(menuEntry(menu.data(), "Save to File")->text()));

        const QByteArray saved = fileContent(view.saveToFile());
        QVERIFY(saved.endsWith(QStringLiteral("%1 ").arg(lines - 1, 8, 10, QLatin1Char('0')).toLatin1() + filler.toLatin1()
                               + '\n'));
        const QList<QByteArray> kept = saved.split('\n');
        QVERIFY(kept.size() > 100);
        const int first = kept.first().left(8).toInt();
        QVERIFY(first > 0);
        for (int i = 0; i < kept.size() - 1; ++i)
            QVERIFY(kept.at(i).startsWith(QStringLiteral("%1 ").arg(first + i, 8, 10, QLatin1Char('0')).toLatin1()));

        // after the save the copy holds everything again
        view.appendPlainText("after");
        menu.reset(view.createFileContextMenu());
        QVERIFY(menuEntry(menu.data(), "Save to File")->text().endsWith(" MB"));
    }

    // At start the copies of runs that were killed go; those of running
    // programs (this one's, another's) and one still being made stay.
    void staleCopiesGoHeldOnesStay()
    {
        const QString folder = TestEnvironment::instance()->root() + "/sweep";
        QDir().mkpath(folder);
        const qint64 hour = 3600 * 1000;
        TextViewCopy held(folder);
        held.append("kept\n");
        held.flush();
        QVERIFY(QFile::exists(held.currentFileName() + ".lock"));

        QProcess finished;
        finished.start("true", QStringList());
        QVERIFY(finished.waitForFinished());
        const qint64 deadPid = finished.processId() > 0 ? finished.processId() : 999999;
        QProcess other;
        other.start("sleep", {"60"});
        QVERIFY(other.waitForStarted());
        const auto stop = qScopeGuard([&other] {
            other.kill();
            other.waitForFinished();
        });

        const QString stale = folder + "/zarvolin_text_AAAAAA.txt";       // no lock, old
        const QString dead = folder + "/zarvolin_text_BBBBBB.txt";        // its process is gone
        const QString young = folder + "/zarvolin_text_CCCCCC.txt";       // no lock yet, just made
        const QString otherRun = folder + "/zarvolin_text_DDDDDD.txt";    // held by a running process
        const QString orphanLock = folder + "/zarvolin_text_EEEEEE.txt.lock";
        const QString foreign = folder + "/other_program.txt";
        QVERIFY(makeFile(stale, 3000, 2 * hour));
        QVERIFY(makeFile(dead, 5000, 10));
        QVERIFY(makeLock(dead + ".lock", deadPid, "zarvolin"));
        QVERIFY(makeFile(young, 700));
        QVERIFY(makeFile(otherRun, 900, 2 * hour));
        QVERIFY(makeLock(otherRun + ".lock", other.processId(), "sleep"));
        QVERIFY(makeLock(orphanLock, deadPid, "zarvolin"));
        QVERIFY(makeFile(foreign, 100, 2 * hour));

        QCOMPARE(TextViewCopy::removeStale(folder), qint64(3000 + 5000));
        for (const QString& gone : {stale, dead, dead + ".lock", orphanLock})
            QVERIFY2(!QFile::exists(gone), qPrintable(gone));
        for (const QString& kept : {young, otherRun, otherRun + ".lock", foreign, held.currentFileName(),
                                    held.currentFileName() + ".lock"})
            QVERIFY2(QFile::exists(kept), qPrintable(kept));
        // the held copy goes on as before
        held.append("more\n");
        QString error;
        QVERIFY2(held.saveTo(folder + "/saved.txt", &error), qPrintable(error));
        QCOMPARE(fileContent(folder + "/saved.txt"), QByteArray("kept\nmore\n"));
    }

    // Room that a pending save holds on the disk is not the copies' to take:
    // they give way before they reach it (told once in a box), reservations
    // on another disk do not count, and once it is given up the copy grows
    // into it again.
    void copyLeavesTheRoomOfAPendingSave()
    {
        const QString folder = TestEnvironment::instance()->root() + "/reserved";
        ScratchMount mount(folder, "size=16m");
        if (!mount.isMounted())
            QSKIP(qPrintable(mount.error()));
        QCoreApplication::processEvents(); // what earlier tests told
        QStringList boxes;
        ZMessageManager::showOnMessageBox_ = [&boxes](const QString& text) { boxes << text; };
        ZMessageManager::forgetShown(TextViewCopy::kRoomMessageKey);
        const auto unhook = qScopeGuard([] { ZMessageManager::showOnMessageBox_ = nullptr; });

        TextViewCopy copy(folder);
        const qint64 free = QStorageInfo(folder).bytesAvailable();
        const qint64 leftToCopies = 6 << 20;
        QCOMPARE(ZDiskReservation::reservedOn(folder), qint64(0));
        {
            const ZDiskReservation elsewhere(TestEnvironment::instance()->root() + "/other.xlsx", free);
            QCOMPARE(ZDiskReservation::reservedOn(folder), qint64(0));
        }
        // a file to be made in a folder not made yet
        ZDiskReservation save(folder + "/export_data/run.xlsx", free - leftToCopies);
        QCOMPARE(ZDiskReservation::reservedOn(folder + "/history_data"), free - leftToCopies);
        for (int i = 0; i < 12; ++i) {
            appendKilobytes(copy, 1024);
            QVERIFY2(QStorageInfo(folder).bytesAvailable() >= save.bytes(),
                     qPrintable(QString::number(QStorageInfo(folder).bytesAvailable())));
        }
        QVERIFY(copy.heldFrom().isValid());
        QTRY_COMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains("nearly full"), qPrintable(boxes.first()));

        save.setBytes(0);
        QCOMPARE(ZDiskReservation::reservedOn(folder), qint64(0));
        copy.clear();
        appendKilobytes(copy, 8 * 1024);
        QVERIFY(!copy.heldFrom().isValid());
        QCOMPARE(copy.size(), qint64(8 * 1024) * 1000);
        QCoreApplication::processEvents();
        QCOMPARE(boxes.size(), 1);
    }

    void temporaryFileLivesWithTheView()
    {
        auto* view = new PlainTextEditWithFile;
        const QString file = view->temporaryFileName();
        QVERIFY(QFile::exists(file));
        // named after the program in the temporary folder, where a user
        // looking for what takes the room finds it
        QCOMPARE(QFileInfo(file).absolutePath(), ZPathLocal::kTemp);
        QVERIFY(QFileInfo(file).fileName().startsWith("zarvolin_text_"));
        delete view;
        QVERIFY(!QFile::exists(file));
        QVERIFY(manager_->views().isEmpty());
    }

    void timedRefreshMovesTheBufferAsOneParagraph()
    {
        ZPlainTextEditTimedRefresh view;
        view.setRefreshPeried(20);
        view.appendText2Buffer("ab");
        view.appendText2Buffer("cd");
        QVERIFY(view.toPlainText().isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return !view.toPlainText().isEmpty(); }, 3000));
        QCOMPARE(view.toPlainText(), QString("abcd"));
        QVERIFY(view.isReadOnly());
    }

    // Deletes the manager: keep it last.
    void viewOutlivingTheManager()
    {
        auto* view = new PlainTextEditWithFile;
        delete manager_;
        QCOMPARE(PlainTextEditWithFileManager::me, nullptr);
        delete view;
        PlainTextEditWithFile unregistered;
        unregistered.appendPlainText("fine");
    }

private:
    PlainTextEditWithFileManager* manager_ = nullptr;
};

ZTEST_MAIN(TestPlainTextEditWithFile)
#include "tst_plaintexteditwithfile.moc"
