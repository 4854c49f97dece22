/*
 * Reads JSON values by key in two ways. The require functions throw through one common failure
 * helper as soon as the shape is wrong, while the lenient reads fall back to 0 or an empty text.
 * The references returned point into the caller's JSON, which must outlive them.
 */
#include "json_reply.h"

#include "api_error.h"

#include <cmath>

namespace jsonreply {

namespace {
[[noreturn]] void fail(const std::string& what) {
    throw ApiError::unexpectedReply(what);
}

bool sameType(const Json& value, Json::value_t type) {
    // The JSON library has three number types and picks one by how the number is written, so 5 and
    // 5.0 differ in type; any of them satisfies a request for a number.
    if (type == Json::value_t::number_float || type == Json::value_t::number_integer ||
        type == Json::value_t::number_unsigned) {
        return value.is_number();
    }
    return value.type() == type;
}
} // namespace

const Json& requireObject(const HttpResponse& response) {
    if (!response.data.is_object()) {
        fail("expected a JSON object");
    }
    return response.data;
}

const Json& requireArray(const HttpResponse& response) {
    if (!response.data.is_array()) {
        fail("expected a JSON array");
    }
    return response.data;
}

const Json& requireKey(const Json& object, std::string_view key, Json::value_t type) {
    if (!object.is_object()) {
        fail("expected a JSON object");
    }
    const auto it = object.find(key);
    if (it == object.end()) {
        fail("missing \"" + std::string(key) + "\"");
    }
    if (!sameType(*it, type)) {
        fail("\"" + std::string(key) + "\" has the wrong type");
    }
    return *it;
}

long long requireWholeNumber(const Json& object, std::string_view key) {
    const Json& value = requireKey(object, key, Json::value_t::number_integer);
    if (value.is_number_integer()) {
        return value.get<long long>();
    }
    const double d = value.get<double>();
    // Accepts 3.0 as 3 and refuses 3.5. The bound lies just below 2^53, up to which a double holds
    // whole numbers exactly, and it keeps the cast below within range.
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9.0e15) {
        fail("\"" + std::string(key) + "\" is not a whole number");
    }
    return static_cast<long long>(d);
}

// A value that is not an object has no keys to find, so it also reads as 0.
double numberAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
}

QString textAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                 : QString();
}

} // namespace jsonreply
