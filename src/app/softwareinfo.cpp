/*
 * Derives the program's version and display name from the version keys in release notes.
 */
#include "app/softwareinfo.h"

#include "common/zalgo.h"

#include <QSettings>

QVersionNumber SoftwareInfo::greatestVersionIn(const QString& releaseNotesFile)
{
    QSettings notes(releaseNotesFile, QSettings::IniFormat);
    return QVersionNumber::fromString(ZAlgo::greatestVersionKey(notes));
}

QVersionNumber SoftwareInfo::version()
{
    static QVersionNumber cached;
    // A null result is not final: the next call reads the notes again.
    if (cached.isNull())
        cached = greatestVersionIn(QStringLiteral(":/releasenotes_zh.txt"));
    return cached;
}

QString SoftwareInfo::name()
{
    return QStringLiteral("Kestrowyn V") + version().toString();
}
