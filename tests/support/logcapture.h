#pragma once

// The program's log lines as the message handler receives them: what the
// user reads in the log view, for tests of what the program told where no
// log window runs.

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QStringList>
#include <QtGlobal>

// Every message of every thread while it lives, handed on to the handler
// before it (debug messages excepted). One at a time.
class LogCapture
{
public:
    LogCapture()
    {
        QMutexLocker locker(&mutex());
        current() = this;
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        QMutexLocker locker(&mutex());
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The messages of a level that contain the text.
    QStringList lines(QtMsgType type, const QString& containing = QString()) const
    {
        QMutexLocker locker(&mutex());
        QStringList found;
        for (const auto& line : lines_) {
            if (line.first == type && line.second.contains(containing))
                found << line.second;
        }
        return found;
    }
    // The messages of every level that contain the text.
    QStringList containing(const QString& text) const
    {
        QMutexLocker locker(&mutex());
        QStringList found;
        for (const auto& line : lines_) {
            if (line.second.contains(text))
                found << line.second;
        }
        return found;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        QtMessageHandler previous = nullptr;
        {
            QMutexLocker locker(&mutex());
            if (LogCapture* me = current()) {
                me->lines_.append(qMakePair(type, text));
                previous = me->previous_;
            }
        }
        if (previous && type != QtDebugMsg)
            previous(type, context, text);
    }
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static LogCapture*& current()
    {
        static LogCapture* c = nullptr;
        return c;
    }

    QtMessageHandler previous_ = nullptr;
    QList<QPair<QtMsgType, QString>> lines_; // guarded by mutex()
};
