// Pooled time limits on the timer thread and the waits built on them.
#include "common/zalgo.h"
#include "common/zthreadmanager.h"
#include "common/ztimehandle.h"
#include "common/ztimermanager.h"
#include "testenvironment.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {
class Emitter : public QObject
{
    Q_OBJECT
signals:
    void fired();
    void firedWith(int value, QString text);
};

// Emits fired() after ms from the calling thread's event loop.
void emitLater(Emitter* emitter, int ms)
{
    QTimer::singleShot(ms, emitter, [emitter] { emit emitter->fired(); });
}
} // namespace

class TestZTimerManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        threads_.reset(ZThreadManager::createInstance());
        ZThreadManager::moveObjectToThread(ZTimerManager::createInstance(), ZThreadManager::kThreadTimer);
    }

    void waitsBeforeTheTimerThreadRunsStillEnd()
    {
        // The manager sits on a thread that has not started: a timed wait
        // must neither hang nor end early.
        QVERIFY(!ZTimerManager::me->isTicking());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("timer thread does not run.*40 ms"));
        QElapsedTimer clock;
        clock.start();
        ZTimerManager::delay(40);
        QVERIFY(clock.elapsed() >= 40);
        Emitter silent;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("timer thread does not run"));
        QVERIFY(ZTimerManager::waitForSignal(30, &silent, &Emitter::fired));

        threads_->startThread(ZThreadManager::kThreadTimer);
        QVERIFY(ZTimerManager::me->isTicking());
    }

    void handleFiresOnceFromTheTimerThread()
    {
        std::atomic<int> fired{0};
        std::atomic<QThread*> firedOn{nullptr};
        ZTimeHandle* handle = ZTimerManager::me->freeTimeHandle(20);
        QCOMPARE(handle->duration(), 20);
        connect(handle, &ZTimeHandle::timeout, handle, [&] {
            ++fired;
            firedOn = QThread::currentThread();
        }, Qt::DirectConnection);
        QTRY_COMPARE_WITH_TIMEOUT(fired.load(), 1, 5000);
        QTest::qWait(50);
        QCOMPARE(fired.load(), 1);
        QCOMPARE(handle->duration(), 0);
        QCOMPARE(firedOn.load(), threads_->threadOf(ZThreadManager::kThreadTimer));
        disconnect(handle, &ZTimeHandle::timeout, handle, nullptr);
    }

    void nonPositiveDelaysReturnAtOnce_data()
    {
        QTest::addColumn<int>("ms");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -5;
    }
    void nonPositiveDelaysReturnAtOnce()
    {
        QFETCH(int, ms);
        bool served = false;
        QTimer::singleShot(0, this, [&served] { served = true; });
        ZTimerManager::delay(ms);
        ZAlgo::delayMs(ms);
        // No event loop ran: the queued call is still waiting.
        QVERIFY(!served);
        QTRY_VERIFY(served);
    }

    void delayKeepsTheThreadServingItsEvents()
    {
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(5);
        bool queuedRan = false;
        QTimer::singleShot(0, this, [&queuedRan] { queuedRan = true; });
        QElapsedTimer clock;
        clock.start();
        ZTimerManager::delay(50);
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(elapsed >= 50, qPrintable(QString::number(elapsed)));
        QVERIFY(queuedRan);
        QVERIFY(ticks > 0);

        clock.restart();
        ZAlgo::delayMs(30);
        QVERIFY(clock.elapsed() >= 30);
    }

    void waitForSignal_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("emitAfter"); // -1: never
        QTest::addColumn<bool>("timedOut");
        QTest::newRow("signal first") << 500 << 50 << false;
        QTest::newRow("time runs out") << 200 << -1 << true;
        QTest::newRow("no limit") << 0 << 30 << false;
    }
    void waitForSignal()
    {
        QFETCH(int, limit);
        QFETCH(int, emitAfter);
        QFETCH(bool, timedOut);
        Emitter emitter;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(5);
        if (emitAfter >= 0)
            emitLater(&emitter, emitAfter);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(ZTimerManager::waitForSignal(limit, &emitter, &Emitter::fired), timedOut);
        const qint64 elapsed = clock.elapsed();
        const int expected = timedOut ? limit : emitAfter;
        QVERIFY2(elapsed >= expected, qPrintable(QString::number(elapsed)));
        QVERIFY(ticks > 0);

        // The string form and its reversed twin take the same way.
        if (emitAfter >= 0)
            emitLater(&emitter, emitAfter);
        QCOMPARE(ZAlgo::delayMs(limit, &emitter, SIGNAL(fired())), timedOut);
        if (emitAfter >= 0)
            emitLater(&emitter, emitAfter);
        QCOMPARE(ZAlgo::waitUntil(&emitter, SIGNAL(fired()), limit), !timedOut);
    }

    void quittingTheLoopCountsAsATimeOut()
    {
        // Closing the main window quits the event loops of a thread that may
        // be inside a wait: that wait, and every wait while the thread
        // unwinds, must not report the signal as come.
        QThread worker;
        QObject context;
        context.moveToThread(&worker);
        Emitter emitter;
        emitter.moveToThread(&worker);
        worker.start();

        std::atomic<int> firstOutcome{-1};
        std::atomic<int> nextOutcome{-1};
        std::atomic<int> restartedSignal{-1};
        std::atomic<int> restartedSilence{-1};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("wait of 500 ms was ended by the end of the event loop"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("wait of 500 ms was ended by the end of the event loop"));
        QMetaObject::invokeMethod(&context, [&] {
            QTimer::singleShot(30, &context, [] { QThread::currentThread()->quit(); });
            firstOutcome = ZTimerManager::waitForSignal(500, &emitter, &Emitter::fired);
            // The thread is still unwinding from the quit: the queued signal
            // cannot come through, and the wait must say so.
            emitLater(&emitter, 0);
            nextOutcome = ZTimerManager::waitForSignal(500, &emitter, &Emitter::fired);
        });
        QVERIFY(worker.wait(10000));
        QCOMPARE(firstOutcome.load(), 1);
        QCOMPARE(nextOutcome.load(), 1);

        // Once the loop runs again, waits behave as always (a fresh emitter:
        // the timer queued above died with the first run).
        Emitter again;
        again.moveToThread(&worker);
        worker.start();
        QMetaObject::invokeMethod(&context, [&] {
            emitLater(&again, 10);
            restartedSignal = ZTimerManager::waitForSignal(2000, &again, &Emitter::fired);
            restartedSilence = ZTimerManager::waitForSignal(20, &again, &Emitter::fired);
        });
        QTRY_VERIFY_WITH_TIMEOUT(restartedSilence.load() != -1, 10000);
        QCOMPARE(restartedSignal.load(), 0);
        QCOMPARE(restartedSilence.load(), 1);
        worker.quit();
        QVERIFY(worker.wait(10000));
    }

    // The program's close ends every wait now running, on any thread, and
    // every later one at once, each told apart from a time-out, so that a
    // loop can stop instead of sending on. Afterwards waits run as before.
    void closingEndsEveryWait()
    {
        using End = ZTimerManager::WaitEnd;
        QThread worker;
        QObject context;
        context.moveToThread(&worker);
        worker.start();
        Emitter silent;
        const auto silence = [&silent] { return ZTimerManager::signalConnector(&silent, SIGNAL(fired())); };
        std::atomic<int> workerEnd{-1};
        QMetaObject::invokeMethod(&context, [&] { workerEnd = int(ZTimerManager::waitUntil(60000, silence())); });

        QTimer::singleShot(20, this, [] { ZTimerManager::beginClosing(); });
        QCOMPARE(ZTimerManager::waitUntil(60000, silence()), End::kClosing);
        QVERIFY(ZTimerManager::isClosing());
        QTRY_COMPARE_WITH_TIMEOUT(workerEnd.load(), int(End::kClosing), 30000);
        // later waits end at once
        QCOMPARE(ZTimerManager::waitUntil(60000, silence()), End::kClosing);
        QCOMPARE(ZTimerManager::waitUntil(0, silence()), End::kClosing);
        QVERIFY(ZTimerManager::waitForSignal(60000, &silent, &Emitter::fired));
        ZTimerManager::delay(60000);

        ZTimerManager::endClosing();
        QCOMPARE(ZTimerManager::waitUntil(20, silence()), End::kTimeOut);
        emitLater(&silent, 0);
        QCOMPARE(ZTimerManager::waitUntil(60000, silence()), End::kSignal);
        worker.quit();
        QVERIFY(worker.wait(10000));
    }

    void signalsWithArgumentsAndFromOtherThreadsEndTheWait()
    {
        QThread other;
        other.start();
        Emitter emitter;
        // Emitted on another thread, with arguments of a type never registered.
        QTimer::singleShot(40, &other, [&emitter] { emit emitter.firedWith(7, QStringLiteral("x")); });
        QVERIFY(!ZTimerManager::waitForSignal(2000, &emitter, &Emitter::firedWith));

        QTimer::singleShot(40, &other, [&emitter] { emit emitter.firedWith(8, QString()); });
        QVERIFY(ZAlgo::waitUntil(&emitter, SIGNAL(firedWith(int, QString)), 2000));

        // A signal that does not exist ends the wait at once.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No such signal"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("cannot connect"));
        QVERIFY(!ZAlgo::waitUntil(&emitter, SIGNAL(neverDeclared()), 0));
        other.quit();
        other.wait();
    }

    // Only accepted emissions end the wait; a condition that holds already
    // ends it at once.
    void waitForAnAcceptedSignal()
    {
        Emitter emitter;
        int emitted = 0;
        for (int ms : {30, 60, 90})
            QTimer::singleShot(ms, &emitter, [&] {
                ++emitted;
                emit emitter.fired();
            });
        QVERIFY(!ZTimerManager::waitForSignalIf(2000, &emitter, &Emitter::fired, [&] { return emitted == 3; }));
        QCOMPARE(emitted, 3); // neither the first emissions nor the time limit ended it
        QTest::qWait(20);

        // nothing is emitted any more: only the condition can end this one
        QVERIFY(!ZTimerManager::waitForSignalIf(2000, &emitter, &Emitter::fired, [] { return true; }));
        QVERIFY(ZTimerManager::waitForSignalIf(100, &emitter, &Emitter::fired, [] { return false; }));
    }

    void tickSleepsUntilAHandleIsArmed_data()
    {
        QTest::addColumn<bool>("fromWorker");
        QTest::newRow("armed on the GUI thread") << false;
        QTest::newRow("armed on another thread") << true;
    }

    void tickSleepsUntilAHandleIsArmed()
    {
        QFETCH(bool, fromWorker);
        // Nothing armed: the tick stops after its last handle went back.
        QTRY_VERIFY_WITH_TIMEOUT(!ZTimerManager::me->isTickRunning(), 5000);
        QTest::qWait(20);
        QVERIFY(!ZTimerManager::me->isTickRunning());

        std::atomic<int> fired{0};
        const auto arm = [&fired] {
            ZTimeHandle* handle = ZTimerManager::me->freeTimeHandle(30);
            QObject::connect(handle, &ZTimeHandle::timeout, handle, [&fired, handle] {
                ++fired;
                QObject::disconnect(handle, &ZTimeHandle::timeout, handle, nullptr);
            }, Qt::DirectConnection);
        };
        QElapsedTimer clock;
        clock.start();
        if (fromWorker) {
            std::unique_ptr<QThread> worker(QThread::create(arm));
            worker->start();
            QVERIFY(worker->wait(5000));
        } else {
            arm();
        }
        QTRY_COMPARE_WITH_TIMEOUT(fired.load(), 1, 5000);
        QVERIFY(clock.elapsed() >= 30);
        // ... and goes back to sleep.
        QTRY_VERIFY_WITH_TIMEOUT(!ZTimerManager::me->isTickRunning(), 5000);

        // A wait armed while the tick sleeps still ends at its limit.
        Emitter silent;
        QVERIFY(ZTimerManager::waitForSignal(25, &silent, &Emitter::fired));
    }

    void waitsThatNeverOverlapReuseTheirHandles()
    {
        // Each handle goes back to the pool on the tick after its wait; a
        // waiter that is quicker than that tick takes another one, so a few
        // handles serve any number of waits in a row.
        const int before = ZTimerManager::me->poolSize();
        Emitter emitter;
        for (int i = 0; i < 100; ++i) {
            if (i % 2) {
                ZTimerManager::delay(1);
            } else {
                emitLater(&emitter, 0);
                QVERIFY(!ZTimerManager::waitForSignal(1000, &emitter, &Emitter::fired));
            }
        }
        const int after = ZTimerManager::me->poolSize();
        QVERIFY2(after <= std::max(before, 6), qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
    }

    void concurrentWaitsKeepTheirOwnOutcome()
    {
        // Several threads arm, cancel and time out handles at the same time;
        // handles go back to the pool and are armed again by others while a
        // waiter may not have looked at its outcome yet.
        constexpr int kThreads = 4;
        constexpr int kRounds = 60;
        std::atomic<int> wrong{0};
        std::atomic<int> finished{0};
        std::vector<std::unique_ptr<QThread>> workers;
        for (int t = 0; t < kThreads; ++t) {
            workers.emplace_back(QThread::create([&wrong, &finished, t] {
                Emitter emitter;
                for (int round = 0; round < kRounds; ++round) {
                    if ((round + t) % 3 == 0) {
                        if (!ZTimerManager::waitForSignal(2, &emitter, &Emitter::fired))
                            ++wrong; // nothing emits: it must time out
                    } else {
                        emitLater(&emitter, 0);
                        if (ZTimerManager::waitForSignal(3000, &emitter, &Emitter::fired))
                            ++wrong; // the signal comes long before the limit
                    }
                }
                ++finished;
            }));
            workers.back()->start();
        }
        // Meanwhile the GUI thread waits as well.
        for (int i = 0; i < 20; ++i)
            ZTimerManager::delay(2);
        for (auto& worker : workers)
            QVERIFY(worker->wait(60000));
        QCOMPARE(finished.load(), kThreads);
        QCOMPARE(wrong.load(), 0);
    }

    void cleanupTestCase()
    {
        QPointer<ZTimerManager> manager = ZTimerManager::me;
        threads_.reset();
        // The manager went with its thread.
        QVERIFY(manager.isNull());
        QCOMPARE(ZTimerManager::me, nullptr);
        // Without a manager a wait still ends, and says why.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("there is no timer manager"));
        ZTimerManager::delay(5);
    }

private:
    std::unique_ptr<ZThreadManager> threads_;
};

ZTEST_MAIN(TestZTimerManager)
#include "tst_ztimermanager.moc"
