#pragma once

#include <QMetaType>
#include <QObject>

#include <functional>

// A function queued into a thread by ZThreadManager::runInThread.
using FunctionRunInThread = std::function<void()>;
Q_DECLARE_METATYPE(FunctionRunInThread)

// The executor of one thread: lives in that thread and runs every function
// it receives there, one after the other, in the order they were sent.
class RunManager : public QObject
{
    Q_OBJECT
public:
    explicit RunManager(QObject* parent = nullptr);

signals:
    // Emitted by the caller, in any thread.
    void runSignal(FunctionRunInThread func);
    // Emitted in the executor's thread after each function has run.
    void slotExecuteFinished();

public slots:
    void runSlot(FunctionRunInThread func);
};
