// The indexed threads: start and ordered end, moving objects to workers and
// running functions in a thread, blocking or not.
#include "common/zblockingcallscope.h"
#include "common/zthreadmanager.h"
#include "testenvironment.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {
using Manager = std::unique_ptr<ZThreadManager>;

Manager startedManager()
{
    Manager manager(ZThreadManager::createInstance());
    manager->startAll();
    return manager;
}

// Runs a local event loop until done() holds; returns whether it did in time.
template <typename Pred>
bool spinUntil(Pred done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}
} // namespace

class TestZThreadManager : public QObject
{
    Q_OBJECT
private slots:
    void sixThreadsWithTheirPriorities()
    {
        Manager manager(ZThreadManager::createInstance());
        QCOMPARE(ZThreadManager::me, manager.get());
        QCOMPARE(ZThreadManager::createInstance(), manager.get());
        QCOMPARE(manager->threadOf(ZThreadManager::kThreadGui), QThread::currentThread());
        const QThread::Priority expected[] = {QThread::HighestPriority, QThread::NormalPriority,
                                              QThread::HighPriority,    QThread::NormalPriority,
                                              QThread::NormalPriority,  QThread::TimeCriticalPriority};
        QSet<QThread*> threads;
        for (int i = 0; i <= 5; ++i) {
            const auto index = ZThreadManager::ThreadIndex(i);
            threads << manager->threadOf(index);
            QCOMPARE(manager->priorityOf(index), expected[i]);
            if (i > 0)
                QVERIFY(!manager->threadOf(index)->isRunning());
        }
        QCOMPARE(threads.size(), 6);

        manager->startAll();
        for (int i = 1; i <= 5; ++i) {
            QThread* worker = manager->threadOf(ZThreadManager::ThreadIndex(i));
            QVERIFY(worker->isRunning());
            QCOMPARE(worker->priority(), expected[i]);
        }
        manager.reset();
        QCOMPARE(ZThreadManager::me, nullptr);
    }

    void callsIntoTheCallersOwnThreadRunAtOnce_data()
    {
        QTest::addColumn<int>("method");
        QTest::newRow("blocking") << int(ZThreadManager::kRunBlocking);
        QTest::newRow("async") << int(ZThreadManager::kRunAsync);
    }
    void callsIntoTheCallersOwnThreadRunAtOnce()
    {
        QFETCH(int, method);
        Manager manager = startedManager();
        bool ran = false;
        ZThreadManager::runInThread(ZThreadManager::kThreadGui, [&ran] { ran = true; },
                                    ZThreadManager::RunMethod(method));
        QVERIFY(ran);

        // The same on a worker calling into itself: no dead lock.
        std::atomic<int> state{0};
        ZThreadManager::runInThread(ZThreadManager::kThreadDataProcessing, [&state, method] {
            bool inner = false;
            ZThreadManager::runInThread(ZThreadManager::kThreadDataProcessing, [&inner] { inner = true; },
                                        ZThreadManager::RunMethod(method));
            state = inner ? 1 : 2;
        });
        QVERIFY(spinUntil([&state] { return state != 0; }));
        QCOMPARE(state.load(), 1);

        QVERIFY_EXCEPTION_THROWN(ZThreadManager::runInThread(ZThreadManager::kThreadGui, FunctionRunInThread(),
                                                             ZThreadManager::kRunBlocking),
                                 std::bad_function_call);
    }

    void asyncCallFromAWorkerRunsLaterOnTheGuiThread()
    {
        Manager manager = startedManager();
        QSemaphore workerDone;
        std::atomic<bool> ran{false};
        std::atomic<bool> ranBeforeReturn{true};
        QThread* ranOn = nullptr;
        ZThreadManager::runInThread(ZThreadManager::kThreadRecordReplay, [&] {
            ZThreadManager::runInThread(ZThreadManager::kThreadGui, [&] {
                ranOn = QThread::currentThread();
                ran = true;
            });
            ranBeforeReturn = ran.load();
            workerDone.release();
        });
        // The GUI thread serves no events until the worker has returned.
        QVERIFY(workerDone.tryAcquire(1, 10000));
        QVERIFY(!ranBeforeReturn);
        QVERIFY(!ran);
        QVERIFY(spinUntil([&ran] { return ran.load(); }));
        QCOMPARE(ranOn, QThread::currentThread());
    }

    void blockingCallsFromTwoWorkersReturnIndependently()
    {
        Manager manager = startedManager();
        std::atomic<bool> firstStarted{false}, firstFinished{false}, secondFinished{false};
        std::atomic<bool> firstReturned{false}, secondReturned{false};
        std::atomic<bool> secondReturnedDuringFirst{false};
        std::atomic<bool> firstReturnedBeforeItsEnd{false}, secondReturnedBeforeItsEnd{false};
        std::atomic<bool> earlierAsyncRan{false};

        // Worker 1: an asynchronous call, then a blocking call whose function
        // waits (serving events) until worker 2 has got its answer.
        ZThreadManager::runInThread(ZThreadManager::kThreadRecordReplay, [&] {
            ZThreadManager::runInThread(ZThreadManager::kThreadGui, [&] { earlierAsyncRan = true; });
            ZThreadManager::runInThread(ZThreadManager::kThreadGui, [&] {
                firstStarted = true;
                spinUntil([&] { return secondReturned.load(); });
                secondReturnedDuringFirst = secondReturned.load();
                QTest::qWait(20);
                firstFinished = true;
            }, ZThreadManager::kRunBlocking);
            firstReturnedBeforeItsEnd = !firstFinished;
            firstReturned = true;
        });
        // Worker 2 asks while the GUI thread is inside the first function.
        ZThreadManager::runInThread(ZThreadManager::kThreadFrameExtraction, [&] {
            while (!firstStarted)
                QThread::msleep(1);
            ZThreadManager::runInThread(ZThreadManager::kThreadGui, [&] { secondFinished = true; },
                                        ZThreadManager::kRunBlocking);
            secondReturnedBeforeItsEnd = !secondFinished;
            secondReturned = true;
        });
        QVERIFY(spinUntil([&] { return firstReturned && secondReturned; }));
        QVERIFY(earlierAsyncRan);
        QVERIFY(secondReturnedDuringFirst);
        QVERIFY(!firstReturnedBeforeItsEnd);
        QVERIFY(!secondReturnedBeforeItsEnd);
    }

    // A worker waits, within a scope, for a function of the GUI thread; the
    // GUI thread gives the scope up without serving events, while the call
    // waits or before it is made: the worker's wait ends, its function never
    // runs (not even once the GUI thread serves its events), and a later
    // call within the scope returns at once without queuing anything, until
    // the scope is reset.
    void givenUpBlockingCallsEndAndNeverRun_data()
    {
        QTest::addColumn<bool>("whileWaiting");
        QTest::newRow("while the call waits") << true;
        QTest::newRow("before the call is made") << false;
    }
    void givenUpBlockingCallsEndAndNeverRun()
    {
        QFETCH(bool, whileWaiting);
        Manager manager = startedManager();
        ZBlockingCallScope scope;
        QSemaphore givenUp, workerDone;
        std::atomic<int> ran{0};
        std::atomic<bool> afterResetRan{false};
        // Each call says which way it was given up: the path taken.
        const QRegularExpression whileItWaited("thread 0 was given up while it waited");
        const QRegularExpression beforeItWasQueued("thread 0 was given up before it was queued");
        QTest::ignoreMessage(QtWarningMsg, whileWaiting ? whileItWaited : beforeItWasQueued);
        QTest::ignoreMessage(QtWarningMsg, beforeItWasQueued);
        ZThreadManager::runInThread(ZThreadManager::kThreadRecordReplay, [&] {
            const ZBlockingCallScope::Enter inScope(&scope);
            if (!whileWaiting)
                givenUp.acquire();
            ZThreadManager::runInThread(ZThreadManager::kThreadGui, [&] { ++ran; }, ZThreadManager::kRunBlocking);
            ZThreadManager::runInThread(ZThreadManager::kThreadGui, [&] { ++ran; }, ZThreadManager::kRunBlocking);
            workerDone.release();
        });
        if (whileWaiting) {
            // The GUI thread serves no events, so the call waits until it is
            // given up.
            QDeadlineTimer patience(10000);
            while (scope.waitingCalls() == 0 && !patience.hasExpired())
                QThread::msleep(1);
            QCOMPARE(scope.waitingCalls(), 1);
        }
        scope.giveUp();
        givenUp.release();
        QVERIFY(workerDone.tryAcquire(1, 10000));
        QCOMPARE(scope.waitingCalls(), 0);
        // What was queued is served now; given up, it does not run.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(ran.load(), 0);

        scope.reset();
        ZThreadManager::runInThread(ZThreadManager::kThreadRecordReplay, [&] {
            const ZBlockingCallScope::Enter inScope(&scope);
            ZThreadManager::runInThread(ZThreadManager::kThreadGui, [&] { ++ran; }, ZThreadManager::kRunBlocking);
            afterResetRan = ran == 1;
        });
        QVERIFY(spinUntil([&] { return afterResetRan.load(); }));
    }

    void blockingCallKeepsTheCallerServingItsEvents()
    {
        Manager manager = startedManager();
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(5);
        QThread* ranOn = nullptr;
        bool nestedRanOnGui = false;
        ZThreadManager::runInThread(ZThreadManager::kThreadDataProcessing, [&] {
            ranOn = QThread::currentThread();
            QThread::msleep(80);
            // Back into the waiting GUI thread: served by its local loop.
            ZThreadManager::runInThread(ZThreadManager::kThreadGui, [&] {
                nestedRanOnGui = QThread::currentThread() == qApp->thread();
            }, ZThreadManager::kRunBlocking);
        }, ZThreadManager::kRunBlocking);
        QCOMPARE(ranOn, manager->threadOf(ZThreadManager::kThreadDataProcessing));
        QVERIFY(nestedRanOnGui);
        QVERIFY(ticks > 0);
    }

    void movedObjectsAreDeletedWhenTheirThreadEnds()
    {
        Manager manager = startedManager();
        QPointer<QObject> moved = new QObject;
        QPointer<QTimer> timer = new QTimer;
        ZThreadManager::moveObjectToThread(moved, ZThreadManager::kThreadFrameExtraction);
        ZThreadManager::moveObjectToThread(timer, ZThreadManager::kThreadChartRefresh);
        QCOMPARE(moved->thread(), manager->threadOf(ZThreadManager::kThreadFrameExtraction));
        // Moving it there again (the timer manager is moved at start-up and by
        // the main window) changes nothing.
        ZThreadManager::moveObjectToThread(moved, ZThreadManager::kThreadFrameExtraction);
        QCOMPARE(moved->thread(), manager->threadOf(ZThreadManager::kThreadFrameExtraction));
        QCOMPARE(timer->thread(), manager->threadOf(ZThreadManager::kThreadChartRefresh));

        QObject parent;
        auto* child = new QObject(&parent);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("has parent .* move thread failed"));
        ZThreadManager::moveObjectToThread(child, ZThreadManager::kThreadFrameExtraction);
        QCOMPARE(child->thread(), QThread::currentThread());

        manager->quitAll();
        QVERIFY(moved.isNull());
        QVERIFY(timer.isNull());
        for (int i = 1; i <= 5; ++i)
            QVERIFY(manager->threadOf(ZThreadManager::ThreadIndex(i))->isFinished());
        QCOMPARE(child->parent(), &parent);

        // Ended workers take no more calls.
        bool ran = false;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("thread 3 has ended"));
        ZThreadManager::runInThread(ZThreadManager::kThreadDataProcessing, [&ran] { ran = true; },
                                    ZThreadManager::kRunBlocking);
        QVERIFY(!ran);
    }

    void workersBeforeTheirStart()
    {
        Manager manager(ZThreadManager::createInstance());
        // A blocking call into a worker that does not run would never return.
        bool ran = false;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("does not run"));
        ZThreadManager::runInThread(ZThreadManager::kThreadTimer, [&ran] { ran = true; },
                                    ZThreadManager::kRunBlocking);
        QVERIFY(!ran);
        // An asynchronous one runs once the worker starts.
        std::atomic<bool> asyncRan{false};
        ZThreadManager::runInThread(ZThreadManager::kThreadTimer, [&asyncRan] { asyncRan = true; });
        manager->startAll();
        QVERIFY(spinUntil([&asyncRan] { return asyncRan.load(); }));
        manager.reset();

        // Objects moved to workers that never started go when the manager goes.
        manager.reset(ZThreadManager::createInstance());
        QPointer<QObject> moved = new QObject;
        ZThreadManager::moveObjectToThread(moved, ZThreadManager::kThreadRecordReplay);
        manager.reset();
        QVERIFY(moved.isNull());
    }

    // A worker waits, within a scope, for a function of the GUI thread, and
    // that function gives the scope up, at once or from a local event loop
    // of its own, then waits for the worker without serving events (as the
    // deletion of a decoder waits for its frame): the worker's wait ends
    // while the function still runs, and the function goes on to its end.
    void givingUpFromTheFunctionWaitedForAnswersTheCall_data()
    {
        QTest::addColumn<bool>("nested");
        QTest::newRow("in the function") << false;
        QTest::newRow("in a local event loop of the function") << true;
    }
    void givingUpFromTheFunctionWaitedForAnswersTheCall()
    {
        QFETCH(bool, nested);
        Manager manager = startedManager();
        ZBlockingCallScope scope;
        std::atomic<bool> returned{false};
        bool returnedWhileServed = false;
        bool functionEnded = false;
        const auto giveUpAndWait = [&] {
            scope.giveUp();
            QElapsedTimer clock;
            clock.start();
            while (!returned && clock.elapsed() < 10000)
                QThread::msleep(1);
            returnedWhileServed = returned;
        };
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("answered while its function still ran"));
        ZThreadManager::runInThread(ZThreadManager::kThreadRecordReplay, [&] {
            const ZBlockingCallScope::Enter inScope(&scope);
            ZThreadManager::runInThread(ZThreadManager::kThreadGui, [&] {
                if (nested) {
                    QEventLoop loop;
                    QTimer::singleShot(0, &loop, [&] {
                        giveUpAndWait();
                        loop.quit();
                    });
                    loop.exec();
                } else {
                    giveUpAndWait();
                }
                functionEnded = true;
            }, ZThreadManager::kRunBlocking);
            returned = true;
        });
        QVERIFY(spinUntil([&] { return functionEnded; }));
        QVERIFY(returnedWhileServed);
    }
};

ZTEST_MAIN(TestZThreadManager)
#include "tst_zthreadmanager.moc"
