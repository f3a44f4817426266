#include "app/softwareinfo.h"

#include <QSettings>

QVersionNumber SoftwareInfo::greatestVersionIn(const QString& releaseNotesFile)
{
    QSettings notes(releaseNotesFile, QSettings::IniFormat);
    QVersionNumber greatest;
    for (const QString& group : notes.childGroups()) {
        notes.beginGroup(group);
        for (const QString& key : notes.childKeys()) {
            const QVersionNumber candidate = QVersionNumber::fromString(key);
            if (greatest.isNull() || candidate > greatest)
                greatest = candidate;
        }
        notes.endGroup();
    }
    return greatest;
}

QVersionNumber SoftwareInfo::version()
{
    static QVersionNumber cached;
    if (cached.isNull())
        cached = greatestVersionIn(QStringLiteral(":/releasenotes_zh.txt"));
    return cached;
}

QString SoftwareInfo::name()
{
    return QStringLiteral("Kestrowyn V") + version().toString();
}
