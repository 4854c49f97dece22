#pragma once

#include "http_client.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <string_view>

// Reading server replies by key. A reply of another shape, or a required key that is missing or
// of another JSON type, fails the call like a transport failure (ApiError of kind "other").
namespace jsonreply {

using Json = nlohmann::ordered_json;

const Json& requireObject(const HttpResponse& response);
const Json& requireArray(const HttpResponse& response);
const Json& requireKey(const Json& object, std::string_view key, Json::value_t type);
// A whole number: an integer, or a real without fraction.
long long requireWholeNumber(const Json& object, std::string_view key);

// Lenient reads, for payloads this till wrote itself: 0 or an empty text where the key is missing
// or of another JSON type.
double numberAt(const Json& object, const char* key);
QString textAt(const Json& object, const char* key);

} // namespace jsonreply
