/*
 * Formats message and code into what(): "locked" with 5 gives "Database error: locked (code 5)".
 */
#include "database_error.h"

DatabaseError::DatabaseError(const std::string& message, int code)
    : std::runtime_error("Database error: " + message + " (code " + std::to_string(code) + ")"),
      m_message(message), m_code(code) {}
