#pragma once

#include <QString>
#include <QStringList>

namespace CustomizeProtocol {

// The script modules of a protocol stay inside the protocol folder: the
// modules a description imports and every module they import in turn.

// The texts that may name modules the JavaScript source imports: every
// string literal that follows the word "import" or "from" (blanks and
// comments between them). Static imports always stand so; dynamic import()
// is no JavaScript this engine reads. Such words inside strings or comments
// give texts too: they are checked the same way.
QStringList moduleRequests(const QString& source);

// Checks the module at path (canonical, inside folder) and, in turn, every
// module it imports: each must lie inside the folder. Throws ParseException
// "import script module failed, ..." naming the module and the import at
// fault. A module named with escapes cannot be checked and is refused.
void checkModuleImports(const QString& folder, const QString& path);

} // namespace CustomizeProtocol
