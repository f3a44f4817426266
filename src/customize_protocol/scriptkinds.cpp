/*
 * Maps the "use" text of a script item to the class that handles it, through one table of names
 * and makers. Checking a description and making a script both look the kind up with kindOf, so
 * they accept the same names and refuse others with the same error.
 */
#include "customize_protocol/scriptkinds.h"

#include "customize_protocol/parseexception.h"
#include "customize_protocol/scriptattitude.h"
#include "customize_protocol/scriptbase.h"
#include "customize_protocol/scriptline.h"
#include "customize_protocol/scriptposition.h"
#include "customize_protocol/scriptpositionattitude.h"

namespace CustomizeProtocol {

namespace {

// Gives every script class a maker of the same signature, since a constructor's address cannot be
// taken for the table.
template <typename Script>
ScriptBase* make(QJSEngine* engine, const QList<QJSValue>& modules, const Json& item, QObject* parent)
{
    return new Script(engine, modules, item, parent);
}

const ScriptKind* kindOf(const Json& item)
{
    const std::string use = scriptUseOf(item);
    for (const ScriptKind& kind : scriptKinds()) {
        if (use == kind.use)
            return &kind;
    }
    throw ParseException(item, QStringLiteral("script use \"%1\" is not supported: leave \"use\" out, or give "
                                              "\"line\", \"attitude\", \"position\" or \"position_attitude\"")
                                   .arg(QString::fromStdString(use)));
}

} // namespace

const QList<ScriptKind>& scriptKinds()
{
    // Built on first use and kept until the program ends, so the pointers kindOf returns into it
    // stay valid.
    static const QList<ScriptKind> kinds = {
        {"", &make<ScriptBase>},
        {"line", &make<ScriptLine>},
        {"attitude", &make<ScriptAttitude>},
        {"position", &make<ScriptPosition>},
        {"position_attitude", &make<ScriptPositionAttitude>},
    };
    return kinds;
}

std::string scriptUseOf(const Json& item)
{
    return item.contains("use") ? item.at("use").get<std::string>() : std::string();
}

void checkScriptKinds(const Json& scripts)
{
    if (!scripts.is_object())
        return;
    const auto items = scripts.find("items");
    if (items == scripts.end() || !items->is_array())
        return;
    for (const Json& item : *items) {
        // A "use" that is not text is passed over here; makeScript meets it later, where reading
        // it as text throws the JSON library's type error.
        if (item.is_object() && item.contains("use") && item.at("use").is_string())
            kindOf(item);
    }
}

ScriptBase* makeScript(QJSEngine* engine, const QList<QJSValue>& modules, const Json& item, QObject* parent)
{
    return kindOf(item)->make(engine, modules, item, parent);
}

} // namespace CustomizeProtocol
