#include "customize_protocol/scriptwatchdog.h"

#include "customize_protocol/parseexception.h"

#include <QJSEngine>
#include <QMutexLocker>
#include <QThread>

namespace CustomizeProtocol {

namespace {

// How often the watch looks while calls come and go, and how long the
// engine stays idle before the watch sleeps until the next call.
constexpr int kLookMs = 20;
constexpr int kIdleMs = 1000;

} // namespace

ScriptWatchdog::ScriptWatchdog(QJSEngine* engine, int budgetMs)
    : QObject(engine)
    , engine_(engine)
    , budgetMs_(budgetMs)
{
    clock_.start();
    thread_.reset(QThread::create([this] { watch(); }));
    thread_->setObjectName(QStringLiteral("ScriptWatchdog"));
    thread_->start();
}

ScriptWatchdog::~ScriptWatchdog()
{
    {
        QMutexLocker locker(&mutex_);
        quit_ = true;
    }
    wake_.wakeAll();
    thread_->wait();
}

ScriptWatchdog* ScriptWatchdog::of(QJSEngine* engine)
{
    return engine ? engine->findChild<ScriptWatchdog*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ScriptWatchdog::throwCutOff(const QString& what) const
{
    throw ParseException(QStringLiteral("%1 ran longer than %2 ms and was stopped").arg(what).arg(kSetUpBudgetMs));
}

void ScriptWatchdog::begin(int budgetMs)
{
    bool wakeUp = false;
    {
        QMutexLocker locker(&mutex_);
        active_ = true;
        runBudgetMs_ = budgetMs;
        fired_ = false;
        startMs_ = clock_.elapsed();
        wakeUp = sleeping_;
    }
    // Only a sleeping watch needs waking; an awake one looks by itself.
    if (wakeUp)
        wake_.wakeAll();
}

bool ScriptWatchdog::end()
{
    QMutexLocker locker(&mutex_);
    active_ = false;
    lastEndMs_ = clock_.elapsed();
    const bool cutOff = fired_;
    if (fired_) {
        fired_ = false;
        engine_->setInterrupted(false);
    }
    return cutOff;
}

void ScriptWatchdog::watch()
{
    QMutexLocker locker(&mutex_);
    while (!quit_) {
        const qint64 now = clock_.elapsed();
        if (active_ && !fired_) {
            const qint64 left = startMs_ + runBudgetMs_ - now;
            if (left <= 0) {
                // The run's end lifts it, under this lock: it can never
                // reach a later run.
                engine_->setInterrupted(true);
                fired_ = true;
            } else {
                wake_.wait(&mutex_, ulong(qMin<qint64>(left, kLookMs)));
            }
            continue;
        }
        if (!active_ && now - lastEndMs_ >= kIdleMs) {
            sleeping_ = true;
            wake_.wait(&mutex_);
            sleeping_ = false;
            continue;
        }
        wake_.wait(&mutex_, ulong(kLookMs));
    }
}

} // namespace CustomizeProtocol
