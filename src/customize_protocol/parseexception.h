#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <exception>
#include <string>

namespace CustomizeProtocol {

// A malformed protocol description. Made from a message alone, or from the
// JSON value at fault and a message: the text is then the message, " in " and
// the value as compact JSON text (its members in the order of the file).
class ParseException : public std::exception
{
public:
    explicit ParseException(const QString& message);
    ParseException(const nlohmann::ordered_json& value, const QString& message);

    const char* what() const noexcept override;

private:
    std::string text_;
};

// One info line of the engine in the log (time prefix, then the text).
void printInfo(const char* text);
void printInfo(const std::string& text);
void printInfo(const QString& text);

} // namespace CustomizeProtocol
