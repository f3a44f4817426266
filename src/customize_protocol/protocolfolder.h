#pragma once

#include <QString>

namespace CustomizeProtocol {

// The path of fileName (relative to folder, or absolute) when it lies inside
// the folder, symbolic links resolved for what exists; throws ParseException
// "<fileName> lies outside the protocol folder" otherwise. What the protocol
// files import, description files and script modules alike, stays there.
QString pathInsideFolder(const QString& folder, const QString& fileName);

} // namespace CustomizeProtocol
