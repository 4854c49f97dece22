#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace ostrel::server {

// Header names compare without regard to case.
struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using Headers = std::multimap<std::string, std::string, CaseInsensitiveLess>;

// One parsed HTTP request as the handlers see it.
struct Request {
    std::string method;
    std::string target; // as received: path and query, still percent-encoded
    std::string path;   // percent-decoded, without the query
    std::string version;
    Headers headers;
    std::multimap<std::string, std::string> params; // decoded query parameters
    std::string body;
    std::string remoteAddress;

    bool hasHeader(const std::string& name) const { return headers.count(name) > 0; }
    std::string header(const std::string& name) const;
    bool hasParam(const std::string& name) const { return params.count(name) > 0; }
    std::string param(const std::string& name) const;
};

// The reply a handler builds. The body is either `body` or, for large files, the file at
// `filePath`, streamed in pieces so it never sits in memory whole.
struct Response {
    int status = 200;
    Headers headers;
    std::string body;
    std::string filePath;
    std::uint64_t fileSize = 0;

    void setHeader(const std::string& name, const std::string& value);
    std::string header(const std::string& name) const;
    void setContent(std::string content, const std::string& contentType);
    void setFile(std::string path, std::uint64_t size, const std::string& contentType);
    std::uint64_t bodySize() const { return filePath.empty() ? body.size() : fileSize; }
};

const char* reasonPhrase(int status);

} // namespace ostrel::server
