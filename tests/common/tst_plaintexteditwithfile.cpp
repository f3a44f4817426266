// Text views mirrored to temporary files, saving and clearing them, and the
// memory manager that empties them together when they pass the budget.
#include "common/widgets/plaintexteditwithfile.h"
#include "common/widgets/plaintexteditwithfilemanager.h"
#include "common/widgets/zplaintextedittimedrefresh.h"
#include "common/zpathlocal.h"
#include "testenvironment.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>
#include <QSettings>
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
        // b grows: both go at the next check
        appendCharacters(b, 60000, 'c');
        QVERIFY(manager_->estimatedMemory() > 25.5);
        QVERIFY(QTest::qWaitFor([&] { return a.toPlainText().isEmpty() && b.toPlainText().isEmpty(); },
                                PlainTextEditWithFileManager::kCheckIntervalMs + 3000));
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

    void temporaryFileLivesWithTheView()
    {
        auto* view = new PlainTextEditWithFile;
        const QString file = view->temporaryFileName();
        QVERIFY(QFile::exists(file));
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
