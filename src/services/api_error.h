#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

// How a server call failed. The sync engine tells "out of reach" (the four transport kinds) from
// everything else; the screens do not look at the kind.
enum class ApiErrorKind { connectionError, connectionTimeout, sendTimeout, receiveTimeout, other };

// The one error type of every server call. When the server answered, it carries the HTTP status and
// the decoded body (a JSON value, or the raw text as a JSON string). what() is the text form.
class ApiError : public std::runtime_error {
public:
    ApiError(ApiErrorKind kind, const std::string& message,
             std::optional<int> status = std::nullopt, nlohmann::ordered_json body = nullptr);

    ApiErrorKind kind() const { return m_kind; }
    std::optional<int> status() const { return m_status; }
    const nlohmann::ordered_json& body() const { return m_body; }
    bool hasResponse() const { return m_status.has_value(); }
    // Connection error or one of the time-outs: the server was out of reach.
    bool isUnreachable() const { return m_kind != ApiErrorKind::other; }

    // The failures that more than one place raises, each with its one text.
    // A reply of another shape than expected; `what` says how it differs.
    static ApiError unexpectedReply(const std::string& what);
    // Work still under way when the client went away (the program is closing).
    static ApiError connectionClosed();
    // The server's certificate was refused (untrusted, or not the one pinned for its address).
    static ApiError certificateRefused(const std::string& message);
    bool refusesCertificate() const { return m_refusesCertificate; }

private:
    ApiErrorKind m_kind;
    std::optional<int> m_status;
    nlohmann::ordered_json m_body;
    bool m_refusesCertificate = false;
};

const char* toString(ApiErrorKind kind);
