#include "common/zmessagehandler.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QTextStream>

#include <atomic>
#include <cstdio>

namespace {

struct HandlerState
{
    QMutex fileLock;
    QFile file;
    QTextStream stream;
    std::atomic_bool fileOpen {false};
    std::atomic_bool debugOutput {false};
    QMutex sinkLock;
    ZMessageHandler::Sink sink;
    QtMessageHandler previous = nullptr;
};

// Lives until the process ends, so messages logged during shut-down (and the
// critical line of an exception that ended main) still reach the file.
HandlerState& state()
{
    static HandlerState* s = new HandlerState;
    return *s;
}

} // namespace

int ZMessageHandler::levelRank(QtMsgType type)
{
    static const QMap<QtMsgType, int> ranks {
        {QtDebugMsg, 0}, {QtInfoMsg, 1}, {QtWarningMsg, 2}, {QtCriticalMsg, 3}, {QtFatalMsg, 4}};
    return ranks.value(type, 0);
}

void installMessageHandle()
{
    HandlerState& s = state();
    QtMessageHandler previous = qInstallMessageHandler(customOutput);
    if (previous != customOutput)
        s.previous = previous;
}

void customOutput(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Q_UNUSED(context)
    HandlerState& s = state();
    if (type != QtDebugMsg || s.debugOutput.load()) {
        const QByteArray local = message.toLocal8Bit();
        QMutexLocker lock(&s.fileLock);
        if (s.fileOpen.load())
            s.stream << message << QStringLiteral("\r\n");
        std::fprintf(stderr, "%s\n", local.constData());
        if (ZMessageHandler::levelRank(type) > 1) {
            if (s.fileOpen.load())
                s.stream.flush();
            std::fflush(stderr);
        }
    }
    QMutexLocker lock(&s.sinkLock);
    if (s.sink)
        s.sink(type, message);
}

bool ZMessageHandler::openLogFile(const QString& folder)
{
    HandlerState& s = state();
    QDir dir(folder);
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));

    QStringList names = dir.entryList(QDir::Files, QDir::Name);
    while (names.size() > kMaxKeptLogFiles) {
        dir.remove(names.first());
        names.removeFirst();
    }

    const QString fileName = QStringLiteral("%1/log_%2.txt")
        .arg(folder, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss_zzz")));
    QMutexLocker lock(&s.fileLock);
    if (s.fileOpen.load()) {
        s.stream.flush();
        s.stream.setDevice(nullptr);
        s.file.close();
        s.fileOpen = false;
    }
    s.file.setFileName(fileName);
    if (!s.file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "could not create log file\n");
        return false;
    }
    s.stream.setDevice(&s.file);
    s.stream.setCodec("UTF-8");
    s.fileOpen = true;
    return true;
}

QString ZMessageHandler::logFileName()
{
    HandlerState& s = state();
    QMutexLocker lock(&s.fileLock);
    return s.fileOpen.load() ? s.file.fileName() : QString();
}

void ZMessageHandler::flush()
{
    HandlerState& s = state();
    QMutexLocker lock(&s.fileLock);
    if (s.fileOpen.load())
        s.stream.flush();
    std::fflush(stderr);
}

void ZMessageHandler::enableDebugOutput()
{
    state().debugOutput = true;
}

bool ZMessageHandler::isDebugOutputEnabled()
{
    return state().debugOutput.load();
}

void ZMessageHandler::setLogWindowSink(Sink sink)
{
    HandlerState& s = state();
    QMutexLocker lock(&s.sinkLock);
    s.sink = std::move(sink);
}

void ZMessageHandler::restoreDefaultHandler()
{
    qInstallMessageHandler(state().previous);
}
