/*
 * Formats the current local time, to the millisecond, for the start of log lines.
 */
#include "common/zlog.h"

#include <QDateTime>

QString zTimePrefix()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("[MM.dd hh:mm:ss.zzz] "));
}

QString zTimeStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("[MM.dd hh:mm:ss.zzz]"));
}
