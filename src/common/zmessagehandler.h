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
    // Returns false (and says so on stderr) when the file cannot be created.
    static bool openLogFile(const QString& folder);
    static QString logFileName();
    static void flush();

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
    static int levelRank(QtMsgType type);
};
