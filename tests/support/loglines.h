#pragma once

// The program's log lines as the message handler receives them, kept while
// the object lives (the handler installed before it still gets every line):
// what the user reads in the log view, for tests of what the program told
// where no log window runs. One at a time; lines may come from any thread.

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

class LogLines
{
public:
    LogLines()
    {
        QMutexLocker locker(&mutex_);
        current_ = this;
        previous_ = qInstallMessageHandler(&LogLines::handle);
    }

    ~LogLines()
    {
        qInstallMessageHandler(previous_);
        QMutexLocker locker(&mutex_);
        current_ = nullptr;
    }

    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // The lines so far that contain text.
    QStringList containing(const QString& text) const
    {
        QMutexLocker locker(&mutex_);
        return lines_.filter(text);
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        QtMessageHandler previous = nullptr;
        {
            QMutexLocker locker(&mutex_);
            if (current_) {
                current_->lines_ << text;
                previous = current_->previous_;
            }
        }
        if (previous)
            previous(type, context, text);
    }

    static inline QMutex mutex_;
    static inline LogLines* current_ = nullptr;
    QtMessageHandler previous_ = nullptr;
    QStringList lines_; // guarded by mutex_
};
