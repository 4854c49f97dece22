/*
 * Builds the error values thrown by server calls and gives each kind a short text. The named
 * factories use the kind "other" with no status, so such errors count neither as unreachable nor
 * as answered.
 */
#include "api_error.h"

ApiError::ApiError(ApiErrorKind kind, const std::string& message, std::optional<int> status,
                   nlohmann::ordered_json body)
    : std::runtime_error(message), m_kind(kind), m_status(status), m_body(std::move(body)) {}

ApiError ApiError::unexpectedReply(const std::string& what) {
    return ApiError(ApiErrorKind::other, "Unexpected reply from the server: " + what);
}

ApiError ApiError::connectionClosed() {
    return ApiError(ApiErrorKind::other, "The connection to the server was closed");
}

ApiError ApiError::certificateRefused(const std::string& message) {
    ApiError error(ApiErrorKind::other, message);
    // The kind stays "other", so this flag is what sets a refused certificate apart from other
    // failures.
    error.m_refusesCertificate = true;
    return error;
}

const char* toString(ApiErrorKind kind) {
    switch (kind) {
    case ApiErrorKind::connectionError:
        return "connection error";
    case ApiErrorKind::connectionTimeout:
        return "connection time-out";
    case ApiErrorKind::sendTimeout:
        return "send time-out";
    case ApiErrorKind::receiveTimeout:
        return "receive time-out";
    case ApiErrorKind::other:
        // Leaves the switch for the shared return; having no default lets compilers warn when a
        // new kind lacks a case.
        break;
    }
    return "other";
}
