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
// Parses an ISO 8601 date-time with optional fraction and a "Z" or ±hh:mm offset.
std::optional<Clock::time_point> parseIsoDateTime(const std::string& text);
// Parses a calendar date "YYYY-MM-DD".
bool isIsoDate(const std::string& text);

} // namespace ostrel::server
