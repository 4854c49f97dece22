/*
 * Implements the lookups and setters of the request and response, and the status texts. Headers
 * sit in a multimap whose order ignores case, so lookups work for any spelling of a name. A
 * response has one body source at a time: each content setter clears the other's fields.
 */
#include "http/http_message.h"

#include <algorithm>
#include <cctype>

namespace ostrel::server {

// Names that differ only in case are equivalent, since neither sorts before the other. The lambda
// takes unsigned char because std::tolower is undefined for negative values other than EOF.
bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
}

// A missing header and an empty one both give an empty string; hasHeader() tells them apart.
std::string Request::header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

std::string Request::param(const std::string& name) const {
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

void Response::setHeader(const std::string& name, const std::string& value) {
    // The multimap would keep old entries beside the new one, so all of that name go first, in any
    // case.
    headers.erase(name);
    headers.emplace(name, value);
}

std::string Response::header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

void Response::setContent(std::string content, const std::string& contentType) {
    body = std::move(content);
    // bodySize() goes by the file whenever the path is not empty, so a path left here would hide
    // the new body.
    filePath.clear();
    fileSize = 0;
    setHeader("Content-Type", contentType);
}

// The size is taken as given and becomes what bodySize() reports; the file is not opened here.
void Response::setFile(std::string path, std::uint64_t size, const std::string& contentType) {
    body.clear();
    filePath = std::move(path);
    fileSize = size;
    setHeader("Content-Type", contentType);
}

const char* reasonPhrase(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 414:
        return "URI Too Long";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Unknown";
    }
}

} // namespace ostrel::server
