/*
 * Checks a script module and everything it imports before the engine loads it. checkModuleImports
 * walks the modules from the first one, and moduleRequests picks the imported names out of each
 * text by a plain scan instead of a full parse. The scan may also report words from comments or
 * strings, so a name that leads to nothing is passed over rather than refused. The first problem
 * found ends the walk with a ParseException.
 */
#include "customize_protocol/scriptmodules.h"

#include "customize_protocol/parseexception.h"
#include "customize_protocol/protocolfolder.h"
#include "customize_protocol/scriptlimits.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextCodec>
#include <QUrl>

namespace CustomizeProtocol {

namespace {

bool isIdentifierPart(QChar c)
{
    return c == QLatin1Char('_') || c == QLatin1Char('$') || c.isLetterOrNumber();
}

bool isBlank(QChar c)
{
    // JavaScript's white space and line ends, the byte-order mark included.
    return c.isSpace() || c.unicode() == 0xFEFF;
}

// Matches whole words alone: "important" and "xfrom" do not count, and neither does "from$", as $
// may be part of a name. Near the end of the text midRef gives a shorter piece, which then fails
// the comparison.
bool startsWord(const QString& source, int at, QLatin1String word)
{
    if (!source.midRef(at, word.size()).startsWith(word))
        return false;
    if (at > 0 && isIdentifierPart(source.at(at - 1)))
        return false;
    const int after = at + word.size();
    return after >= source.size() || !isIdentifierPart(source.at(after));
}

// Moves at past blanks and comments.
void skipBlanks(const QString& source, int* at)
{
    while (*at < source.size()) {
        const QChar c = source.at(*at);
        if (isBlank(c)) {
            ++*at;
        } else if (source.midRef(*at, 2) == QLatin1String("//")) {
            while (*at < source.size() && source.at(*at) != QLatin1Char('\n') && source.at(*at) != QChar(0x2028) &&
                   source.at(*at) != QChar(0x2029) && source.at(*at) != QLatin1Char('\r'))
                ++*at;
        } else if (source.midRef(*at, 2) == QLatin1String("/*")) {
            const int end = source.indexOf(QLatin1String("*/"), *at + 2);
            *at = end < 0 ? int(source.size()) : end + 2;
        } else {
            return;
        }
    }
}

const QString kFailed = QStringLiteral("import script module failed, ");

} // namespace

QStringList moduleRequests(const QString& source)
{
    QStringList requests;
    // In import {a} from "./b.js" the word import is followed by a brace and skipped, then from is
    // followed by a quote and yields ./b.js. In import "./b.js" the first word does it.
    for (int at = 0; at < source.size(); ++at) {
        int after = -1;
        if (startsWord(source, at, QLatin1String("import")))
            after = at + 6;
        else if (startsWord(source, at, QLatin1String("from")))
            after = at + 4;
        if (after < 0)
            continue;
        skipBlanks(source, &after);
        // Just blanks and comments are left, so no further import can follow.
        if (after >= source.size())
            break;
        const QChar quote = source.at(after);
        if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
            continue;
        QString text;
        bool closed = false;
        for (int i = after + 1; i < source.size(); ++i) {
            const QChar c = source.at(i);
            if (c == quote) {
                closed = true;
                break;
            }
            // A quoted text must close on its own line; one that does not is dropped. Escapes are
            // kept as written, for checkModuleImports to refuse, because their raw text is not the
            // name the engine would look for.
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                break;
            text += c;
        }
        if (closed)
            requests << text;
    }
    return requests;
}

void checkModuleImports(const QString& folder, const QString& path)
{
    // Holds the paths already read, so modules that import each other do not keep the loop going.
    QSet<QString> checked;
    QStringList pending{path};
    while (!pending.isEmpty()) {
        const QString module = pending.takeFirst();
        if (checked.contains(module))
            continue;
        checked.insert(module);
        const QString name = QFileInfo(module).fileName();
        QFile file(module);
        if (!file.open(QIODevice::ReadOnly))
            throw ParseException(kFailed + name + QStringLiteral(" cannot be read"));
        // Asked of the file before its content is read, so an oversized one is not loaded into
        // memory.
        const QString tooLarge = sourceTooLarge(name, file.size());
        if (!tooLarge.isEmpty())
            throw ParseException(kFailed + tooLarge);
        // The engine would read ill-formed bytes as U+FFFD, changing the
        // module's texts without a word.
        const QByteArray bytes = file.readAll();
        QTextCodec::ConverterState state;
        const QString source = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
        if (state.invalidChars > 0)
            throw ParseException(kFailed + name + QStringLiteral(" is not UTF-8 text"));
        for (const QString& request : moduleRequests(source)) {
            const QString importer = QFileInfo(module).fileName();
            if (request.contains(QLatin1Char('\\'))) {
                throw ParseException(kFailed + QStringLiteral("%1 imports %2, module names with escapes are not "
                                                              "supported")
                                                   .arg(importer, request));
            }
            // Resolved as the engine resolves it: against the importing
            // module's address.
            const QUrl resolved = QUrl::fromLocalFile(module).resolved(QUrl(request));
            // With /p/a.js importing "./lib/b.js" the address becomes /p/lib/b.js. A request that
            // names another scheme replaces the whole address and is refused here.
            if (!resolved.isLocalFile()) {
                throw ParseException(kFailed + QStringLiteral("%1 imports %2, which lies outside the protocol folder")
                                                   .arg(importer, request));
            }
            QString inside;
            // The exception is caught to be thrown again with the importing module and the text it
            // asked for, which the path check is not given.
            try {
                inside = pathInsideFolder(folder, resolved.toLocalFile());
            } catch (const ParseException&) {
                throw ParseException(kFailed + QStringLiteral("%1 imports %2, which lies outside the protocol folder")
                                                   .arg(importer, request));
            }
            // A text that names nothing is no module of this one (a word in
            // a comment, say); a real import of it fails in the engine. One
            // that names a folder or a pipe would hold the engine reading.
            const QFileInfo target(inside);
            // Files join the queue under the path that pathInsideFolder returned, and have their
            // own imports checked in turn.
            if (target.isFile()) {
                pending << inside;
            } else if (target.exists()) {
                throw ParseException(kFailed + QStringLiteral("%1 imports %2, which is no file").arg(importer, request));
            }
        }
    }
}

} // namespace CustomizeProtocol
