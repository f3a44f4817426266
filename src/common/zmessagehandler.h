#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// The process-wide Qt message handler: every message goes to the log file of
// this run, to the standard error stream and to the log window's queue.
void installMessageHandle();
void customOutput(QtMsgType type, const QMessageLogContext& context, const QString& message);

class ZMessageHandler
{
public:
    using Sink = std::function<void(QtMsgType, const QString&)>;

    // Opens the log file of this run in folder (created when missing), after
    // removing the oldest files so that at most kMaxKeptLogFiles old ones stay.
    // Returns false (and says so on stderr) when the file cannot be created;
    // the file stays wanted then: the lines logged meanwhile are held (the
    // latest kMaxHeldBytes of them) and written once it can be made, which is
    // tried again at a Warning or worse (at most once per kRetryIntervalMs)
    // and at retryLogFile(). A write that fails later (a full disk) is held
    // and tried again the same way.
    static bool openLogFile(const QString& folder);
    // The file while it is being written; empty while it cannot be.
    static QString logFileName();
    // The file of this run, whether or not it can be written.
    static QString wantedLogFileName();
    // Writes what is held now; false while the file cannot be written.
    static bool flush();
    static bool retryLogFile();

    // What became of the log file since the last call: whether it stopped
    // being written (and why) or is written again.
    enum class LogFileNews { None, Failed, Recovered };
    static LogFileNews takeLogFileNews(QString* reason = nullptr);

    // Debug messages reach the file and stderr only after this is switched on.
    static void enableDebugOutput();
    static bool isDebugOutputEnabled();

    // The log window's queue. Every message, Debug included, is handed to it
    // while it is set; the window filters what it shows.
    static void setLogWindowSink(Sink sink);

    // The handler as it was before installMessageHandle, restored when the
    // log window goes away.
    static void restoreDefaultHandler();

    static constexpr int kMaxKeptLogFiles = 365;
    static constexpr int kMaxHeldBytes = 1 << 20;
    static constexpr int kWriteBytes = 16 * 1024;
    static constexpr int kRetryIntervalMs = 1000;
    static int levelRank(QtMsgType type);
};
