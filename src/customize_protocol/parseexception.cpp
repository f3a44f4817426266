/*
 * Carries the text of a parse error and writes the engine's info lines, all printInfo overloads
 * ending in the QString one.
 */
#include "customize_protocol/parseexception.h"

#include "common/zlog.h"
#include "customize_protocol/customizejson.h"

namespace CustomizeProtocol {

ParseException::ParseException(const QString& message)
    : text_(message.toStdString())
{
}

// The replace handler substitutes bytes that are not valid UTF-8; the default one would throw
// while this exception is being built.
ParseException::ParseException(const nlohmann::ordered_json& value, const QString& message)
    : text_(message.toStdString() + " in " + value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace))
{
}

const char* ParseException::what() const noexcept
{
    return text_.c_str();
}

void printInfo(const char* text)
{
    printInfo(QString::fromUtf8(text));
}

void printInfo(const std::string& text)
{
    printInfo(QString::fromStdString(text));
}

void printInfo(const QString& text)
{
    zInfo().noquote() << text;
}

} // namespace CustomizeProtocol
