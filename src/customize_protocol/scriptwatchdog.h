#pragma once

#include <QElapsedTimer>
#include <QJSValue>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <memory>

class QJSEngine;
class QThread;

namespace CustomizeProtocol {

// The time budget of a script engine: every piece of JavaScript that the
// program runs (module imports, function bindings, each call of a script)
// runs through run(), and one that is still running when its budget is spent
// is interrupted (QJSEngine::setInterrupted): it returns an error at once and
// run() tells so. The watch runs on a thread of its own, which sleeps while
// the engine is idle for a while.
//
// The watchdog is a child of its engine (found again with of()) and goes
// with it; the engine may move to another thread.
class ScriptWatchdog : public QObject
{
    Q_OBJECT
public:
    // A call of a script; the set-up (module imports, binding functions),
    // which runs once and on the GUI thread, may take longer.
    static constexpr int kBudgetMs = 100;
    static constexpr int kSetUpBudgetMs = 1000;

    explicit ScriptWatchdog(QJSEngine* engine, int budgetMs = kBudgetMs);
    ~ScriptWatchdog() override;

    // The engine's watchdog, or null.
    static ScriptWatchdog* of(QJSEngine* engine);

    int budgetMs() const { return budgetMs_; }

    // Runs work (which runs JavaScript on the engine) under the budget;
    // cutOff tells whether the budget ran out and the engine was
    // interrupted (the interruption is lifted before run returns). One run
    // at a time.
    template <typename Work>
    QJSValue run(Work work, bool* cutOff)
    {
        begin(budgetMs_);
        QJSValue result = work();
        *cutOff = end();
        return result;
    }

    // The same under the set-up's budget, throwing ParseException "<what>
    // ran longer than N ms and was stopped" when it ran out.
    template <typename Work>
    QJSValue runOrThrow(Work work, const QString& what)
    {
        begin(kSetUpBudgetMs);
        QJSValue result = work();
        if (end())
            throwCutOff(what);
        return result;
    }

private:
    [[noreturn]] void throwCutOff(const QString& what) const;
    void begin(int budgetMs);
    bool end();
    void watch();

    QJSEngine* engine_;
    const int budgetMs_;
    QElapsedTimer clock_;
    QMutex mutex_;
    QWaitCondition wake_;
    // Guarded by mutex_.
    bool active_ = false;
    bool fired_ = false;
    bool sleeping_ = false;
    bool quit_ = false;
    qint64 startMs_ = 0;
    int runBudgetMs_ = 0;
    qint64 lastEndMs_ = 0;
    std::unique_ptr<QThread> thread_;
};

} // namespace CustomizeProtocol
