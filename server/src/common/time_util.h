#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace ostrel::server {

using Clock = std::chrono::system_clock;

std::int64_t unixNow();
// "2026-05-01T09:30:00.125Z" (UTC, always with milliseconds, so texts sort by time).
std::string isoUtc(Clock::time_point when);
std::string isoNow();
// "2026-05-01" for a point in time, in UTC.
std::string isoDate(Clock::time_point when);
// An ISO 8601 date-time with optional fraction and a "Z" or ±hh:mm offset, as UTC text with
// milliseconds ("2026-05-01T09:30:00.125Z"). Nothing for an unreadable or impossible time (31
// February, 25:00, an offset beyond ±18:00) or one outside the years 0001-9999.
std::optional<std::string> normalizedUtc(const std::string& text);
// A real calendar date written "YYYY-MM-DD", years 0001-9999.
bool isIsoDate(const std::string& text);

} // namespace ostrel::server
