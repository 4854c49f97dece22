/*
 * Turns request bodies into checked values, so that handlers need not test types themselves.
 * parseJsonObject comes first, and the typed readers then look fields up in its result through one
 * shared helper. Bad input leaves as an HttpError with status 400.
 */
#include "common/json_input.h"

#include <cmath>

namespace ostrel::server {
namespace {

// The pointer leads into the object itself, so it lasts only as long as the object does and stays
// unchanged.
const Json* field(const Json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

constexpr double maxMagnitude = 1e12;

HttpError wrongType(const char* key, const char* expected) {
    return badRequest(std::string("field '") + key + "' must be " + expected);
}

} // namespace

Json parseJsonObject(const std::string& body) {
    // The false turns parse exceptions off; a syntax error comes back as a discarded value and
    // becomes a 400 below.
    Json parsed = Json::parse(body, nullptr, false);
    if (parsed.is_discarded())
        throw badRequest("request body is not valid JSON");
    if (!parsed.is_object())
        throw badRequest("request body must be a JSON object");
    return parsed;
}

std::string requireString(const Json& object, const char* key) {
    const Json* value = field(object, key);
    if (!value || !value->is_string())
        throw wrongType(key, "a text");
    return value->get<std::string>();
}

// Emptiness is tested after trimming, so a text of blanks alone is refused, and the caller gets
// the trimmed form.
std::string requireNonEmptyString(const Json& object, const char* key) {
    std::string value = trimmed(requireString(object, key));
    if (value.empty())
        throw badRequest(std::string("field '") + key + "' must not be empty");
    return value;
}

// A missing field and an explicit null both give nothing; an empty text is still a value.
std::optional<std::string> optionalString(const Json& object, const char* key) {
    const Json* value = field(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        throw wrongType(key, "a text or null");
    return value->get<std::string>();
}

double requireNumber(const Json& object, const char* key) {
    const Json* value = field(object, key);
    if (!value || !value->is_number() || !std::isfinite(value->get<double>()))
        throw wrongType(key, "a number");
    // Far beyond any price or quantity; keeps sums and products finite.
    if (std::fabs(value->get<double>()) > maxMagnitude)
        throw badRequest(std::string("field '") + key + "' is out of range");
    return value->get<double>();
}

std::optional<double> optionalNumber(const Json& object, const char* key) {
    const Json* value = field(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    // Goes through requireNumber so that a number that is present meets the same type and range
    // checks.
    return requireNumber(object, key);
}

// Returns a reference into the caller's object, not a copy, so do not pass a temporary and keep
// the result.
const Json& requireObject(const Json& object, const char* key) {
    const Json* value = field(object, key);
    if (!value || !value->is_object())
        throw wrongType(key, "an object");
    return *value;
}

const Json& requireArray(const Json& object, const char* key) {
    const Json* value = field(object, key);
    if (!value || !value->is_array())
        throw wrongType(key, "a list");
    return *value;
}

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n\f\v";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    // The last search cannot fail here, as a non-blank character was found above.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace ostrel::server
