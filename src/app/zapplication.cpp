/*
 * Wraps the delivery of events: a normal delivery returns its result directly, while an exception
 * leaving a handler is logged according to its type before the process aborts.
 */
#include "app/zapplication.h"

#include "common/zlog.h"
#include "common/zmessagehandler.h"

#include <cstdlib>
#include <exception>

ZApplication::ZApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool ZApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        zCritical().nospace().noquote() << "in event handle,uncatched std exception occured:{}" << e.what();
    } catch (const QString& text) {
        zCritical().nospace() << text << ", program exited";
    } catch (const char* text) {
        zCritical().nospace().noquote() << text << ", program exited";
    } catch (...) {
        zCritical().noquote() << "in event handle,uncatched non std exception occured,program exited";
    }
    // abort() runs no destructors or exit handlers, so the log is flushed before it.
    ZMessageHandler::flush();
    std::abort();
}
