/*
 * Runs the functions it is sent in the thread this object lives in.
 */
#include "common/runmanager.h"

RunManager::RunManager(QObject* parent)
    : QObject(parent)
{
    // A signal queued across threads stores a copy of its argument, which needs the type
    // registered.
    qRegisterMetaType<FunctionRunInThread>("FunctionRunInThread");
    connect(this, &RunManager::runSignal, this, &RunManager::runSlot);
}

void RunManager::runSlot(FunctionRunInThread func)
{
    func();
    emit slotExecuteFinished();
}
