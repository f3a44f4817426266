#pragma once

#include <QDebug>
#include <QString>

// Every log line of the program starts with the local time in this form;
// the message handler adds nothing of its own.
QString zTimePrefix();
// The same without its trailing space, for the streams below.
QString zTimeStamp();

// Logging streams that start with the time prefix and then behave like the
// ordinary Qt streams (space separated, strings quoted).
#define zDebug() (qDebug().noquote().nospace() << zTimeStamp()).space().quote()
#define zInfo() (qInfo().noquote().nospace() << zTimeStamp()).space().quote()
#define zWarning() (qWarning().noquote().nospace() << zTimeStamp()).space().quote()
#define zCritical() (qCritical().noquote().nospace() << zTimeStamp()).space().quote()

// Logs a failed condition with its own source text, e.g. "fileName.isEmpty()".
#define Z_LOG_FAILED(cond) zWarning().noquote() << "failed:" << #cond
