#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

namespace ostrel::server {

using Json = nlohmann::ordered_json;

// A failure that becomes an HTTP error reply {"error": message} with the given status.
class HttpError : public std::runtime_error {
public:
    HttpError(int status, const std::string& message)
        : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

inline HttpError badRequest(const std::string& message) {
    return HttpError(400, message);
}

// Parses a request body that must be a JSON object.
Json parseJsonObject(const std::string& body);

// Typed field readers: each throws a 400 naming the field when it is missing or of another type.
std::string requireString(const Json& object, const char* key);
std::string requireNonEmptyString(const Json& object, const char* key);
std::optional<std::string> optionalString(const Json& object, const char* key);
double requireNumber(const Json& object, const char* key);
std::optional<double> optionalNumber(const Json& object, const char* key);
const Json& requireObject(const Json& object, const char* key);
const Json& requireArray(const Json& object, const char* key);

// Trimmed copy of a text (blanks at both ends removed).
std::string trimmed(const std::string& text);

} // namespace ostrel::server
