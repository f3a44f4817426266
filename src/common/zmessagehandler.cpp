#include "common/zmessagehandler.h"

#include "common/zlog.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cstdio>

namespace {

struct HandlerState
{
    QMutex fileLock;
    // Written without a buffer of its own: what is not yet on disk is in
    // held, so a write that fails loses nothing.
    QFile file;
    // The file of this run; empty until the log window asks for one.
    QString fileName;
    QByteArray held;
    int droppedLines = 0;
    bool failing = false;
    QString failure;
    QElapsedTimer sinceFailure;
    std::atomic<int> news {int(ZMessageHandler::LogFileNews::None)};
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

void setFailing(HandlerState& s, const QString& why)
{
    s.failure = why;
    s.sinceFailure.start();
    if (!s.failing)
        s.news = int(ZMessageHandler::LogFileNews::Failed);
    s.failing = true;
}

// Why the file could not be opened: a folder that cannot be made says
// nothing but "No such file or directory" of itself.
QString openFailure(const QFile& file)
{
    const QString folder = QFileInfo(file.fileName()).absolutePath();
    return QFileInfo(folder).isDir() ? file.errorString() : QStringLiteral("its folder %1 cannot be made").arg(folder);
}

// Keeps the latest kMaxHeldBytes of what waits for the disk, whole lines.
void boundHeld(HandlerState& s)
{
    const int excess = s.held.size() - ZMessageHandler::kMaxHeldBytes;
    if (excess <= 0)
        return;
    const int end = s.held.indexOf("\r\n", excess);
    const int cut = end < 0 ? s.held.size() : end + 2;
    s.droppedLines += s.held.left(cut).count("\r\n");
    s.held.remove(0, cut);
}

// Writes what is held, opening the file first when it is not open. While the
// file fails, this is tried at most once per kRetryIntervalMs unless forced.
bool writeHeld(HandlerState& s, bool force)
{
    if (s.fileName.isEmpty())
        return false;
    if (s.failing && !force && s.sinceFailure.elapsed() < ZMessageHandler::kRetryIntervalMs)
        return false;
    if (!s.file.isOpen()) {
        QDir().mkpath(QFileInfo(s.fileName).absolutePath());
        s.file.setFileName(s.fileName);
        if (!s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            setFailing(s, openFailure(s.file));
            return false;
        }
    }
    if (s.droppedLines > 0) {
        s.held.prepend(QStringLiteral("%1%2 lines of the log were dropped here while the log file could not be written\r\n")
                           .arg(zTimePrefix())
                           .arg(s.droppedLines)
                           .toUtf8());
        s.droppedLines = 0;
    }
    if (!s.held.isEmpty()) {
        // A short write is followed by one that tells why it stopped.
        for (qint64 written = 0; !s.held.isEmpty(); s.held.remove(0, int(written))) {
            written = s.file.write(s.held);
            if (written <= 0)
                break;
        }
        if (!s.held.isEmpty()) {
            setFailing(s, s.file.errorString());
            return false;
        }
    }
    if (s.failing) {
        s.failing = false;
        s.news = int(ZMessageHandler::LogFileNews::Recovered);
    }
    return true;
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
        const bool urgent = ZMessageHandler::levelRank(type) > 1;
        QMutexLocker lock(&s.fileLock);
        if (!s.fileName.isEmpty()) {
            s.held += message.toUtf8();
            s.held += "\r\n";
            boundHeld(s);
            if (urgent || s.held.size() >= ZMessageHandler::kWriteBytes)
                writeHeld(s, false);
        }
        std::fprintf(stderr, "%s\n", local.constData());
        if (urgent)
            std::fflush(stderr);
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
    if (s.file.isOpen()) {
        writeHeld(s, true);
        s.file.close();
    }
    s.held.clear();
    s.droppedLines = 0;
    s.failing = false;
    s.news = int(LogFileNews::None);
    s.fileName = fileName;
    s.file.setFileName(fileName);
    if (!s.file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        setFailing(s, openFailure(s.file));
        std::fprintf(stderr, "could not create log file\n");
        return false;
    }
    return true;
}

QString ZMessageHandler::logFileName()
{
    HandlerState& s = state();
    QMutexLocker lock(&s.fileLock);
    return s.file.isOpen() && !s.failing ? s.fileName : QString();
}

QString ZMessageHandler::wantedLogFileName()
{
    HandlerState& s = state();
    QMutexLocker lock(&s.fileLock);
    return s.fileName;
}

bool ZMessageHandler::flush()
{
    HandlerState& s = state();
    QMutexLocker lock(&s.fileLock);
    const bool written = writeHeld(s, true);
    std::fflush(stderr);
    return written;
}

bool ZMessageHandler::retryLogFile()
{
    HandlerState& s = state();
    QMutexLocker lock(&s.fileLock);
    return writeHeld(s, true);
}

ZMessageHandler::LogFileNews ZMessageHandler::takeLogFileNews(QString* reason)
{
    HandlerState& s = state();
    QMutexLocker lock(&s.fileLock);
    if (reason)
        *reason = s.failure;
    return LogFileNews(s.news.exchange(int(LogFileNews::None)));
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
