#pragma once

#include <QString>
#include <QVersionNumber>

// The running program's version, declared only by the release notes that are
// compiled in, and its display name.
class SoftwareInfo
{
public:
    static QVersionNumber version();
    static QString name();

    // The greatest version key of every group of a release-notes INI file.
    static QVersionNumber greatestVersionIn(const QString& releaseNotesFile);
};
