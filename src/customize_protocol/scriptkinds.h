#pragma once

#include "customize_protocol/customizejson.h"

#include <QJSValue>
#include <QList>

class QJSEngine;
class QObject;
class ScriptBase;

namespace CustomizeProtocol {

// One kind of script item, by its "use": "" (or absent) a plain script,
// "line", "attitude", "position" and "position_attitude" (exact,
// case-sensitive).
struct ScriptKind
{
    using Maker = ScriptBase* (*)(QJSEngine* engine, const QList<QJSValue>& modules, const Json& item,
                                  QObject* parent);

    const char* use;
    Maker make;
};

const QList<ScriptKind>& scriptKinds();

// The "use" of a script item: its text, empty when absent.
std::string scriptUseOf(const Json& item);

// Refuses, with ParseException for the item, a description whose "scripts"
// hold an item of a "use" that is no script kind. Run while the description
// loads; the rest of the scripts is read when they are set up.
void checkScriptKinds(const Json& scripts);

// Makes the script of the item's kind; throws as checkScriptKinds does for
// an unknown "use", and what the script's constructor throws.
ScriptBase* makeScript(QJSEngine* engine, const QList<QJSValue>& modules, const Json& item, QObject* parent);

} // namespace CustomizeProtocol
