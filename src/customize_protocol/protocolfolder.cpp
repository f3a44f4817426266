/*
 * Confines a file name to a folder by comparing absolute paths, and throws unless the result lies
 * strictly below the folder.
 */
#include "customize_protocol/protocolfolder.h"

#include "customize_protocol/parseexception.h"

#include <QDir>
#include <QFileInfo>

namespace CustomizeProtocol {

QString pathInsideFolder(const QString& folder, const QString& fileName)
{
    const QFileInfo info(QDir(folder).filePath(fileName));
    const QString canonical = info.canonicalFilePath();
    // Both sides must be canonical or both merely cleaned: a resolved file compared with a folder
    // still named through a link would be refused.
    const QString base = canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath())
                                             : QFileInfo(folder).canonicalFilePath();
    const QString path = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    // The added slash makes the prefix end at a folder boundary; without it /a/bc/x would pass as
    // inside /a/b.
    if (base.isEmpty() || !path.startsWith(base + QLatin1Char('/')))
        throw ParseException(QStringLiteral("%1 lies outside the protocol folder").arg(fileName));
    return path;
}

} // namespace CustomizeProtocol
